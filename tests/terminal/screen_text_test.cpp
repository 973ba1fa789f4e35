/*
 * Checks the dump of an 80 by 25 cell screen to plain text, and the notice for terminals too small
 * to hold that screen. Each dump test blanks a CellBuffer, writes characters at one-based rows and
 * columns and compares the resulting text. The second value of a cell has no part in what is
 * expected.
 */
#include <gtest/gtest.h>

#include "platform/terminal/screen_text.h"
#include "text/codec.h"

namespace {

TEST(ScreenText, RowsAsUtf8WithTrailingBlanksCut) {
    plat::CellBuffer s;
    for (auto& c : s.cells) c = {' ', 7};
    const std::string box = "\xB3 ERROR 8 \xB3";
    for (size_t i = 0; i < box.size(); ++i) s.at(13, 22 + static_cast<int>(i)) = {text::cp437_cell(static_cast<uint8_t>(box[i])), 240};
    s.at(1, 1) = {U'░', 127};
    s.at(1, 3) = {0, 7};      // byte 0 shows as a blank
    s.at(1, 4) = {'x', 7};
    s.at(25, 80) = {'!', 7};
    std::string text = plat::term::screen_as_text(s);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    ASSERT_EQ(lines.size(), 25u);
    // The last row ends in a newline like the others, so the scan stops exactly at the end of the
    // text.
    EXPECT_EQ(start, text.size());
    EXPECT_EQ(lines[0], "\u2591  x");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[12], std::string(21, ' ') + "\u2502 ERROR 8 \u2502");
    EXPECT_EQ(lines[24], std::string(79, ' ') + "!");
}

TEST(ScreenText, RowsInAsciiForOtherCharacterSets) {
    plat::CellBuffer s;
    for (auto& c : s.cells) c = {' ', 7};
    const std::string box = "\xC9\xCD\xBB \x82\xB1";
    for (size_t i = 0; i < box.size(); ++i) s.at(2, 1 + static_cast<int>(i)) = {text::cp437_cell(static_cast<uint8_t>(box[i])), 7};
    s.at(3, 1) = {0xA0, 7};   // the PC's other blank is cut at the end too
    const std::string text = plat::term::screen_as_text(s, false);
    // Searching from index 1 steps over the newline of the empty first row, so the slice holds
    // rows 1 and 2.
    EXPECT_EQ(text.substr(0, text.find('\n', 1) + 1), "\n+-+ e:\n");
    // 25 newlines plus the six characters of row 2; the 0xA0 cell in row 3 adds nothing.
    EXPECT_EQ(text.size(), 25u + 6u);
}

TEST(ScreenText, NoticeFitsTheSmallTerminal) {
    auto lines = plat::term::small_terminal_notice(20, 60);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[1].find("80 x 25"), std::string::npos);
    EXPECT_NE(lines[2].find("60 x 20"), std::string::npos);
    for (auto [rows, cols] : {std::pair{2, 10}, std::pair{1, 1}, std::pair{24, 80}}) {
        auto l = plat::term::small_terminal_notice(rows, cols);
        EXPECT_LE(static_cast<int>(l.size()), rows);
        for (const auto& s : l) EXPECT_LE(static_cast<int>(s.size()), cols);
    }
}

}  // namespace
