// Helpers shared by the core toolkit's own files only (not by the pick list
// or the input fields, which use state.h).
#pragma once

#include <string>

#include "toolkit/core/state.h"

namespace tk::detail {

// The window-relative write of APRINTW. False when the text was refused
// (nothing written); the highlight index is 0 afterwards in every case.
bool aprintw(const std::string& text, int row, int col);

// The window-number test with the lowest number the operation allows
// (0 for MAKEWIND and CHNGWIND, 1 otherwise). Ends the program on misuse.
void isset_from(int window, int lowest);

// A fatal "WINDOW #" error for window with sub-number sub.
[[noreturn]] void window_error(int window, int sub);

// The cells of the screen, as a flat row-after-row array.
constexpr int CELLS = plat::CellBuffer::ROWS * plat::CellBuffer::COLS;

// Number text as the toolkit's messages show it: a blank in the sign's
// place for numbers from 0 up (" 8"), "-5" for negative ones.
std::string num_text(long n);

}  // namespace tk::detail
