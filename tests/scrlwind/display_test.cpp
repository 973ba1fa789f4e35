// What the list looks like: its rows and colours, hot letters, the mark
// column, the position mark on the right border, sideways scrolling with
// the heading line, and the info line that follows the highlight.
#include "list_fixture.h"
#include "text/codec.h"

namespace scrl_test {
namespace {

using namespace tk;

class Display : public PickList {};

const std::string LONG50 = "Fifty characters long name of a phone list entry!!";


TEST_F(Display, ARowFillsTheInteriorAndLeavesTheBorder) {
    main_window();
    Call c;
    c.items = {"", std::string(36, 'a'), LONG50, "Bo"};
    c.item = 2;
    c.line = 2;
    run(c, {K_ESC});
    EXPECT_EQ(row_text(1), " " + std::string(36, 'a') + " ");
    EXPECT_EQ(row_text(2), " " + LONG50.substr(0, 36) + " ");
    EXPECT_EQ(row_text(3), " Bo" + std::string(35, ' '));
    for (int r = 1; r <= 10; ++r) {
        EXPECT_EQ(border_at(r), DOUBLE_V) << r;
        EXPECT_EQ(cell(org_row + r, org_col).ch, text::cp437_cell(0xBA)) << r;
    }
    // Rows past the last item are left as they were (blank interior).
    EXPECT_EQ(row_text(4), std::string(38, ' '));
}

// Names of every script: a wide character takes two cells and a mark none,
// so every row ends at the same column, and a character cut by the field's
// end or by sideways scrolling shows as a blank rather than shifting the
// border.
TEST_F(Display, NamesOfEveryScriptKeepTheRightBorderInItsColumn) {
    main_window();
    Call c;
    c.items = {"",
               "Jürgen Müller",
               "Σωκράτης Παπαδόπουλος",
               "Łukasz Żółć",
               "Nguye\xCC\x82\xCC\x83n Va\xCC\x86n Tha\xCC\x86\xCC\x81ng",   // decomposed marks
               "王小明 北京 上海 广州 深圳 成都 重庆 天津 南京 武汉",   // wider than the field
               "山田太郎 (東京)",
               "王b"};
    run(c, {K_RIGHT, K_ESC});   // one cell to the right: 王 of the last row is cut in half
    for (int r = 1; r <= 7; ++r) {
        EXPECT_EQ(border_at(r), DOUBLE_V) << r;
        EXPECT_EQ(cell(org_row + r, org_col).ch, U'║') << r;
    }
    EXPECT_EQ(plat::headless::utf8_at(scr(), org_row + 7, org_col + 2, 2), " b");   // the right half of 王 is a blank
    run(c, {K_HOME, K_ESC});
    EXPECT_EQ(plat::headless::utf8_at(scr(), org_row + 1, org_col + 2, 13), "Jürgen Müller");
    EXPECT_EQ(plat::headless::utf8_at(scr(), org_row + 4, org_col + 2, 23), "Nguyễn Văn Thắng       ");
    // 36 cells hold 18 wide characters or blanks: the field ends with the
    // blank before the border, never with half a character.
    const std::string wide_row = plat::headless::utf8_at(scr(), org_row + 5, org_col + 2, 37);
    EXPECT_EQ(wide_row.substr(0, std::string("王小明 北京").size()), "王小明 北京");
    EXPECT_EQ(cell(org_row + 5, org_col + width - 2).ch, U' ');
    EXPECT_EQ(border_at(5), DOUBLE_V);
    EXPECT_EQ(plat::headless::utf8_at(scr(), org_row + 6, org_col + 2, 15), "山田太郎 (東京)");
}

TEST_F(Display, RowsStayInsideTheFrameWhenThePageScrolls) {
    main_window();
    Call c;
    c.items = numbered(30, std::string(30, 'x'));
    run(c, {K_PGDN, K_PGDN, K_UP, K_END, K_HOME, K_ESC});
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(border_at(r), DOUBLE_V) << r;
    EXPECT_EQ(plat::headless::text_at(scr(), 22, 2, 3), "\xC8\xCD\xCD");   // bottom border intact
}

struct ColourCase {
    int text_colour;
    int row, bar;
};

TEST_F(Display, TheBarExchangesForegroundAndBackground) {
    const ColourCase cases[] = {
        {31, 31, 113},
        {112, 112, 7},
        {79, 79, 116},
        {158, 30, 97},   // the blink bit is dropped
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.text_colour);
        DELWIND(1);
        window(10, 40, 2, t.text_colour);
        Call c = on_items(3, 2);
        run(c, {K_ESC});
        EXPECT_EQ(attr_at(1), t.row);
        EXPECT_EQ(attr_at(2), t.bar);
        EXPECT_EQ(attr_at(2, 1), t.bar);   // the mark column too
        EXPECT_EQ(attr_at(3), t.row);
    }
}

TEST_F(Display, AMarkColourColoursTheMarkColumnOnly) {
    SETSCRL(0, 0, 14);
    window(10);
    Call c = on_items(3);
    run(c, {K_ESC});
    EXPECT_EQ(attr_at(1, 1), 112 + 14);   // on the bar
    EXPECT_EQ(attr_at(1, 2), 113);
    EXPECT_EQ(attr_at(2, 1), 16 + 14);    // on a row
    EXPECT_EQ(attr_at(2, 2), 31);
    // The toolkit's own first-cell colour is not touched.
    EXPECT_EQ(S().first_cell_colour, 0);
    EXPECT_EQ(S().first_cell_flag, 0);
}

TEST_F(Display, HotLettersShowInTheHotColourWithoutTheirAt) {
    window(10);
    Call c;
    c.items = {"", "Apple", "Ban@ana", "Cherry"};
    c.hot = 14;
    run(c, {'n', K_ESC});
    EXPECT_EQ(c.item, 2);
    EXPECT_EQ(item_text(2), "Banana");
    EXPECT_EQ(attr_at(2, 4), 112 + 14);   // "n" on the bar
    EXPECT_EQ(attr_at(2, 3), 113);
    EXPECT_EQ(attr_at(1, 2), 16 + 14);    // "A" on a row: the first character
    EXPECT_EQ(attr_at(1, 3), 31);
    EXPECT_EQ(attr_at(3, 2), 16 + 14);
    run(c, {'b', 'c', K_ESC});   // the letter of "Ban@ana" is N
    EXPECT_EQ(c.item, 3);
    EXPECT_EQ(bells(), 1);
}

TEST_F(Display, InverseHotLettersSwapTheColours) {
    SETSCRL(0, 1, 0);
    window(10);
    Call c;
    c.items = {"", "Apple", "Berry"};
    c.hot = 14;
    run(c, {K_ESC});
    EXPECT_EQ(attr_at(1, 2), 31);    // on the bar: the row colour
    EXPECT_EQ(attr_at(2, 2), 113);   // on a row: the bar colour
}

struct MarkCase {
    int item;
    int row;
    char mark;
};

TEST_F(Display, ThePositionMarkShowsWhereTheItemIsInTheList) {
    const MarkCase cases[] = {
        {1, 1, ARROW_DOWN},  {2, 1, ARROW_BOTH},  {5, 3, ARROW_BOTH},
        {13, 6, ARROW_BOTH}, {24, 10, ARROW_BOTH}, {25, 10, ARROW_UP},
    };
    SETSCRL(1, 0, 0);
    for (const auto& t : cases) {
        SCOPED_TRACE(t.item);
        DELWIND(2);
        main_window();
        Call c = on_items(25, t.item, 6);
        run(c, {K_ESC});
        for (int r = 1; r <= 10; ++r) EXPECT_EQ(border_at(r), r == t.row ? t.mark : DOUBLE_V) << r;
    }
}

TEST_F(Display, ThePositionMarkMovesWithTheHighlight) {
    SETSCRL(1, 0, 0);
    main_window();
    Call c = on_items(25);
    run(c, {K_END, K_ESC});
    for (int r = 1; r <= 9; ++r) EXPECT_EQ(border_at(r), DOUBLE_V) << r;
    EXPECT_EQ(border_at(10), ARROW_UP);
    run(c, {K_HOME, K_ESC});
    EXPECT_EQ(border_at(1), ARROW_DOWN);
    EXPECT_EQ(border_at(10), DOUBLE_V);
}

TEST_F(Display, AFunctionKeyPutsTheBorderBackInPlaceOfTheMark) {
    SETSCRL(1, 0, 0);
    main_window();
    INFOLINE(25, 1, 80, 31);
    B4SCRL("ER1", "");
    Call c = on_items(25);
    c.infos = c.items;
    run(c, {K_DOWN, K_F1});
    EXPECT_EQ(c.result, 1);
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(border_at(r), DOUBLE_V) << r;
    // The bar and the info text stay.
    EXPECT_EQ(rows_in(113), std::vector<int>{2});
    EXPECT_EQ(info(), "Name 02");
    // ESC leaves the mark.
    run(c, {K_ESC});
    EXPECT_EQ(border_at(1), ARROW_BOTH);
}

struct FrameCase {
    int style;
    char border, mark;
};

TEST_F(Display, ThePositionMarkNeedsALineFrame) {
    const FrameCase cases[] = {{1, SINGLE_V, ARROW_DOWN}, {2, DOUBLE_V, ARROW_DOWN}, {0, ' ', ' '}};
    SETSCRL(1, 0, 0);
    for (const auto& t : cases) {
        SCOPED_TRACE(t.style);
        DELWIND(1);
        window(10, 40, t.style);
        Call c = on_items(20);
        run(c, {K_ESC});
        EXPECT_EQ(border_at(1), t.mark);
        run(c, {K_END, K_ESC});
        EXPECT_EQ(border_at(1), t.border);
    }
}

TEST_F(Display, NoPositionMarkWithoutTheFlagOrForOneItem) {
    main_window();
    Call c = on_items(25);
    run(c, {K_DOWN, K_ESC});
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(border_at(r), DOUBLE_V) << r;
    SETSCRL(1, 0, 0);
    Call one = on_items(1);
    run(one, {K_ESC});
    EXPECT_EQ(border_at(1), DOUBLE_V);
}

TEST_F(Display, SidewaysScrollingStopsAtTheLongestItem) {
    main_window();
    Call c;
    c.items = {"", "Short", LONG50, "Other"};
    c.item = 2;
    c.line = 2;
    for (int i = 0; i < 14; ++i) h.input.key(K_RIGHT);
    run(c, {K_ESC});
    EXPECT_EQ(c.firstcol, 15);
    EXPECT_EQ(bells(), 0);
    EXPECT_EQ(item_text(2), LONG50.substr(14));
    EXPECT_EQ(item_text(1), "");
    EXPECT_EQ(rows_in(113), std::vector<int>{2});

    run(c, {K_RIGHT, K_ESC});   // refused: the sideways limit and no move both sound
    EXPECT_EQ(c.firstcol, 15);
    EXPECT_EQ(bells(), 2);

    run(c, {K_SHIFT_TAB, K_ESC});
    EXPECT_EQ(c.firstcol, 1);
    run(c, {K_TAB, K_ESC});
    EXPECT_EQ(c.firstcol, 15);
    run(c, {K_LEFT, K_ESC});
    EXPECT_EQ(c.firstcol, 14);
    EXPECT_EQ(c.item, 2);
    run(c, {K_HOME, K_ESC});
    EXPECT_EQ(c.item, 1);
    EXPECT_EQ(c.firstcol, 1);
    EXPECT_EQ(item_text(2), LONG50.substr(0, 36));
}

TEST_F(Display, HomeOnTheFirstItemOnlyScrollsBack) {
    main_window();
    Call c;
    c.items = {"", LONG50, "Other"};
    c.firstcol = 10;
    run(c, {K_HOME, K_ESC});
    EXPECT_EQ(c.firstcol, 1);
    EXPECT_EQ(c.item, 1);
    EXPECT_EQ(bells(), 0);
    EXPECT_EQ(rows_in(113), std::vector<int>{1});
}

TEST_F(Display, ShortItemsCannotScrollSideways) {
    main_window();
    Call c;
    c.items = {"", std::string(36, 'a'), "b"};
    run(c, {K_LEFT, K_RIGHT, K_TAB, K_SHIFT_TAB, K_ESC});
    EXPECT_EQ(c.firstcol, 1);
    EXPECT_EQ(bells(), 4);
    // Hot letters switch sideways scrolling off.
    Call hot;
    hot.items = {"", LONG50.substr(0, 30) + "@" + LONG50.substr(30), "b"};
    hot.hot = 14;
    run(hot, {K_RIGHT, K_ESC});
    EXPECT_EQ(hot.firstcol, 1);
    EXPECT_EQ(bells(), 5);
}

TEST_F(Display, AFirstColumnThatDoesNotFitStartsAtOne) {
    main_window();
    Call c;
    c.items = {"", LONG50};
    c.firstcol = 16;
    run(c, {K_ESC});
    EXPECT_EQ(c.firstcol, 1);
    c.firstcol = 0;
    run(c, {K_ESC});
    EXPECT_EQ(c.firstcol, 1);
}

TEST_F(Display, TheHeadingLineScrollsWithTheItems) {
    main_window();
    Call c;
    c.items = {"", LONG50};
    c.heading = "NAME" + std::string(36, '.') + "END";
    run(c, {K_RIGHT, K_ESC});
    EXPECT_EQ(plat::headless::text_at(scr(), 10, 4, 36), c.heading.substr(1, 36));
    EXPECT_EQ(cell(10, 3).ch, ' ');
    EXPECT_EQ(cell(10, 4).attr, 31);
    run(c, {K_TAB, K_ESC});
    EXPECT_EQ(plat::headless::text_at(scr(), 10, 4, 36), c.heading.substr(14) + std::string(7, ' '));
}

TEST_F(Display, AnEmptyHeadingLeavesTheTitle) {
    main_window();
    Call c = on_items(3);
    run(c, {K_ESC});
    EXPECT_NE(plat::headless::row_text(scr(), 10).find("ENTER=dial  F1=options  ESC=done"), std::string::npos);
}

TEST_F(Display, OptionSMarksTheCurrentItemUntilEnter) {
    window(10);
    Call c = on_items(4);
    c.options = "S";
    run(c, {K_DOWN, K_ESC});
    EXPECT_EQ(mark_at(1), ' ');
    EXPECT_EQ(mark_at(2), CURRENT);
    run(c, {K_ENTER});
    EXPECT_EQ(c.result, 13);
    EXPECT_EQ(mark_at(2), ' ');
    EXPECT_TRUE(rows_in(113).empty());
}

TEST_F(Display, TheInfoLineFollowsTheHighlight) {
    main_window();
    INFOLINE(25, 1, 80, 31);
    Call c = on_items(5);
    c.infos = {"", "First note", "Second note", "Third note"};
    run(c, {K_DOWN, K_ESC});
    EXPECT_EQ(info(), "Second note");
    EXPECT_EQ(cell(25, 80).attr, 31);
    run(c, {K_END, K_ESC});   // past the notes: an empty info line
    EXPECT_EQ(info(), "");
    run(c, {K_HOME, K_ESC});
    EXPECT_EQ(info(), "First note");
}

}  // namespace
}  // namespace scrl_test
