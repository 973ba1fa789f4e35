/*
 * Turns screen cells into terminal output: shown_cell blanks broken halves of wide characters,
 * then append_glyph, or line_glyph and ascii_glyph, picks what is drawn.
 */
#include "platform/terminal/cell_glyphs.h"

#include "text/unicode.h"

namespace plat::term {

bool wide(const Cell& c) { return c.ch >= 0x1100 && c.ch != RIGHT_HALF && text::char_width(c.ch) == 2; }

Cell shown_cell(const CellBuffer& screen, int i) {
    Cell c = screen.cells[static_cast<size_t>(i)];
    const int col = i % CellBuffer::COLS;
    if (c.ch == RIGHT_HALF) {
        // col == 0 must be tested first: at i = 0 the cell before would be index -1, and on later
        // rows it belongs to the row above.
        if (col == 0 || !wide(screen.cells[static_cast<size_t>(i - 1)])) c = Cell{' ', c.attr, 0};
    } else if (wide(c)) {
        if (col + 1 == CellBuffer::COLS || screen.cells[static_cast<size_t>(i + 1)].ch != RIGHT_HALF)
            c = Cell{' ', c.attr, 0};
    }
    return c;
}

void append_glyph(std::string& out, const Cell& c) {
    const char32_t ch = c.ch;
    if (ch < 0x80) {
        if (ch >= 0x20 && ch < 0x7F) out += static_cast<char>(ch);
        else out += cp437_to_utf8(static_cast<uint8_t>(ch));   // the pictures of the controls
    } else if (ch == RIGHT_HALF) {
        // The character before already covers this column; shown_cell must have blanked a lone
        // half, or the column is lost.
        return;
    } else if (ch < 0xA0) {
        out += '?';   // no control code ever goes out as text
    } else {
        text::append_utf8(out, ch);
    }
    if (c.mark != 0) text::append_utf8(out, c.mark);
}

LineGlyph line_glyph(const Cell& c) {
    // ASCII is never a line glyph, so -1 skips the lookup and ends as None.
    const int b = c.ch < 0x80 ? -1 : unicode_to_cp437(c.ch);
    return b >= 0x80 ? cp437_line(static_cast<uint8_t>(b)) : LineGlyph::None;
}

char ascii_glyph(const Cell& c) {
    if (c.ch == RIGHT_HALF) return ' ';
    return text::look_alike(c.ch);
}

}  // namespace plat::term
