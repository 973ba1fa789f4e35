// Window text, separator lines and the info line.
#include "core_fixture.h"

namespace core_test {
namespace {

using tk::S;

// Checks what is written into windows and onto the info line once they exist. The WinText tests
// make a window, then call PRINTW, LINEW or NEWCOLOR, which work on the window that is current,
// and read the cells back. The InfoLine tests follow the life of a single line: INFOLINE defines
// it and saves what is under it, PRINTINFO fills it, and RSTRINFO puts the old contents back and,
// with 1, also gives up the definition.
class WinText : public Core {};

TEST_F(WinText, KeyHintCentredOnTheBottomBorder) {
    shade_screen();
    tk::MAKEWIND(2, "", 15, 2, 53, 9, 31, 12);
    // Column 100 asks for centring, and row 8 is the bottom border of a window that runs from row
    // 15 to 23.
    tk::PRINTW(" F1=Save  ESC=Abort ", 8, 100);
    // 1 + (51 - 20) \ 2 = 16: screen column 2 + 16.
    EXPECT_EQ(text(23, 18, 20), " F1=Save  ESC=Abort ");
    // The hint fills columns 18 to 37, so the border must go on at 17 and 38.
    EXPECT_EQ(text(23, 17, 1), "\xCD");
    EXPECT_EQ(text(23, 38, 1), "\xCD");
}

TEST_F(WinText, EmptyTextIsNeverRefused) {
    tk::MAKEWIND(1, "", 2, 2, 10, 5, 31, 1);
    const plat::CellBuffer before = scr();
    // Row 50 and column -7 lie outside the window, yet with no text to place the calls return and
    // leave the screen as it was.
    tk::PRINTW("", 50, 1);
    tk::PRINTW("", 1, -7);
    EXPECT_EQ(scr().cells, before.cells);
}

TEST_F(WinText, LinewDrawsAcrossTheWholeFrame) {
    struct Case {
        // LINEW takes the type by reference and writes back the one it used: 5 and -1 both come
        // back as 1, while 0 and 2 stay.
        int style, type, type_after;
        std::string ends;   // left end, fill, right end
    } cases[] = {
        {2, 5, 1, "\xC7\xC4\xB6"},
        {2, 2, 2, "\xCC\xCD\xB9"},
        {2, 0, 0, "\xBA \xBA"},
        {1, 2, 2, "\xC6\xCD\xB5"},
        {1, -1, 1, "\xC3\xC4\xB4"},
        {0, 1, 1, " \xC4 "},
        {112, 1, 1, "\xC7\xC4\xB6"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.style);
        scr() = plat::CellBuffer{};
        tk::DELWIND(1);
        tk::MAKEWIND(1, "", 4, 6, 12, 8, 31, c.style);
        int type = c.type;
        tk::LINEW(3, type);
        EXPECT_EQ(type, c.type_after);
        // Window row 3 is screen row 7, or 9 when a heading and its separator take two more rows.
        const int row = (c.style >= 100 ? 6 : 4) + 3;
        EXPECT_EQ(text(row, 6, 12), c.ends[0] + std::string(10, c.ends[1]) + c.ends[2]);
        EXPECT_EQ(attr(row, 6), 31);
    }
}

TEST_F(WinText, LinewUsesTheCurrentTextColour) {
    tk::MAKEWIND(1, "", 4, 6, 12, 8, 31, 2);
    tk::NEWCOLOR(30);
    int type = 1;
    tk::LINEW(1, type);
    // Columns 6 and 17 are the border columns, so the line recolours the frame where it crosses
    // it.
    EXPECT_EQ(attr(5, 6), 30);
    EXPECT_EQ(attr(5, 17), 30);
}

TEST_F(WinText, NewcolorChangesLaterTextOnly) {
    tk::MAKEWIND(1, "", 4, 6, 12, 8, 31, 2);
    tk::PRINTW("old", 1, 1);
    tk::NEWCOLOR(0x14E);
    tk::PRINTW("new", 2, 1);
    EXPECT_EQ(attr(5, 7), 31);
    // Only the low byte of 0x14E is used, and the text and frame drawn earlier keep 31.
    EXPECT_EQ(attr(6, 7), 0x4E);
    EXPECT_EQ(attr(4, 6), 31);
}

class InfoLine : public Core {
protected:
    InfoLine() {
        // Row 25 gets a pattern of digits that no test prints, so a restored line can be told from
        // a blank or a leftover one.
        for (int c = 1; c <= 80; ++c) scr().at(25, c) = plat::Cell{static_cast<uint8_t>('0' + c % 10), 127};
        row25 = plat::headless::row_text(scr(), 25);
    }
    std::string row25;
};

TEST_F(InfoLine, TextFillsTheWholeLine) {
    tk::INFOLINE(25, 1, 80, 31);
    tk::PRINTINFO("Call Joe");
    EXPECT_EQ(plat::headless::row_text(scr(), 25), "Call Joe" + std::string(72, ' '));
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(attr(25, c), 31);
    // The text is cut at the width of 80, and the empty text after it blanks the line instead of
    // leaving it alone.
    tk::PRINTINFO(std::string(100, 'w'));
    EXPECT_EQ(plat::headless::row_text(scr(), 25), std::string(80, 'w'));
    tk::PRINTINFO("");
    EXPECT_EQ(plat::headless::row_text(scr(), 25), std::string(80, ' '));
}

TEST_F(InfoLine, NarrowLineIsPaddedAndCutToItsWidth) {
    tk::INFOLINE(3, 11, 5, 0xF0);   // the blink bit is never used
    tk::PRINTINFO("abcdefgh");
    // Reading from column 10 to 16 takes in one cell on either side of the line, which must stay
    // blank.
    EXPECT_EQ(text(3, 10, 7), " abcde ");
    EXPECT_EQ(attr(3, 11), 0x70);
    tk::PRINTINFO("ab");
    EXPECT_EQ(text(3, 11, 5), "ab   ");
}

TEST_F(InfoLine, SecondDefinitionOnlyChangesTheColour) {
    tk::INFOLINE(25, 1, 80, 31);
    tk::PRINTINFO("first");
    tk::INFOLINE(20, 5, 10, 112);   // position and saved area stay
    tk::PRINTINFO("second");
    EXPECT_EQ(text(25, 1, 6), "second");
    EXPECT_EQ(attr(25, 1), 112);
    EXPECT_EQ(text(20, 5, 6), "      ");
    tk::RSTRINFO(1);
    EXPECT_EQ(plat::headless::row_text(scr(), 25), row25) << "the area of the first definition comes back";
}

TEST_F(InfoLine, RestoreKeepsOrReleasesTheLine) {
    tk::INFOLINE(25, 1, 80, 31);
    tk::PRINTINFO("shown");
    // With 0 the old contents return but the definition and the saved area stay, so the next
    // PRINTINFO writes again. With 1 both go, and info_row falls to 0.
    tk::RSTRINFO(0);
    EXPECT_EQ(plat::headless::row_text(scr(), 25), row25);
    tk::PRINTINFO("still defined");
    EXPECT_EQ(text(25, 1, 13), "still defined");

    tk::RSTRINFO(1);
    EXPECT_EQ(plat::headless::row_text(scr(), 25), row25);
    EXPECT_EQ(S().info_row, 0);
    tk::PRINTINFO("gone");
    EXPECT_EQ(plat::headless::row_text(scr(), 25), row25);
    tk::RSTRINFO(0);   // nothing saved: nothing written
    EXPECT_EQ(plat::headless::row_text(scr(), 25), row25);
}

TEST_F(InfoLine, NewDefinitionAfterReleaseSavesAnew) {
    tk::INFOLINE(25, 1, 80, 31);
    tk::RSTRINFO(1);
    tk::APRINT("changed", 25, 1, 7);
    // After the release this counts as a first definition, so it saves the row with "changed" in
    // it and not the digits from before.
    tk::INFOLINE(25, 1, 80, 31);
    tk::PRINTINFO("x");
    tk::RSTRINFO(1);
    EXPECT_EQ(text(25, 1, 7), "changed");
}

TEST_F(InfoLine, NothingWithoutADefinition) {
    tk::PRINTINFO("nothing");
    tk::RSTRINFO(0);
    tk::RSTRINFO(1);
    EXPECT_EQ(plat::headless::row_text(scr(), 25), row25);
}

TEST_F(InfoLine, LivesBesideTheWindows) {
    tk::INFOLINE(25, 1, 80, 31);
    tk::MAKEWIND(1, "", 2, 2, 10, 5, 79, 11);
    tk::DELWIND(1);
    tk::PRINTINFO("after");
    EXPECT_EQ(text(25, 1, 5), "after");
    // A defined info line occupies slot 25, and making and deleting window 1 does not release it.
    EXPECT_EQ(tk::WAVAIL(25), 0);
}

}  // namespace
}  // namespace core_test
