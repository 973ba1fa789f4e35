// Drawing the pick list: its rows (with or without the bar), the page, the
// heading line and the position mark on the right border. Rows are written
// with the bounds tests lifted, so every write here stays on rows 1 to the
// visible rows (or on the heading line) of the current window by itself.
#include <algorithm>

#include "text/codec.h"
#include "text/unicode.h"

#include "toolkit/scrlwind/picklist.h"

namespace tk::scrl {

namespace {

// Writes text at a window row and column in attr, with the given highlight
// index (k > 0: no bounds tests; the k-th character is the hot letter).
void put(const std::string& text, int row, int col, int attr, int k) {
    State& s = S();
    const int keep = s.text_colour;
    s.text_colour = attr;
    s.highlight_index = k;
    APRINTW(text, row, col);
    s.text_colour = keep;
}

uint8_t vertical_border() { return FRAME_CHARS[std::clamp(border_type(), 0, 2)][3]; }

}  // namespace

int PREPRINT(const List& l, bool bar) {
    S().highlight_colour = bar ? l.colours.hot_bar : l.colours.hot_row;
    return bar ? l.colours.bar : l.colours.row;
}

void write_row(List& l, int row, int i, bool bar) {
    if (bar && l.option(OPT_L)) return;
    const size_t at = static_cast<size_t>(i);
    if (!bar && l.option(OPT_S) && l.marks[at] == MARK_CURRENT) l.marks[at] = MARK_BLANK;
    if (l.separator(i)) {
        int type = 1;
        S().highlight_index = 0;
        LINEW(row, type);
        return;
    }
    const int attr = PREPRINT(l, bar);
    const int pos = l.positions[at];

    // The mark, then the item from firstcol on, in a field that fills the
    // interior up to one blank before the right border. A hot letter's "@"
    // is not shown, so its field is one longer.
    const int field = (pos >= 3 && pos <= 99) ? l.width - 2 : l.width - 3;
    std::string text = text::cp437_to_utf8(std::string(1, l.marks[at]));
    if (field > 1) text += text::cells_of(l.items[at], l.firstcol - 1, field - 1);
    text += ' ';

    State& s = S();
    const int keep_first = s.first_cell_colour;
    if (settings().mark_colour != 0) {
        s.first_cell_colour = (attr & 0x70) | (settings().mark_colour & 15);
        s.first_cell_flag = 1;
    }
    put(text, row, 1, attr, pos);
    s.first_cell_flag = 0;
    s.first_cell_colour = keep_first;
}

void draw_page(List& l, int top) {
    top = std::max(top, 1);
    for (int r = 1; r <= l.visible; ++r) {
        const int i = top + r - 1;
        if (i > l.count) break;
        write_row(l, r, i, false);
    }
}

void write_heading(const List& l) {
    if (S().style < 100 || l.heading.empty()) return;
    const std::string text = text::cells_of(l.heading, l.firstcol - 1, std::max(l.width - 4, 0));
    put(text, -1, 2, S().text_colour, 100);
}

void clear_position_mark(List& l) {
    if (l.mark_row < 1 || l.mark_row > l.visible) return;
    put(text::cp437_to_utf8(std::string(1, static_cast<char>(vertical_border()))), l.mark_row, l.width - 1,
        S().frame_colour, 100);
}

void move_position_mark(List& l) {
    // Row 1 plus (item - 1) / (count - 1) of the other rows, halves going up.
    const int span = l.count - 1;
    const int row = ((l.item - 1) * (l.visible - 1) * 2 + span) / (2 * span) + 1;
    clear_position_mark(l);
    l.mark_row = row;
    const int type = border_type();
    if (type != 1 && type != 2) return;
    char mark = '\x12';                       // both ways
    if (l.item == 1) mark = '\x19';           // down only
    else if (l.item == l.count) mark = '\x18';   // up only
    put(std::string(1, mark), row, l.width - 1, S().frame_colour, 100);
}

}  // namespace tk::scrl
