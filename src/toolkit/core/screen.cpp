// The screen primitives: every toolkit write ends here. A line is composed
// in a buffer of at most one screen row (80 cells) and then stored as one run
// in screen memory order; nothing ever lands outside the 2000 cells. Texts
// are UTF-8 (a byte that is not is its code page 437 character); the
// program's frames and lines are code page 437 bytes.
#include <algorithm>

#include "text/codec.h"
#include "text/unicode.h"
#include "toolkit/core/internal.h"

namespace tk {

using detail::CELLS;

const uint8_t FRAME_CHARS[3][6] = {
    {32, 32, 32, 32, 32, 32},
    {218, 191, 196, 179, 192, 217},
    {201, 187, 205, 186, 200, 188},
};

// Nine groups of left end, fill, right end: border type x 9 + line type x 3.
const char SEPARATORS[] =
    "   "            " \xC4 "          " \xCD "
    "\xB3 \xB3"      "\xC3\xC4\xB4"    "\xC6\xCD\xB5"
    "\xBA \xBA"      "\xC7\xC4\xB6"    "\xCC\xCD\xB9";
static_assert(sizeof(SEPARATORS) == 28, "27 junction characters");

namespace {

constexpr int ROW_CELLS = plat::CellBuffer::COLS;

bool wide_left(const plat::Cell& c) { return c.ch != plat::RIGHT_HALF && c.ch >= 0x1100 && text::char_width(c.ch) == 2; }

}  // namespace

void settle_edges(int from, int to) {
    plat::CellBuffer& scr = screen();
    if (from > 0 && from < CELLS && scr.cells[from].ch != plat::RIGHT_HALF && wide_left(scr.cells[from - 1]))
        scr.cells[from - 1].ch = ' ';
    if (to >= 0 && to < CELLS && scr.cells[to].ch == plat::RIGHT_HALF &&
        (to == 0 || !wide_left(scr.cells[to - 1])))
        scr.cells[to].ch = ' ';
}

namespace {

void store_run(const plat::Cell* cells, int n, int cell) {
    plat::CellBuffer& scr = screen();
    for (int i = 0; i < n; ++i) {
        int at = cell + i;
        if (at >= 0 && at < CELLS) scr.cells[at] = cells[i];
    }
    settle_edges(cell, cell + n);
}

}  // namespace

int screen_index(int row0, int col0) { return row0 * plat::CellBuffer::COLS + col0; }

void compose_write(const std::string& text, int attr, int cell) {
    State& s = S();
    if (text.empty()) return;
    const int k = s.highlight_index;
    plat::Cell line[ROW_CELLS];
    int len = 0;
    const size_t n = text.size();
    int index = 0;   // characters so far; the hot letter is the k-th
    for (size_t i = 0; i < n && len < ROW_CELLS;) {
        const text::Glyph g = text::next_glyph(text, i);
        if (g.width == 0) continue;
        ++index;
        const bool hot = index == k;
        const auto a = static_cast<uint8_t>((hot ? s.highlight_colour : attr) & 0xFF);
        if (g.width == 2) {
            // A wide character that does not fit the row's last cell is a blank.
            if (len + 2 > ROW_CELLS) {
                line[len++] = plat::Cell{' ', a, 0};
                break;
            }
            line[len++] = plat::Cell{g.ch, a, g.mark};
            line[len++] = plat::Cell{plat::RIGHT_HALF, a, 0};
        } else {
            line[len++] = plat::Cell{g.ch, a, g.mark};
        }
        // The hot letter stands before an "@" that is not shown, unless
        // the "@" is the text's last character.
        if (hot && i + 1 < n && text[i] == '@') ++i;
    }
    if (s.first_cell_flag) {
        s.first_cell_flag = 0;
        if (s.first_cell_colour != 0 && len > 0)
            line[0].attr = static_cast<uint8_t>(s.first_cell_colour & 0xFF);
    }
    store_run(line, len, cell);
}

void block_save(int row, int col, int w, int h, std::vector<plat::Cell>& buf) {
    if (w < 0 || h < 0) return;
    const size_t need = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (buf.size() < need) buf.resize(need);
    const plat::CellBuffer& scr = screen();
    size_t p = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, ++p) {
            int r = row + y, c = col + x;
            if (r < 1 || r > plat::CellBuffer::ROWS || c < 1 || c > plat::CellBuffer::COLS) continue;
            buf[p] = scr.at(r, c);
        }
    }
}

void block_restore(int row, int col, int w, int h, const std::vector<plat::Cell>& buf) {
    if (w < 0 || h < 0) return;
    plat::CellBuffer& scr = screen();
    size_t p = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, ++p) {
            if (p >= buf.size()) return;   // a short buffer restores what it holds
            int r = row + y, c = col + x;
            if (r < 1 || r > plat::CellBuffer::ROWS || c < 1 || c > plat::CellBuffer::COLS) continue;
            scr.at(r, c) = buf[p];
        }
        if (row + y >= 1 && row + y <= plat::CellBuffer::ROWS) {
            const int c0 = std::clamp(col, 1, plat::CellBuffer::COLS + 1), c1 = std::clamp(col + w, 1, plat::CellBuffer::COLS + 1);
            settle_edges(screen_index(row + y - 1, c0 - 1), screen_index(row + y - 1, c1 - 1));
        }
    }
}

void colour_run(int cell, int m) {
    plat::CellBuffer& scr = screen();
    const uint8_t a = static_cast<uint8_t>(S().shadow_colour & 0xFF);
    for (int i = 0; i < m; ++i) {
        int at = cell + i;
        if (at >= 0 && at < CELLS) scr.cells[at].attr = a;
    }
}

void frame_line(int row, int col, int w, uint8_t left, uint8_t fill, uint8_t right) {
    if (w <= 0) return;
    w = std::min(w, ROW_CELLS);
    plat::Cell line[ROW_CELLS];
    const uint8_t a = static_cast<uint8_t>(S().text_colour & 0xFF);
    for (int i = 0; i < w; ++i) line[i] = plat::Cell{text::cp437_cell(fill), a, 0};
    line[0].ch = text::cp437_cell(left);
    if (w > 1) line[w - 1].ch = text::cp437_cell(right);
    store_run(line, w, screen_index(row - 1, col - 1));
}

void APRINT(const std::string& text, int row, int col, int attr) {
    if (!text.empty()) compose_write(text, attr, screen_index(row - 1, col - 1));
    S().highlight_index = 0;
}

namespace detail {

bool aprintw(const std::string& text, int row, int col) {
    State& s = S();
    if (text.empty()) {
        s.highlight_index = 0;
        return true;
    }
    const int n = text::width(text);
    const int k = s.highlight_index;
    s.highlight_index = 0;
    if (k == 0 && (row < 1 || row > s.text_height - 1)) return false;
    if (col == CENTRED) col = n < s.frame_width - 3 ? 1 + (s.frame_width - 2 - n) / 2 : 1;
    if (k == 0 && (col < 1 || (col - 1) + n > s.frame_width - 2)) return false;
    // compose_write reads the highlight index: give it back for this write.
    s.highlight_index = k;
    compose_write(text, s.text_colour, screen_index(s.origin_row + row - 1, s.origin_col + col - 1));
    s.highlight_index = 0;
    return true;
}

}  // namespace detail

void APRINTW(const std::string& text, int& row, int col) {
    if (!detail::aprintw(text, row, col)) row = 1000;
}

}  // namespace tk
