// Program start, the start-up sequence INIT (title image and settings file)
// and the trap step that sends a missing or short settings file to the
// configuration screen.
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "app/flow/engine.h"
#include "app/flow/file_kinds.h"
#include "app/flow/file_names.h"
#include "app/flow/file_text.h"
#include "app/flow/routines.h"
#include "app/flow/lines.h"
#include "app/flow/state.h"
#include "app/flow/steps.h"
#include "app/flow/titleimage.h"
#include "toolkit/toolkit.h"

namespace app {

namespace {

void mouse_and_key() {
    KY = 1;
    tk::MOUSEON(1);
    tk::MBUTTONS(tk::K_ENTER, tk::K_ESC);
}

}  // namespace

long text_value(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (v > (LONG_MAX - 9) / 10) {   // far beyond any setting: stay large
            v = LONG_MAX / 10;
            continue;
        }
        v = v * 10 + (text[i] - '0');
    }
    return negative ? -v : v;
}

Step PROGRAM_START() {
    // Fast writes, no sound, shadows in dark grey on black.
    tk::SETWIND(1, 0, tk::text_attr(tk::DARK_GREY, tk::BLACK));
    tk::INPTINIT(1, 1, "ER");
    set_trap(Trap::NOMEMORY);
    mouse_and_key();
    tk::console::text_mode();
    tk::console::color(tk::WHITE_ON_BLACK);
    tk::console::cls();
    BUFF.assign(200, ' ');
    // Before anything is read: a file whose in-place write a kill cut short
    // gets its old contents back, and the user is told.
    plat::FilePort& files = *plat::platform().files;
    files.set_kind_check(&file_kind_mismatch);
    for (const std::string& told :
         files.recover_interrupted({SETTINGS_FILE, PHONE_LIST_FILE, PHONE_LIST_BACKUP, LOG_NAME}))
        add_list_notice(told);
    set_trap(Trap::BADPGM);
    return Step::INIT;
}

Step INIT() {
    mouse_and_key();
    tk::console::text_mode();
    tk::console::color(tk::WHITE_ON_BLUE);
    tk::console::cls();
    BUFF.assign(200, ' ');

    set_trap(Trap::BADPGM);
    // Only the header and the cells shown are read.
    const std::unique_ptr<plat::FilePort::Reader> image = plat::platform().files->open_reader(TITLE_FILE);
    try {
        title::paint_from(*image, tk::screen());
    } catch (const plat::Failure& f) {
        throw plat::Failure(std::string(TITLE_FILE) + ": " + f.what());
    }
    tk::console::print_at(7, 77, tk::LIGHT_GREY_ON_BLACK, "(TM)", true);

    // A missing settings file, or one that ends early, leaves what was read
    // so far in place and goes on to the configuration screen.
    set_trap(Trap::CNFERROR);
    close_all();
    std::string settings = plat::platform().files->read_all(SETTINGS_FILE);
    std::vector<std::string*> whole{&settings};
    SETTINGS_ENCODING = decode_lines(whole);
    LineReader cnf(settings);
    PORT_S = cnf.next();
    const long port = text_value(PORT_S);
    PORT = port > INT_MAX ? INT_MAX : port < INT_MIN ? INT_MIN : static_cast<int>(port);
    BAUD_S = cnf.next();
    VIEWER = cnf.next();
    TONE = cnf.next();
    return Step::BEGIN;
}

Step CNFERROR() { return Step::CONFIGURE; }

}  // namespace app
