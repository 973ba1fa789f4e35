// The keys of a field and of an input screen as tables: the field's state
// and a key in, the edit (or the code that ends the field) out; the code a
// field ended with in, the next field out. No screen: the other tests show
// the edits applied to real fields.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "toolkit/input/field_keys.h"
#include "toolkit/input/field_state.h"
#include "toolkit/input/screen_keys.h"
#include "toolkit/toolkit.h"

namespace {

using namespace tk::input;
namespace keys = plat::keys;

// A text field of 10 cells holding 5, the cursor on the third, something
// typed already.
FieldKeys hello() {
    // The cursor counts cells from 0, so 2 is the third cell and 5, equal to the length, is the
    // place just past the text. With first_key off, a typed character edits the text instead of
    // replacing it.
    FieldKeys s;
    s.width = 10;
    s.length = 5;
    s.cursor = 2;
    s.first_key = false;
    return s;
}

// One row: a change to the hello() field, a key, and what field_key must answer. The members are
// filled in order, so a row that gives cells or cursor has to write 0 for code first.
struct Case {
    const char* what;
    std::function<void(FieldKeys&)> with;
    int key;
    Edit edit;
    // 0 means that the key leaves the field active; since code is compared in every row, leaving
    // it out still demands that the key does not end the field.
    int code = 0;
    int cells = 0;     // DELETE_*, TYPE
    int cursor = -1;   // MOVE; -1: not looked at
};

TEST(FieldKeys, WhatEachKeyDoes) {
    const auto none = [](FieldKeys&) {};
    // Both settings are needed: the first-key rule holds only while the cursor is still on the
    // first cell.
    const auto first = [](FieldKeys& s) { s.first_key = true, s.cursor = 0; };
    // The length now equals the width of 10 while the cursor stays on the third cell, so there is
    // still a character under it for overwrite mode to replace.
    const auto full = [](FieldKeys& s) { s.length = 10; };
    const auto view = [](FieldKeys& s) { s.view_only = true; };
    const auto screen = [](FieldKeys& s) { s.screen_mode = true; };
    // The inner lambda copies the cursor value, because the parameter is gone by the time the row
    // is run. The same goes for bits in exits.
    const auto at = [](int cursor) { return [=](FieldKeys& s) { s.cursor = cursor; }; };
    // Bit n of the set admits the exit key numbered n: 1 << 3 lets F3 end the field with code 3, 1
    // << 12 admits PgDn and 1 << 13 ESC. A set that is not empty also lets Down end a field,
    // unless exit_filter is on.
    const auto exits = [](int bits) { return [=](FieldKeys& s) { s.exit_set = bits; }; };
    // Plain characters are passed as their own value, others go through key_of_char. This one
    // takes two cells, so it is refused at length 9 of 10, where only one is left.
    const int wide = keys::key_of_char(U'\u4E2D');
    // Moves go by the cells of the character passed over: Right from cell 2 gives 3, or 4 when the
    // character there is two cells wide. A key that would move past either end of the text gives
    // no edit, but in a screen it ends the field with a by-position code.
    const Case cases[] = {
        {"a character goes in at the cursor", none, 'x', Edit::TYPE, 0, 1},
        {"a full field takes no more", full, 'x', Edit::NONE},
        {"in overwrite mode a full field takes one over another",
         [&](FieldKeys& s) { full(s), s.overwrite = true; }, 'x', Edit::TYPE, 0, 1},
        {"a wide character takes two cells", none, wide, Edit::TYPE, 0, 2},
        {"a wide character where one cell is left", [](FieldKeys& s) { s.length = 9; }, wide, Edit::NONE},
        {"SPACE as the first key empties the field", first, ' ', Edit::BLANK},
        {"DEL (127) is no character", none, 127, Edit::NONE},
        {"BACKSPACE", none, keys::K_BACKSPACE, Edit::DELETE_BEFORE, 0, 1},
        {"BACKSPACE after a wide character", [](FieldKeys& s) { s.cells_before_cursor = 2; },
         keys::K_BACKSPACE, Edit::DELETE_BEFORE, 0, 2},
        {"BACKSPACE on the first cell", at(0), keys::K_BACKSPACE, Edit::NONE},
        {"Ctrl-E", none, 5, Edit::CLEAR},
        {"Ctrl-E in a view-only field", view, 5, Edit::NONE},
        {"Del", none, keys::K_DEL, Edit::DELETE_AT, 0, 1},
        {"Del past the text", at(5), keys::K_DEL, Edit::NONE},
        {"Ins", none, keys::K_INS, Edit::TOGGLE_MODE},
        {"Left", none, keys::K_LEFT, Edit::MOVE, 0, 0, 1},
        {"Left on the first cell of a screen's field", [&](FieldKeys& s) { screen(s), s.cursor = 0; },
         keys::K_LEFT, Edit::NONE, ends::BACK_BY_POSITION},
        {"Left on the first cell of a single field", at(0), keys::K_LEFT, Edit::NONE},
        {"Right", none, keys::K_RIGHT, Edit::MOVE, 0, 0, 3},
        {"Right over a wide character", [](FieldKeys& s) { s.cells_at_cursor = 2; }, keys::K_RIGHT, Edit::MOVE,
         0, 0, 4},
        {"Right past the text of a screen's field", [&](FieldKeys& s) { screen(s), s.cursor = 5; },
         keys::K_RIGHT, Edit::NONE, ends::ON_BY_POSITION},
        {"Home", none, keys::K_HOME, Edit::MOVE, 0, 0, 0},
        {"End", none, keys::K_END, Edit::MOVE, 0, 0, 5},
        {"Home in a view-only field", view, keys::K_HOME, Edit::NONE},
        {"ENTER", none, keys::K_ENTER, Edit::NONE, ends::ENTER},
        {"ESC", none, keys::K_ESC, Edit::NONE, ends::ESC},
        {"ESC among the exit keys", exits(1 << 13), keys::K_ESC, Edit::NONE, ends::ESC_AS_EXIT},
        {"ESC in a view-only field", view, keys::K_ESC, Edit::NONE},
        {"TAB in a screen", screen, keys::K_TAB, Edit::NONE, ends::ON_BY_POSITION},
        {"TAB in a single field", none, keys::K_TAB, Edit::NONE},
        {"Down with no exit keys", none, keys::K_DOWN, Edit::NONE},
        {"Down with exit keys", exits(1 << 3), keys::K_DOWN, Edit::NONE, ends::DOWN},
        {"Up in a view-only field", view, keys::K_UP, Edit::NONE, ends::UP},
        {"Ctrl-Home", view, keys::K_CTRL_HOME, Edit::NONE, ends::FIRST},
        {"Ctrl-End", view, keys::K_CTRL_END, Edit::NONE, ends::LAST},
        {"Shift-TAB", view, keys::K_SHIFT_TAB, Edit::NONE, ends::BACK_BY_POSITION},
        {"F3 among the exit keys", exits(1 << 3), keys::K_F3, Edit::NONE, 3},
        {"F4 that is not one", exits(1 << 3), keys::K_F4, Edit::NONE},
        {"PgDn among the exit keys", exits(1 << 12), keys::K_PGDN, Edit::NONE, ends::PGDN},
        {"PgUp that is not one", exits(1 << 12), keys::K_PGUP, Edit::NONE},
        {"a single field with exit keys: ENTER only when asked for",
         [](FieldKeys& s) { s.exit_set = 1 << 3, s.exit_filter = true; }, keys::K_ENTER, Edit::NONE},
        {"... and then it ends it",
         [](FieldKeys& s) { s.exit_set = 1 << 3, s.exit_filter = s.enter_ends = true; }, keys::K_ENTER,
         Edit::NONE, ends::ENTER},
        {"... and no key moves to another field",
         [](FieldKeys& s) { s.exit_set = 1 << 3, s.exit_filter = true; }, keys::K_DOWN, Edit::NONE},
        {"... but its exit keys end it", [](FieldKeys& s) { s.exit_set = 1 << 3, s.exit_filter = true; },
         keys::K_F3, Edit::NONE, 3},
        {"SPACE in a view-only field ends it", view, ' ', Edit::NONE, ends::VIEW_SPACE},
        {"a character in a view-only field", view, 'x', Edit::NONE},
    };
    for (const Case& c : cases) {
        // Each row starts from a fresh field, so no change made by one row reaches the next.
        FieldKeys s = hello();
        c.with(s);
        const FieldEdit e = field_key(s, c.key);
        EXPECT_EQ(e.edit, c.edit) << c.what;
        EXPECT_EQ(e.code, c.code) << c.what;
        // The cell count matters only to edits that put in or take out text; for the others it is
        // left unchecked, so the 0 in their rows claims nothing.
        if (c.edit == Edit::TYPE || c.edit == Edit::DELETE_AT || c.edit == Edit::DELETE_BEFORE) {
            EXPECT_EQ(e.cells, c.cells) << c.what;
        }
        if (c.cursor >= 0) {
            EXPECT_EQ(e.cursor, c.cursor) << c.what;
        }
    }
}

TEST(FieldKeys, TheFirstKeyReplacesTheValueAndTheCheckSeesTheFieldEmptied) {
    // Typing over the old value needs first_key set and the cursor on cell 0 together; the last
    // check of this test breaks the second condition alone.
    FieldKeys s = hello();
    s.first_key = true;
    s.cursor = 0;
    FieldEdit e = field_key(s, 'x');
    EXPECT_EQ(e.edit, Edit::TYPE);
    // The answer only asks for the emptying and for the flag to be dropped. The state passed in
    // keeps first_key set, which is why the next calls can reuse it and still see blank_first.
    EXPECT_TRUE(e.blank_first);
    EXPECT_TRUE(e.first_key_off);

    s.length = 10;   // full, but emptied first: the character goes in
    e = field_key(s, 'x');
    EXPECT_EQ(e.edit, Edit::TYPE);
    EXPECT_TRUE(e.blank_first);

    s.width = 1;   // a wide character never fits one cell: the field is emptied all the same
    s.length = 1;
    e = field_key(s, keys::key_of_char(U'\u4E2D'));
    EXPECT_EQ(e.edit, Edit::NONE);
    EXPECT_TRUE(e.blank_first);

    // Starting afresh also brings back the width of 10, so the refusal below comes from the
    // allowed characters and not from a lack of room.
    s = hello();
    s.allowed = "12";
    s.first_key = true;
    s.cursor = 0;
    e = field_key(s, '3');   // refused before the rule: the value stays
    EXPECT_EQ(e.edit, Edit::NONE);
    EXPECT_FALSE(e.blank_first);
    EXPECT_FALSE(e.first_key_off);

    s.cursor = 2;   // a key typed after moving keeps the value
    // '1' is among the allowed characters and first_key is still set, so the cursor on cell 2 is
    // the only reason the value is kept.
    EXPECT_FALSE(field_key(s, '1').blank_first);
}

TEST(FieldKeys, CaseNumbersAndMarks) {
    FieldKeys s = hello();
    // 1 turns letters to upper case and -1 to lower. The converted character comes back in ch, so
    // that is what has to be put in the field, not the key itself.
    s.casemode = 1;
    EXPECT_EQ(field_key(s, 'a').ch, U'A');
    // The conversion reaches beyond ASCII: a small u with umlaut becomes the capital one.
    EXPECT_EQ(field_key(s, keys::key_of_char(U'\u00FC')).ch, U'\u00DC');
    s.casemode = -1;
    EXPECT_EQ(field_key(s, 'A').ch, U'a');

    s = hello();
    s.type = TYPE_NUMBER;
    // The sign and the point are both in this list, so where they are refused below, the number
    // rules did it and not the list.
    s.allowed = "1234567890-.";
    s.decimals = 2;
    EXPECT_EQ(field_key(s, '7').edit, Edit::TYPE);
    EXPECT_EQ(field_key(s, 'a').edit, Edit::NONE) << "not among the number's characters";
    EXPECT_EQ(field_key(s, '-').edit, Edit::NONE) << "a sign only on the first cell";
    EXPECT_EQ(field_key(s, '.').edit, Edit::TYPE);
    // Whether the text already has a point is told to field_key by this flag; the caller has to
    // keep it in step with the text.
    s.holds_decimal = true;
    EXPECT_EQ(field_key(s, '.').edit, Edit::NONE) << "a second decimal point";
    s.decimals = 0;
    // Cleared again so that the refusal of the point rests on decimals being 0 alone.
    s.holds_decimal = false;
    EXPECT_EQ(field_key(s, '.').edit, Edit::NONE) << "a whole number";
    s.cursor = 0;
    EXPECT_EQ(field_key(s, '-').edit, Edit::TYPE);

    s = hello();
    // A combining accent takes no cell of its own: it joins the character before the cursor, so it
    // is not a TYPE edit.
    const int acute = keys::key_of_char(U'\u0301');
    EXPECT_EQ(field_key(s, acute).edit, Edit::JOIN_MARK);
    s.first_key = true;
    s.cursor = 0;
    const FieldEdit e = field_key(s, acute);   // nothing to join: passed over, and typing begins
    EXPECT_EQ(e.edit, Edit::NONE);
    EXPECT_TRUE(e.first_key_off);
}

TEST(FieldKeys, AFullAutoAdvanceFieldOfAScreenMovesOn) {
    FieldKeys s = hello();
    s.screen_mode = true;
    s.auto_advance = true;
    // Nine of ten cells are filled and the cursor is at the end, so one more character makes 9 + 1
    // = 10 and fills the field.
    s.length = s.cursor = 9;
    FieldEdit e = field_key(s, 'x');
    EXPECT_EQ(e.edit, Edit::TYPE);
    EXPECT_TRUE(e.advance);
    // The edit and the ending code come in the same answer: the character must be put in before
    // the field is left, or it would be lost.
    EXPECT_EQ(e.code, ends::ENTER);
    // Here 8 + 1 = 9 leaves one cell free, so the field stays active.
    s.length = s.cursor = 8;
    EXPECT_FALSE(field_key(s, 'x').advance);
    // The same full field outside a screen has no next field to go to, so auto_advance alone does
    // not end it.
    s.length = s.cursor = 9;
    s.screen_mode = false;
    EXPECT_FALSE(field_key(s, 'x').advance);
}

TEST(ScreenKeys, WhereTheScreenGoesAfterAField) {
    // Field 2 of 4; a click went to 3; by position 4 comes after it, 1 before.
    const ScreenPlace place{2, 4, 3, 4, 1, false};
    // A row gives a place and the code a field ended with, then the expected move and whether the
    // screen carries on. An empty move means that no field change is asked for, which is not the
    // same as ending the screen.
    struct Move {
        const char* what;
        ScreenPlace p;
        int code;
        std::optional<FieldMove> to;
        bool goes_on;
    };
    // Only the current field changes in these copies; the click target and the by-position
    // neighbours stay as in place, since the rows using last and top go by list order.
    ScreenPlace last = place;
    last.current = 4;
    ScreenPlace top = place;
    top.current = 1;
    // In this mode TAB follows the list, 2 + 1 = 3, where the neighbour by position would be 4.
    ScreenPlace up_down = place;
    up_down.up_down = true;
    // The target alone does not tell the two ways back apart: from field 2 both lead to field 1,
    // but by position forward is true and up the list it is false. Codes that end the screen still
    // report a move, to the current field 2, with goes_on false.
    const Move moves[] = {
        {"ENTER", place, ends::ENTER, FieldMove{3, true}, true},
        {"Down", place, ends::DOWN, FieldMove{3, true}, true},
        {"Down on the last field wraps", last, ends::DOWN, FieldMove{1, true}, true},
        {"Up", place, ends::UP, FieldMove{1, false}, true},
        {"Up on the first field wraps", top, ends::UP, FieldMove{4, false}, true},
        {"Ctrl-Home", place, ends::FIRST, FieldMove{1, true}, true},
        {"Ctrl-End", place, ends::LAST, FieldMove{4, false}, true},
        {"TAB by position", place, ends::ON_BY_POSITION, FieldMove{4, true}, true},
        {"Shift-TAB by position", place, ends::BACK_BY_POSITION, FieldMove{1, true}, true},
        {"TAB in mode U goes down the list", up_down, ends::ON_BY_POSITION, FieldMove{3, true}, true},
        {"Shift-TAB in mode U goes up it", up_down, ends::BACK_BY_POSITION, FieldMove{1, false}, true},
        {"a click on another field", place, ends::CLICKED, FieldMove{3, true}, true},
        {"ESC ends the screen", place, ends::ESC, FieldMove{2, true}, false},
        {"F1 ends the screen", place, 1, FieldMove{2, true}, false},
        {"SPACE in a view-only field", place, ends::VIEW_SPACE, std::nullopt, true},
    };
    for (const Move& m : moves) {
        const ScreenStep step = after_field(m.p, m.code);
        // An ASSERT, not an EXPECT: it leaves the test when one side has a move and the other has
        // none, so step.move is never read while empty.
        ASSERT_EQ(step.move.has_value(), m.to.has_value()) << m.what;
        if (m.to) {
            EXPECT_EQ(step.move->current, m.to->current) << m.what;
            EXPECT_EQ(step.move->forward, m.to->forward) << m.what;
        }
        EXPECT_EQ(step.goes_on, m.goes_on) << m.what;
    }
}

}  // namespace
