// Input screens: moving between fields in both modes, exit keys, the return
// flags, auto-advance, view-only and display-only fields, formatting and
// drawing of the values, and the highlight.
#include "input_fixture.h"

namespace input_test {
namespace {

using namespace tk;

// Defines screens of several fields with SETINPT, runs them with MULTINPT and checks the movement
// between fields, the values handed back and the error for each bad definition or call. A
// definition is a flat list of numbers built by the helpers here, and a screen must be defined
// before it is run. Field number, return field, key and values go into MULTINPT by reference and
// come back changed, so each run collects them in an Outcome. Keys, clicks and looks at the screen
// are queued beforehand and used up in order while the screen waits.
struct Field {
    // The code adds up its parts: 0 to 6 a number with that many decimals, 7 text, 8 a date; plus
    // 10 for zero-fill or upper case, 20 for lower case; plus 100 display-only; plus 1000
    // auto-advance; plus 10000, 20000 or 30000 for leave-return, change-return or view-only. So
    // 21017 is upper-case text that advances when full and returns when changed.
    int code, row, col, width, attr = 112;
    std::string restrict = "";
};

struct Outcome {
    // The key starts at -1, which no case expects, so a call that never sets it is noticed.
    int field = 0, retfield = 0, key = -1;
    StrArray values;
    std::vector<int> visits;   // the field being edited when each key was read
};

class InputScreen : public Input {
protected:
    // The add/edit screen of the phone list: name, note and number.
    const std::vector<Field> program_screen = {{7, 17, 9, 36}, {7, 19, 9, 44}, {7, 21, 11, 33}};

    // Element 0 is a filler because fields count from 1. Then come six numbers per field, the last
    // one the check value 99, and 9999 closes the list, so three fields make 20 numbers.
    static IntArray definition(const std::vector<Field>& fields) {
        IntArray d = {0};
        for (const Field& f : fields) d.insert(d.end(), {f.code, f.row, f.col, f.width, f.attr, 99});
        d.push_back(9999);
        return d;
    }

    // Also counted from 1: element 0 stays empty and the string of field i is element i, hence the
    // size of fields plus one.
    static StrArray restricts(const std::vector<Field>& fields) {
        StrArray r(fields.size() + 1);
        for (size_t i = 0; i < fields.size(); ++i) r[i + 1] = fields[i].restrict;
        return r;
    }

    // Defines screen 2, the one that run uses. In the exit string E lets ESC end the screen and 1
    // lets F1 end it.
    void define(const std::vector<Field>& fields, const std::string& exits = "E1", int highlight = 0) {
        SETINPT(2, 80, exits, definition(fields), restricts(fields), highlight);
    }

