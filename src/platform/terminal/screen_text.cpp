/*
 * Both functions only build text and leave the printing to the caller: one walks the screen
 * through shown_cell(), the other cuts fixed sentences to the terminal's size.
 */
#include "platform/terminal/screen_text.h"

#include "platform/terminal/cell_glyphs.h"

namespace plat::term {

std::string screen_as_text(const CellBuffer& screen, bool utf8) {
    std::string out;
    // A row with nothing but these trims down to last = 0 and becomes a bare line end.
    auto blank = [](const Cell& c) { return c.ch == ' ' || c.ch == 0 || c.ch == 0xA0 || c.ch == RIGHT_HALF; };
    for (int r = 1; r <= CellBuffer::ROWS; ++r) {
        int last = CellBuffer::COLS;
        while (last >= 1 && blank(shown_cell(screen, (r - 1) * CellBuffer::COLS + last - 1))) --last;
        // The right half of a wide character at the end goes with it.
        if (last >= 1 && last < CellBuffer::COLS && wide(shown_cell(screen, (r - 1) * CellBuffer::COLS + last - 1)))
            ++last;
        for (int c = 1; c <= last; ++c) {
            const Cell cell = shown_cell(screen, (r - 1) * CellBuffer::COLS + c - 1);
            if (cell.ch == RIGHT_HALF) {
                // In UTF-8 the wide glyph already fills both columns, so its right half adds
                // nothing.
                if (!utf8) out += ' ';
            } else if (utf8) {
                append_glyph(out, cell);
            } else {
                out += ascii_glyph(cell);
            }
        }
        out += '\n';
    }
    return out;
}

std::vector<std::string> small_terminal_notice(int rows, int cols) {
    std::vector<std::string> lines = {
        "The Telvix needs a terminal",
        "of at least 80 x 25.",
        "This one is " + std::to_string(cols) + " x " + std::to_string(rows) + ":",
        "please make it larger.",
    };
    // Raised only after the text is built, so the notice still tells the real width; a negative
    // one would turn into a huge size in resize().
    if (cols < 1) cols = 1;
    for (auto& l : lines)
        if (static_cast<int>(l.size()) > cols) l.resize(cols);
    // With rows = 2 the first two lines stay; zero or less leaves all four.
    if (rows >= 1 && static_cast<int>(lines.size()) > rows) lines.resize(rows);
    return lines;
}

}  // namespace plat::term
