// The field's text lives in the screen cells while it is edited: these are
// the only routines that read or write them, and the hardware cursor.
#include <algorithm>

#include "text/unicode.h"
#include "toolkit/input/field_state.h"

#include "toolkit/core/state.h"

namespace tk::input {

namespace {

constexpr int CELLS = plat::CellBuffer::ROWS * plat::CellBuffer::COLS;

// Cell i of the field, or nullptr when it would lie outside the screen.
plat::Cell* cell(int i) {
    int at = F().offset + i;
    if (at < 0 || at >= CELLS) return nullptr;
    return &screen().cells[static_cast<size_t>(at)];
}

// Moves the character of cell from to cell to; the attribute stays.
void move_char(int to, int from) {
    plat::Cell* t = cell(to);
    if (!t) return;
    const plat::Cell* f = cell(from);
    t->ch = f ? f->ch : U' ';
    t->mark = f ? f->mark : 0;
}

struct SavedCursor {
    int row = 1, col = 1;
    bool visible = true;
    plat::CursorShape shape = plat::CursorShape::Insert;
};

SavedCursor& saved_cursor() {
    static SavedCursor c;
    return c;
}

[[maybe_unused]] const bool cleared_by_reset = on_reset([] { saved_cursor() = SavedCursor{}; });

}  // namespace

void SCRNINDEX() {
    FieldState& f = F();
    f.offset = (f.row - 1) * plat::CellBuffer::COLS + (f.col - 1);
}

char32_t cell_char(int i) {
    plat::Cell* c = cell(i);
    return c ? c->ch : U' ';
}

void PRNTCHAR(int i, char32_t ch) {
    if (plat::Cell* c = cell(i)) {
        c->ch = ch;
        c->mark = 0;
    }
}

void paint_attr(int attr) {
    for (int i = 0; i < F().width; ++i)
        if (plat::Cell* c = cell(i)) c->attr = static_cast<uint8_t>(attr);
}

int write_text(std::string_view text) {
    const FieldState& f = F();
    int used = 0;
    for (size_t i = 0; i < text.size();) {
        const text::Glyph g = text::next_glyph(text, i);
        if (g.width == 0) continue;
        if (used + g.width > f.width) break;
        PRNTCHAR(used, g.ch);
        if (plat::Cell* c = cell(used)) c->mark = g.mark;
        if (g.width == 2) PRNTCHAR(used + 1, plat::RIGHT_HALF);
        used += g.width;
    }
    for (int i = used; i < f.width; ++i) PRNTCHAR(i, ' ');
    settle_edges(f.offset, f.offset + f.width);
    return used;
}

int cells_at(int i) { return cell_char(i + 1) == plat::RIGHT_HALF && i + 1 < F().width ? 2 : 1; }

int cells_before(int i) { return i >= 2 && cell_char(i - 1) == plat::RIGHT_HALF ? 2 : 1; }

void BLANK_FIELD() {
    FieldState& f = F();
    for (int i = 0; i < f.length; ++i) PRNTCHAR(i, ' ');
    f.length = 0;
    f.cursor = 0;
}

// Closes a gap of n cells at the cursor; the length has already been lowered.
void SHIFTL(int n) {
    FieldState& f = F();
    for (int i = f.cursor; i < f.length; ++i) move_char(i, i + n);
    for (int i = f.length; i < f.length + n; ++i) PRNTCHAR(i, ' ');
}

// Opens a gap of n cells at the cursor (last cell first) and writes ch into
// it; the length has not been raised yet.
void SHIFTR(char32_t ch, int n) {
    FieldState& f = F();
    for (int i = f.length + n - 1; i >= f.cursor + n; --i) move_char(i, i - n);
    PRNTCHAR(f.cursor, ch);
    if (n == 2) PRNTCHAR(f.cursor + 1, plat::RIGHT_HALF);
}

void join_mark(char32_t mark) {
    FieldState& f = F();
    if (f.cursor <= 0) return;
    plat::Cell* c = cell(f.cursor - cells_before(f.cursor));
    if (!c) return;
    std::string joined = text::utf8_of(c->ch);
    if (c->mark) text::append_utf8(joined, c->mark);
    text::append_utf8(joined, mark);
    joined = text::nfc(joined);
    size_t i = 0;
    const text::Glyph g = text::next_glyph(joined, i);
    // Composed into one character, or kept as the mark it carries.
    if (text::char_width(g.ch) == text::char_width(c->ch)) {
        c->ch = g.ch;
        c->mark = g.mark;
    }
}

void TO_RTRN(std::string& work) {
    FieldState& f = F();
    work.clear();
    for (int i = 0; i < f.length; ++i) {
        const plat::Cell* c = cell(i);
        if (!c || c->ch == plat::RIGHT_HALF) continue;
        text::append_utf8(work, c->ch);
        if (c->mark) text::append_utf8(work, c->mark);
    }
}

bool field_holds(char32_t ch) {
    FieldState& f = F();
    for (int i = 0; i < f.length; ++i)
        if (cell_char(i) == ch) return true;
    return false;
}

void CURPOS() {
    FieldState& f = F();
    plat::CellBuffer& s = screen();
    s.cursor_row = std::clamp(f.row, 1, plat::CellBuffer::ROWS);
    // with a full field the cursor stands just right of it, but never off the screen
    s.cursor_col = std::clamp(f.col + f.cursor, 1, plat::CellBuffer::COLS);
}

void CURSIZ() {
    plat::CellBuffer& s = screen();
    s.cursor_shape = F().mode == MODE_OVERWRITE ? plat::CursorShape::Overwrite : plat::CursorShape::Insert;
    s.cursor_visible = true;
}

void GETCUR() {
    const plat::CellBuffer& s = screen();
    saved_cursor() = {s.cursor_row, s.cursor_col, s.cursor_visible, s.cursor_shape};
}

void SETCUR() {
    plat::CellBuffer& s = screen();
    const SavedCursor& c = saved_cursor();
    s.cursor_row = c.row;
    s.cursor_col = c.col;
    s.cursor_visible = c.visible;
    s.cursor_shape = c.shape;
}

}  // namespace tk::input