    // Runs screen 2 with the keys; each key is preceded by a look at the
    // field being edited.
    Outcome run(const Keys& keys, StrArray values, int field = 1, const std::string& mode = "V",
                int retfield = 0) {
        Outcome o;
        // The look is queued before its key, so visits gets one entry per key, the key that ends
        // the screen included.
        for (int k : keys) {
            h.input.call([&o] { o.visits.push_back(input::R().current); });
            h.input.key(k);
        }
        // MULTINPT writes to both numbers, so the start values are copied into the outcome and
        // changed there.
        o.field = field;
        o.retfield = retfield;
        guarded([&] { MULTINPT(2, o.field, mode, o.retfield, o.key, values); });
        o.values = values;
        EXPECT_TRUE(h.input.script_empty()) << "keys left over";
        return o;
    }
};

struct MoveCase {
    const char* what;
    Keys keys;                  // the last one ends the screen
    std::vector<int> visits;
    int key;
    int field;                  // current field at the end
};

// ENTER, Up and Down wrap around, while TAB and Shift-TAB stop at the last and first field in mode
// V. Keys that do nothing are listed too, each of them leaving the user in field 1.
TEST_F(InputScreen, MovesOnTheProgramsScreen) {
    define(program_screen);
    const MoveCase cases[] = {
        {"ENTER goes round", {K_ENTER, K_ENTER, K_ENTER, K_F1}, {1, 2, 3, 1}, 1, 1},
        {"Down goes round", {K_DOWN, K_DOWN, K_DOWN, K_F1}, {1, 2, 3, 1}, 1, 1},
        {"Up goes round backwards", {K_UP, K_UP, K_ESC}, {1, 3, 2}, 27, 2},
        {"TAB stops at the last", {K_TAB, K_TAB, K_TAB, K_F1}, {1, 2, 3, 3}, 1, 3},
        {"Shift-TAB stops at the first", {K_SHIFT_TAB, K_F1}, {1, 1}, 1, 1},
        {"Ctrl-End and Ctrl-Home", {K_CTRL_END, K_CTRL_HOME, K_F1}, {1, 3, 1}, 1, 1},
        {"Right at the end of the text", {K_RIGHT, K_RIGHT, K_F1}, {1, 2, 3}, 1, 3},
        {"Left on the first cell", {K_TAB, K_TAB, K_LEFT, K_LEFT, K_F1}, {1, 2, 3, 2, 1}, 1, 1},
        {"other function keys do nothing",
         {K_F2, K_F3, K_F4, K_F5, K_F6, K_F7, K_F8, K_F9, K_F10, K_PGUP, K_PGDN, K_F1},
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With empty values the cursor stands on the first cell and at the end of the text at
        // once, so a single Left or Right already leaves the field. Element 0 of the values is
        // unused.
        Outcome o = run(c.keys, {"", "", "", ""});
        EXPECT_EQ(o.visits, c.visits);
        EXPECT_EQ(o.key, c.key);
        EXPECT_EQ(o.field, c.field);
        EXPECT_EQ(o.retfield, 0);
    }
}

// Field 2 stands above field 1 here, so field order and screen order differ and the two modes give
// different paths.
TEST_F(InputScreen, ModeUMovesInFieldOrder) {
    // fields out of screen order: field 2 stands above field 1
    define({{7, 10, 5, 10}, {7, 5, 5, 10}, {7, 15, 5, 10}});
    const MoveCase cases[] = {
        {"TAB in field order, round", {K_TAB, K_TAB, K_TAB, K_F1}, {1, 2, 3, 1}, 1, 1},
        {"Shift-TAB backwards, round", {K_SHIFT_TAB, K_SHIFT_TAB, K_F1}, {1, 3, 2}, 1, 2},
        {"Right at the end and Left at the start", {K_RIGHT, K_LEFT, K_LEFT, K_F1}, {1, 2, 1, 3}, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome o = run(c.keys, {"", "", "", ""}, 1, "U");
        EXPECT_EQ(o.visits, c.visits);
        EXPECT_EQ(o.key, c.key);
        EXPECT_EQ(o.field, c.field);
    }
    SCOPED_TRACE("mode V goes by position");
    // By position the order is 2, 1, 3. From field 1 TAB goes to 3 and stays there; Shift-TAB then
    // goes back over 1 to 2 and stays there.
    Outcome o = run({K_TAB, K_TAB, K_SHIFT_TAB, K_SHIFT_TAB, K_SHIFT_TAB, K_F1}, {"", "", "", ""}, 1, "V");
    EXPECT_EQ(o.visits, (std::vector<int>{1, 3, 3, 1, 2, 2}));
}

TEST_F(InputScreen, TabReachesAFieldOnTheLastRow) {
    define({{7, 24, 5, 10}, {7, 25, 5, 10}});
    Outcome o = run({K_TAB, K_F1}, {"", "", ""});
    EXPECT_EQ(o.visits, (std::vector<int>{1, 2}));
}

// A key that ends the screen must hand back the text of the field still being edited, not only of
// the fields already left.
TEST_F(InputScreen, ExitKeysKeepTheEditedTexts) {
    define(program_screen);
    Outcome o = run(typed("Smith") + Keys{K_ENTER} + typed("note") + Keys{K_F1}, {"", "Jones", "x", "555"});
    EXPECT_EQ(o.key, 1);
    EXPECT_EQ(o.values, (StrArray{"", "Smith", "note", "555"}));
    // The fifth cell is read as well, to see that nothing of a longer text stays behind the new
    // one.
    EXPECT_EQ(text(19, 9, 5), "note ");

    o = run(Keys{K_END} + typed(" Jr") + Keys{K_ESC}, {"", "Smith", "x", "555"});
    EXPECT_EQ(o.key, 27);
    EXPECT_EQ(o.values[1], "Smith Jr");

    SCOPED_TRACE("without E, ESC undoes the current field and editing goes on");
    define(program_screen, "1");
    // The typed abc is undone to Smith by ESC, then End and d append to it. Had ESC kept the typed
    // text, the result would be abcd.
    o = run(typed("abc") + Keys{K_ESC, K_END, 'd', K_F1}, {"", "Smith", "x", "555"});
    EXPECT_EQ(o.key, 1);
    EXPECT_EQ(o.values[1], "Smithd");
}

struct ReturnCase {
    const char* what;
    std::vector<Field> fields;
    Keys keys;
    int key, retfield, field;
    std::vector<int> visits;
};

// Two numbers come back: retfield names the field that caused the return, and field is where the
// cursor goes next. Leaving a changed field 2 with ENTER gives 2 and 3, with Up 2 and 1; F1 does
// not move, so both are 2.
TEST_F(InputScreen, ReturnFlags) {
    const Field plain{7, 5, 5, 10}, last{7, 9, 5, 10};
    // The flagged field always stands between two plain ones as field 2, which leaves room to move
    // both ways.
    auto at = [](int code) { return Field{code, 7, 5, 10}; };
    const ReturnCase cases[] = {
        {"change-return left unchanged goes on", {plain, at(20007), last}, {K_ENTER, K_ENTER, K_F1}, 1, 0, 3,
         {1, 2, 3}},
        {"change-return left changed returns", {plain, at(20007), last}, {K_ENTER, 'x', K_ENTER}, 13, 2, 3,
         {1, 2, 2}},
        {"change-return changed, left with Up", {plain, at(20007), last}, {K_ENTER, 'x', K_UP}, 16, 2, 1,
         {1, 2, 2}},
        {"leave-return returns on leaving", {plain, at(10007), last}, {K_ENTER, K_TAB}, 15, 2, 3, {1, 2}},
        {"F1 on an unchanged change-return field", {plain, at(20007), last}, {K_ENTER, K_F1}, 1, 0, 2, {1, 2}},
        {"F1 on a changed change-return field", {plain, at(20007), last}, {K_ENTER, 'x', K_F1}, 1, 2, 2,
         {1, 2, 2}},
        {"F1 on a leave-return field", {plain, at(10007), last}, {K_ENTER, K_F1}, 1, 2, 2, {1, 2}},
        {"ESC on a leave-return field", {plain, at(10007), last}, {K_ENTER, K_ESC}, 27, 2, 2, {1, 2}},
        {"F1 on a plain field", {plain, at(10007), last}, {K_F1}, 1, 0, 1, {1}},
        {"auto-advance moves on when full", {plain, Field{1007, 7, 5, 3}, last}, {K_ENTER, 'a', 'b', 'c', K_F1},
         1, 0, 3, {1, 2, 2, 2, 3}},
        {"auto-advance with leave-return", {plain, Field{11007, 7, 5, 3}, last}, {K_ENTER, 'a', 'b', 'c'}, 20, 2,
         3, {1, 2, 2, 2}},
        {"auto-advance with change-return, changed", {plain, Field{21007, 7, 5, 3}, last},
         {K_ENTER, 'a', 'b', 'c'}, 20, 2, 3, {1, 2, 2, 2}},
        {"auto-advance with change-return, same value", {plain, Field{21007, 7, 5, 3}, last},
         {K_ENTER, 'x', 'y', 'z', K_F1}, 1, 0, 3, {1, 2, 2, 2, 3}},
        {"view-only SPACE", {plain, at(30007), last}, {K_ENTER, K_SPACE}, 32, 2, 2, {1, 2}},
        {"view-only left with ENTER", {plain, at(30007), last}, {K_ENTER, K_ENTER}, 13, 2, 3, {1, 2}},
        {"view-only left with Right", {plain, at(30007), last}, {K_ENTER, K_RIGHT}, 15, 2, 3, {1, 2}},
        {"view-only ignores typing and ESC", {plain, at(30007), last}, {K_ENTER, 'q', K_DEL, 5, K_F1}, 1, 2, 2,
         {1, 2, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tk::screen() = plat::CellBuffer{};
        define(c.fields);
        // Field 2 starts as xyz. Change is judged by value, not by keystrokes: typing xyz over it
        // and advancing returns nothing, typing abc returns 2 with key 20.
        Outcome o = run(c.keys, {"", "", "xyz", ""});
        EXPECT_EQ(o.key, c.key);
        EXPECT_EQ(o.retfield, c.retfield);
        EXPECT_EQ(o.field, c.field);
        EXPECT_EQ(o.visits, c.visits);
        // For a view-only field in the middle, typed characters, Del and Ctrl-E must leave the
        // value alone.
        if (c.fields[1].code >= 30000) {
            EXPECT_EQ(o.values[2], "xyz") << "a view-only field is not changed";
        }
    }
}

// Plays a caller that reacts to a flagged field: the first call returns with the cursor due in
// field 3, the caller changes a value, and the second call goes on from there with the same
// variables.
TEST_F(InputScreen, ContinuingAfterAFlaggedReturn) {
    define({{7, 5, 5, 10}, {20007, 7, 5, 10}, {2, 9, 5, 8}});
    StrArray values = {"", "", "", ""};
    int field = 1, retfield = 0, key = 0;
    press(Keys{K_ENTER, 'x', K_ENTER});
    guarded([&] { MULTINPT(2, field, "V", retfield, key, values); });
    EXPECT_EQ(key, 13);
    EXPECT_EQ(retfield, 2);
    EXPECT_EQ(field, 3);
    // the caller puts a number into field 3 and goes on where the user was
    values[3] = "7.5";
    press({K_F1});
    // On entry the return field names the value the caller has changed, so it is formatted and
    // drawn anew: 7.5 becomes 7.50, right-aligned in 8 cells.
    retfield = 3;
    guarded([&] { MULTINPT(2, field, "V", retfield, key, values); });
    EXPECT_EQ(key, 1);
    EXPECT_EQ(values[3], "7.50");
    EXPECT_EQ(text(9, 5, 8), "    7.50");
}

// Fields 1, 3 and 5 are display-only, which leaves 2 and 4 to move between. Starting on field 1
// lands in field 2.
TEST_F(InputScreen, DisplayOnlyFieldsAreDrawnButPassedOver) {
    define({{107, 3, 5, 10, 31}, {7, 5, 5, 10}, {102, 7, 5, 8, 31}, {7, 9, 5, 10}, {117, 11, 5, 6, 31}});
    const MoveCase cases[] = {
        {"start on a display-only field", {K_F1}, {2}, 1, 2},
        {"ENTER round", {K_ENTER, K_ENTER, K_F1}, {2, 4, 2}, 1, 2},
        {"Up round", {K_UP, K_UP, K_F1}, {2, 4, 2}, 1, 2},
        {"TAB and Shift-TAB", {K_TAB, K_TAB, K_SHIFT_TAB, K_SHIFT_TAB, K_F1}, {2, 4, 4, 2, 2}, 1, 2},
        {"Ctrl-End and Ctrl-Home", {K_CTRL_END, K_CTRL_HOME, K_F1}, {2, 4, 2}, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome o = run(c.keys, {"", " label ", "", "3.14159", "", "abc"}, 1);
        EXPECT_EQ(o.visits, c.visits);
        EXPECT_EQ(o.field, c.field);
        EXPECT_EQ(text(3, 5, 10), "label     ");
        EXPECT_EQ(text(7, 5, 8), "    3.14");
        EXPECT_EQ(text(11, 5, 6), "ABC   ");
        EXPECT_EQ(attr(3, 5), 31);
        // Display-only values are formatted as well, and the formatted text is handed back, not
        // just drawn.
        EXPECT_EQ(o.values[5], "ABC");
    }
}

TEST_F(InputScreen, ValuesAreFormattedAndDrawn) {
    // One field of each kind, with widths chosen so that a number and a text do not fit.
    define({{17, 3, 5, 8}, {27, 4, 5, 8}, {2, 5, 5, 8}, {12, 6, 5, 8}, {0, 7, 5, 3}, {8, 8, 5, 8}, {7, 9, 5, 4}});
    StrArray values = {"", "  abc ", "ABC", "12.345", "-7", "12345", "  01-01-93", "toolong", "ignored"};
    int field = 1, retfield = 0, key = -1;
    scr().cursor_row = 2;
    scr().cursor_col = 2;
    // Mode VIEW draws the screen and returns without reading a key, so none is scripted and the
    // key comes back as 0.
    guarded([&] { MULTINPT(2, field, "VIEW", retfield, key, values); });
    EXPECT_EQ(key, 0);
    // Formatting changes the values but never shortens them: 12345 in three cells is drawn as
    // asterisks and toolong is drawn as tool, while both come back whole. The entry beyond the
    // last field is not touched.
    EXPECT_EQ(values, (StrArray{"", "ABC", "abc", "12.34", "-0007.00", "12345", "01-01-93", "toolong",
                                "ignored"}));
    EXPECT_EQ(text(3, 5, 8), "ABC     ");
    EXPECT_EQ(text(4, 5, 8), "abc     ");
    EXPECT_EQ(text(5, 5, 8), "   12.34");   // numbers right-aligned
    EXPECT_EQ(text(6, 5, 8), "-0007.00");   // zero-filled
    EXPECT_EQ(text(7, 5, 3), "***");        // too long for the field
    EXPECT_EQ(text(8, 5, 8), "01-01-93");
    EXPECT_EQ(text(9, 5, 4), "tool");       // text is cut
    EXPECT_EQ(attr(9, 8), 112);
    EXPECT_EQ(scr().cursor_row, 2);
    EXPECT_EQ(scr().cursor_col, 2);
    EXPECT_EQ(field, 1);
    EXPECT_EQ(input::F().screen_mode, 0);

    // with a return field only that one is formatted and drawn
    values = {"", "xyz", "ABC", "1", "", "", "", "", ""};
    retfield = 3;
    // Only field 3 is handled: field 1 keeps its lower-case xyz, although its code folds to upper
    // case, and its cells still show the ABC of the call before.
    guarded([&] { MULTINPT(2, field, "VIEW", retfield, key, values); });
    EXPECT_EQ(values[1], "xyz");
    EXPECT_EQ(values[3], "1.00");
    EXPECT_EQ(text(3, 5, 8), "ABC     ");
    EXPECT_EQ(text(5, 5, 8), "    1.00");
    EXPECT_EQ(retfield, 3) << "not written in mode VIEW";

    // a number too long for its field is emptied when the field is entered
    values = {"", "", "", "", "", "12345", "", "", ""};
    // Starts in field 5. The F1 is the only key, so the value is emptied by entering the field and
    // not by typing.
    Outcome o = run({K_F1}, values, 5);
    EXPECT_EQ(o.values[5], "");
    EXPECT_EQ(text(7, 5, 3), "   ");
}

TEST_F(InputScreen, HighlightWhileEditing) {
    // The highlight is passed with 128 added: 207 stands for colour 79.
    define({{7, 5, 5, 10, 112}, {2, 7, 5, 8, 31}}, "E1", 128 + 79);
    std::vector<int> seen;
    h.input.call([&] { seen.push_back(attr(5, 5)); });
    press({K_ENTER});
    h.input.call([&] { seen.push_back(attr(5, 5)); seen.push_back(attr(7, 5)); });
    press(typed("3") + Keys{K_F1});
    Outcome o = run({}, {"", "ab", ""});
    // The first look finds field 1 highlighted. After ENTER it is back to its own 112 and field 2
    // has taken over 79.
    EXPECT_EQ(seen, (std::vector<int>{79, 112, 79}));
    EXPECT_EQ(attr(5, 5), 112);
    EXPECT_EQ(attr(7, 5), 31);
    EXPECT_EQ(text(7, 5, 8), "    3.00") << "drawn again right-aligned when left";
    EXPECT_EQ(o.values[2], "3.00");
}

TEST_F(InputScreen, RestrictStringsOfTextFieldsOnly) {
    define({{17, 5, 5, 10, 112, "AB"}, {2, 7, 5, 8, 112, "xyz"}, {1007, 9, 5, 4, 112, "12"}});
    const auto& sc = input::screen_table(2);
    // The strings are kept back to back, each behind a byte with its length. The string of the
    // number field is not among them.
    EXPECT_EQ(sc.restricts, std::string("\x02" "AB" "\x02" "12"));
    // Field 1 folds to upper case and drops the c, leaving ABAB. Field 3 drops the 3, and the
    // fourth digit fills it and moves on by itself, so F1 is read in field 1.
    Outcome o = run(typed("abcab") + Keys{K_ENTER} + typed("1x2") + Keys{K_ENTER} + typed("31212") + Keys{K_F1},
                    {"", "", "", ""});
    EXPECT_EQ(o.values, (StrArray{"", "ABAB", "12.00", "1212"}));
}

struct DefError {
    const char* what;
    int screen = 2, width = 80;
    std::string exits = "E1";
    IntArray definition;
    // Four elements are enough for a screen of three fields; cases with more fields bring their
    // own array.
    StrArray restricts = StrArray(4);
    const char* line;
};

// Shorter form for the error and limit tests: the colour 112 and the check value 99 are filled in.
IntArray fields_of(std::initializer_list<std::array<int, 4>> f) {   // code, row, column, width
    IntArray d = {0};
    for (const auto& x : f) d.insert(d.end(), {x[0], x[1], x[2], x[3], 112, 99});
    d.push_back(9999);
    return d;
}

// Six fields of width 5 to a row, ten columns apart. 150 of them fill rows 1 to 25; the 151st
// would stand on row 26.
IntArray many(int n) {
    IntArray d = {0};
    for (int i = 0; i < n; ++i) d.insert(d.end(), {7, 1 + i / 6, 1 + (i % 6) * 10, 5, 112, 99});
    d.push_back(9999);
    return d;
}

// Each row breaks one rule and has to give that rule's own message. With 151 fields the last one
// is also off the screen, yet the count is what must be reported.
TEST_F(InputScreen, DefinitionErrors) {
    // A field may not reach the last column. Column 2 with width 79 ends at 80 and is refused on
    // 80 columns, and column 31 with width 10 ends at 40 and is refused on 40.
    const IntArray good = fields_of({{7, 17, 9, 36}});
    // Each string costs its length plus one byte. Four of 250 take 1004, and the one of 20 letters
    // adds 21, which makes 1025 and passes the limit of 1023.
    const std::string long_restrict(250, 'a');
    const DefError cases[] = {
        {"screen 0", 0, 80, "E1", good, StrArray(4), "ERROR 61 - SETINPT: BAD SCREEN #"},
        {"screen 11", 11, 80, "E1", good, StrArray(4), "ERROR 61 - SETINPT: BAD SCREEN #"},
        {"width 60", 2, 60, "E1", good, StrArray(4), "ERROR 62 - SETINPT: SCREEN WIDTH"},
        {"empty exit string", 2, 80, "", good, StrArray(4), "ERROR 63 - SETINPT: EXIT STRING"},
        {"exit string of unknown letters", 2, 80, "XR", good, StrArray(4), "ERROR 63 - SETINPT: EXIT STRING"},
        {"check value not 99", 2, 80, "E1", {0, 7, 17, 9, 36, 112, 98, 9999}, StrArray(4),
         "ERROR 64 - SETINPT: INPUT DATA"},
        {"no 9999 at the end", 2, 80, "E1", {0, 7, 17, 9, 36, 112, 99}, StrArray(4),
         "ERROR 64 - SETINPT: INPUT DATA"},
        {"151 fields", 2, 80, "E1", many(151), StrArray(152), "ERROR 65 - SETINPT: MAX. FIELDS > 150"},
        {"no fields", 2, 80, "E1", {0, 9999}, StrArray(4), "ERROR 66 - SETINPT: NO FIELDS"},
        {"code 9", 2, 80, "E1", fields_of({{9, 1, 1, 5}}), StrArray(4), "ERROR 67 - SETINPT: FIELD CODE"},
        {"code 18", 2, 80, "E1", fields_of({{18, 1, 1, 5}}), StrArray(4), "ERROR 67 - SETINPT: FIELD CODE"},
        {"code 1128", 2, 80, "E1", fields_of({{1128, 1, 1, 5}}), StrArray(4), "ERROR 67 - SETINPT: FIELD CODE"},
        {"code 31128", 2, 80, "E1", fields_of({{31128, 1, 1, 5}}), StrArray(4),
         "ERROR 67 - SETINPT: FIELD CODE"},
        {"code -1", 2, 80, "E1", fields_of({{-1, 1, 1, 5}}), StrArray(4), "ERROR 67 - SETINPT: FIELD CODE"},
        {"date of width 9", 2, 80, "E1", fields_of({{8, 1, 1, 9}}), StrArray(4),
         "ERROR 68 - SETINPT: FIELD WIDTH"},
        {"two decimals in 2 cells", 2, 80, "E1", fields_of({{12, 1, 1, 2}}), StrArray(4),
         "ERROR 68 - SETINPT: FIELD WIDTH"},
        {"width 256", 2, 80, "E1", fields_of({{7, 1, 1, 256}}), StrArray(4), "ERROR 68 - SETINPT: FIELD WIDTH"},
        {"past the last column", 2, 80, "E1", fields_of({{7, 1, 2, 79}}), StrArray(4),
         "ERROR 69 - SETINPT: FIELD POSITION"},
        {"past column 40", 2, 40, "E1", fields_of({{7, 1, 31, 10}}), StrArray(4),
         "ERROR 69 - SETINPT: FIELD POSITION"},
        {"row 26", 2, 80, "E1", fields_of({{7, 26, 1, 5}}), StrArray(4), "ERROR 69 - SETINPT: FIELD POSITION"},
        {"row 0", 2, 80, "E1", fields_of({{7, 0, 1, 5}}), StrArray(4), "ERROR 69 - SETINPT: FIELD POSITION"},
        {"column 256", 2, 80, "E1", fields_of({{7, 1, 256, 5}}), StrArray(4),
         "ERROR 69 - SETINPT: FIELD POSITION"},
        {"display-only only", 2, 80, "E1", fields_of({{107, 1, 1, 5}, {1102, 2, 1, 5}}), StrArray(4),
         "ERROR 70 - SETINPT: NO ACTIVE FIELDS"},
        {"restrict of 256", 2, 80, "E1", good, StrArray{"", std::string(256, 'a')},
         "ERROR 72 - SETINPT: FIELD RESTRICT > 255"},
        {"restricts over 1023 bytes", 2, 80, "E1", many(5),
         StrArray{"", long_restrict, long_restrict, long_restrict, long_restrict, "abcdefghijklmnopqrst"},
         "ERROR 71 - SETINPT: TOTAL RESTRICT > 1023"},
        {"restricts array too short", 2, 80, "E1", fields_of({{7, 1, 1, 5}, {7, 2, 1, 5}}), StrArray(2),
         "ERROR 73 - SETINPT: RESTRICT DIM. ERROR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An error box left by the row before would be read as this row's message.
        scr() = plat::CellBuffer{};
        ErrorBox box = fatal_box([&] { SETINPT(c.screen, c.width, c.exits, c.definition, c.restricts, 0); });
        EXPECT_TRUE(box.ended);
        EXPECT_EQ(box.line, c.line);
    }
}

// The accepted side of the limits above. Four strings of 250 and one of 18 take 1004 plus 19,
// exactly 1023 bytes, and a field from column 1 with width 79 ends at 79.
TEST_F(InputScreen, DefinitionsAtTheLimits) {
    const std::string r250(250, 'a');
    struct Case {
        const char* what;
        int width;
        IntArray definition;
        StrArray restricts;
        int fields;
    } cases[] = {
        {"150 fields", 80, many(150), StrArray(151), 150},
        {"a field up to column 79", 80, fields_of({{7, 1, 1, 79}}), StrArray(2), 1},
        {"a 40-column screen", 40, fields_of({{7, 1, 1, 39}}), StrArray(2), 1},
        {"a blank exit string is enough", 80, fields_of({{7, 1, 1, 5}}), StrArray(2), 1},
        {"restricts of number and date fields are not kept", 80,
         fields_of({{2, 1, 1, 5}, {8, 2, 1, 8}, {107, 3, 1, 5}, {2, 4, 1, 5}, {2, 5, 1, 5}, {7, 6, 1, 5}}),
         StrArray{"", r250, r250, r250, r250, r250, "x"}, 6},
        {"restricts of exactly 1023 bytes", 80, many(5),
         StrArray{"", r250, r250, r250, r250, std::string(18, 'b')}, 5},
        {"all additions", 80, fields_of({{31127, 1, 1, 5}, {21017, 2, 1, 5}, {11027, 3, 1, 5}, {1016, 4, 1, 7}}),
         StrArray(5), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Screen 3 is defined again by each row, so the table read next must hold only the fields
        // of the latest definition.
        guarded([&] { SETINPT(3, c.width, " ", c.definition, c.restricts, 0); });
        // Each field is stored as a record of 7 bytes. In the row with five strings of 250,
        // storing them all would take 1255 bytes and fail, so passing shows that some are left
        // out.
        EXPECT_EQ(static_cast<int>(input::screen_table(3).fields.size()), 7 * c.fields);
    }
}

// Pins the stored form byte by byte: kind, row, column, width, colour, place of the restrict
// string and flags.
TEST_F(InputScreen, FieldRecords) {
    SETINPT(4, 80, "E", fields_of({{31107 - 100, 2, 3, 4}, {21017, 5, 6, 7}, {11027, 8, 9, 10}, {1016, 11, 12, 13},
                                   {1107, 14, 15, 16}}),
            StrArray{"", "", "AB", "", "", ""}, 200);
    const auto& sc = input::screen_table(4);
    // Records count from 1, so record 3 starts at byte 14.
    auto rec = [&](int i) { return sc.fields.substr(static_cast<size_t>(i - 1) * 7, 7); };
    // In the last byte auto-advance is 8, leave-return 16, change-return 32 and view-only 64, so
    // this record has 64 plus 8, or 0x48. The length 7 is passed because a zero byte would
    // otherwise end the string.
    EXPECT_EQ(rec(1), std::string("A\x02\x03\x04\x70\x00\x48", 7));   // view-only + auto-advance
    EXPECT_EQ(rec(2), std::string("U\x05\x06\x07\x70\x01\x28", 7));   // change-return + auto, restrict at 1
    EXPECT_EQ(rec(3), std::string("L\x08\x09\x0A\x70\x00\x18", 7));   // leave-return + auto
    EXPECT_EQ(rec(4), std::string("@\x0B\x0C\x0D\x70\x00\x08", 7));   // zero-filled 6 decimals, auto
    EXPECT_EQ(rec(5), std::string("\xA5\x0E\x0F\x10\x70\x00\x00", 7)); // display-only: flags dropped
    // The 128 in the given 200 is taken off: 200 minus 128 is 72.
    EXPECT_EQ(sc.highlight, 72);
    EXPECT_EQ(sc.exit_set, 1 << 13);
}

TEST_F(InputScreen, CallErrors) {
    // Only screens 2 and 5 are defined in this test, which is what makes screen 3 the undefined
    // one.
    define(program_screen);
    SETINPT(5, 40, "E", fields_of({{7, 1, 1, 5}}), StrArray(2), 0);
    struct Case {
        const char* what;
        int screen, field, retfield;
        // Size of the values array, with the unused element 0: three fields need 4, so 3 is too
        // few.
        size_t values;
        const char* line;
    } cases[] = {
        {"screen 0", 0, 1, 0, 4, "ERROR 51 - MULTINPT: SCREEN NUMBER"},
        {"screen 11", 11, 1, 0, 4, "ERROR 51 - MULTINPT: SCREEN NUMBER"},
        {"undefined screen", 3, 1, 0, 4, "ERROR 53 - MULTINPT: UNDEFINED INPUT SCREEN"},
        {"values too few", 2, 1, 0, 3, "ERROR 52 - MULTINPT: ARRAY DIM. ERROR"},
        {"field 0", 2, 0, 0, 4, "ERROR 54 - MULTINPT: FIELD NUMBER"},
        {"field 4", 2, 4, 0, 4, "ERROR 54 - MULTINPT: FIELD NUMBER"},
        {"return field -1", 2, 1, -1, 4, "ERROR 54 - MULTINPT: FIELD NUMBER"},
        {"return field 4", 2, 1, 4, 4, "ERROR 54 - MULTINPT: FIELD NUMBER"},
        {"a 40-column screen on 80 columns", 5, 1, 0, 4, "ERROR 55 - MULTINPT: SCREEN WIDTH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scr() = plat::CellBuffer{};
        ErrorBox box = fatal_box([&] {
            // Made inside the callback because MULTINPT takes them by reference and the case
            // itself is constant.
            StrArray values(c.values);
            int field = c.field, retfield = c.retfield, key = 0;
            MULTINPT(c.screen, field, "V", retfield, key, values);
        });
        EXPECT_TRUE(box.ended);
        EXPECT_EQ(box.line, c.line);
    }
}

// ---- the mouse on an input screen

class ScreenClicks : public InputScreen {
protected:
    // Away from a field the left button now stands for ENTER (13) and the right one for ESC (27).
    ScreenClicks() {
        MOUSEON(1);
        MBUTTONS(13, 27);
        define(program_screen);
    }
    // Runs the program's screen from field 1 with the script given so far.
    Outcome go(StrArray values) {
        // Unlike run, this queues nothing itself, so clicks and keys have to be scripted before
        // the call.
        Outcome o;
        o.field = 1;
        guarded([&] { MULTINPT(2, o.field, "V", o.retfield, o.key, values); });
        o.values = values;
        EXPECT_TRUE(h.input.script_empty()) << "input left over";
        return o;
    }
};

// The clicks go against the field order, from 1 to 3, back to 1, then to 2. The name covers
// columns 9 to 44, so its first click lands on the last cell that still belongs to it.
TEST_F(ScreenClicks, AClickOnAFieldGoesToThatField) {
    h.input.click_at(21, 15);   // the number
    h.input.text("555");
    h.input.click_at(17, 44);   // the name's last cell
    h.input.text("Al");
    h.input.click_at(19, 9);    // the note's first cell
    h.input.key(K_F1);
    Outcome o = go({"", "Bob", "a note", "123"});
    EXPECT_EQ(o.key, 1);
    EXPECT_EQ(o.field, 2);
    // Entered by a click, a field takes the first key as it does after ENTER.
    EXPECT_EQ(o.values, (StrArray{"", "Al", "a note", "555"}));
    EXPECT_EQ(text(21, 11, 4), "555 ");
}

// Adams starts in column 9, so column 11 is its second a. The click ends the first-key rule, and x
// goes in front of that a to make Adxams; the click at column 30 puts the cursor behind the text,
// where y is added.
TEST_F(ScreenClicks, AClickOnTheFieldBeingEditedPutsTheCursorThere) {
    h.input.click_at(17, 11);   // between "Ad" and "ams"
    h.input.call([&] {
        EXPECT_EQ(scr().cursor_row, 17);
        EXPECT_EQ(scr().cursor_col, 11);
    });
    h.input.key('x');           // inserted: the value is not replaced
    h.input.click_at(17, 30);   // past the text: just after it
    h.input.key('y');
    h.input.key(K_F1);
    Outcome o = go({"", "Adams", "", ""});
    EXPECT_EQ(o.values[1], "Adxamsy");
    EXPECT_EQ(o.field, 1);
}

// The places touch the name field on its sides, columns 8 and 45, and below it. Each acts as ENTER
// in field 1, so the typed n lands in field 2.
TEST_F(ScreenClicks, AClickElsewhereIsEnterAndTheRightButtonEsc) {
    struct Case {
        const char* where;
        int row, col;
        int field;   // where the typed 'n' goes
    } cases[] = {
        {"another part of the screen", 1, 1, 2},
        {"just before the name", 17, 8, 2},
        {"just after the name", 17, 45, 2},
        {"the row between two fields", 18, 12, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        h.input.click_at(c.row, c.col);
        h.input.key('n');
        h.input.key(K_F1);
        Outcome o = go({"", "", "", ""});
        EXPECT_EQ(o.field, c.field);
        EXPECT_EQ(o.values[static_cast<size_t>(c.field)], "n");
    }
    // The third argument picks the right button. It points at the number field, but the screen
    // ends with ESC and field 1 stays current.
    h.input.click_at(21, 15, 2);   // on a field too: ESC, which ends this screen
    Outcome o = go({"", "", "", ""});
    EXPECT_EQ(o.key, 27);
    EXPECT_EQ(o.field, 1);
}

// A click on the label must not make it the current field. As ENTER it leaves field 1 and skips
// field 2, so the z is typed into field 3.
TEST_F(ScreenClicks, AClickOnADisplayOnlyFieldIsNoMoveToIt) {
    define({{7, 5, 5, 10}, {107, 7, 5, 10, 31}, {7, 9, 5, 10}});
    h.input.click_at(7, 7);     // the label: ENTER, which passes over it to field 3
    h.input.key('z');
    h.input.key(K_F1);
    Outcome o = go({"", "", "label", ""});
    EXPECT_EQ(o.field, 3);
    EXPECT_EQ(o.values[3], "z");
}

}  // namespace
}  // namespace input_test
