// The bytes that bring a terminal from what it shows to the screen the
// program presents: only the changed cells are written, the cursor goes
// from one to the next by the shortest of the terminal's moves (or by
// writing the cells between again), colours and attributes are sent only
// when they change, and a hidden cursor stays wherever the last cell left
// it. Pure: the terminal's sequences come in as Caps.
#pragma once

#include <functional>
#include <string>

#include "platform/ports.h"
#include "platform/terminal/attr_style.h"
#include "platform/terminal/cell_glyphs.h"

namespace plat::term {

struct Caps {
    std::function<std::string(int row, int col)> cup;   // 0-based
    std::function<std::string(int col)> hpa;            // 0-based; empty when the terminal has none
    std::function<std::string(int row)> vpa;
    std::function<std::string(int n)> cuf;              // n columns right
    std::string cuf1, cub1 = "\b", cr = "\r";
    std::string clear;                                   // home and erase the screen
    std::function<std::string(int ansi)> setaf, setab;
    std::string sgr0, bold, blink, smul, rev, dim;
};

// The sequences of an ANSI (ECMA-48) terminal, such as xterm.
Caps ansi_caps();

// The screen's cursor is to be shown: it is visible and on the screen.
bool cursor_shown(const CellBuffer& screen);

// The cells a terminal shows, as far as they are known: what a new screen
// changes of them.
class ShownCells {
public:
    bool known() const { return known_; }
    void forget() { known_ = false; }   // the next change writes every cell

    // Calls each(row, col, cell), 0-based, for every cell of screen that
    // differs from what is shown (all of them when nothing is known), row
    // after row from the top left, as shown_cell() has it; screen is what is
    // shown afterwards. A wide character's right half comes right after it.
    template <class Each>
    void change_to(const CellBuffer& screen, Each&& each) {
        for (int i = 0; i < CellBuffer::ROWS * CellBuffer::COLS; ++i) {
            const Cell c = shown_cell(screen, i);
            Cell& was = cells_[static_cast<size_t>(i)];
            if (known_ && was == c) continue;
            was = c;
            each(i / CellBuffer::COLS, i % CellBuffer::COLS, c);
        }
        known_ = true;
    }

private:
    decltype(CellBuffer::cells) cells_{};
    bool known_ = false;
};

class CellWriter {
public:
    CellWriter(Caps caps, Depth depth) : caps_(std::move(caps)), depth_(depth) {}

    // Something else has written to the terminal: what it shows, where its
    // cursor stands and which colours are set are unknown. The next update
    // clears the screen and writes every cell.
    void forget();

    // The bytes that show screen, after which the cursor stands at the
    // screen's cursor when that is shown.
    std::string update(const CellBuffer& screen);

private:
    void move_to(int row, int col, const CellBuffer& target, std::string& out);
    void set_pen(const TermStyle& want, std::string& out);

    Caps caps_;
    Depth depth_;
    ShownCells shown_;
    int row_ = -1, col_ = -1;   // the terminal's cursor, 0-based; -1 unknown
    TermStyle pen_{};
    bool pen_known_ = false;
};

}  // namespace plat::term
