// The window stack: placing and centring, frames, titles and heading lines,
// shadows that keep the characters under them, saved areas, and selecting a
// window again with exactly the geometry it was made with.
#include <set>
#include <utility>

#include "core_fixture.h"

namespace core_test {
namespace {

using tk::S;

// Makes numbered windows with the tk calls on a screen held in memory, then compares characters
// and colours cell by cell. Most tests first lay down a known background, either shade_screen
// (SHADE characters in colour 127) or a blank CellBuffer, so that anything a window touches stands
// out. The screen is read back through text, attr and ch, and the toolkit's own state through S().
// Rows and columns count from 1 on a screen of 25 by 80, and a window's width and rows include its
// frame. Several loops use one window number again and free it with DELWIND before the next
// making.
class Windows : public Core {
protected:
    void make(int w, const std::string& title, int row, int col, int width, int rows, int attr, int style) {
        // MAKEWIND takes row and col by reference and writes the final position into them. The
        // by-value parameters of make let the tests pass literals and drop that result.
        tk::MAKEWIND(w, title, row, col, width, rows, attr, style);
    }
    // Where window row 1, column 1 of the current window lands.
    std::pair<int, int> first_text_cell() {
        // Leaves a '#' in the window and finds it by scanning row by row, so the screen must hold
        // no earlier '#'. The pair 0,0 means that none was found.
        tk::PRINTW("#", 1, 1);
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c)
                if (ch(r, c) == '#') return {r, c};
        return {0, 0};
    }
};

struct PlaceCase {
    // The style is read by its digits: units give the border type, tens the shadow side, and 100
    // adds a heading line. So 112 is a heading window with shadow side 1 and border type 2.
    int row, col, width, rows, style;
    int top, left;   // where the frame's top-left corner lands
};

TEST_F(Windows, PlacesAndCentres) {
    const PlaceCase cases[] = {
        {100, 100, 55, 16, 10, 5, 13},
        {100, 100, 40, 14, 112, 6, 21},
        {100, 100, 80, 25, 0, 1, 1},     // full screen, centring gives 1,1
        {100, 100, 79, 24, 2, 1, 1},     // width + 1 is not below 80: column 1
        {100, 100, 78, 23, 2, 2, 2},
        {9, 2, 40, 14, 112, 9, 2},
        {1, 1, 3, 3, 1, 1, 1},           // the smallest drawn window
        {23, 78, 3, 3, 1, 23, 78},       // flush with the bottom right corner
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col << " " << c.width << "x" << c.rows);
        shade_screen();
        tk::WINDMGMNT(0, -1);
        // Set by hand so that the check for window 1 at the end of the pass sees a value written
        // by this pass's MAKEWIND, not one left by the pass before.
        S().current_window = -1;
        make(1, "", c.row, c.col, c.width, c.rows, 79, c.style);
        EXPECT_EQ(attr(c.top, c.left), 79);
        EXPECT_EQ(attr(c.top + c.rows - 1, c.left + c.width - 1), 79);
        // The neighbours are compared with "not 79" instead of 127 because the styles with a
        // shadow turn some of them to 8. The guards keep the reads on the screen when a window
        // touches an edge.
        if (c.left > 1) { EXPECT_NE(attr(c.top, c.left - 1), 79); }
        if (c.top > 1) { EXPECT_NE(attr(c.top - 1, c.left), 79); }
        if (c.left + c.width <= 80) { EXPECT_NE(attr(c.top, c.left + c.width), 79); }
        if (c.top + c.rows <= 25) { EXPECT_NE(attr(c.top + c.rows, c.left + 3), 79); }
        EXPECT_EQ(S().current_window, 1);
    }
}

struct FrameCase {
    int style;
    const char* top;
    const char* middle;
    const char* bottom;
};

