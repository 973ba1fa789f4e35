// The mouse on a pick list: a click on an item's row picks that item and a
// left click anywhere else does nothing, the pointer moving over the rows
// carries the bar (skipping separators as the keys do), and the right
// button is ESC wherever it is.
#include "list_fixture.h"

namespace scrl_test {
namespace {

using namespace tk;

class Mouse : public PickList {
protected:
    // The screen cell of window row r, a few columns into the item.
    int row_of(int r) const { return org_row + r; }
    int col_in() const { return org_col + 5; }
};

struct ClickCase {
    const char* name;
    const char* exits;
    int count, item, line;
    int row, col;          // window row and column of the click
    int want_item, want_line;
};

TEST_F(Mouse, AClickOnAnItemsRowPicksThatItem) {
    const ClickCase cases[] = {
        {"the main list, row 4", "ER1", 30, 1, 1, 4, 5, 4, 4},
        {"the main list, a page further down", "ER1", 30, 15, 10, 3, 5, 8, 3},
        {"the menu, its last row", "", 6, 1, 1, 6, 3, 6, 6},
        {"the first cell after the border", "ER1", 30, 1, 1, 2, 1, 2, 2},
        {"the last cell before the border", "ER1", 30, 1, 1, 2, 38, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main_window();
        INFOLINE(25, 1, 80, 31);
        B4SCRL(c.exits, "");
        Call call = on_items(c.count, c.item, c.line);
        call.infos = numbered(c.count, "Note ");
        h.input.click_at(org_row + c.row, org_col + c.col);
        run(call);
        EXPECT_EQ(call.result, 13);
        EXPECT_TRUE(highlight_at(call, c.want_item, c.want_line));
        EXPECT_EQ(rows_in(113), std::vector<int>{c.want_line});
        EXPECT_EQ(info(), numbered(c.count, "Note ")[static_cast<size_t>(c.want_item)]);
        EXPECT_EQ(bells(), 0);
        DELWIND(2);
    }
}

// Off the item rows a click picks nothing, not even the highlighted item:
// the list goes on waiting, silently, with the bar where it was.
TEST_F(Mouse, AClickOffTheItemRowsDoesNothing) {
    const ClickCase cases[] = {
        {"the left border", "ER1", 30, 3, 3, 5, 0, 3, 3},
        {"the right border", "ER1", 30, 3, 3, 5, 39, 3, 3},
        {"an empty row below the last item", "ER1", 3, 2, 2, 5, 5, 2, 2},
        {"the heading line", "ER1", 30, 3, 3, -1, 5, 3, 3},
        {"the title above the window", "ER1", 30, 3, 3, -3, 5, 3, 3},
        {"the bottom border", "ER1", 30, 3, 3, 11, 5, 3, 3},
        {"the background beside the window", "ER1", 30, 3, 3, 5, 60, 3, 3},
        {"a row past the last of six items", "", 6, 2, 2, 9, 3, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main_window();
        B4SCRL(c.exits, "");
        Call call = on_items(c.count, c.item, c.line);
        h.input.click_at(org_row + c.row, org_col + c.col);
        h.input.key(K_ESC);
        run(call);
        EXPECT_EQ(call.result, 27) << "the click ended the list";
        EXPECT_TRUE(highlight_at(call, c.want_item, c.want_line));
        EXPECT_EQ(bells(), 0);
        DELWIND(2);
    }
}

TEST_F(Mouse, InTheDeleteListAClickOnlySelects) {
    // ENTER does nothing there: the click moves the bar, F10 then takes
    // the item that was clicked.
    main_window();
    B4SCRL("E0", "");
    Call c = on_items(8);
    h.input.click_at(row_of(6), col_in());
    h.input.click_at(row_of(3), col_in());
    h.input.key(K_F10);
    run(c);
    EXPECT_EQ(c.result, 10);
    EXPECT_EQ(c.item, 3);
    EXPECT_EQ(bells(), 0) << "a click that selects is not refused";
    // A click elsewhere does nothing at all.
    B4SCRL("E0", "");
    h.input.click_at(1, 1);
    h.input.key(K_ESC);
    run(c);
    EXPECT_EQ(c.result, 27);
    EXPECT_EQ(c.item, 3);
    EXPECT_EQ(bells(), 0);
}

TEST_F(Mouse, TheRightButtonIsEscWhereverItIs) {
    main_window();
    Call c = on_items(8, 2, 2);
    h.input.click_at(row_of(6), col_in(), 2);
    run(c);
    EXPECT_EQ(c.result, 27);
    EXPECT_EQ(c.item, 2);
}

TEST_F(Mouse, ThePointerMovingOverTheRowsCarriesTheBar) {
    main_window();
    INFOLINE(25, 1, 80, 31);
    Call c = on_items(30, 12, 2);   // the page shows items 11 to 20
    c.infos = numbered(30, "Note ");
    struct Step {
        int row, col;   // screen cell the pointer goes to
        int want_line;
    } steps[] = {
        {row_of(7), col_in(), 7},
        {row_of(9), col_in() + 20, 9},
        {row_of(9), col_in() + 21, 9},
        // Off the rows nothing moves: the border, the heading, below the
        // window, another part of the screen.
        {row_of(4), org_col, 9},
        {row_of(-1), col_in(), 9},
        {row_of(11), col_in(), 9},
        {3, 70, 9},
        {row_of(1), col_in(), 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.row << "," << s.col);
        h.input.point(s.row, s.col);
        h.input.key(K_ESC);
        run(c);
        EXPECT_EQ(c.result, 27);
        EXPECT_EQ(c.line, s.want_line);
        EXPECT_EQ(c.item, 10 + s.want_line);
        EXPECT_EQ(item_text(1), "Name 11") << "the page stays where it was";
        EXPECT_EQ(rows_in(113), std::vector<int>{s.want_line});
        EXPECT_EQ(info(), numbered(30, "Note ")[static_cast<size_t>(10 + s.want_line)]);
    }
    EXPECT_EQ(bells(), 0);
    EXPECT_EQ(S().pointer_wanted, 0) << "after the list, movement does nothing again";
}

TEST_F(Mouse, ThePointerSkipsASeparatorAsTheKeysDo) {
    main_window();
    Call c;
    c.items = {"", "Anna", "-", "Carl", "Dora", "Emil"};
    struct Step {
        int row, col_offset;   // where the pointer goes
        int want_item;
    } steps[] = {
        {1, 0, 1},    // Anna
        {2, 0, 3},    // onto the separator from above: on to Carl, as Down does
        {2, 9, 3},    // along the separator's row: the bar stays
        {4, 0, 4},    // Dora
        {2, 0, 1},    // onto the separator from below: back to Anna, as Up does
        {3, 0, 3},
    };
    for (const auto& s : steps) {
        h.input.point(row_of(s.row), col_in() + s.col_offset);
        h.input.key(K_ESC);
        run(c);
        EXPECT_EQ(c.item, s.want_item) << "row " << s.row << " +" << s.col_offset;
        EXPECT_EQ(rows_in(113), std::vector<int>{s.want_item});
    }
    // A click on the separator's line picks nothing and is no ENTER.
    h.input.click_at(row_of(2), col_in());
    h.input.key(K_ESC);
    run(c);
    EXPECT_EQ(c.result, 27);
    EXPECT_EQ(c.item, 3);
}

TEST_F(Mouse, InViewerModeThereIsNoBarToMove) {
    window(10);
    Call c = on_items(30);
    c.options = "L";
    h.input.point(row_of(5), col_in());
    h.input.click_at(row_of(6), col_in());
    run(c);
    EXPECT_EQ(c.result, 13);
    EXPECT_EQ(c.item, 1);
}

}  // namespace
}  // namespace scrl_test
