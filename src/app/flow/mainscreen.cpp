// The main screen: the version window, the list window with the pick list over
// the names (the note of the highlighted entry on the info line), the options
// menu on F1, and the exit on ESC.
#include <string>

#include "app/flow/engine.h"
#include "app/flow/file_text.h"
#include "app/flow/pick_list.h"
#include "app/flow/routines.h"
#include "app/flow/state.h"
#include "app/flow/steps.h"
#include "text/unicode.h"
#include "toolkit/toolkit.h"

namespace app {

namespace {

const char* const MENU_ITEMS[6] = {
    "Manually dial a number",
    "Add to The Telvix's list",
    "Edit an entry",
    "Delete an entry",
    "Configure The Telvix",
    "View The Telvix's log",
};

const Step MENU_STEPS[6] = {
    Step::MANUAL, Step::ADD, Step::EDIT, Step::DEL, Step::CONFIGURE, Step::VIEWLOG,
};

// Row 24, below the list: what the user should know of the files (see
// take_list_notices; a list or settings file that had to become UTF-8
// says so once), cut to the row.
void show_notices() {
    std::string text = take_list_notices();
    if (const std::string encoding = take_encoding_notice(); !encoding.empty())
        text += (text.empty() ? "" : "; ") + encoding;
    if (text.empty()) return;
    tk::console::print_at(24, 1, tk::WHITE_ON_BLUE, text::cells_of(" " + text, 0, 80));
}

Step options_menu() {
    fill_row(25, 1, 80);
    tk::RSTRINFO(1);
    tk::DELWIND(3);
    tk::MAKEWIND(3, "@═╡ ENTER=pick  ESC=back ╞", 17, 49, 29, 8, tk::WHITE_ON_BLUE,
                 tk::window_style(tk::Border::DOUBLE));
    for (int i = 0; i < 6; ++i) TINPT[static_cast<size_t>(i + 1)] = MENU_ITEMS[i];
    X = 6;
    pick_from(TINPT, TINPT, X, "");
    if (RTRN == tk::ended_by::ESC || KY < 1 || KY > 6) return Step::BACK;
    return MENU_STEPS[KY - 1];
}

}  // namespace

Step MENU() {
    tk::DELWIND(1);
    tk::MAKEWIND(1, "", 9, 49, 29, 6, tk::YELLOW_ON_RED, tk::window_style(tk::Border::NONE, tk::Shadow::BOTTOM_RIGHT));
    tk::NEWCOLOR(tk::WHITE_ON_RED);
    tk::PRINTW("Version 2.1", 1, tk::CENTRED);
    return Step::MENU_1;
}

Step MENU_1() {
    TRY = 1;
    set_trap(Trap::MENUERR);
    return Step::SCROLL;
}

Step SCROLL() {
    // Whatever way the program came back to its list, the modem's device is
    // free while the list waits; the next call opens it again.
    close_all();
    tk::DELWIND(2);
    tk::MAKEWIND(2, "@ENTER=dial  F1=options  ESC=done", 9, 2, 40, 14, tk::WHITE_ON_BLUE,
                 tk::window_style(tk::Border::DOUBLE, tk::Shadow::BOTTOM_RIGHT, tk::Title::OWN_LINE));
    tk::INFOLINE(25, 1, 80, tk::WHITE_ON_BLUE);
    tk::PRINTW(" Total entries: " + std::to_string(ENTRY) + " ", 11, tk::CENTRED);
    show_notices();
    pick_from(NME, DESC, ENTRY, "ER1");
    CHOICE = KY;
    if (RTRN == tk::ended_by::ENTER) return Step::DIALNUM;
    if (RTRN == tk::ended_by::ESC) return Step::DOS;
    return options_menu();
}

Step BACK() {
    CLRLR();
    return Step::SCROLL;
}

Step DOS() {
    tk::DELWIND(1);
    tk::console::color(tk::WHITE_ON_BLUE);
    tk::console::cls();
    tk::console::locate(1, 1);
    close_all();
    tk::idle(0);   // the last screen reaches the display before it is handed back
    set_exit_status(0);
    return Step::END;
}

}  // namespace app
