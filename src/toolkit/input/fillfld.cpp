// The editing loop of one field: draws it, reads keys, and applies what
// field_key() (field_keys.cpp) makes of each to the text in the field's
// screen cells, until a key ends the field with a code.
#include <algorithm>

#include "text/unicode.h"
#include "toolkit/input/field_keys.h"
#include "toolkit/input/field_state.h"

namespace tk::input {

namespace {

// The field's state as field_key() needs it for this key.
FieldKeys field_keys(const std::string& allowed) {
    const FieldState& f = F();
    FieldKeys k;
    k.cursor = f.cursor;
    k.length = f.length;
    k.width = f.width;
    k.cells_at_cursor = f.cursor < f.length ? cells_at(f.cursor) : 1;
    k.cells_before_cursor = f.cursor > 0 ? cells_before(f.cursor) : 1;
    k.first_key = f.first_key != 0;
    k.overwrite = f.mode == MODE_OVERWRITE;
    k.view_only = f.view_only != 0;
    k.screen_mode = f.screen_mode != 0;
    k.auto_advance = f.auto_advance == 1;
    k.exit_set = f.exit_set;
    k.exit_filter = f.exit_filter != 0;
    k.enter_ends = S().enter_ends != 0;
    k.type = f.type;
    k.casemode = f.casemode;
    k.decimals = f.decimals;
    k.decimal_char = static_cast<char32_t>(S().decimal_char);
    k.holds_decimal = field_holds(k.decimal_char);
    k.allowed = allowed;
    return k;
}

// Does what field_key() said to the field's cells and state.
void apply(const FieldEdit& e) {
    FieldState& f = F();
    if (e.blank_first) BLANK_FIELD();
    if (e.first_key_off) f.first_key = 0;
    switch (e.edit) {
    case Edit::NONE: break;
    case Edit::BLANK:
        BLANK_FIELD();
        CURPOS();
        break;
    case Edit::CLEAR:
        BLANK_FIELD();
        f.mode = MODE_INSERT;
        CURPOS();
        CURSIZ();
        break;
    case Edit::DELETE_BEFORE:
        f.cursor -= e.cells;
        f.length -= e.cells;
        SHIFTL(e.cells);
        CURPOS();
        break;
    case Edit::DELETE_AT:
        f.length -= e.cells;
        SHIFTL(e.cells);
        break;
    case Edit::MOVE:
        f.cursor = e.cursor;
        CURPOS();
        break;
    case Edit::TOGGLE_MODE:
        f.mode = f.mode == MODE_INSERT ? MODE_OVERWRITE : MODE_INSERT;
        CURSIZ();
        break;
    case Edit::JOIN_MARK: join_mark(e.ch); break;
    case Edit::TYPE:
        if (e.replaced > 0) {
            f.length -= e.replaced;
            SHIFTL(e.replaced);
        }
        SHIFTR(e.ch, e.cells);
        f.length += e.cells;
        f.cursor += e.cells;
        CURPOS();
        break;
    }
    if (e.advance) f.auto_advance = 2;
    if (e.view_space) R().ret_state = 2;
}

}  // namespace

bool LOOKFOR(char32_t ch, const std::string& allowed) {
    for (size_t i = 0; i < allowed.size();)
        if (text::next_char(allowed, i) == ch) return true;
    return false;
}

void FILLFLD(const std::string& value, std::string& work, const std::string& allowed) {
    FieldState& f = F();
    f.key_code = 0;
    f.first_key = 1;
    SCRNINDEX();
    paint_attr(f.attr);
    f.length = write_text(value);
    f.cursor = 0;
    f.mode = MODE_INSERT;
    CURPOS();
    CURSIZ();

    for (;;) {
        const int k = KEYMOUSE();
        if (S().mouse_event && k == S().left_key && f.screen_mode) {
            // A click on a field of the screen goes to that field; on this
            // one it puts the cursor there (at most just after the text).
            const int target = field_at(S().mouse_row, S().mouse_col);
            if (target != 0 && target == R().current) {
                if (!f.view_only) {
                    f.cursor = std::min(S().mouse_col - f.col, f.length);
                    if (f.cursor > 0 && cell_char(f.cursor) == plat::RIGHT_HALF) --f.cursor;
                    f.first_key = 0;
                    CURPOS();
                }
                continue;
            }
            if (target != 0) {
                R().clicked = target;
                f.key_code = KEY_CLICKED_FIELD;
                break;
            }
        }
        const FieldEdit e = field_key(field_keys(allowed), k);
        apply(e);
        if (e.code == 0) continue;
        f.key_code = e.code;
        break;
    }
    TO_RTRN(work);
    f.view_only = 0;
}

}  // namespace tk::input
