// Adding an entry through the real program on a pseudo-terminal.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/harness.h"
#include "e2e/workdir.h"

namespace {

using Dir = e2e::WorkDir;

std::string title_image() {
    // The braces build the string from single characters, so the zero bytes stay in it; a plain C
    // string would end at the first one. The last two bytes, low byte first, are 0x0FA0 = 4000,
    // the size of the 2000 pairs that follow.
    std::string bsv = {'\xFD', 0, 0, 0, 0, '\xA0', '\x0F'};
    for (int i = 0; i < 2000; ++i) bsv += std::string{'\xB0', '\x7F'};
    return bsv;
}

// The entries are already in name order, so a save that adds one leaves the others where they are,
// and the backup can be compared with this text byte for byte.
const char* const LIST =
    "Adams\r\nthe first\r\n555-0001\r\n"
    "Baker\r\nthe second\r\n555-0002\r\n"
    "Clark\r\nthe third\r\n555-0003\r\n";

// Types text into a field one key at a time, each answered before the next.
void type_into(e2e::Session& s, int row, int col, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        s.type(std::string(1, text[i]));
        // For "Bach" this waits for "B", "Ba", "Bac" and "Bach" in turn. A failure returns from
        // this helper only; the calling test goes on.
        ASSERT_TRUE(s.wait_text(row, text.substr(0, i + 1), col));
    }
}

TEST(EntriesE2E, AddScreenThenTheReloadedList) {
    Dir dir;
    dir.write("telvix.cnf", "1\r\n2400\r\nTYPE\r\nT\r\n");
    dir.write("telvix.dat", LIST);
    dir.write("TELVIX21.BSV", title_image());
    e2e::Options opts;
    opts.cwd = dir.path;
    e2e::Session s(e2e::binary("telvix"), opts);

    ASSERT_TRUE(s.wait_text(10, "ENTER=dial  F1=options  ESC=done"));
    ASSERT_TRUE(s.wait_text(22, " Total entries: 3 "));
    s.type(e2e::keys::F1);
    ASSERT_TRUE(s.wait_text(19, "Add to The Telvix's list"));
    s.type(e2e::keys::Down);
    // Row 19 is the add item. It looks like row 20 until the bar reaches it, so ENTER is held back
    // until the two differ.
    ASSERT_TRUE(s.wait_until([&] { return s.attr(19, 52) != s.attr(20, 52); }, "the bar on the second item"));
    s.type(e2e::keys::Enter);
    ASSERT_TRUE(s.wait_text(17, "Name:", 4));

    // The add window with its texts and its three fields.
    EXPECT_EQ(s.ch(15, 2), 201) << s.dump();
    EXPECT_EQ(s.ch(23, 54), 188);
    EXPECT_EQ(s.attr(16, 3), 31);
    EXPECT_NE(s.row_text(15).find(" Add to The Telvix's list "), std::string::npos);
    EXPECT_EQ(s.text(19, 4, 5), "Note:");
    EXPECT_EQ(s.text(21, 4, 7), "Number:");
    EXPECT_NE(s.row_text(23).find(" F1=Save  ESC=Abort "), std::string::npos);
    struct Field { int row, col, width; };
    // Checks the first and last cell of each field and the one just after it: the name field runs
    // from column 9 to 9 + 36 - 1 = 44, and column 45 is window again.
    for (Field f : {Field{17, 9, 36}, Field{19, 9, 44}, Field{21, 11, 33}}) {
        EXPECT_EQ(s.attr(f.row, f.col), 112) << f.row;
        EXPECT_EQ(s.attr(f.row, f.col + f.width - 1), 112) << f.row;
        EXPECT_EQ(s.attr(f.row, f.col + f.width), 31) << f.row;
    }

    type_into(s, 17, 9, "Bach");
    s.type(e2e::keys::Enter);
    // The cursor must have moved before more keys are sent, or they could land in the field just
    // left.
    ASSERT_TRUE(s.wait_until([&] { return s.cursor_row() == 19; }, "the note field"));
    type_into(s, 19, 9, "composer");
    s.type(e2e::keys::Enter);
    ASSERT_TRUE(s.wait_until([&] { return s.cursor_row() == 21; }, "the number field"));
    type_into(s, 21, 11, "555-1685");
    s.type(e2e::keys::F1);

    // The list is loaded again, in name order, with the new count.
    ASSERT_TRUE(s.wait_text(22, " Total entries: 4 "));
    ASSERT_TRUE(s.wait_text(10, "ENTER=dial  F1=options  ESC=done"));
    const char* order[] = {"Adams", "Bach", "Baker", "Clark"};
    // The list starts on row 12, so Bach has to stand on row 13, between Adams and Baker.
    for (int i = 0; i < 4; ++i) EXPECT_NE(s.row_text(12 + i).find(order[i]), std::string::npos) << s.dump();

    s.type(e2e::keys::Esc);
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(dir.read("telvix.dat"),
              "Adams\r\nthe first\r\n555-0001\r\n"
              "Bach\r\ncomposer\r\n555-1685\r\n"
              "Baker\r\nthe second\r\n555-0002\r\n"
              "Clark\r\nthe third\r\n555-0003\r\n");
    // The backup is the list as it was before the save, without the new entry.
    EXPECT_EQ(dir.read("telvix.bak"), LIST);
}

}  // namespace
