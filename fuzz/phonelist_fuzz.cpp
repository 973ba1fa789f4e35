// The phone list loader: any bytes as telvix.dat, loaded by BEGIN and
// START.1, then shown on the main screen, moved through and left with ESC.
// Whatever the file holds, the load ends in one of four ways, decided by its
// lines alone: the default entry (no lines), its entries (a multiple of three
// lines, at most 300 entries taken), the wrong-directory screen (one or two
// lines) or the not-enough-memory screen (an entry cut short later on). The
// main screen then shows every entry without the toolkit reporting misuse
// and without writing outside the screen.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>

#include "app/flow/phonelist.h"
#include "app/flow/steps.h"
#include "harness.h"

namespace {

std::vector<std::string> g_lines;
int g_menus = 0;

// The table as the main screen first finds it.
app::Step checked_menu() {
    if (g_menus++ == 0) {
        const size_t n = g_lines.size();
        if (n == 0) {
            FUZZ_CHECK(app::ENTRY == 1, std::to_string(app::ENTRY));
            FUZZ_CHECK(app::NME[1] == app::default_name() && app::DESC[1] == app::default_note() &&
                           app::PHONE[1] == app::default_number(),
                       "not the default entry");
        } else {
            const size_t want = std::min<size_t>(n / 3, 300);
            FUZZ_CHECK(n % 3 == 0 || n >= 900, "a cut entry reached the main screen");
            FUZZ_CHECK(app::ENTRY == static_cast<int>(want),
                       "ENTRY " + std::to_string(app::ENTRY) + " for " + std::to_string(n) + " lines");
            for (size_t i = 1; i <= want; ++i) {
                FUZZ_CHECK(app::NME[i] == g_lines[3 * i - 3], "name of entry " + std::to_string(i));
                FUZZ_CHECK(app::DESC[i] == g_lines[3 * i - 2], "note of entry " + std::to_string(i));
                FUZZ_CHECK(app::PHONE[i] == g_lines[3 * i - 1], "number of entry " + std::to_string(i));
            }
        }
        FUZZ_CHECK(app::MAXENTRY == 300, std::to_string(app::MAXENTRY));
    }
    return app::MENU();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    plat::headless::Headless h;
    h.waiter.idle_limit_ms = 2000;
    fuzz::reset_state();
    fuzz::register_flow();
    for (app::Step s : {app::Step::DIALNUM, app::Step::MANUAL, app::Step::VIEWLOG, app::Step::ADD,
                        app::Step::EDIT, app::Step::DEL, app::Step::CONFIGURE})
        app::register_step(s, fuzz::stand_in_end);
    app::register_step(app::Step::MENU, checked_menu);
    g_lines = fuzz::file_lines(file);
    g_menus = 0;
    h.write_file(app::PHONE_LIST_FILE, file);

    // Through the list: its ends, a page each way, sideways over long names,
    // a letter of the file, the options menu and back, then ESC to leave.
    const int letter = size > 0 && std::isalnum(data[0]) ? data[0] : 'a';
    h.input.keys({tk::K_END, tk::K_PGUP, tk::K_DOWN, tk::K_PGDN, tk::K_RIGHT, tk::K_RIGHT, tk::K_LEFT,
                  tk::K_HOME, letter, tk::K_F1, tk::K_DOWN, tk::K_ESC, tk::K_UP, tk::K_ESC});

    const fuzz::Outcome o = fuzz::run_from(app::Step::BEGIN);
    const size_t n = g_lines.size();
    const std::string seen = fuzz::path_text() + "\n" + o.screen;
    FUZZ_CHECK(!o.ended, "the toolkit reported misuse\n" + seen);
    FUZZ_CHECK(!o.exhausted, "the program kept waiting\n" + seen);
    FUZZ_CHECK(o.returned, seen);
    if (n == 0 || n % 3 == 0 || n >= 900) {
        FUZZ_CHECK(g_menus >= 1 && fuzz::passed(app::Step::DOS) && o.status == 0, seen);
        FUZZ_CHECK(!fuzz::passed(app::Step::BADPGM) && !fuzz::passed(app::Step::NOMEMORY), seen);
    } else if (n < 3) {
        FUZZ_CHECK(g_menus == 0 && fuzz::passed(app::Step::BADPGM_1) && o.status == app::EXIT_BADPGM, seen);
    } else {
        FUZZ_CHECK(g_menus == 0 && fuzz::passed(app::Step::NOMEMORY_1) && o.status == app::EXIT_NOMEMORY,
                   seen);
    }
    fuzz::check_toolkit_sane(o);
    app::set_step_observer(nullptr);
    return 0;
}
