// A small program on the real terminal and the toolkit core: the background
// fill, the list window as the main screen makes it, a few lines of text,
// and a key wait. Each key is shown by its code (so a terminal's keys and
// mouse can be tried out); F1 provokes a fatal toolkit error (the window is
// made a second time), ESC ends the program normally. I and O show the
// cursor in its insert and overwrite shapes, H hides it, S hands the
// terminal away for a moment (as for running another program).
#include <cstdio>
#include <unistd.h>
#include <string>

#include "platform/wiring/wiring.h"
#include "toolkit/toolkit.h"

namespace {

void background_fill() {
    const std::string shade(80, '\xB0');
    for (int row = 1; row <= 25; ++row) tk::APRINT(shade, row, 1, 127);
}

void make_list_window() {
    tk::MAKEWIND(2, "@ENTER=dial  F1=options  ESC=done", 9, 2, 40, 14, 31, 112);
}

}  // namespace

int main() {
    std::string error;
    if (!plat::wiring::install(error)) {
        std::fprintf(stderr, "telvix-tkdemo: %s\n", error.c_str());
        return 1;
    }
    tk::SETWIND(1, 0, 8);
    tk::MOUSEON(1);
    tk::MBUTTONS(13, 27);
    tk::console::text_mode();
    background_fill();
    make_list_window();
    tk::PRINTW("Toolkit demonstration", 1, 2);
    tk::PRINTW("Keys and the mouse are shown below.", 2, 2);
    tk::PRINTW("F1 makes this window again (an error)", 4, 2);
    tk::PRINTW("ESC ends the program.", 5, 2);
    tk::screen().cursor_visible = false;
    for (;;) {
        const int key = tk::KEYMOUSE();
        if (key == tk::K_F1) make_list_window();   // pre-exists: the fatal error box
        if (key == tk::K_ESC) break;
        plat::CellBuffer& scr = tk::screen();
        if (key == 'i' || key == 'o') {
            scr.cursor_visible = true;
            scr.cursor_row = 20;
            scr.cursor_col = 10;
            scr.cursor_shape = key == 'i' ? plat::CursorShape::Insert : plat::CursorShape::Overwrite;
        }
        if (key == 'h') scr.cursor_visible = false;
        if (key == 's') {
            plat::DisplayPort* d = plat::platform().display;
            d->suspend();
            const char msg[] = "The terminal is handed over.\n";
            if (write(1, msg, sizeof msg - 1) < 0) break;
            d->resume();
        }
        std::string line = "KEY " + std::to_string(key);
        line.resize(30, ' ');
        tk::PRINTW(line, 7, 2);
    }
    tk::DELWIND(2);
    plat::end_program(0);
}
