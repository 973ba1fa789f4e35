// The toolkit's global state and its internal primitives, shared by the
// modules of the toolkit (core, pick list, input fields). Not for the
// application: it includes toolkit.h only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/toolkit.h"

namespace tk {

// One record of the window table (slots 0-25).
struct WindowRecord {
    int row = 0;            // top row of the saved rectangle (window + shadow); 0 = free
    int col = 0;
    int width = 0;          // of the saved rectangle
    int rows = 0;
    int text_colour = 0;
    int frame_colour = 0;   // 1000: the slot holds only a saved screen area
    int style = 0;
    int shadow = 0;         // 0-4
};

struct State {
    // set-up (SETWIND, MOUSEON, MBUTTONS, INPTINIT)
    int initialised = 0;
    int fastwrite = 0;
    int sound = 0;              // limit sound: 0 silent, 1 click, 2 bell
    int shadow_colour = 0;
    int first_cell_colour = 0;
    int current_window = -1;
    int caller_context = 0;     // 3 while single-field input makes or selects window 21
    int err_sub = 0;            // sub-number of the fatal error being reported
    int err_window = 0;         // window number for the "WINDOW #" label
    int mouse_mode = 0;
    int left_key = 13;
    int right_key = 27;
    int date_format = 0;
    int decimal_char = 0;
    int single_exit_set = 0;
    int enter_ends = 0;

    // display
    int display_segment = 0;
    bool colour = true;

    // print state for the next write
    int highlight_index = 0;
    int highlight_colour = 0;
    int first_cell_flag = 0;

    // the current window's geometry and colours
    int origin_row = 0;
    int origin_col = 0;
    int frame_width = 0;
    int text_height = 0;
    int text_colour = 0;
    int frame_colour = 0;
    int style = 0;

    // window table and saved areas
    WindowRecord rec[26];
    std::vector<plat::Cell> saved[26];

    // info line
    int info_row = 0;
    int info_col = 0;
    int info_width = 0;
    int info_colour = 0;
    std::string info_prefix;

    // keyboard and mouse
    int mouse_reset_done = 0;
    int mouse_present = 0;
    int mouse_event = 0;        // 1 when KEYMOUSE's last code came from the mouse
    int button_held = 0;        // 1 when KEYMOUSE last returned a button still held down
    // The screen cell (1-based) of KEYMOUSE's last mouse code: where the
    // button went down, or where the pointer moved to; 0 when not known.
    int mouse_row = 0;
    int mouse_col = 0;
    int pointer_wanted = 0;     // 1 while a pick list follows the pointer (POINTER_MOVED)
    int stop_button_held = 0;   // 1 while the right button seen by console::inkey_or_stop_button is down
};

// KEYMOUSE's code for the pointer moving to another cell (mouse_row and
// mouse_col say which), given only while pointer_wanted is 1: a pick list
// moves its bar there. Elsewhere movement does nothing.
inline constexpr int POINTER_MOVED = 0xFF00;

State& S();

// Each part of the toolkit that keeps state of its own hands tk::reset() the
// function that clears it, from a static initialiser next to that state
// (so a part that is not linked in has nothing to clear). Returns true.
bool on_reset(void (*clear)());

// A rectangle of the screen, 1-based.
struct Rect {
    int row = 0, col = 0, width = 0, rows = 0;
};

// ---- screen primitives (screen.cpp)
int screen_index(int row0, int col0);            // 0-based row and column to cell index
void compose_write(const std::string& text, int attr, int cell);   // with highlight and first-cell rules
void block_save(int row, int col, int w, int h, std::vector<plat::Cell>& buf);     // screen -> buffer
void block_restore(int row, int col, int w, int h, const std::vector<plat::Cell>& buf);  // buffer -> screen
// A wide character is whole or gone: after a write of the cells from `from`
// to before `to`, a character whose other half was written over is blanked.
void settle_edges(int from, int to);
void colour_run(int cell, int m);                // shadow colour on m cells
void frame_line(int row, int col, int w, uint8_t left, uint8_t fill, uint8_t right);   // 1-based, current text colour

extern const uint8_t FRAME_CHARS[3][6];          // tl, tr, h, v, bl, br by border type
extern const char SEPARATORS[];                  // 27-character junction table

// ---- window internals (windows.cpp)
void ISSET(int window);
// 1 saves area (the info line's own for window 25), 0 restores, 2 releases,
// -1 resets every slot.
void WINDMGMNT(int window, int action, const Rect& area = {});
void ASMCHNG(int window);                        // load the current window from its record
int border_type();                               // current window's style % 10

// ---- error report (winderr.cpp): sets the sub-number, then WINDERR(family)
[[noreturn]] void fatal(int family, int sub);

}  // namespace tk
