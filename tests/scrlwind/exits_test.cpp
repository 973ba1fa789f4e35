// How a list ends: the exit keys of B4SCRL and their results, the edge-exit
// mode, marking with option M, and the view-only list.
#include "list_fixture.h"

namespace scrl_test {
namespace {

using namespace tk;

class Exits : public PickList {};

// A case with want -1 presses key and then ender, because a refused key leaves the list waiting
// and something else has to end it. The last two fields are 0 and unread when key itself ends the
// list.
struct ExitCase {
    const char* exits;
    int key;
    int want;       // result, or -1 when the key is refused
    int ender;      // a key that ends the list after a refusal
    int ender_result;
};

TEST_F(Exits, TheExitKeysDecideWhichKeysEndTheList) {
    const ExitCase cases[] = {
        {"", K_ESC, 27, 0, 0},
        {"", K_ENTER, 13, 0, 0},
        {"", K_F1, -1, K_ESC, 27},
        {"", K_INS, -1, K_ESC, 27},
        {"ER1", K_F1, 1, 0, 0},
        {"ER1", K_ENTER, 13, 0, 0},
        {"ER1", K_F2, -1, K_ESC, 27},
        {"er1", K_F1, 1, 0, 0},
        {"E0", K_F10, 10, 0, 0},
        {"E0", K_ENTER, -1, K_ESC, 27},
        {"E0", K_F1, -1, K_ESC, 27},
        {"R", K_ESC, -1, K_ENTER, 13},
        {"E9", K_F9, 9, 0, 0},
        {"E5", K_F5, 5, 0, 0},
        {"ED", K_DEL, 45, 0, 0},
        {"EI", K_INS, 40, 0, 0},
        {"EI", K_DEL, -1, K_ESC, 27},
        {"ED", K_INS, -1, K_ESC, 27},
        {"EID", K_INS, 40, 0, 0},
        {"qz", K_ENTER, 13, 0, 0},   // no exit letter at all: ESC and ENTER
    };
    window(10);
    for (const auto& t : cases) {
        SCOPED_TRACE(std::string("exits \"") + t.exits + "\" key " + std::to_string(t.key));
        // Set again for each case, since the exit keys hold for one list only. The letters replace
        // the default pair: with "E0" ENTER is refused, with "R" ESC is.
        B4SCRL(t.exits, "");
        Call c = on_items(5, 3, 3);
        // The bell count runs on through all the cases, so each one compares against its own
        // starting value.
        const int before = bells();
        if (t.want >= 0) {
            run(c, {t.key});
            EXPECT_EQ(c.result, t.want);
            EXPECT_EQ(bells(), before);
        } else {
            run(c, {t.key, t.ender});
            EXPECT_EQ(c.result, t.ender_result);
            EXPECT_EQ(bells() - before, 1);
        }
        EXPECT_EQ(c.item, 3);
    }
}

TEST_F(Exits, TheExitKeysServeOneListOnly) {
    window(10);
    B4SCRL("E0", "");
    Call c = on_items(5);
    run(c, {K_F10});
    EXPECT_EQ(c.result, 10);
    // No B4SCRL comes before this run, so F10 is now refused with the one bell counted below, and
    // ENTER ends the list.
    run(c, {K_F10, K_ENTER});   // back to ESC and ENTER
    EXPECT_EQ(c.result, 13);
    EXPECT_EQ(bells(), 1);
}

// The options menu: six items in an 8-row window, no exit keys.
TEST_F(Exits, TheOptionsMenuEndsWithEscOrEnterOnly) {
    tk::MAKEWIND(3, "@\xCD\xB5 ENTER=pick  ESC=back \xC6", 17, 49, 29, 8, 31, 2);
    note_window();
    // Element 0 is a placeholder, as items count from 1: seven elements make six items.
    const tk::StrArray menu = {"", "Manual dial", "Add entry", "Edit entry", "Delete entry",
                               "Configure", "View log"};
    Call c;
    c.items = menu;
    c.infos = menu;
    run(c, {K_F1, K_DOWN, K_ESC});
    EXPECT_EQ(c.result, 27);
    EXPECT_EQ(c.item, 2);
    EXPECT_EQ(bells(), 1);
    // The call object carries the item from one run to the next, so this list opens on item 2,
    // where ESC left it.
    run(c, {K_ENTER});
    EXPECT_EQ(c.result, 13);
    EXPECT_EQ(c.item, 2);
}

struct EdgeCase {
    const char* name;
    int item, key;
    int want;   // result
};

TEST_F(Exits, EdgeExitModeGivesTheEdgeKeysAsResults) {
    // Up and Down end the list only at its edge, while the page keys, Home and End do so from the
    // middle as well. PgUp on the first item therefore still gives 11, not the 16 of Up.
    const EdgeCase cases[] = {
        {"Down on the last", 5, K_DOWN, 19},
        {"Up on the first", 1, K_UP, 16},
        {"PgDn", 3, K_PGDN, 12},
        {"PgUp", 3, K_PGUP, 11},
        {"PgUp on the first", 1, K_PGUP, 11},
        {"End", 3, K_END, 35},
        {"Home", 3, K_HOME, 30},
    };
    window(10);
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        B4SCRL("X", "");
        // Five items in ten rows: this mode needs every item visible, and more items than rows is
        // fatal error 25.
        Call c = on_items(5, t.item, t.item);
        run(c, {t.key});
        EXPECT_EQ(c.result, t.want);
        EXPECT_EQ(c.item, t.item);
    }
}

TEST_F(Exits, EdgeExitModeMovesInsideAndHasNoLetterJumpsNorWrap) {
    window(10);
    B4SCRL("XE", "");
    Call c;
    c.items = {"", "Anna", "Bert", "Carl"};
    // Down moves to Bert, then 'c' is refused with a bell where an ordinary list would jump to
    // Carl.
    run(c, {K_DOWN, 'c', K_ESC});
    EXPECT_EQ(c.result, 27);
    EXPECT_EQ(c.item, 2);
    EXPECT_EQ(bells(), 1);
    // Without E or R the list cannot be left with ESC.
    B4SCRL("X", "");
    // The list reopens on item 2. ESC does not end it, the first Up moves to item 1, and the
    // second Up, now at the edge, ends it with 16.
    run(c, {K_ESC, K_UP, K_UP});
    EXPECT_EQ(c.result, 16);
    EXPECT_EQ(c.item, 1);
}

TEST_F(Exits, EdgeExitModeShowsNoPositionMark) {
    // The same flag makes an ordinary list show its position mark, so a plain border here is due
    // to the edge-exit mode.
    SETSCRL(1, 0, 0);
    window(10);
    B4SCRL("XE", "");
    Call c = on_items(5);
    run(c, {K_DOWN, K_ESC});
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(border_at(r), DOUBLE_V) << r;
}

TEST_F(Exits, PlusAndMinusMarkItemsAndTheMarksComeBack) {
    window(10);
    Call c = on_items(5);
    c.options = "M";
    // Marking or clearing also moves down one item. The keys mark 1, step over 2, mark 3 and 4, go
    // back from 5 to clear 4, then climb from 5 to 3, leaving marks on 1 and 3.
    run(c, {'+', K_DOWN, '+', '+', K_UP, '-', K_UP, K_UP, K_ESC});
    EXPECT_EQ(c.result, 27);
    EXPECT_EQ(c.options, std::string("\x10 \x10  "));
    EXPECT_EQ(c.item, 3);
    EXPECT_EQ(mark_at(1), MARKED);
    EXPECT_EQ(mark_at(2), ' ');
    EXPECT_EQ(mark_at(3), MARKED);
    EXPECT_EQ(mark_at(4), ' ');
    EXPECT_EQ(bells(), 0);
}

TEST_F(Exits, PlusOnTheLastItemOnlyRedisplaysIt) {
    window(10);
    Call c = on_items(3, 3, 3);
    c.options = "M";
    run(c, {'+', K_ESC});
    EXPECT_EQ(c.item, 3);
    EXPECT_EQ(c.options, std::string("  \x10"));
    EXPECT_EQ(mark_at(3), MARKED);
    EXPECT_EQ(rows_in(113), std::vector<int>{3});
    EXPECT_EQ(bells(), 0);
}

TEST_F(Exits, NoMarksGiveAnEmptyString) {
    window(10);
    Call c = on_items(3);
    c.options = "M";
    // Item 1 is marked and then cleared. With nothing marked the result is an empty string, not
    // three blanks.
    run(c, {'+', K_UP, '-', K_ESC});
    EXPECT_EQ(c.options, "");
}

TEST_F(Exits, BlankMarksEverythingAndThenNothing) {
    window(10);
    Call c = on_items(4);
    c.options = "M";
    // One mark out of four is not all, so the blank marks the rest instead of clearing.
    run(c, {'+', K_SPACE, K_ESC});
    EXPECT_EQ(c.options, std::string(4, MARKED));
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(mark_at(r), MARKED) << r;
    B4SCRL("", std::string(4, MARKED));
    // The returned marks have overwritten the options, so M must be set again before each run.
    c.options = "M";
    run(c, {16, K_ESC});
    EXPECT_EQ(c.options, "");
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(mark_at(r), ' ') << r;
}

TEST_F(Exits, MarkingAllLeavesSeparatorsUnmarked) {
    window(10);
    Call c;
    c.items = {"", "Anna", "-", "Carl"};
    c.options = "M";
    run(c, {K_SPACE, K_ESC});
    EXPECT_EQ(c.options, std::string("\x10 \x10"));
    // The returned marks serve as the next list's initial marks, so they must be passed on before
    // the options are reset.
    B4SCRL("", c.options);
    c.options = "M";
    run(c, {K_SPACE, K_ESC});   // every item that can be marked is: all off
    EXPECT_EQ(c.options, "");
}

TEST_F(Exits, InsAndDelMarkWhenTheyAreNoExitKeys) {
    window(10);
    Call c = on_items(3);
    c.options = "M";
    // Ins marks 1 and 2 and lands on 3, Up returns to 2, and Del clears it.
    run(c, {K_INS, K_INS, K_UP, K_DEL, K_ESC});
    EXPECT_EQ(c.options, std::string("\x10  "));
    // With I as an exit key they are not marking keys.
    B4SCRL("EI", "");
    c.options = "M";
    c.item = 1;
    // Del is refused with the single bell of this test, and Ins ends the list with 40 without
    // marking anything.
    run(c, {K_DEL, K_INS});
    EXPECT_EQ(c.result, 40);
    EXPECT_EQ(c.options, "");
    EXPECT_EQ(bells(), 1);
}

TEST_F(Exits, InitialMarksAreUsedOnlyWhenOnePerItem) {
    window(10);
    Call c = on_items(3);
    B4SCRL("", " \x10\x10");
    c.options = "M";
    run(c, {K_ESC});
    EXPECT_EQ(c.options, std::string(" \x10\x10"));
    EXPECT_EQ(mark_at(2), MARKED);
    // Two marks for three items: the whole string is ignored, not applied to the first two.
    B4SCRL("", "\x10\x10");
    c.options = "M";
    run(c, {K_ESC});
    EXPECT_EQ(c.options, "");
    EXPECT_EQ(mark_at(2), ' ');
}

TEST_F(Exits, WithoutMPlusIsALetter) {
    window(10);
    Call c;
    c.items = {"", "Anna", "+plus", "Carl"};
    run(c, {'+', K_ESC});
    EXPECT_EQ(c.item, 2);
    EXPECT_EQ(mark_at(2), ' ');
    // M with S: no marking either.
    c.item = 1;
    c.options = "MS";
    run(c, {'+', K_ESC});
    EXPECT_EQ(c.item, 2);
}

struct EdgeMarkCase {
    const char* name;
    const char* marks;   // initial
    int item, key;
    int want_result;     // -1: the list goes on (ended by ESC)
    int want_item;
    const char* want_marks;
};

// Only a key that really changes a mark ends the list, with 50 for plus and 55 for minus, and the
// highlight stays. Without a change the key just moves on, or stays put on the last item.
TEST_F(Exits, InEdgeExitModeAChangedMarkEndsTheList) {
    const EdgeMarkCase cases[] = {
        {"plus marks and ends", "   ", 2, '+', 50, 2, " \x10 "},
        {"minus clears and ends", " \x10 ", 2, '-', 55, 2, ""},
        {"plus on a marked item moves on", " \x10 ", 2, '+', -1, 3, " \x10 "},
        {"minus on a blank item moves on", "   ", 1, '-', -1, 2, ""},
        {"plus on a marked last item stays", "  \x10", 3, '+', -1, 3, "  \x10"},
    };
    window(10);
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        B4SCRL("XE", t.marks);
        Call c = on_items(3, t.item, t.item);
        c.options = "M";
        if (t.want_result >= 0) run(c, {t.key});
        else run(c, {t.key, K_ESC});
        EXPECT_EQ(c.result, t.want_result < 0 ? 27 : t.want_result);
        EXPECT_EQ(c.item, t.want_item);
        EXPECT_EQ(c.options, std::string(t.want_marks));
        // An empty result stands for no marks at all, which on screen is a blank in each of the
        // three rows.
        const std::string shown = *t.want_marks ? t.want_marks : "   ";
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(mark_at(r), shown[static_cast<size_t>(r - 1)]) << r;
    }
}

TEST_F(Exits, ViewOnlyDrawsAndReturnsAtOnce) {
    SETSCRL(1, 0, 0);
    main_window();
    INFOLINE(25, 1, 80, 31);
    PRINTINFO("before");
    Call c = on_items(25, 13, 6);
    c.infos = numbered(25, "Info ");
    c.options = "V";
    run(c);   // no key is scripted: a wait would end the test
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.item, 13);
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(item_text(r), c.items[static_cast<size_t>(7 + r)]) << r;
    EXPECT_TRUE(rows_in(113).empty());
    EXPECT_EQ(border_at(6), ARROW_BOTH);
    // The list has info texts of its own, but without a highlight none is printed and the earlier
    // text remains.
    EXPECT_EQ(info(), "before");
}

}  // namespace
}  // namespace scrl_test
