// The screen primitives: compose-and-write with its highlight and first-cell
// rules, APRINT's clipping, APRINTW's checks and centring, block copy, the
// shadow colour run and the frame line.
#include "core_fixture.h"

namespace core_test {
namespace {

using tk::S;

class Screen : public Core {};

struct HighlightCase {
    const char* text;
    int k;
    const char* shown;   // the cells written
    int hot;             // 1-based cell in the highlight colour, 0 = none
};

TEST_F(Screen, HighlightColoursTheKthCharacterAndDropsTheAtAfterIt) {
    const HighlightCase cases[] = {
        {" D@ial", 2, " Dial", 2},        // "@" after the hot letter is not shown
        {"ab@", 2, "ab@", 2},             // an "@" that is last is shown
        {"xa@b", 2, "xab", 2},            // the hot letter may be the (n-2)-th
        {"E@xit", 1, "Exit", 1},
        {"plain", 0, "plain", 0},
        {"plain", 81, "plain", 0},        // beyond the text: nothing highlighted
        {"a@b@c", 3, "a@bc", 3},          // only the "@" after the hot letter goes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        scr() = plat::CellBuffer{};
        S().highlight_index = c.k;
        S().highlight_colour = 0x170;   // only the low 8 bits count
        tk::APRINT(c.text, 3, 10, 0x11F);
        const int n = static_cast<int>(std::string(c.shown).size());
        EXPECT_EQ(text(3, 10, n), c.shown);
        EXPECT_EQ(ch(3, 10 + n), ' ') << "one cell too many written";
        for (int i = 1; i <= n; ++i) EXPECT_EQ(attr(3, 9 + i), i == c.hot ? 0x70 : 0x1F) << "cell " << i;
        EXPECT_EQ(S().highlight_index, 0);
    }
}

TEST_F(Screen, FirstCellFlagColoursOneWriteOnly) {
    S().first_cell_flag = 1;
    S().first_cell_colour = 78;
    tk::APRINT("abc", 1, 1, 31);
    EXPECT_EQ(attr(1, 1), 78);
    EXPECT_EQ(attr(1, 2), 31);
    EXPECT_EQ(S().first_cell_flag, 0);
    tk::APRINT("abc", 2, 1, 31);
    EXPECT_EQ(attr(2, 1), 31);

    // With the colour 0 the flag is used up without colouring anything.
    S().first_cell_flag = 1;
    S().first_cell_colour = 0;
    tk::APRINT("abc", 3, 1, 31);
    EXPECT_EQ(attr(3, 1), 31);
    EXPECT_EQ(S().first_cell_flag, 0);
}

TEST_F(Screen, AprintRunsOnIntoTheNextRowAndStopsAtTheScreenEnd) {
    tk::APRINT("abcd", 1, 79, 7);
    EXPECT_EQ(text(1, 79, 2), "ab");
    EXPECT_EQ(text(2, 1, 2), "cd");

    const plat::CellBuffer before = scr();
    tk::APRINT("XYZW", 25, 79, 30);   // two cells fit, the rest is dropped
    EXPECT_EQ(text(25, 79, 2), "XY");
    for (int i = 0; i < 25 * 80 - 2; ++i) EXPECT_EQ(scr().cells[i], before.cells[i]) << i;

    tk::APRINT("", 5, 5, 30);
    EXPECT_EQ(text(5, 5, 1), " ");
}

TEST_F(Screen, AWriteIsCutAtEightyCells) {
    const std::string long_text = std::string(80, 'a') + "bbbb";
    tk::APRINT(long_text, 1, 1, 7);
    EXPECT_EQ(plat::headless::row_text(scr(), 1), std::string(80, 'a'));
    EXPECT_EQ(text(2, 1, 4), "    ");
}

// A current window of frame width 40 and text height 10 at row 5, column 11.
class WindowWrite : public Core {
protected:
    WindowWrite() {
        S().current_window = 1;
        S().origin_row = 5;
        S().origin_col = 11;
        S().frame_width = 40;
        S().text_height = 10;
        S().text_colour = 31;
    }
};

struct PlaceCase {
    int len;
    int row, col;
    int screen_col;   // 0 = refused
};

TEST_F(WindowWrite, AprintwChecksAndCentres) {
    const PlaceCase cases[] = {
        {32, 1, 100, 11 + 4},   // centred: 1 + (38 - 32) \ 2
        {37, 1, 100, 11 + 1},   // too wide to centre
        {38, 1, 100, 11 + 1},
        {10, 1, 100, 11 + 15},
        {38, 1, 1, 12},         // exactly the inside width
        {39, 1, 1, 0},          // one more runs into the border
        {38, 1, 2, 0},
        {1, 1, 0, 0},           // column 0 is the border
        {1, 9, 1, 12},          // row text height - 1: the bottom border line
        {1, 10, 1, 0},
        {1, 0, 1, 0},
        {39, 1, 100, 0},        // centring does not make it fit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.len << " at " << c.row << "," << c.col);
        scr() = plat::CellBuffer{};
        int row = c.row;
        tk::APRINTW(std::string(static_cast<size_t>(c.len), 'q'), row, c.col);
        if (c.screen_col == 0) {
            EXPECT_EQ(row, 1000);
            EXPECT_EQ(plat::headless::screen_text(scr()).find('q'), std::string::npos);
        } else {
            EXPECT_EQ(row, c.row);
            EXPECT_EQ(text(5 + c.row, c.screen_col, c.len), std::string(static_cast<size_t>(c.len), 'q'));
            EXPECT_EQ(ch(5 + c.row, c.screen_col - 1), ' ');
            EXPECT_EQ(attr(5 + c.row, c.screen_col), 31);
        }
        EXPECT_EQ(S().highlight_index, 0);
    }
}

TEST_F(WindowWrite, EmptyTextWritesNothingAndKeepsTheRow) {
    S().highlight_index = 5;
    int row = 50;
    tk::APRINTW("", row, 1);
    EXPECT_EQ(row, 50);
    EXPECT_EQ(S().highlight_index, 0);
}

TEST_F(WindowWrite, HighlightIndexLiftsTheChecksForOneWrite) {
    int row = 0;
    S().highlight_index = 81;
    tk::APRINTW("TOP", row, 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(text(5, 11, 3), "TOP");
    row = 0;
    tk::APRINTW("TOP", row, 0);   // checks are back
    EXPECT_EQ(row, 1000);
}

TEST_F(Screen, BlockCopyRoundTripsARectangle) {
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) scr().at(r, c) = plat::Cell{static_cast<uint8_t>('A' + (r + c) % 26), static_cast<uint8_t>(r)};
    const plat::CellBuffer before = scr();
    std::vector<plat::Cell> buf;
    tk::block_save(3, 78, 3, 2, buf);   // runs to column 80 only
    ASSERT_GE(buf.size(), 3u * 2);
    EXPECT_EQ(buf[0], before.at(3, 78));
    EXPECT_EQ(buf[3], before.at(4, 78));   // second row follows the first
    for (auto& c : scr().cells) c = plat::Cell{};
    tk::block_restore(3, 78, 3, 2, buf);
    for (int r = 3; r <= 4; ++r)
        for (int c = 78; c <= 80; ++c) EXPECT_EQ(scr().at(r, c), before.at(r, c)) << r << "," << c;
    EXPECT_EQ(scr().at(5, 78), plat::Cell{});
    EXPECT_EQ(scr().at(3, 77), plat::Cell{});
}

TEST_F(Screen, ColourRunChangesOnlyAttributes) {
    shade_screen();
    tk::colour_run(tk::screen_index(4, 10), 5);
    for (int c = 1; c <= 80; ++c) {
        EXPECT_EQ(ch(5, c), SHADE);
        EXPECT_EQ(attr(5, c), c >= 11 && c <= 15 ? 8 : 127) << c;
    }
}

TEST_F(Screen, FrameLineUsesTheCurrentTextColour) {
    S().text_colour = 30;
    tk::frame_line(2, 5, 6, 201, 205, 187);
    EXPECT_EQ(text(2, 4, 8), " \xC9\xCD\xCD\xCD\xCD\xBB ");
    EXPECT_EQ(attr(2, 5), 30);
    EXPECT_EQ(attr(2, 10), 30);
    EXPECT_EQ(attr(2, 11), 7);
}

TEST_F(Screen, JunctionTableGroups) {
    struct J {
        int border, type;
        const char* chars;
    } cases[] = {
        {0, 0, "   "}, {0, 1, " \xC4 "}, {0, 2, " \xCD "},
        {1, 0, "\xB3 \xB3"}, {1, 1, "\xC3\xC4\xB4"}, {1, 2, "\xC6\xCD\xB5"},
        {2, 0, "\xBA \xBA"}, {2, 1, "\xC7\xC4\xB6"}, {2, 2, "\xCC\xCD\xB9"},
    };
    for (const auto& j : cases) EXPECT_EQ(std::string(tk::SEPARATORS + j.border * 9 + j.type * 3, 3), j.chars);
}

}  // namespace
}  // namespace core_test
