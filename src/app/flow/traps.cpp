// The trap steps and the three problem screens: a red box in the middle of a
// cleared screen, after which the program restarts (disk full) or ends.
#include <string>
#include <vector>

#include "app/flow/engine.h"
#include "app/flow/routines.h"
#include "app/flow/steps.h"
#include "text/unicode.h"
#include "toolkit/toolkit.h"

namespace app {

namespace {

// The box, and below it on row 24 what failed ("cannot write telvix.dat:
// Permission denied"), so that the user can tell what to correct.
void problem_screen(int rows, const std::vector<std::string>& lines) {
    tk::console::color(tk::WHITE_ON_BLACK);
    tk::console::cls();
    tk::DELWIND(1);
    tk::MAKEWIND(1, "@ The Telvix ", tk::CENTRED, tk::CENTRED, 49, rows, tk::WHITE_ON_RED, tk::window_style(tk::Border::DOUBLE, tk::Shadow::BOTTOM_RIGHT));
    int row = 2;
    for (const std::string& line : lines) tk::PRINTW(line, row++, tk::CENTRED);
    const std::string& cause = last_failure();
    if (!cause.empty()) tk::console::print_at(24, 2, tk::WHITE_ON_BLACK, text::cut_to_width(cause, 78));
    close_all();
    tk::console::locate(22, 1);
}

// The box stays on the screen when the program ends: it is shown now, and the
// display is handed back keeping its text.
Step end_with(int status) {
    tk::idle(0);
    set_exit_status(status);
    set_exit_note(last_failure());
    return Step::END;
}

}  // namespace

Step MENUERR() { return Step::MENU; }
Step RESTART() { return Step::INIT; }
Step DISKFULL() { return Step::DISKFULL_1; }
Step BADPGM() { return Step::BADPGM_1; }
Step NOMEMORY() { return Step::NOMEMORY_1; }

Step DISKFULL_1() {
    // Only a write that found no room is called a full disk; a file that
    // was refused (no permission, a link that is not followed, a directory
    // in its place) says so, with the cause below the box.
    if (last_failure_no_room()) {
        problem_screen(8, {
            "PROBLEM!  Your disk is full.  This",
            "operation cannot be completed at",
            "this time.  Please correct the",
            "problem and try again.  Press a key.",
        });
    } else {
        problem_screen(8, {
            "PROBLEM!  A file could not be written.",
            "This operation cannot be completed",
            "(the reason is shown below).  Please",
            "correct the problem.  Press a key.",
        });
    }
    tk::console::wait_key();
    set_trap(Trap::BADPGM);
    return Step::INIT;
}

Step BADPGM_1() {
    problem_screen(9, {
        "PROBLEM!  You are either in the wrong",
        "directory, something is wrong with your",
        "disk drive, or some of the files that are",
        "needed by The Telvix are missing.  Please",
        "correct the problem and try again.",
    });
    return end_with(EXIT_BADPGM);
}

Step NOMEMORY_1() {
    problem_screen(9, {
        "PROBLEM!  The Telvix requires more free",
        "memory than is currently available on this",
        "computer.  You may need to remove some of the",
        "programs in memory.  Please correct the",
        "problem and try again.",
    });
    return end_with(EXIT_NOMEMORY);
}

}  // namespace app
