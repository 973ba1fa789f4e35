// The editing loop of one field: draws it, reads keys, edits the text in the
// field's screen cells and ends with a key code.
#include <algorithm>

#include "text/unicode.h"
#include "toolkit/input/field_state.h"

namespace tk::input {

namespace {

constexpr int BIT_PGUP = 11;
constexpr int BIT_PGDN = 12;
constexpr int BIT_ESC = 13;

bool has_bit(int bit) { return (F().exit_set >> bit) & 1; }

// A typed character; returns a key code (13 after an auto-advance) or 0.
int typed(int k, const std::string& allowed) {
    FieldState& f = F();
    char32_t ch = k < 128 ? static_cast<char32_t>(k) : plat::keys::typed_char(k);
    if (ch == 0) return 0;
    if (f.type == TYPE_TEXT) {
        if (f.casemode > 0) ch = fold_upper(ch);
        else if (f.casemode < 0) ch = fold_lower(ch);
        if (!allowed.empty() && !LOOKFOR(ch, allowed)) return 0;
    } else {
        if (!LOOKFOR(ch, allowed)) return 0;
        if (f.type == TYPE_NUMBER) {
            if (ch == '-' && f.cursor != 0) return 0;
            if (ch == static_cast<char32_t>(S().decimal_char)) {
                if (f.decimals == 0) return 0;
                if (!f.first_key && field_holds(ch)) return 0;
            }
        }
    }

    // A combining mark joins the character before the cursor.
    const int w = text::char_width(ch);
    if (w == 0) {
        if (!(f.first_key && f.cursor == 0)) join_mark(ch);
        f.first_key = 0;
        return 0;
    }

    // first-key rule: the first character typed on the first cell replaces the value
    if (f.first_key && f.cursor == 0 && f.length > 0) BLANK_FIELD();
    f.first_key = 0;

    // A wide character needs two cells: where only one is left it is
    // refused as any character is in a full field.
    if (f.mode == MODE_OVERWRITE) {
        const int old = f.cursor < f.length ? cells_at(f.cursor) : 0;
        if (f.cursor >= f.width || f.length - old + w > f.width || f.cursor + w > f.width) return 0;
        if (old > 0) {
            f.length -= old;
            SHIFTL(old);
        }
    } else if (f.length + w > f.width) {
        return 0;
    }
    SHIFTR(ch, w);
    f.length += w;
    f.cursor += w;
    CURPOS();
    if (f.cursor == f.width && f.screen_mode && f.auto_advance == 1) {
        f.auto_advance = 2;
        return 13;
    }
    return 0;
}

// A key with a character code.
int character_key(int k, const std::string& allowed) {
    FieldState& f = F();
    if (k == ' ' && f.first_key && !f.view_only) {
        BLANK_FIELD();
        f.first_key = 0;
        CURPOS();
        return 0;
    }
    switch (k) {
        case 13: return 13;
        case 27:
            if (has_bit(BIT_ESC)) return 28;
            return f.view_only ? 0 : 27;
        case 9: return f.screen_mode ? 15 : 0;
        case 8:
            if (!f.view_only && f.cursor > 0) {
                const int n = cells_before(f.cursor);
                f.cursor -= n;
                f.length -= n;
                SHIFTL(n);
                CURPOS();
            }
            return 0;
        case 5:   // Ctrl-E
            if (!f.view_only && f.length > 0) {
                BLANK_FIELD();
                f.mode = MODE_INSERT;
                CURPOS();
                CURSIZ();
            }
            return 0;
        default: break;
    }
    if (k < 14) return 0;
    if (f.view_only) {
        if (k == ' ') {
            R().ret_state = 2;
            return 32;
        }
        return 0;
    }
    if (k == 127) return 0;
    return typed(k, allowed);
}

// A key without a character code, by its scan code.
int scan_key(int scan) {
    FieldState& f = F();
    const bool nav = f.view_only || f.exit_set != 0;
    switch (scan) {
        case 75:   // Left
            if (f.cursor > 0) {
                f.cursor -= cells_before(f.cursor);
                CURPOS();
                return 0;
            }
            return f.screen_mode ? 14 : 0;
        case 77:   // Right
            if (f.view_only) return 15;
            if (f.cursor < f.length) {
                f.cursor += cells_at(f.cursor);
                f.first_key = 0;
                CURPOS();
                return 0;
            }
            return f.screen_mode ? 15 : 0;
        case 83:   // Del
            if (!f.view_only && f.cursor < f.length) {
                const int n = cells_at(f.cursor);
                f.length -= n;
                f.first_key = 0;
                SHIFTL(n);
            }
            return 0;
        case 82:   // Ins
            if (!f.view_only) {
                f.first_key = 0;
                f.mode = f.mode == MODE_INSERT ? MODE_OVERWRITE : MODE_INSERT;
                CURSIZ();
            }
            return 0;
        case 71:   // Home
            if (!f.view_only) {
                f.cursor = 0;
                CURPOS();
            }
            return 0;
        case 79:   // End
            if (!f.view_only) {
                f.first_key = 0;
                f.cursor = f.length;
                CURPOS();
            }
            return 0;
        default: break;
    }
    if (!nav) return 0;
    switch (scan) {
        case 80: return 19;    // Down
        case 72: return 16;    // Up
        case 119: return 17;   // Ctrl-Home
        case 117: return 18;   // Ctrl-End
        case 15: return 14;    // Shift-TAB
        case 73: return has_bit(BIT_PGUP) ? 11 : 0;
        case 81: return has_bit(BIT_PGDN) ? 12 : 0;
        default: break;
    }
    if (scan >= 59 && scan <= 68 && has_bit(scan - 58)) return scan - 58;
    return 0;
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
        int code = 0;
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
        if ((k > 0 && k < 256) || k > plat::keys::CHAR_KEY) code = character_key(k, allowed);
        else if (k >= 256) code = scan_key(k >> 8);
        if (code == 0) continue;
        if (code != 27 && code != 28 && f.exit_filter) {
            // single-field input with exit keys: ENTER only with R, nothing
            // that moves between fields
            if (code == 13 && !S().enter_ends) code = 14;
            if (code > 13) continue;
        }
        f.key_code = code;
        break;
    }
    TO_RTRN(work);
    f.view_only = 0;
}

}  // namespace tk::input
