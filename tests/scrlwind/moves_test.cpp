// Moving the highlight: the arrow keys with their wrap and refusal, pages,
// Home and End, first-letter jumps, the mouse at the ends, separators, the
// viewer mode, and how the caller's item and line are brought into range.
#include "list_fixture.h"

namespace scrl_test {
namespace {

using namespace tk;

class Moves : public PickList {};

struct EndCase {
    const char* name;
    int count, item, key;
    int want_item, want_line;
    int want_bells;
};

// A list that fits wraps at its ends; a longer one refuses the key.
TEST_F(Moves, ArrowsAtTheEndsWrapInAShortListAndAreRefusedInALongOne) {
    const EndCase cases[] = {
        {"short, Down on the last", 3, 3, K_DOWN, 1, 1, 0},
        {"short, Up on the first", 3, 1, K_UP, 3, 3, 0},
        {"long, Down on the last", 30, 30, K_DOWN, 30, 10, 1},
        {"long, Up on the first", 30, 1, K_UP, 1, 1, 1},
        {"long, Down in the middle", 30, 5, K_DOWN, 6, 6, 0},
        {"one item, Down", 1, 1, K_DOWN, 1, 1, 1},
        {"one item, Up", 1, 1, K_UP, 1, 1, 1},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        DELWIND(1);
        window(10);
        const int before = bells();
        Call c = on_items(t.count, t.item, t.item <= 10 ? t.item : 10);
        run(c, {t.key, K_ESC});
        EXPECT_EQ(c.result, 27);
        EXPECT_TRUE(highlight_at(c, t.want_item, t.want_line));
        EXPECT_EQ(bells() - before, t.want_bells);
        EXPECT_EQ(rows_in(113), std::vector<int>{t.want_line});
        EXPECT_EQ(item_text(t.want_line), c.items[static_cast<size_t>(t.want_item)]);
    }
}

TEST_F(Moves, PagesDownAndUpByWholePages) {
    main_window();
    Call c = on_items(30, 3, 3);
    run(c, {K_PGDN, K_ESC});
    EXPECT_TRUE(highlight_at(c, 20, 10));
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(item_text(r), c.items[static_cast<size_t>(10 + r)]) << r;

    run(c, {K_PGUP, K_ESC});
    EXPECT_TRUE(highlight_at(c, 1, 1));
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(item_text(r), c.items[static_cast<size_t>(r)]) << r;

    const int before = bells();
    run(c, {K_PGUP, K_ESC});
    EXPECT_EQ(c.item, 1);
    EXPECT_EQ(bells() - before, 1);
}

TEST_F(Moves, PgDnNearTheEndStopsOnTheLastItemWithAFullPage) {
    window(10);
    Call c = on_items(30, 25, 5);
    run(c, {K_PGDN, K_ESC});
    EXPECT_TRUE(highlight_at(c, 30, 10));
    EXPECT_EQ(item_text(1), "Name 21");
}

TEST_F(Moves, HomeAndEndGoToTheFirstAndLastItems) {
    window(10);
    Call c = on_items(30, 14, 4);
    run(c, {K_END, K_ESC});
    EXPECT_TRUE(highlight_at(c, 30, 10));
    EXPECT_EQ(item_text(1), "Name 21");
    run(c, {K_HOME, K_ESC});
    EXPECT_TRUE(highlight_at(c, 1, 1));
    EXPECT_EQ(item_text(1), "Name 01");
    const int before = bells();
    run(c, {K_HOME, K_END, K_END, K_ESC});   // Home on item 1 and End on the last are refused
    EXPECT_EQ(c.item, 30);
    EXPECT_EQ(bells() - before, 2);
}

TEST_F(Moves, MovingWithinThePageKeepsTheRowsAndLeavingItScrolls) {
    window(10);
    Call c = on_items(30, 10, 10);
    run(c, {K_DOWN, K_ESC});
    EXPECT_TRUE(highlight_at(c, 11, 10));
    EXPECT_EQ(item_text(1), "Name 02");
    EXPECT_EQ(item_text(10), "Name 11");
    run(c, {K_UP, K_UP, K_ESC});
    EXPECT_TRUE(highlight_at(c, 9, 8));
    EXPECT_EQ(item_text(1), "Name 02");
    // Up from the top row scrolls the page by one.
    c.line = 1;
    c.item = 2;
    run(c, {K_UP, K_ESC});
    EXPECT_TRUE(highlight_at(c, 1, 1));
    EXPECT_EQ(item_text(1), "Name 01");
    EXPECT_EQ(item_text(2), "Name 02");
}

// Within the page only the old and the new row are written; the page is
// drawn again only when the highlight leaves it.
TEST_F(Moves, AMoveWithinThePageRewritesOnlyTwoRows) {
    window(10);
    Call c = on_items(30, 3, 3);
    const int sentinel_row = org_row + 7;
    h.input.call([&] { scr().at(sentinel_row, 10).ch = '#'; });
    run(c, {K_DOWN, K_UP, K_UP, K_ESC});
    EXPECT_EQ(c.item, 2);
    EXPECT_EQ(cell(sentinel_row, 10).ch, '#');
    h.input.call([&] { scr().at(sentinel_row, 10).ch = '#'; });
    run(c, {K_PGDN, K_ESC});
    EXPECT_NE(cell(sentinel_row, 10).ch, '#');
}

struct EntryCase {
    const char* name;
    int count, item, line;
    int want_item, want_line, want_top;
};

// Leftover item and line values of another list are made to fit: the
// highlighted item is on its own row, the last page is full, and the line
// never leaves the visible rows.
TEST_F(Moves, ItemAndLineAreBroughtIntoRangeOnEntry) {
    const EntryCase cases[] = {
        {"last page is kept full", 30, 25, 2, 25, 5, 21},
        {"item past the end", 30, 31, 4, 1, 1, 1},
        {"item below 1", 30, 0, 4, 1, 1, 1},
        {"short list: line is the item", 3, 2, 7, 2, 2, 1},
        {"line 0 in the middle", 30, 15, 0, 15, 1, 15},
        {"line past the rows in the middle", 30, 15, 11, 15, 1, 15},
        {"line below the item near the top", 30, 5, 8, 5, 5, 1},
        {"line kept in the middle", 30, 15, 4, 15, 4, 12},
        {"last item, line 1", 30, 30, 1, 30, 10, 21},
        {"last page, line past the rows", 30, 28, 50, 28, 10, 19},
        {"last page near the top, line past the item", 12, 5, 9, 5, 5, 1},
    };
    window(10);
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        Call c = on_items(t.count, t.item, t.line);
        run(c, {K_ESC});
        EXPECT_TRUE(highlight_at(c, t.want_item, t.want_line));
        EXPECT_EQ(item_text(1), c.items[static_cast<size_t>(t.want_top)]);
        EXPECT_EQ(rows_in(113), std::vector<int>{t.want_line});
        EXPECT_EQ(item_text(t.want_line), c.items[static_cast<size_t>(t.want_item)]);
    }
}

TEST_F(Moves, ALineArgumentPastTheRowsWritesNothingOutsideTheWindow) {
    SETSCRL(1, 0, 0);
    window(10);
    const plat::CellBuffer before = scr();
    Call c = on_items(30, 28, 14);
    run(c, {K_ESC});
    EXPECT_EQ(c.line, 10);
    for (int r = 13; r <= 25; ++r)
        for (int col = 1; col <= 80; ++col)
            EXPECT_EQ(cell(r, col), before.at(r, col)) << r << "," << col;
}

TEST_F(Moves, FirstLetterJumpsFindTheNextItemAndGoRound) {
    window(10);
    Call c;
    c.items = {"", "Apple", "banana", "Berry", "cherry"};
    const int want[] = {2, 3, 2};
    for (int w : want) {
        run(c, {'b', K_ESC});
        EXPECT_EQ(c.item, w);
        EXPECT_EQ(c.result, 27);
    }
    run(c, {'C', K_ESC});
    EXPECT_EQ(c.item, 4);
    const int before = bells();
    run(c, {'z', 'c', K_ESC});   // no item with z; the current one alone is no jump
    EXPECT_EQ(c.item, 4);
    EXPECT_EQ(bells() - before, 2);
}

TEST_F(Moves, WithOptionAAJumpEndsTheListAndStartsAtTheCurrentItem) {
    window(10);
    Call c;
    c.items = {"", "Apple", "banana", "Berry"};
    c.options = "a";
    run(c, {'B'});
    EXPECT_EQ(c.result, 13);
    EXPECT_EQ(c.item, 2);
    EXPECT_EQ(rows_in(113), std::vector<int>{2});
    run(c, {'b'});   // the current item itself counts
    EXPECT_EQ(c.result, 13);
    EXPECT_EQ(c.item, 2);
    run(c, {'q', K_ESC});
    EXPECT_EQ(c.result, 27);
}

TEST_F(Moves, TheLetterJumpReachesAnItemOnAnotherPage) {
    window(10);
    Call c = on_items(30);
    c.items[25] = "Zebra";
    run(c, {'z', K_ESC});
    EXPECT_TRUE(highlight_at(c, 25, 10));
    EXPECT_EQ(item_text(10), "Zebra");
}

TEST_F(Moves, TheWheelPastTheEndsIsIgnoredWithoutSound) {
    window(10);
    Call c = on_items(30, 30, 10);
    h.input.wheel(1);    // downward
    h.input.key(K_ESC);
    run(c);
    EXPECT_EQ(c.item, 30);
    EXPECT_EQ(bells(), 0);

    // In a short list too: the mouse does not wrap.
    Call s = on_items(3, 3);
    h.input.wheel(1);
    h.input.key(K_ESC);
    run(s);
    EXPECT_EQ(s.item, 3);
    EXPECT_EQ(bells(), 0);

    // Inside the list each turn moves the highlight one line.
    s.item = 1;
    h.input.wheel(1);
    h.input.wheel(1);
    h.input.key(K_ESC);
    run(s);
    EXPECT_EQ(s.item, 3);
    h.input.wheel(-1);
    h.input.key(K_ESC);
    run(s);
    EXPECT_EQ(s.item, 2);
}

TEST_F(Moves, TheMouseButtonsEndTheListAsEnterAndEsc) {
    window(10);
    Call c = on_items(5);
    h.input.click_at(org_row + 1, org_col + 3);   // on the first item's row
    run(c);
    EXPECT_EQ(c.result, 13);
    h.input.click(2);
    run(c);
    EXPECT_EQ(c.result, 27);
}

// A phone list of 5 entries whose second name is "-".
TEST_F(Moves, ASeparatorIsDrawnAsALineAndSkipped) {
    main_window();
    Call c;
    c.items = {"", "Anna", "-", "Carl", "Dora", "Emil"};
    run(c, {K_DOWN, K_ESC});
    EXPECT_TRUE(highlight_at(c, 3, 3));
    EXPECT_EQ(plat::headless::text_at(scr(), org_row + 2, org_col, 40),
              "\xC7" + std::string(38, '\xC4') + "\xB6");
    run(c, {K_UP, K_ESC});
    EXPECT_EQ(c.item, 1);
    run(c, {'-', K_ESC});   // a separator has no letter
    EXPECT_EQ(c.item, 1);
    // Entering on the separator moves on to the next item.
    c.item = 2;
    c.line = 2;
    run(c, {K_ESC});
    EXPECT_EQ(c.item, 3);
    EXPECT_EQ(rows_in(113), std::vector<int>{3});
}

struct SepCase {
    const char* name;
    int item, key;
    int want_item;
};

// A separator as the last item: the skip turns back instead of running past
// the end of the list.
TEST_F(Moves, ASeparatorAtTheEndKeepsTheItemInTheList) {
    const SepCase cases[] = {
        {"Down onto it", 3, K_DOWN, 3},
        {"End onto it", 1, K_END, 3},
        {"Up wraps onto it", 1, K_UP, 3},
        {"PgDn onto it", 1, K_PGDN, 3},
    };
    window(10);
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        Call c;
        c.items = {"", "Anna", "Bert", "Carl", "-"};
        c.item = t.item;
        c.line = t.item;
        run(c, {t.key, K_ESC});
        EXPECT_TRUE(highlight_at(c, t.want_item, t.want_item));
        EXPECT_EQ(rows_in(113), std::vector<int>{t.want_item});
        EXPECT_EQ(plat::headless::text_at(scr(), org_row + 4, org_col, 3), "\xC7\xC4\xC4");
    }
}

