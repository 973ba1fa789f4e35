// The screen primitives: every toolkit write ends here. A line is composed
// in a buffer of at most one screen row (80 cells) and then stored as one run
// in screen memory order; nothing ever lands outside the 2000 cells.
#include <algorithm>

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

void store_run(const plat::Cell* cells, int n, int cell) {
    plat::CellBuffer& scr = screen();
    for (int i = 0; i < n; ++i) {
        int at = cell + i;
        if (at >= 0 && at < CELLS) scr.cells[at] = cells[i];
    }
}

}  // namespace

int screen_index(int row0, int col0) { return row0 * plat::CellBuffer::COLS + col0; }

void compose_write(const std::string& text, int attr, int cell) {
    State& s = S();
    const int n = static_cast<int>(text.size());
    if (n == 0) return;
    const int k = s.highlight_index;
    plat::Cell line[ROW_CELLS];
    int len = 0;
    for (int i = 1; i <= n && len < ROW_CELLS; ++i) {
        plat::Cell c;
        c.ch = static_cast<uint8_t>(text[i - 1]);
        c.attr = static_cast<uint8_t>(attr & 0xFF);
        if (i == k) {
            c.attr = static_cast<uint8_t>(s.highlight_colour & 0xFF);
            line[len++] = c;
            // The hot letter stands before an "@" that is not shown, unless
            // the "@" is the text's last character.
            if (i <= n - 2 && text[i] == '@') ++i;
            continue;
        }
        line[len++] = c;
    }
    if (s.first_cell_flag) {
        s.first_cell_flag = 0;
        if (s.first_cell_colour != 0 && len > 0)
            line[0].attr = static_cast<uint8_t>(s.first_cell_colour & 0xFF);
    }
    store_run(line, len, cell);
}

void block_save(int row, int col, int w, int h, std::string& buf) {
    if (w < 0 || h < 0) return;
    const size_t need = static_cast<size_t>(w) * static_cast<size_t>(h) * 2;
    if (buf.size() < need) buf.resize(need + 1, ' ');
    const plat::CellBuffer& scr = screen();
    size_t p = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, p += 2) {
            int r = row + y, c = col + x;
            if (r < 1 || r > plat::CellBuffer::ROWS || c < 1 || c > plat::CellBuffer::COLS) continue;
            const plat::Cell& cell = scr.at(r, c);
            buf[p] = static_cast<char>(cell.ch);
            buf[p + 1] = static_cast<char>(cell.attr);
        }
    }
}

void block_restore(int row, int col, int w, int h, const std::string& buf) {
    if (w < 0 || h < 0) return;
    plat::CellBuffer& scr = screen();
    size_t p = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, p += 2) {
            if (p + 1 >= buf.size()) return;   // a short buffer restores what it holds
            int r = row + y, c = col + x;
            if (r < 1 || r > plat::CellBuffer::ROWS || c < 1 || c > plat::CellBuffer::COLS) continue;
            plat::Cell& cell = scr.at(r, c);
            cell.ch = static_cast<uint8_t>(buf[p]);
            cell.attr = static_cast<uint8_t>(buf[p + 1]);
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
    for (int i = 0; i < w; ++i) line[i] = plat::Cell{fill, a};
    line[0].ch = left;
    if (w > 1) line[w - 1].ch = right;
    store_run(line, w, screen_index(row - 1, col - 1));
}

void APRINT(const std::string& text, int row, int col, int attr) {
    if (!text.empty()) compose_write(text, attr, screen_index(row - 1, col - 1));
    S().highlight_index = 0;
}

namespace detail {

bool aprintw(const std::string& text, int row, int col) {
    State& s = S();
    const int n = static_cast<int>(text.size());
    const int k = s.highlight_index;
    s.highlight_index = 0;
    if (n == 0) return true;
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
