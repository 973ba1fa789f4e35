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
#include "toolkit/codes.h"

namespace tk {

using StrArray = std::vector<std::string>;
using IntArray = std::vector<int>;

// Key codes of KEYMOUSE: those of the platform (plat::keys in ports.h).
using plat::keys::Key;
using namespace plat::keys;

// A text without its leading and trailing blanks, and without its trailing
// ones only. Blanks are spaces; other white space stays.
std::string trim_blanks(const std::string& text);
std::string trim_trailing_blanks(std::string text);

// The screen the toolkit and the console write into.
plat::CellBuffer& screen();

// Everything the toolkit keeps, back as it is when the program starts: no
// window, a blank screen, the console's attribute, the pick list's settings
// and every input field forgotten. Tests and fuzzers begin with it.
void reset();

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
// The key poll of a wait that ESC stops: as inkey(), and ESC when the mouse's
// right button has gone down since the last poll (once a press; the mouse
// on, as MOUSEON has it). The left button and movement do nothing there.
int inkey_or_stop_button();
void wait_key();                         // waits for one key and drops it
}  // namespace console

}  // namespace tk
