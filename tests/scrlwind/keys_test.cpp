// The pick list's keys as a table: the list's state and a key in, the action
// out, with no screen. The whole lists of the other tests show the actions
// applied.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "toolkit/scrlwind/list_keys.h"
#include "toolkit/scrlwind/picklist.h"

namespace {

using namespace tk;
using tk::scrl::Action;
using tk::scrl::KeyState;

// Ten items in a window of five rows, the bar on item 4 at row 2; ESC and
// ENTER end it. Items start with A B C A B C A B C A.
const std::u32string LETTERS = U" ABCABCABCA";

KeyState list_of_ten() {
    KeyState s;
    s.item = 4;
    s.line = 2;
    s.count = 10;
    s.visible = 5;
    s.firstcol = 3;
    s.exits = scrl::EX_ESC | scrl::EX_ENTER;
    s.letters = LETTERS;
    return s;
}

struct Case {
    const char* what;
    std::function<void(KeyState&)> with;
    int key;
    int step, side, result;
    bool quiet = false;
};

TEST(ListKeys, MovesEndsAndRefusals) {
    const auto none = [](KeyState&) {};
    const auto at = [](int item, int line) { return [=](KeyState& s) { s.item = item, s.line = line; }; };
    const auto fits = [](int item) {   // three items, all shown
        return [=](KeyState& s) { s.count = 3, s.item = item, s.line = item; };
    };
    const auto edge = [](KeyState& s) { s.edge_exit = true, s.count = 5; };
    const auto viewer = [](int line) { return [=](KeyState& s) { s.viewer = true, s.line = line; }; };
    const auto exits = [](int bits) { return [=](KeyState& s) { s.exits = bits; }; };
    const Case cases[] = {
        {"Down", none, K_DOWN, 1, 0, -1},
        {"Up", none, K_UP, -1, 0, -1},
        {"Down on the last item of a long list", at(10, 5), K_DOWN, 0, 0, -1},
        {"Down on the last item of a list that fits wraps to the top", fits(3), K_DOWN, -2, 0, -1},
        {"Up on the first item of a list that fits wraps to the bottom", fits(1), K_UP, 2, 0, -1},
        {"Up on the first item of a long list", at(1, 1), K_UP, 0, 0, -1},
        {"the wheel at the end of a list that fits does not wrap",
         [](KeyState& s) { s.count = 3, s.item = 3, s.line = 3, s.mouse = true; }, K_DOWN, 0, 0, -1, true},
        {"PgDn goes a page from the bar's row", none, K_PGDN, 8, 0, -1},
        {"PgUp", at(9, 3), K_PGUP, -7, 0, -1},
        {"PgUp on the first item", at(1, 1), K_PGUP, 0, 0, -1},
        {"End", none, K_END, 6, 0, -1},
        {"Home also scrolls back to the first column", none, K_HOME, -3, -2, -1},
        {"Right", none, K_RIGHT, 0, 1, -1},
        {"Left", none, K_LEFT, 0, -1, -1},
        {"TAB", none, K_TAB, 0, 14, -1},
        {"Shift-TAB", none, K_SHIFT_TAB, 0, -14, -1},
        {"Down in the viewer on its first row turns a page", viewer(1), K_DOWN, 5, 0, -1},
        {"Up in the viewer on its last row turns a page back", viewer(5), K_UP, -5, 0, -1},
        {"ENTER", none, K_ENTER, 0, 0, ended_by::ENTER},
        {"ESC", none, K_ESC, 0, 0, ended_by::ESC},
        {"ESC that is not an exit key", exits(scrl::EX_ENTER), K_ESC, 0, 0, -1},
        {"F1 as an exit key", exits(1), K_F1, 0, 0, ended_by::function_key(1)},
        {"F10 as an exit key", exits(1 << 9), K_F10, 0, 0, ended_by::function_key(10)},
        {"F10 that is not one", none, K_F10, 0, 0, -1},
        {"Del as an exit key", exits(scrl::EX_DEL), K_DEL, 0, 0, ended_by::DEL},
        {"Ins when only Del is one", exits(scrl::EX_DEL), K_INS, 0, 0, -1},
        {"Down past the end with the edge exit", [&](KeyState& s) { edge(s), s.item = 5, s.line = 5; }, K_DOWN,
         0, 0, ended_by::DOWN_AT_BOTTOM},
        {"Up past the top with the edge exit", [&](KeyState& s) { edge(s), s.item = 1, s.line = 1; }, K_UP, 0, 0,
         ended_by::UP_AT_TOP},
        {"PgDn with the edge exit", edge, K_PGDN, 0, 0, ended_by::PGDN},
        {"Home with the edge exit", edge, K_HOME, 0, 0, ended_by::HOME},
        {"End with the edge exit", edge, K_END, 0, 0, ended_by::END},
        {"a letter goes to the next item with it", none, 'a', 3, 0, -1},
        {"a letter searches round from the top", at(10, 5), 'B', -8, 0, -1},
        {"a letter no item has", none, 'z', 0, 0, -1},
        {"a letter with the edge exit", edge, 'B', 0, 0, -1},
        {"a click that moved the bar onto an item ENTER does not end",
         [&](KeyState& s) { s.mouse = s.clicked = true, s.exits = scrl::EX_ESC; }, K_ENTER, 0, 0, -1, true},
    };
    for (const Case& c : cases) {
        KeyState s = list_of_ten();
        c.with(s);
        const Action a = scrl::key_action(s, c.key);
        EXPECT_EQ(a.step, c.step) << c.what;
        EXPECT_EQ(a.side, c.side) << c.what;
        EXPECT_EQ(a.result, c.result) << c.what;
        EXPECT_EQ(a.quiet, c.quiet) << c.what;
    }
}

TEST(ListKeys, OptionsChangeWhatAKeyDoes) {
    KeyState s = list_of_ten();
    s.jump_ends = true;   // option A: the jump picks, searching from the bar's own item
    Action a = scrl::key_action(s, 'A');
    EXPECT_EQ(a.step, 0);
    EXPECT_TRUE(a.pick_after_move);
    a = scrl::key_action(s, 'C');
    EXPECT_EQ(a.step, 2);
    EXPECT_TRUE(a.pick_after_move);

    s = list_of_ten();
    s.select_one = true;   // option S: the bar's row is drawn plain as the list ends
    EXPECT_TRUE(scrl::key_action(s, K_ENTER).unhighlight);
    EXPECT_FALSE(scrl::key_action(list_of_ten(), K_ENTER).unhighlight);

    s = list_of_ten();
    s.exits |= 1 << 1;
    s.shows_position_mark = true;   // the mark on the border goes as F2 ends the list
    a = scrl::key_action(s, K_F2);
    EXPECT_EQ(a.result, 2);
    EXPECT_TRUE(a.clear_position_mark);
}

TEST(ListKeys, ALetterBeyondAsciiJumpsToItsCapital) {
    const std::u32string letters = U" A\u00C9B\u00C9";
    KeyState s = list_of_ten();
    s.count = 4;
    s.item = s.line = 1;
    s.letters = letters;
    EXPECT_EQ(scrl::key_action(s, plat::keys::key_of_char(U'\u00E9')).step, 1);
    EXPECT_EQ(scrl::key_action(s, plat::keys::key_of_char(U'\u00C9')).step, 1);
    s.item = s.line = 2;
    EXPECT_EQ(scrl::key_action(s, plat::keys::key_of_char(U'\u00E9')).step, 2) << "the next one after the bar";
}

TEST(ListKeys, MarkingKeys) {
    KeyState s = list_of_ten();
    s.marking = true;
    Action a = scrl::key_action(s, '+');
    EXPECT_EQ(a.set_mark, scrl::MARK_ON);
    EXPECT_EQ(a.step, 1) << "marking goes on to the next item";
    a = scrl::key_action(s, K_DEL);
    EXPECT_EQ(a.set_mark, scrl::MARK_BLANK);

    s.item = 10, s.line = 5;   // on the last item the bar stays, its mark shown
    a = scrl::key_action(s, K_INS);
    EXPECT_EQ(a.set_mark, scrl::MARK_ON);
    EXPECT_EQ(a.step, 0);
    EXPECT_TRUE(a.redraw_bar);
    EXPECT_TRUE(a.quiet);

    s = list_of_ten();
    s.marking = true;
    s.edge_exit = true;   // with the edge exit a change ends the list, no change does not
    a = scrl::key_action(s, '+');
    EXPECT_EQ(a.result, ended_by::MARK_SET);
    EXPECT_TRUE(a.redraw_bar);
    s.mark = scrl::MARK_ON;
    a = scrl::key_action(s, '+');
    EXPECT_EQ(a.result, -1);
    EXPECT_EQ(a.step, 1);
    a = scrl::key_action(s, '-');
    EXPECT_EQ(a.result, ended_by::MARK_TAKEN_OFF);

    s = list_of_ten();
    EXPECT_FALSE(scrl::key_action(s, '+').set_mark) << "without marking '+' is a letter";
    s.marking = true;
    a = scrl::key_action(s, ' ');
    EXPECT_TRUE(a.toggle_all_marks);
    EXPECT_TRUE(a.quiet);
    s.edge_exit = true;
    EXPECT_FALSE(scrl::key_action(s, ' ').toggle_all_marks);
}

TEST(ListKeys, ThePointerMovesTheBarOverItemsAndSkipsSeparatorsOnlyOnTheWayOnto) {
    KeyState s = list_of_ten();
    s.pointer_item = 6;
    Action a = scrl::key_action(s, POINTER_MOVED);
    EXPECT_EQ(a.step, 2);
    EXPECT_TRUE(a.quiet);

    s.pointer_on_separator = true;   // running along a separator's row: the bar stays
    EXPECT_EQ(scrl::key_action(s, POINTER_MOVED).step, 0);
    s.pointer_onto_row = true;       // coming onto it: the bar goes, and passes it as a key would
    EXPECT_EQ(scrl::key_action(s, POINTER_MOVED).step, 2);

    s = list_of_ten();
    s.pointer_item = 0;   // off the list
    a = scrl::key_action(s, POINTER_MOVED);
    EXPECT_EQ(a.step, 0);
    EXPECT_TRUE(a.quiet);
}

}  // namespace
