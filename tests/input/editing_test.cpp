// The editing keys of a field in insert and overwrite mode, the first-key
// rule, case folding, the allowed characters and the rules for numbers and
// dates. Every field here is ended with ENTER under the program's input
// options (exit string "ER").
#include "input_fixture.h"

namespace input_test {
namespace {

using namespace tk;

// Feeds scripted keys to a single input field and checks the value it hands back. The tables go
// through run_cases, which runs each row as a field of its own, starting in insert mode with the
// first-key rule in force: a character typed first replaces the old value, unless a key such as
// End, Right, Del or Ins came before it. Results are what the field returns after ENTER, so they
// are already trimmed, folded or formatted as a number. The last two tests look at the screen
// cells instead, through callbacks queued between the keys.
struct EditCase {
    const char* what;
    // A takes text as typed, U and L fold it to upper or lower case, a digit means a number with
    // that many decimals, P adds zero-fill and D is a date.
    const char* code;
    // Counted in screen cells, not characters: a wide character uses two.
    int width;
    std::string value;
    Keys keys;              // ENTER is added
    std::string result;
    std::string allowed = "";
};

class Editing : public Input {
protected:
    // One field per row, on the same toolkit. The trace names the row that failed, and the loop
    // goes on with the next one.
    void run_cases(const std::vector<EditCase>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            Result r = single(c.code, c.width, c.value, c.keys + Keys{K_ENTER}, c.allowed);
            // 13 is ENTER. Another key here would mean that something in the row ended the field
            // early.
            EXPECT_EQ(r.key, 13);
            EXPECT_EQ(r.value, c.result);
            // Leftover keys would also be read by the next row's field and spoil its result.
            EXPECT_TRUE(h.input.script_empty()) << "keys left over";
        }
    }
};

// The rows pair keys that end the first-key rule with keys that keep it. Home or Left on the first
// cell changes nothing, so x still replaces hello, while Right, End or Del makes the same x an
// insertion.
TEST_F(Editing, KeysInInsertMode) {
    // Two rows traced: with hello, Right twice puts the cursor on the first l and Backspace takes
    // the e, giving hllo. A full field of five refuses x at the end and y at the front, and no
    // character is pushed out. The bytes 0x81 and 0xE1 are ü and ß in code page 437.
    run_cases({
        {"first character replaces the value", "A", 10, "hello", typed("x"), "x"},
        {"first key SPACE empties the field and types nothing", "A", 10, "hello", {K_SPACE}, ""},
        {"SPACE after SPACE is typed", "A", 10, "hello", typed("  a"), "a"},   // blanks are trimmed
        {"SPACE inside is kept", "A", 10, "ab", {K_END, K_SPACE, 'c'}, "ab c"},
        {"End, then typing appends", "A", 10, "hello", {K_END, 'x'}, "hellox"},
        {"Right, then typing inserts", "A", 10, "hello", {K_RIGHT, 'x'}, "hxello"},
        {"Home alone still replaces", "A", 10, "hello", {K_HOME, 'x'}, "x"},
        {"Home after End inserts in front", "A", 10, "hello", {K_END, K_HOME, 'x'}, "xhello"},
        {"Left moves back", "A", 10, "hello", {K_END, K_LEFT, 'x'}, "hellxo"},
        {"Left alone keeps the first-key rule", "A", 10, "hello", {K_LEFT, 'x'}, "x"},
        {"Right stops at the end of the text", "A", 10, "ab", {K_RIGHT, K_RIGHT, K_RIGHT, 'x'}, "abx"},
        {"Backspace removes left of the cursor", "A", 10, "hello", {K_END, K_BACKSPACE, K_BACKSPACE}, "hel"},
        {"Backspace in the middle", "A", 10, "hello", {K_RIGHT, K_RIGHT, K_BACKSPACE}, "hllo"},
        {"Backspace on the first cell does nothing", "A", 10, "hello", {K_BACKSPACE}, "hello"},
        {"Del removes under the cursor", "A", 10, "hello", {K_RIGHT, K_DEL}, "hllo"},
        {"Del ends the first-key rule", "A", 10, "hello", {K_DEL, 'x'}, "xello"},
        {"Del at the end does nothing", "A", 10, "hello", {K_END, K_DEL}, "hello"},
        {"Ctrl-E empties the field", "A", 10, "hello", {K_END, 5, 'a'}, "a"},
        {"a full field refuses more", "A", 5, "abcde", {K_END, 'x', K_HOME, 'y'}, "abcde"},
        {"a full field takes nothing in the middle", "A", 5, "abcde", {K_RIGHT, 'x'}, "abcde"},
        {"room again after Backspace", "A", 5, "abcde", {K_END, K_BACKSPACE, 'x', 'y'}, "abcdx"},
        {"control keys, DEL (127) and unknown keys are ignored", "A", 10, "ab",
         {K_END, 1, 2, 127, K_F5, K_PGUP, K_CTRL_LEFT, 'c'}, "abc"},
        {"characters from 128 up are typed", "A", 10, "", {0x81, 0xE1}, "üß"},
    });
}

// Characters beyond ASCII, as the terminal hands them over.
int u(char32_t cp) { return plat::keys::key_of_char(cp); }

// Room is measured in cells. In a width of 5, two wide characters take 4, a third is refused, and
// the x after it still fits into the last cell.
TEST_F(Editing, CharactersOfEveryScript) {
    // The stepping row: End and Left stand before the second character, x goes in there, two more
    // Lefts pass x and the first wide character, and y lands in front. A combining mark uses no
    // cell and needs a character before it to join.
    run_cases({
        {"letters of any script", "A", 10, "", {u(U'Ω'), u(U'ж'), u(U'ł'), u(U'ğ')}, "Ωжłğ"},
        {"a wide character counts two", "A", 5, "", {u(U'中'), u(U'文'), 'x'}, "中文x"},
        {"a wide character is refused where one cell is left", "A", 5, "", {u(U'中'), u(U'文'), u(U'字'), 'x'},
         "中文x"},
        {"nor does it push a wide character out", "A", 4, "中文", {K_END, K_HOME, u(U'字')}, "中文"},
        {"Backspace takes the whole character", "A", 10, "中文", {K_END, K_BACKSPACE}, "中"},
        {"Del takes the whole character", "A", 10, "中文", {K_HOME, K_DEL}, "文"},
        {"Left and Right step over it", "A", 10, "中文", {K_END, K_LEFT, 'x', K_LEFT, K_LEFT, 'y'}, "y中x文"},
        {"overwriting a wide character with a narrow one", "A", 10, "中文", {K_INS, 'a', 'b'}, "ab"},
        {"a combining mark joins the letter before it", "A", 10, "", {'e', u(0x0301), 'x'}, "éx"},
        {"a mark with nothing to join is dropped", "A", 10, "", {u(0x0301), 'x'}, "x"},
        {"a mark onto a wide character stays with it", "A", 10, "", {u(U'中'), u(0x0301), 'x'},
         "中\u0301x"},
    });
}

// Overwriting replaces the cell under the cursor and appends at the end of the text, up to the
// width: he with the cursor on e becomes hx, then hxyz.
TEST_F(Editing, KeysInOverwriteMode) {
    // The Ctrl-E row tells the modes apart: after a, b and Home, inserting c gives cab, where
    // overwriting would give cb. In the row with two Ins the x is inserted and does not replace
    // hello, so the first-key rule stays ended.
    run_cases({
        {"Ins ends the first-key rule and overwrites", "A", 10, "hello", {K_INS, 'x', 'y'}, "xyllo"},
        {"overwriting past the end lengthens the text", "A", 10, "he", {K_INS, K_RIGHT, 'x', 'y', 'z'}, "hxyz"},
        {"the last cell can still be replaced", "A", 5, "abcde", {K_INS, K_END, K_LEFT, 'x', 'y'}, "abcdx"},
        {"a second Ins inserts again", "A", 10, "hello", {K_INS, K_INS, 'x'}, "xhello"},
        {"Ctrl-E goes back to insert mode", "A", 10, "hello", {K_INS, 5, 'a', 'b', K_HOME, 'c'}, "cab"},
        {"Backspace in overwrite mode", "A", 10, "hello", {K_INS, K_END, K_BACKSPACE, 'x'}, "hellx"},
    });
}

// Folding covers the accented letters of code page 437 too, and a starting value is folded like
// typed text.
TEST_F(Editing, CaseAndAllowedCharacters) {
    // The allowed list is checked after folding: abc typed into a U field that allows AB gives AB.
    // Refused characters are dropped and typing goes on, so 31x2 with 12 allowed leaves 12.
    run_cases({
        {"U folds typed letters", "U", 10, "", typed("ab\x81\x94\x84\xA4z1"), "ABÜÖÄÑZ1"},
        {"L folds typed letters", "L", 10, "", typed("AB\x9A\x99\x8E\xA5Z1"), "abüöäñz1"},
        {"U folds the starting value", "U", 10, "abc", {K_END, 'd'}, "ABCD"},
        {"A types as it comes", "A", 10, "", typed("aB\x81"), "aBü"},
        {"only allowed characters", "A", 5, "", typed("31x2"), "12", "12"},
        {"allowed after folding", "U", 5, "", typed("abc"), "AB", "AB"},
        {"the configuration's digits", "U", 5, "", typed("12345678"), "12346", "0123469"},
        {"an empty list allows everything", "U", 8, "", typed("x-1 /"), "X-1 /", ""},
    });
}

// The starting value is formatted before editing. That is why 12 with two decimals already holds a
// point: after Right the typed point is refused and the 5 goes in behind the 1, giving 152.00.
TEST_F(Editing, NumberCharacters) {
    // A minus is taken only on the first cell. In the row with value 5, Right comes before Home to
    // end the first-key rule; otherwise the minus would replace the 5 instead of standing in front
    // of it.
    run_cases({
        {"digits only", "2", 8, "", typed("a1b2"), "12.00"},
        {"minus on the first cell", "2", 8, "", typed("-1"), "-1.00"},
        {"minus elsewhere is refused", "2", 8, "", typed("1-2"), "12.00"},
        {"minus in front of a value", "0", 8, "5", {K_RIGHT, K_HOME, '-'}, "-5"},
        {"a second decimal character is refused", "2", 8, "", typed("1.2.3"), "1.23"},
        {"no decimal character with 0 decimals", "0", 8, "", typed("1.5"), "15"},
        {"the first key may replace a value with a point", "2", 8, "1.5", typed(".5"), ".50"},
        {"not once the first key is gone", "2", 8, "12", {K_RIGHT, '.', '5'}, "152.00"},
        {"SPACE is no digit", "0", 8, "", typed("1 2"), "12"},
        {"zero-fill pads on leaving", "P0", 5, "", typed("42"), "00042"},
        {"an emptied number stays empty", "2", 8, "3", {K_SPACE}, ""},
    });
}

TEST_F(Editing, DateCharacters) {
    run_cases({
        {"digits and the separator", "D", 8, "", typed("12x-31/-93"), "12-31-93"},
        {"a full date field takes no more", "D", 8, "", typed("12-31-931"), "12-31-93"},
    });
    // Switches the date format in the middle of the test, so the separator is now a slash and the
    // hyphen is the one dropped. The next test gets a fresh toolkit.
    INPTINIT(4, 1, "ER");
    run_cases({
        {"the separator of the date format", "D", 8, "", typed("31-/12/93"), "31/12/93"},
    });
}

// While a field is edited its text is in the screen cells; the cursor
// stands at the cursor index with the mode's shape.
TEST_F(Editing, TheFieldLivesInTheScreenCellsWithTheCursor) {
    // A place away from the field on row 5 and a hidden cursor, so the checks at the end can tell
    // a restored cursor from one left behind by the field.
    scr().cursor_row = 2;
    scr().cursor_col = 3;
    scr().cursor_visible = false;
    struct Seen {
        std::string cells;
        int row, col;
        plat::CursorShape shape;
    };
    std::vector<Seen> seen;
    // Copies the six cells of the field and the cursor at the moment the callback runs; afterwards
    // only the final state could be read.
    auto look = [&] { seen.push_back({text(5, 1, 6), scr().cursor_row, scr().cursor_col, scr().cursor_shape}); };
    h.input.call(look);
    press({K_END});
    h.input.call(look);
    press({K_LEFT, K_LEFT, 'x'});
    h.input.call(look);
    press({K_INS});
    h.input.call(look);
    press({'y', 'z', 'w'});
    h.input.call(look);
    press({K_ENTER});
    // No keys are passed because the whole script, looks included, is already queued above.
    Result r = single("A", 6, "hello", {});
    EXPECT_EQ(r.value, "helxyz");   // the w found the field full
    using plat::CursorShape;
    // Text, cursor column and shape at each look. Two Lefts from column 6 reach column 4, the x
    // goes in there and the cursor moves to 5. Then y and z overwrite the l and the o, and the
    // cursor stops at 7.
    const std::vector<std::tuple<std::string, int, CursorShape>> want = {
        {"hello ", 1, CursorShape::Insert},
        {"hello ", 6, CursorShape::Insert},
        {"helxlo", 5, CursorShape::Insert},
        {"helxlo", 5, CursorShape::Overwrite},
        {"helxyz", 7, CursorShape::Overwrite},   // full: just right of the field
    };
    // Must stop the test on a mismatch, since the loop indexes both lists.
    ASSERT_EQ(seen.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].cells, std::get<0>(want[i]));
        EXPECT_EQ(seen[i].row, 5);
        EXPECT_EQ(seen[i].col, std::get<1>(want[i]));
        EXPECT_EQ(seen[i].shape, std::get<2>(want[i]));
    }
    // the caller's cursor comes back
    EXPECT_EQ(scr().cursor_row, 2);
    EXPECT_EQ(scr().cursor_col, 3);
    EXPECT_FALSE(scr().cursor_visible);
}

TEST_F(Editing, TypingWritesCharactersOnlyNotColours) {
    // a cell whose colour changes while the field is edited keeps the new
    // colour: after the first drawing only characters are written
    h.input.call([&] { scr().at(5, 3).attr = 30; });
    // The insertion at Home shifts the whole text by one cell, so the recoloured cell gets a new
    // character, b instead of c, and still has to keep colour 30.
    Result r = single("A", 6, "", typed("abcd") + Keys{K_HOME, 'x', K_ENTER});
    EXPECT_EQ(r.value, "xabcd");   // after typing, Home and a character insert
    EXPECT_EQ(attr(5, 3), 30);
    EXPECT_EQ(attr(5, 2), 112);
}

}  // namespace
}  // namespace input_test
