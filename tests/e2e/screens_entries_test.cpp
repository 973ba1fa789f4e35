// The edit and delete screens of the real program on a terminal: the edit
// window filled from the entry highlighted in the main list, its save in
// name order and its abandonment, and the red delete list with F10, its
// count, and the refusal to delete the last entry.
#include <string>
#include <vector>

#include "e2e/screens_fixture.h"

namespace {

using namespace screens;

constexpr const char* CTRL_E = "\x05";   // clears a field

// A list out of name order (Clark, Adams, Baker): loading keeps the file's order.
const std::vector<Entry> UNSORTED = {FIVE[2], FIVE[0], FIVE[1]};

struct EntryScreens : ProgramTest {
    void SetUp() override {
        start(Layout::with(UNSORTED));
        ASSERT_TRUE(wait_main(*s, 3));
    }
    // Down on the main list until the bar is on the entry of this row.
    ::testing::AssertionResult bar_to(int row) {
        for (int r = 13; r <= row; ++r) {
            s->type(e2e::keys::Down);
            auto a = s->wait_until([&] { return bar_on(*s, r, 4); }, "the bar on row " + std::to_string(r));
            if (!a) return a;
        }
        return ::testing::AssertionSuccess();
    }
};

::testing::AssertionResult field_holds(e2e::Session& s, int row, int col, int width, const std::string& value) {
    std::string want = value + std::string(static_cast<size_t>(width) - value.size(), ' ');
    auto r = s.wait_text(row, want, col);
    if (!r) return r;
    if (s.attr(row, col) != 112 || s.attr(row, col + width - 1) != 112 || s.attr(row, col + width) != 31)
        return ::testing::AssertionFailure() << "field at " << row << "," << col << " not in its colours\n" << s.dump();
    return ::testing::AssertionSuccess();
}

TEST_F(EntryScreens, EditWindowHoldsTheHighlightedEntryAndSavesInNameOrder) {
    e2e::Session& t = *s;
    ASSERT_TRUE(bar_to(14));   // Baker, the third in the file
    ASSERT_TRUE(pick_option(t, 3));
    ASSERT_TRUE(t.wait_text(17, "Name:", 4));
    // The window is read once the whole of it has arrived: its last field
    // drawn and the cursor put in the first.
    ASSERT_TRUE(t.wait_until(
        [&] { return t.text(21, 11, 8) == "555-0002" && t.cursor_row() == 17 && t.cursor_col() == 9; },
        "the edit window drawn whole"));

    // Window 2 at rows 15-23, columns 2-54, with its title on the top border.
    EXPECT_EQ(t.text(15, centred_col(3, 53, 15), 15), " Edit an entry ") << t.dump();
    EXPECT_EQ(t.ch(15, 2), 201);
    EXPECT_EQ(t.ch(23, 54), 188);
    EXPECT_EQ(t.attr(16, 3), 31);
    EXPECT_TRUE(shadowed(t, {{16, 55}, {24, 4}}));
    EXPECT_EQ(t.text(23, centred_col(3, 53, 20), 20), " F1=Save  ESC=Abort ");
    // The fields hold the entry that was highlighted when F1 was pressed.
    EXPECT_TRUE(field_holds(t, 17, 9, 36, "Baker"));
    EXPECT_TRUE(field_holds(t, 19, 9, 44, "the second"));
    EXPECT_TRUE(field_holds(t, 21, 11, 33, "555-0002"));
    EXPECT_EQ(t.cursor_row(), 17);
    EXPECT_EQ(t.cursor_col(), 9);
    // The list window is covered by the fill; the version window stays.
    EXPECT_EQ(t.ch(12, 4), 176);
    EXPECT_EQ(t.attr(12, 4), 127);
    EXPECT_EQ(t.ch(25, 1), 176);
    EXPECT_EQ(t.text(10, centred_col(50, 76, 11), 11), "Version 2.1");

    // A new name that sorts last; the first key replaces the whole field.
    ASSERT_TRUE(type_into(t, 17, 9, "Young"));
    ASSERT_TRUE(field_holds(t, 17, 9, 36, "Young"));
    t.type(e2e::keys::F1);

    // The list is saved in name order and shown again from its first entry.
    ASSERT_TRUE(wait_main(t, 3));
    ASSERT_TRUE(t.wait_text(12, "Adams", 4));
    EXPECT_EQ(t.text(13, 4, 5), "Clark") << t.dump();
    EXPECT_EQ(t.text(14, 4, 5), "Young");
    EXPECT_TRUE(bar_on(t, 12, 4));
    ASSERT_TRUE(t.wait_text(25, "the first", 1));
    EXPECT_EQ(dir.read("telvix.dat"), list_file({{"Adams", "the first", "555-0001"},
                                                 {"Clark", "the third", "555-0003"},
                                                 {"Young", "the second", "555-0002"}}));
    EXPECT_EQ(dir.read("telvix.bak"), list_file(UNSORTED));
}

TEST_F(EntryScreens, EditWithTheNameClearedSavesNothing) {
    e2e::Session& t = *s;
    ASSERT_TRUE(pick_option(t, 3));
    ASSERT_TRUE(field_holds(t, 17, 9, 36, "Clark"));
    t.type(CTRL_E);
    ASSERT_TRUE(field_holds(t, 17, 9, 36, ""));
    t.type(e2e::keys::F1);
    ASSERT_TRUE(wait_main(t, 3));
    ASSERT_TRUE(t.wait_text(12, "Clark", 4));
    EXPECT_EQ(dir.read("telvix.dat"), list_file(UNSORTED));
    EXPECT_FALSE(dir.has("telvix.bak"));
}

TEST_F(EntryScreens, DeleteListInRedUntilOneEntryIsLeft) {
    e2e::Session& t = *s;
    ASSERT_TRUE(pick_option(t, 4));
    ASSERT_TRUE(t.wait_text(10, "F10=delete    ESC=Quit", 11));

    // Window 2 in bright white on red, single border, heading line, no shadow.
    EXPECT_TRUE(glyphs_at(t, 79, {{9, 2, 218}, {9, 41, 191}, {11, 2, 195}, {11, 41, 180},
                                  {22, 2, 192}, {22, 41, 217}, {17, 2, 179}}));
    // The heading and the count line in yellow on red, the border on from
    // their ends.
    EXPECT_EQ(t.text(22, 12, 19), " Total entries:  3 ");
    EXPECT_TRUE(colours_at(t, 78, {{10, 11}, {10, 32}, {22, 12}, {22, 30}}));
    EXPECT_TRUE(colours_at(t, 79, {{10, 33}, {22, 31}}));
    EXPECT_TRUE(colours_at(t, FILL_COLOURS, {{12, 42}, {23, 4}})) << "no shadow";
    // The names in the file's order, the bar in red on light grey, the note
    // of the highlighted entry on the info line.
    EXPECT_EQ(t.text(12, 4, 5), "Clark");
    EXPECT_EQ(t.text(13, 4, 5), "Adams");
    EXPECT_EQ(t.attr(12, 4), 116);
    EXPECT_EQ(t.attr(13, 4), 79);
    ASSERT_TRUE(t.wait_text(25, "the third", 1));
    EXPECT_EQ(t.attr(25, 1), 31);

    // ENTER does not delete.
    t.type(e2e::keys::Enter);
    t.settle(300);
    EXPECT_EQ(t.text(22, 12, 19), " Total entries:  3 ") << t.dump();
    EXPECT_EQ(dir.read("telvix.dat"), list_file(UNSORTED));

    // F10 on the second entry takes it out at once; the rest keep their order.
    t.type(e2e::keys::Down);
    ASSERT_TRUE(t.wait_until([&] { return t.attr(13, 4) == 116; }, "the bar on Adams"));
    t.type(e2e::keys::F10);
    ASSERT_TRUE(t.wait_text(22, " Total entries:  2 ", 12));
    EXPECT_EQ(t.text(12, 4, 5), "Clark");
    EXPECT_EQ(t.text(13, 4, 5), "Baker");
    EXPECT_EQ(t.text(14, 4, 5), "     ") << t.dump();
    EXPECT_EQ(t.attr(12, 4), 116) << "the list comes back on its first entry";
    EXPECT_EQ(dir.read("telvix.dat"), list_file({UNSORTED[0], UNSORTED[2]}));

    // The last entry of the list, then only one is left: the refusal at once.
    t.type(e2e::keys::Down);
    ASSERT_TRUE(t.wait_until([&] { return t.attr(13, 4) == 116; }, "the bar on Baker"));
    const size_t before = bells(t);
    t.type(e2e::keys::F10);
    ASSERT_TRUE(t.wait_text(22, " Total entries:  1 ", 12));
    const std::pair<int, std::string> lines[] = {{14, "You must keep at least one"},
                                                 {16, "entry in the list at all times."},
                                                 {18, "Press a key to continue."}};
    for (const auto& [row, line] : lines) {
        ASSERT_TRUE(t.wait_text(row, line, centred_col(3, 40, static_cast<int>(line.size()))));
        EXPECT_EQ(t.attr(row, centred_col(3, 40, static_cast<int>(line.size()))), 79);
    }
    ASSERT_TRUE(t.wait_until([&] { return bells(t) >= before + 2; }, "two beeps"));
    EXPECT_EQ(t.text(10, 11, 22), "F10=delete    ESC=Quit");
    EXPECT_EQ(dir.read("telvix.dat"), list_file({UNSORTED[0]}));

    // A key leads back to the main list, the options menu area filled.
    t.type("x");
    ASSERT_TRUE(wait_main(t, 1));
    EXPECT_EQ(t.text(12, 4, 5), "Clark");
    EXPECT_EQ(t.ch(12, 41), 186) << "no position mark for one entry";
    EXPECT_EQ(t.ch(18, 51), 176);
    EXPECT_EQ(t.attr(18, 51), 127);
}

TEST_F(EntryScreens, EscLeavesTheDeleteListUnchanged) {
    e2e::Session& t = *s;
    ASSERT_TRUE(pick_option(t, 4));
    ASSERT_TRUE(t.wait_text(10, "F10=delete    ESC=Quit", 11));
    t.type(e2e::keys::Esc);
    ASSERT_TRUE(wait_main(t, 3));
    EXPECT_EQ(t.ch(9, 2), 201) << "the list window in its own frame again\n" << t.dump();
    EXPECT_EQ(t.attr(12, 4), 113);
    EXPECT_EQ(t.ch(20, 60), 176);
    EXPECT_EQ(dir.read("telvix.dat"), list_file(UNSORTED));
}

}  // namespace