TEST_F(Windows, FramesByBorderType) {
    const FrameCase cases[] = {
        {0, "     ", "     ", "     "},
        {1, "\xDA\xC4\xC4\xC4\xBF", "\xB3   \xB3", "\xC0\xC4\xC4\xC4\xD9"},
        {2, "\xC9\xCD\xCD\xCD\xBB", "\xBA   \xBA", "\xC8\xCD\xCD\xCD\xBC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        shade_screen();
        tk::DELWIND(3);
        make(3, "", 4, 10, 5, 4, 30, c.style);
        EXPECT_EQ(text(4, 10, 5), c.top);
        EXPECT_EQ(text(5, 10, 5), c.middle);   // the inside is cleared
        EXPECT_EQ(text(6, 10, 5), c.middle);
        EXPECT_EQ(text(7, 10, 5), c.bottom);
        // The window covers rows 4 to 7, so row 8 must still show the background.
        EXPECT_EQ(text(8, 10, 5), std::string(5, SHADE));
        for (int r = 4; r <= 7; ++r)
            for (int col = 10; col <= 14; ++col) EXPECT_EQ(attr(r, col), 30);
    }
}

// The window of the program's main list: a double frame with a heading line.
TEST_F(Windows, HeadingWindowWithCentredTitle) {
    shade_screen();
    // The leading @ asks for a centred title and is not printed. The remaining 32 characters in an
    // inside width of 38 leave 3 blanks on either side, which puts the E at column 2 + 1 + 3 = 6.
    make(2, "@ENTER=dial  F1=options  ESC=done", 9, 2, 40, 14, 31, 112);
    EXPECT_EQ(text(9, 2, 40), "\xC9" + std::string(38, '\xCD') + "\xBB");
    EXPECT_EQ(text(10, 2, 40), "\xBA   ENTER=dial  F1=options  ESC=done   \xBA");
    EXPECT_EQ(text(10, 6, 1), "E");
    EXPECT_EQ(text(11, 2, 40), "\xCC" + std::string(38, '\xCD') + "\xB9");
    EXPECT_EQ(text(22, 2, 40), "\xC8" + std::string(38, '\xCD') + "\xBC");
    // The heading takes row 10 and its separator row 11, so window row 1 is screen row 12. Window
    // row 11 is then row 22, the last of the 14 rows that start at row 9.
    EXPECT_EQ(first_text_cell(), std::make_pair(12, 3));
    tk::PRINTW("bottom", 11, 1);   // window row 11 is the bottom border
    EXPECT_EQ(text(22, 3, 6), "bottom");
    // Shadow: columns 42-43 of rows 10-22 and columns 4-43 of row 23.
    for (int r = 9; r <= 23; ++r) {
        for (int c = 1; c <= 80; ++c) {
            const bool in_window = r <= 22 && c >= 2 && c <= 41;
            const bool shadow = (r >= 10 && r <= 22 && (c == 42 || c == 43)) || (r == 23 && c >= 4 && c <= 43);
            if (in_window) continue;
            // A shadow changes the colour to 8 and leaves the character alone; cells outside both
            // window and shadow keep 127.
            EXPECT_EQ(attr(r, c), shadow ? 8 : 127) << r << "," << c;
            EXPECT_EQ(ch(r, c), SHADE) << r << "," << c;
        }
    }
}

TEST_F(Windows, HeadingSeparatorJoinsEachBorder) {
    const std::pair<int, std::string> cases[] = {
        {100, "       "},
        {101, "\xC3\xC4\xC4\xC4\xC4\xC4\xB4"},
        {102, "\xCC\xCD\xCD\xCD\xCD\xCD\xB9"},
    };
    for (const auto& [style, sep] : cases) {
        SCOPED_TRACE(style);
        shade_screen();
        tk::DELWIND(1);
        make(1, "Hi", 3, 3, 7, 6, 112, style);
        // The title starts one column inside the window even in style 100, where the border column
        // is blank.
        EXPECT_EQ(text(4, 3, 7).substr(0, 3), style == 100 ? " Hi" : style == 101 ? "\xB3Hi" : "\xBAHi");
        EXPECT_EQ(text(5, 3, 7), sep);
    }
}

TEST_F(Windows, TitlesOnTheTopBorderAreCutToTheInsideWidth) {
    shade_screen();
    make(1, "ABCDEFGHIJ", 2, 2, 8, 3, 31, 1);
    // Width 8 leaves 6 columns between the corners, so the title loses its last four letters.
    EXPECT_EQ(text(2, 2, 8), "\xDA" "ABCDEF" "\xBF");
    tk::DELWIND(1);
    make(1, "@AB", 2, 2, 8, 3, 31, 1);   // 1 + (6 - 2) \ 2 = 3
    EXPECT_EQ(text(2, 2, 8), "\xDA\xC4\xC4" "AB" "\xC4\xC4\xBF");
}

struct ShadowCase {
    int style;
    std::vector<std::array<int, 4>> rects;   // row, first column, last row, last column
};

// A 6 x 4 window at row 10, column 20 with each shadow side: only the listed
// cells take the shadow colour, and every character under a shadow stays.
TEST_F(Windows, ShadowSidesKeepTheCharactersUnderThem) {
    // The shadow is the window's outline moved by one row and two columns: down and right for 11,
    // down and left for 21, up and left for 31, up and right for 41. What sticks out is a strip
    // two columns wide and one row high. For 11 that is columns 26-27 beside rows 11-13, and row
    // 14 from column 22 to 27.
    const ShadowCase cases[] = {
        {11, {{11, 26, 13, 27}, {14, 22, 14, 27}}},
        {21, {{11, 18, 13, 19}, {14, 18, 14, 23}}},
        {31, {{9, 18, 9, 23}, {10, 18, 12, 19}}},
        {41, {{9, 22, 9, 27}, {10, 26, 12, 27}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        shade_screen();
        tk::DELWIND(4);
        make(4, "", 10, 20, 6, 4, 79, c.style);
        for (int r = 1; r <= 25; ++r) {
            for (int col = 1; col <= 80; ++col) {
                if (r >= 10 && r <= 13 && col >= 20 && col <= 25) continue;
                bool shadow = false;
                for (const auto& q : c.rects) shadow |= r >= q[0] && r <= q[2] && col >= q[1] && col <= q[3];
                // ASSERT ends the test at the first wrong cell; EXPECT could report nearly 2000 of
                // them for one misplaced shadow.
                ASSERT_EQ(attr(r, col), shadow ? 8 : 127) << r << "," << col;
                ASSERT_EQ(ch(r, col), SHADE) << r << "," << col;
            }
        }
    }
}

TEST_F(Windows, ProgramsRedWindowWithDropShadow) {
    shade_screen();
    make(1, "", 100, 100, 55, 16, 79, 10);
    EXPECT_EQ(text(5, 13, 55), std::string(55, ' '));
    EXPECT_EQ(attr(5, 13), 79);
    EXPECT_EQ(attr(20, 67), 79);
    for (int r = 6; r <= 20; ++r) {
        // Centred at 5,13, the window ends at row 20 and column 67. Its shadow is therefore
        // columns 68-69 from row 6 on and row 21 from column 15 on.
        EXPECT_EQ(attr(r, 68), 8);
        EXPECT_EQ(attr(r, 69), 8);
        EXPECT_EQ(attr(r, 70), 127);
        EXPECT_EQ(ch(r, 68), SHADE);
    }
    EXPECT_EQ(attr(5, 68), 127);
    for (int c = 15; c <= 69; ++c) EXPECT_EQ(attr(21, c), 8) << c;
    EXPECT_EQ(attr(21, 14), 127);
}

// CHNGWIND gives back the geometry of the making for every style.
TEST_F(Windows, ChngwindRestoresTheGeometryOfEachStyle) {
    const int styles[] = {0, 1, 2, 10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42,
                          100, 101, 102, 110, 112, 120, 121, 130, 132, 140, 141};
    for (int style : styles) {
        SCOPED_TRACE(style);
        scr() = plat::CellBuffer{};
        tk::DELWIND(5);
        tk::DELWIND(6);
        make(5, "", 8, 30, 12, 7, 31, style);
        const auto made = first_text_cell();
        // Wipes the first '#', otherwise the second scan would find the old mark and pass whatever
        // CHNGWIND did.
        scr() = plat::CellBuffer{};
        // Window 6 takes over as the current window with a different geometry, so CHNGWIND has
        // something to undo.
        make(6, "", 1, 1, 5, 5, 31, 1);
        tk::CHNGWIND(5);
        EXPECT_EQ(S().current_window, 5);
        EXPECT_EQ(first_text_cell(), made);
        // Text starts one row below the top row 8, or three with a heading, and one column right
        // of column 30.
        EXPECT_EQ(made, std::make_pair(style >= 100 ? 11 : 9, 31));
        // The bottom border stays writable, one row further is not.
        const int last = style >= 100 ? 4 : 6;
        // Seven rows from row 8 end at row 14. That is window row 14 - 8 = 6 without a heading and
        // 14 - 10 = 4 with one.
        tk::PRINTW("b", last, 1);
        EXPECT_EQ(ch(14, 31), 'b');
        // The frame width stays 12 for the shadow styles too; the shadow's columns are not counted
        // here.
        EXPECT_EQ(S().frame_width, 12);
    }
}

TEST_F(Windows, NewcolorIsKeptInTheRecord) {
    make(1, "", 2, 2, 10, 5, 31, 1);
    // Only the low byte becomes the colour: 0x170 gives 0x70. Making window 2 with colour 79 in
    // between shows that the new colour belongs to window 1 and returns with it.
    tk::NEWCOLOR(0x170);
    make(2, "", 10, 10, 10, 5, 79, 1);
    tk::CHNGWIND(1);
    tk::PRINTW("x", 1, 1);
    EXPECT_EQ(attr(3, 3), 0x70);
    EXPECT_EQ(attr(2, 2), 31) << "the frame is not recoloured";
}

TEST_F(Windows, DelwindForgetsWithoutRepainting) {
    shade_screen();
    make(2, "", 5, 5, 10, 5, 31, 11);
    const plat::CellBuffer drawn = scr();
    tk::DELWIND(2);
    EXPECT_EQ(scr().cells, drawn.cells);
    // A current window of -1 stands for none, and WAVAIL gives 1 for a slot that is free.
    EXPECT_EQ(S().current_window, -1);
    EXPECT_EQ(tk::WAVAIL(2), 1);
    make(2, "", 5, 5, 10, 5, 31, 11);   // made again over itself
    EXPECT_EQ(tk::WAVAIL(2), 0);
    // Its saved area is the old window 2 as it stood on the screen.
    tk::RSTRWIND(2, 1);
    EXPECT_EQ(scr().cells, drawn.cells);
}

TEST_F(Windows, DeletingAFreeOrAnotherSlotLeavesTheCurrentWindow) {
    make(3, "", 5, 5, 10, 5, 31, 1);
    const plat::CellBuffer drawn = scr();
    tk::DELWIND(7);
    tk::DELWIND(20);
    EXPECT_EQ(S().current_window, 3);
    EXPECT_EQ(scr().cells, drawn.cells);
    tk::PRINTW("ok", 1, 1);
}

TEST_F(Windows, RstrwindPutsBackWindowAndShadowExactly) {
    // Neighbouring cells get different letters and colours, so a block put back one row or column
    // off cannot compare equal. Cell 1,1 for instance is 'e' in colour 2, and 1,2 is 'f' in colour
    // 3.
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) scr().at(r, c) = plat::Cell{static_cast<uint8_t>('a' + (r * 3 + c) % 26), static_cast<uint8_t>(r + c)};
    const plat::CellBuffer before = scr();
    const int styles[] = {11, 21, 31, 41, 112};
    for (int style : styles) {
        SCOPED_TRACE(style);
        make(9, "T", 10, 10, 20, 8, 31, style);
        EXPECT_NE(scr().cells, before.cells);
        tk::RSTRWIND(9, 0);
        EXPECT_EQ(scr().cells, before.cells);
        EXPECT_EQ(tk::WAVAIL(9), 0) << "delete 0 keeps the slot";
        // A second argument of 1 also releases the slot, which is why the next style can make
        // window 9 again without DELWIND.
        tk::RSTRWIND(9, 1);
        EXPECT_EQ(tk::WAVAIL(9), 1);
        tk::RSTRWIND(9, 0);   // nothing saved any more: nothing happens
        EXPECT_EQ(scr().cells, before.cells);
    }
}

TEST_F(Windows, RestoringStackedWindowsInReverseGivesTheScreenBack) {
    shade_screen();
    const plat::CellBuffer before = scr();
    make(1, "one", 3, 3, 30, 10, 79, 11);
    make(2, "two", 6, 20, 30, 10, 31, 112);
    make(3, "three", 100, 100, 20, 5, 112, 21);
    // The windows overlap, and each saved area holds the screen as it was at the making, parts of
    // the earlier windows included. Restoring in another order would bring those parts back.
    tk::RSTRWIND(3, 1);
    tk::RSTRWIND(2, 1);
    tk::RSTRWIND(1, 1);
    EXPECT_EQ(scr().cells, before.cells);
}

TEST_F(Windows, WindowZeroIsDrawnButNeverSavedAndAlwaysFree) {
    make(0, "", 2, 2, 10, 5, 31, 1);
    make(0, "", 3, 3, 10, 5, 31, 1);
    EXPECT_EQ(tk::WAVAIL(0), 1);
    EXPECT_EQ(S().current_window, 0);
    tk::CHNGWIND(0);
    // Window 0 keeps the geometry of its latest making, at 3,3, so its first text cell is 4,4.
    tk::PRINTW("z", 1, 1);
    EXPECT_EQ(ch(4, 4), 'z');
}

TEST_F(Windows, WavailOutsideTheSlotsIsFree) {
    make(5, "", 2, 2, 10, 5, 31, 1);
    // Slot 25 counts as free here because no info line is defined; the info line tests see it
    // taken.
    const std::pair<int, int> cases[] = {{-1, 1}, {0, 1}, {5, 0}, {6, 1}, {25, 1}, {26, 1}, {1000, 1}};
    for (const auto& [w, avail] : cases) EXPECT_EQ(tk::WAVAIL(w), avail) << w;
}

TEST_F(Windows, SavedAreaHoldsTheRectangle) {
    make(1, "", 2, 2, 10, 5, 31, 11);   // 12 x 6 with its shadow
    // Shadow side 1 adds two columns and one row to the saved rectangle: 10 x 5 becomes 12 x 6, or
    // 72 cells.
    EXPECT_EQ(S().saved[1].size(), 12u * 6);
    EXPECT_EQ(S().rec[1].row, 2);
    EXPECT_EQ(S().rec[1].width, 12);
    EXPECT_EQ(S().rec[1].rows, 6);
    EXPECT_EQ(S().rec[1].shadow, 1);
    tk::DELWIND(1);
    EXPECT_TRUE(S().saved[1].empty());
}

// The single-field input makes its own window 21 in caller context 3.
class InputContext : public Windows {
protected:
    // Set in the constructor so that it is in place before the body of each test calls MAKEWIND.
    InputContext() { S().caller_context = 3; }
};

TEST_F(InputContext, PlainFieldWindowIsSavedButNotDrawn) {
    shade_screen();
    const plat::CellBuffer before = scr();
    int row = 100, col = 100;
    tk::MAKEWIND(21, "", row, col, 10, 1, 112, 0);
    EXPECT_EQ(row, 13);
    EXPECT_EQ(col, 36);
    EXPECT_EQ(scr().cells, before.cells);
    EXPECT_EQ(tk::WAVAIL(21), 0);
    tk::RSTRWIND(21, 1);
    EXPECT_EQ(tk::WAVAIL(21), 1);
}

TEST_F(InputContext, OneRowTitleStartsAtTheBorderColumn) {
    int row = 5, col = 10;
    tk::MAKEWIND(21, "0123456789AB", row, col, 10, 1, 112, 0);
    // The 12 characters are cut to the width of 10, and column 20 just past the field stays blank.
    EXPECT_EQ(text(5, 10, 11), "0123456789" + std::string(1, ' '));
    EXPECT_EQ(attr(5, 10), 112);
}

TEST_F(InputContext, ThreeRowTitleGoesInsideWithoutBlink) {
    int row = 5, col = 10;
    tk::MAKEWIND(21, "Name", row, col, 20, 3, 0x80 | 31, 1);
    // With three rows the title sits one row down and two columns in from the corner at 5,10, and
    // bit 0x80 is taken out of its colour.
    EXPECT_EQ(text(6, 12, 4), "Name");
    EXPECT_EQ(attr(6, 12), 31);
    EXPECT_EQ(attr(5, 10), 0x80 | 31) << "the frame keeps the blink";
}

}  // namespace
}  // namespace core_test
