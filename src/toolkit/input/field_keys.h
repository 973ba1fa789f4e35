// What a key does to the field being edited, decided without touching the
// screen: FILLFLD hands field_key() the field's state and the key, and
// applies the edit it gets back to the field's cells (typing, deleting,
// moving the cursor) or ends the field with a code of input::ends.
#pragma once

#include <string_view>

namespace tk::input {

// All of the field that decides what a key does.
struct FieldKeys {
    int cursor = 0;              // in cells, 0 to width
    int length = 0;              // cells of text
    int width = 1;
    int cells_at_cursor = 1;     // of the character at the cursor: 1, or 2 for a wide one
    int cells_before_cursor = 1; // of the character that ends at the cursor
    bool first_key = true;       // nothing typed yet: the first character replaces the value
    bool overwrite = false;
    bool view_only = false;
    bool screen_mode = false;    // a field of an input screen
    bool auto_advance = false;   // a full field moves on to the next one
    int exit_set = 0;            // exit-key bits: 1 to 10 F1 to F10, 11 PgUp, 12 PgDn, 13 ESC
    bool exit_filter = false;    // a single field with exit keys: no moving between fields
    bool enter_ends = false;     // ... where ENTER ends it only when asked for
    int type = 0;                // FieldType
    int casemode = 0;            // 1 upper, -1 lower, 0 as typed
    int decimals = 0;
    char32_t decimal_char = '.';
    bool holds_decimal = false;  // the field's text has the decimal character already
    std::string_view allowed;    // UTF-8; empty: any character (a text field)
};

enum class Edit {
    NONE,
    BLANK,           // the field emptied, the cursor on its first cell
    CLEAR,           // Ctrl-E: emptied, and back to insert mode
    DELETE_BEFORE,   // BACKSPACE: cells before the cursor go
    DELETE_AT,       // Del: cells at the cursor go
    MOVE,            // the cursor to cursor
    TOGGLE_MODE,     // Ins
    JOIN_MARK,       // a combining mark onto the character before the cursor
    TYPE,            // ch into the field at the cursor
};

struct FieldEdit {
    Edit edit = Edit::NONE;
    char32_t ch = 0;           // TYPE, JOIN_MARK: the character, its case folded
    int cells = 0;             // DELETE_*: the cells that go; TYPE: the character's width
    int replaced = 0;          // TYPE in overwrite mode: cells of the character typed over
    int cursor = 0;            // MOVE
    bool blank_first = false;  // TYPE (or a refused one): the first key empties the field first
    bool first_key_off = false;
    bool advance = false;      // the field is full and moves on by itself
    bool view_space = false;   // SPACE in a view-only field
    int code = 0;              // not 0: the field ends with this code
};

FieldEdit field_key(const FieldKeys& s, int key);

}  // namespace tk::input
