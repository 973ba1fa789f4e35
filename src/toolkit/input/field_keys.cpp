#include "toolkit/input/field_keys.h"

#include "text/unicode.h"
#include "toolkit/input/field_state.h"
#include "toolkit/input/screen_keys.h"

namespace tk::input {

namespace {

constexpr int BIT_PGUP = 11;
constexpr int BIT_PGDN = 12;
constexpr int BIT_ESC = 13;

bool has_bit(const FieldKeys& s, int bit) { return (s.exit_set >> bit) & 1; }

bool allowed_char(const FieldKeys& s, char32_t ch) {
    for (size_t i = 0; i < s.allowed.size();)
        if (text::next_char(s.allowed, i) == ch) return true;
    return false;
}

// A typed character: into the field if the field takes it.
FieldEdit typed(const FieldKeys& s, int k) {
    FieldEdit e;
    char32_t ch = k < 128 ? static_cast<char32_t>(k) : plat::keys::typed_char(k);
    if (ch == 0) return e;
    if (s.type == TYPE_TEXT) {
        if (s.casemode > 0) ch = fold_upper(ch);
        else if (s.casemode < 0) ch = fold_lower(ch);
        if (!s.allowed.empty() && !allowed_char(s, ch)) return e;
    } else {
        if (!allowed_char(s, ch)) return e;
        if (s.type == TYPE_NUMBER) {
            if (ch == '-' && s.cursor != 0) return e;
            if (ch == s.decimal_char && (s.decimals == 0 || (!s.first_key && s.holds_decimal))) return e;
        }
    }
    e.ch = ch;
    e.first_key_off = true;
    // A combining mark joins the character before the cursor.
    const int w = text::char_width(ch);
    if (w == 0) {
        if (!(s.first_key && s.cursor == 0)) e.edit = Edit::JOIN_MARK;
        return e;
    }
    // first-key rule: the first character typed on the first cell replaces the value
    e.blank_first = s.first_key && s.cursor == 0 && s.length > 0;
    const int cursor = e.blank_first ? 0 : s.cursor;
    const int length = e.blank_first ? 0 : s.length;
    // A wide character needs two cells: where only one is left it is
    // refused as any character is in a full field.
    if (s.overwrite) {
        const int old = cursor < length ? s.cells_at_cursor : 0;
        if (cursor >= s.width || length - old + w > s.width || cursor + w > s.width) return e;
        e.replaced = old;
    } else if (length + w > s.width) {
        return e;
    }
    e.edit = Edit::TYPE;
    e.cells = w;
    if (cursor + w == s.width && s.screen_mode && s.auto_advance) {
        e.advance = true;
        e.code = ends::ENTER;
    }
    return e;
}

// A key with a character code.
FieldEdit character_key(const FieldKeys& s, int k) {
    FieldEdit e;
    if (k == ' ' && s.first_key && !s.view_only) {
        e.edit = Edit::BLANK;
        e.first_key_off = true;
        return e;
    }
    switch (k) {
    case 13: e.code = ends::ENTER; return e;
    case 27: e.code = has_bit(s, BIT_ESC) ? ends::ESC_AS_EXIT : s.view_only ? 0 : ends::ESC; return e;
    case 9: e.code = s.screen_mode ? ends::ON_BY_POSITION : 0; return e;
    case 8:
        if (!s.view_only && s.cursor > 0) {
            e.edit = Edit::DELETE_BEFORE;
            e.cells = s.cells_before_cursor;
        }
        return e;
    case 5:   // Ctrl-E
        if (!s.view_only && s.length > 0) e.edit = Edit::CLEAR;
        return e;
    default: break;
    }
    if (k < 14 || k == 127) return e;
    if (s.view_only) {
        if (k == ' ') {
            e.view_space = true;
            e.code = ends::VIEW_SPACE;
        }
        return e;
    }
    return typed(s, k);
}

FieldEdit move_to(int cursor, bool first_key_off) {
    FieldEdit e;
    e.edit = Edit::MOVE;
    e.cursor = cursor;
    e.first_key_off = first_key_off;
    return e;
}

// A key without a character code, by its scan code.
FieldEdit scan_key(const FieldKeys& s, int scan) {
    FieldEdit e;
    switch (scan) {
    case 75:   // Left
        if (s.cursor > 0) return move_to(s.cursor - s.cells_before_cursor, false);
        e.code = s.screen_mode ? ends::BACK_BY_POSITION : 0;
        return e;
    case 77:   // Right
        if (s.view_only) e.code = ends::ON_BY_POSITION;
        else if (s.cursor < s.length) return move_to(s.cursor + s.cells_at_cursor, true);
        else e.code = s.screen_mode ? ends::ON_BY_POSITION : 0;
        return e;
    case 83:   // Del
        if (!s.view_only && s.cursor < s.length) {
            e.edit = Edit::DELETE_AT;
            e.cells = s.cells_at_cursor;
            e.first_key_off = true;
        }
        return e;
    case 82:   // Ins
        if (!s.view_only) {
            e.edit = Edit::TOGGLE_MODE;
            e.first_key_off = true;
        }
        return e;
    case 71:   // Home
        return s.view_only ? e : move_to(0, false);
    case 79:   // End
        return s.view_only ? e : move_to(s.length, true);
    default: break;
    }
    if (!s.view_only && s.exit_set == 0) return e;   // the keys below move between fields
    switch (scan) {
    case 80: e.code = ends::DOWN; break;
    case 72: e.code = ends::UP; break;
    case 119: e.code = ends::FIRST; break;   // Ctrl-Home
    case 117: e.code = ends::LAST; break;    // Ctrl-End
    case 15: e.code = ends::BACK_BY_POSITION; break;   // Shift-TAB
    case 73: e.code = has_bit(s, BIT_PGUP) ? ends::PGUP : 0; break;
    case 81: e.code = has_bit(s, BIT_PGDN) ? ends::PGDN : 0; break;
    default:
        if (scan >= 59 && scan <= 68 && has_bit(s, scan - 58)) e.code = scan - 58;   // F1 to F10
        break;
    }
    return e;
}

}  // namespace

FieldEdit field_key(const FieldKeys& s, int key) {
    FieldEdit e;
    if ((key > 0 && key < 256) || key > plat::keys::CHAR_KEY) e = character_key(s, key);
    else if (key >= 256) e = scan_key(s, key >> 8);
    if (e.code != 0 && e.code != ends::ESC && e.code != ends::ESC_AS_EXIT && s.exit_filter) {
        // A single field with exit keys: ENTER only when asked for, nothing
        // that moves between fields.
        if (e.code == ends::ENTER && !s.enter_ends) e.code = ends::BACK_BY_POSITION;
        if (e.code > ends::ENTER) e.code = 0;
    }
    return e;
}

}  // namespace tk::input