struct NotSepCase {
    const char* name;
    int count;   // items in a 10-row window
    int at;      // where the "-" stands
};

TEST_F(Moves, ADashIsAnOrdinaryItemWhereItCannotBeASeparator) {
    const NotSepCase cases[] = {
        {"first item", 5, 1},
        {"on the last visible row", 10, 10},
        {"in a list longer than the window", 30, 2},
    };
    window(10);
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        Call c = on_items(t.count);
        c.items[static_cast<size_t>(t.at)] = "-";
        c.item = t.at;
        c.line = t.at;
        run(c, {K_ESC});
        EXPECT_EQ(c.item, t.at);
        EXPECT_EQ(item_text(t.at), "-");
        EXPECT_EQ(rows_in(113), std::vector<int>{t.at});
    }
}

TEST_F(Moves, ViewerModeHasNoBarAndScrollsTheRows) {
    window(10);
    Call c = on_items(30);
    c.options = "L";
    run(c, {K_DOWN, K_ESC});
    EXPECT_TRUE(rows_in(113).empty());
    EXPECT_TRUE(highlight_at(c, 11, 10));
    EXPECT_EQ(item_text(1), "Name 02");
    run(c, {K_DOWN, K_ESC});   // one row further each time
    EXPECT_EQ(item_text(1), "Name 03");
    EXPECT_EQ(item_text(10), "Name 12");
    EXPECT_TRUE(rows_in(113).empty());
}

}  // namespace
}  // namespace scrl_test
