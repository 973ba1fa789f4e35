// The text-window toolkit: numbered, framed and shadowed windows over the
// 80x25 code page 437 screen, window text, the info line, the pick list,
// single input fields and multi-field input screens, keyboard and mouse, and
// the plain console. Every argument that the toolkit may write back is a
// reference. Misuse is reported by WINDERR, which ends the program.
//
// String arrays are std::vector<std::string> with the lower bound 0 and the
// upper bound size() - 1.
#pragma once

#include <string>
#include <vector>

#include "platform/ports.h"

namespace tk {

using StrArray = std::vector<std::string>;
using IntArray = std::vector<int>;

// Key codes of KEYMOUSE (scan code x 256 for keys without a character).
enum Key : int {
    K_BACKSPACE = 8, K_TAB = 9, K_ENTER = 13, K_ESC = 27, K_SPACE = 32,
    K_SHIFT_TAB = 3840,
    K_F1 = 15104, K_F2 = 15360, K_F3 = 15616, K_F4 = 15872, K_F5 = 16128,
    K_F6 = 16384, K_F7 = 16640, K_F8 = 16896, K_F9 = 17152, K_F10 = 17408,
    K_HOME = 18176, K_UP = 18432, K_PGUP = 18688, K_LEFT = 19200, K_RIGHT = 19712,
    K_END = 20224, K_DOWN = 20480, K_PGDN = 20736, K_INS = 20992, K_DEL = 21248,
    K_CTRL_LEFT = 29440, K_CTRL_RIGHT = 29696, K_CTRL_END = 29952, K_CTRL_PGDN = 30208,
    K_CTRL_HOME = 30464, K_CTRL_PGUP = 33792,
};

// The screen the toolkit and the console write into.
plat::CellBuffer& screen();

// Shows the screen on the display (only what changed goes out) and waits up
// to timeout_ms for a key, a mouse event or serial data; a negative timeout
// waits until one of them (or a signal) comes.
void idle(int timeout_ms);

// Shows the screen on the display now, without waiting: before work that
// blocks (a save, another program) so that its message is seen.
void show_now();

// ---- screen and direct text output
int DISPLAYTYPE();
void APRINT(const std::string& text, int row, int col, int attr);
void APRINTW(const std::string& text, int& row, int col);

// ---- window stack
void MAKEWIND(int window, const std::string& title, int& row, int& col, int width, int rows,
              int attr, int style);
inline void MAKEWIND(int window, const std::string& title, int&& row, int&& col, int width, int rows,
                     int attr, int style) {
    int r = row, c = col;
    MAKEWIND(window, title, r, c, width, rows, attr, style);
}
void DELWIND(int window);
void RSTRWIND(int window, int del);
void CHNGWIND(int window);
int WAVAIL(int window);

// ---- window text, colours, info line
void PRINTW(const std::string& text, int row, int col);
void LINEW(int row, int& linetype);
void NEWCOLOR(int attr);
void INFOLINE(int row, int col, int width, int attr);
void PRINTINFO(const std::string& text);
void RSTRINFO(int release);

// ---- keyboard, mouse, sound
int KEYMOUSE();
void DOSOUND();

// ---- pick list
void SETSCRL(int showpos, int inversehot, int markcolour);
void B4SCRL(const std::string& exitkeys, const std::string& marks);
void SCRLWIND(const StrArray& items, const StrArray& infos, const std::string& heading, int count,
              std::string& options, int& item, int& line, int& firstcol, int& result,
              int hotcolour);

// ---- fatal error report
[[noreturn]] void WINDERR(int family);

// ---- single-field input
void INPTWIND(const std::string& title, const std::string& code, int row, int col, int width,
              int attr, std::string& allowed, std::string& value, int& key, int style);
void RSTRINPT(int restore);
void TRUNCATE(std::string& value, int width, int zerofill);

// ---- multi-field input screens
void SETINPT(int screen, int width, const std::string& exits, const IntArray& definition,
             const StrArray& restricts, int highlight);
void MULTINPT(int screen, int& field, const std::string& mode, int& retfield, int& key,
              StrArray& values);

// ---- set-up
void SETWIND(int fastwrite, int sound, int shadowattr);
void MOUSEON(int mode);
void MBUTTONS(int leftkey, int rightkey);
void INPTINIT(int datefmt, int decimalflag, const std::string& exits);
int CODEW(const std::string& code, const std::string& letters);

// ---- plain console: writes into the same cells, belongs to no window
namespace console {
void text_mode();                        // 80 x 25 text
void color(int attr);                    // the current console attribute
int current_color();
void cls();                              // blanks in the current attribute, cursor to 1,1
void locate(int row, int col);
void print(const std::string& text, bool line_end = false);   // from the cursor
void print_at(int row, int col, int attr, const std::string& text, bool line_end = false);
std::string number(long n);              // " 12 ": a blank before (the sign's place) and after
void bell();
int inkey();                             // the next key if one is waiting (key code), else 0
void wait_key();                         // waits for one key and drops it
}  // namespace console

}  // namespace tk
