// The input fields' own state and internal routines: the one field being
// edited (single-field input and the input screens fill the same set), the
// run state of an input screen, the ten screen tables, the input window's
// remembered geometry and the saved cursor. Shared by the files of tk_input
// only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/core/state.h"

namespace tk::input {

enum FieldType { TYPE_TEXT = 0, TYPE_NUMBER = 1, TYPE_DATE = 2, TYPE_BAD_WIDTH = 3, TYPE_BAD_CODE = 4 };

constexpr int MODE_INSERT = 6;      // the cursor's first scan line on a colour screen
constexpr int MODE_OVERWRITE = 1;

// The field being edited.
struct FieldState {
    int row = 0, col = 0;       // 1-based position of the first cell
    int width = 0;
    int attr = 0;
    int bright = 0;             // 8 when a bright field was asked for
    int type = TYPE_TEXT;
    int decimals = 0;
    int zerofill = 0;
    int casemode = 0;           // 1 upper, -1 lower, 0 as typed
    int length = 0;             // characters of text in the field
    int cursor = 0;             // 0..width
    int mode = MODE_INSERT;
    int first_key = 0;
    int view_only = 0;
    int auto_advance = 0;       // 0 off, 1 armed, 2 has fired
    int screen_mode = 0;        // 1 while an input screen runs
    int exit_set = 0;
    int exit_filter = 0;
    int key_code = 0;
    int offset = 0;             // cell index of the first cell in the screen
};

// The run state of an input screen.
struct RunState {
    int field_count = 0;
    int current = 0;
    int ret_field = 0;
    int direction = 1;          // 1 forward, 0 backward
    int ret_state = 0;          // 0 on a change, 1 when left, 2 SPACE in a view-only field
    int restrict_pos = 0;
    int letter = 0;
    int remembered_attr = 0;
    bool has_remembered = false;
    std::string before;         // the current field's value before its edit
    int clicked = 0;            // the field a click left the current one for (key code 21)
};

// Key code of a field left by a click on another field of the input screen.
constexpr int KEY_CLICKED_FIELD = 21;

// One input screen as SETINPT leaves it.
struct ScreenTable {
    std::string fields;         // 7-byte field records
    std::string restricts;      // length byte + text, one after another
    int exit_set = 0;
    int width = 0;
    int highlight = 0;
};

// Field record layout.
constexpr int REC_SIZE = 7;
constexpr int FLAG_RESTRICT = 1023;
constexpr int FLAG_AUTO = 1 << 11;
constexpr int FLAG_LEAVE = 1 << 12;
constexpr int FLAG_CHANGE = 1 << 13;
constexpr int FLAG_VIEW = 1 << 14;
constexpr int DISPLAY_ONLY = 100;   // added to the code letter

FieldState& F();
RunState& R();
ScreenTable& screen_table(int n);   // 1..10

// Field geometry of the input window (window 21) when it was last made.
struct InputWindowGeometry {
    int row = 0, col = 0, width = 0, attr = 0;
};
InputWindowGeometry& input_window();

// ---- reading a field code (attrcode.cpp)
void ATTRCODE(const std::string& code);   // upper-cased code, width from F()

// ---- values (value_format.cpp)
std::string clean_value(const std::string& s);   // trimmed; all-NUL becomes empty
char32_t fold_upper(char32_t c);
char32_t fold_lower(char32_t c);
std::string fold_case(const std::string& s, int casemode);
char date_separator();
bool date_valid(const std::string& value);       // with F().width and the date format

// ---- the field's cells in screen memory (field_cells.cpp)
// The field's text is counted in cells: a wide character takes two, the
// second holding plat::RIGHT_HALF, and the cursor never stands between them.
void SCRNINDEX();
char32_t cell_char(int i);                       // character of field cell i
void PRNTCHAR(int i, char32_t ch);
void paint_attr(int attr);                       // all width cells
// Writes text over the width cells (whole characters that fit, then
// blanks); returns the cells the text took.
int write_text(std::string_view text);
int cells_at(int i);                             // cells of the character at cell i: 1 or 2
int cells_before(int i);                         // cells of the character that ends before cell i
void BLANK_FIELD();
void SHIFTL(int n = 1);                          // closes n cells at the cursor
void SHIFTR(char32_t ch, int n = 1);             // opens n cells at the cursor, ch in them
void join_mark(char32_t mark);                   // onto the character before the cursor
void TO_RTRN(std::string& work);                 // the text of the length cells, UTF-8
bool field_holds(char32_t ch);                   // in the length cells of the field
void CURPOS();
void CURSIZ();
void GETCUR();
void SETCUR();

// ---- the editing loop (fillfld.cpp)
bool LOOKFOR(char32_t ch, const std::string& allowed);
void FILLFLD(const std::string& value, std::string& work, const std::string& allowed);

// ---- input screens (multinpt.cpp, setinpt.cpp)
int SETFLDS(std::string& table, int screen_width);   // 0 or error 1..4
// The field of the running input screen that can be visited and whose cells
// hold the screen cell (1-based); 0 for none or when no screen runs.
int field_at(int row, int col);

}  // namespace tk::input
