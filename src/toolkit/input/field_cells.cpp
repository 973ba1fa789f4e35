// The field's text lives in the screen cells while it is edited: these are
// the only routines that read or write them, and the hardware cursor.
#include <algorithm>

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

uint8_t cell_char(int i) {
    plat::Cell* c = cell(i);
    return c ? c->ch : ' ';
}

void PRNTCHAR(int i, uint8_t ch) {
    if (plat::Cell* c = cell(i)) c->ch = ch;
}

void paint_attr(int attr) {
    for (int i = 0; i < F().width; ++i)
        if (plat::Cell* c = cell(i)) c->attr = static_cast<uint8_t>(attr);
}

void BLANK_FIELD() {
    FieldState& f = F();
    for (int i = 0; i < f.length; ++i) PRNTCHAR(i, ' ');
    f.length = 0;
    f.cursor = 0;
}

// Closes the gap at the cursor; the length has already been lowered.
void SHIFTL() {
    FieldState& f = F();
    for (int i = f.cursor; i < f.length; ++i) PRNTCHAR(i, cell_char(i + 1));
    PRNTCHAR(f.length, ' ');
}

// Opens a gap at the cursor (last cell first) and writes ch into it; the
// length has not been raised yet.
void SHIFTR(uint8_t ch) {
    FieldState& f = F();
    for (int i = f.length; i > f.cursor; --i) PRNTCHAR(i, cell_char(i - 1));
    PRNTCHAR(f.cursor, ch);
}

void TO_RTRN(std::string& work) {
    FieldState& f = F();
    for (int i = 0; i < f.length && i < static_cast<int>(work.size()); ++i)
        work[static_cast<size_t>(i)] = static_cast<char>(cell_char(i));
}

int INSTRING(uint8_t ch, const uint8_t* run, int count, int stride) {
    for (int i = 0; i < count; ++i)
        if (run[static_cast<ptrdiff_t>(i) * stride] == ch) return count - i;
    return 0;
}

bool field_holds(uint8_t ch) {
    FieldState& f = F();
    int from = std::max(0, f.offset);
    int n = std::min(f.length, CELLS - from);
    if (n <= 0) return false;
    // cells are (character, attribute) pairs, so the characters lie two bytes apart
    const auto* run = reinterpret_cast<const uint8_t*>(&screen().cells[static_cast<size_t>(from)]);
    static_assert(sizeof(plat::Cell) == 2);
    return INSTRING(ch, run, n, 2) > 0;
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
