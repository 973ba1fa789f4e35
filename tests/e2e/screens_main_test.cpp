// The main screen and the options menu of the real program on a terminal:
// the version window, the list window with its count line and position
// mark, the note of the highlighted entry on the info line, the background
// fill, and the options menu over the lower right with ESC repainting it.
#include <string>
#include <vector>

#include "e2e/screens_fixture.h"

namespace {

using namespace screens;

const std::vector<Entry> THREE = {
    {"Adams", "the first note", "555-0001"},
    {"Baker", "the second note", "555-0002"},
    {"Clark", "", "555-0003"},
};

struct MainScreen : ProgramTest {
    void SetUp() override {
        start(Layout::with(THREE));
        ASSERT_TRUE(wait_main(*s, 3));
        ASSERT_TRUE(s->wait_text(25, "the first note", 1));
    }
};

TEST_F(MainScreen, VersionWindowInRedWithItsShadow) {
    e2e::Session& t = *s;
    // Rows 9-14, columns 49-77, yellow on red with a blank frame.
    struct Cell { int row, col, attr; };
    for (Cell c : {Cell{9, 49, 78}, Cell{9, 77, 78}, Cell{14, 49, 78}, Cell{14, 77, 78}, Cell{12, 60, 78}}) {
        EXPECT_EQ(t.ch(c.row, c.col), ' ') << c.row << "," << c.col << "\n" << t.dump();
        EXPECT_EQ(t.attr(c.row, c.col), c.attr) << c.row << "," << c.col;
    }
    // "Version 2.1" centred on the first row inside, bright white on red.
    const int col = centred_col(50, 76, 11);
    EXPECT_EQ(t.text(10, col, 11), "Version 2.1") << t.dump();
    EXPECT_EQ(t.attr(10, col), 79);
    EXPECT_EQ(t.attr(10, col + 10), 79);
    EXPECT_EQ(t.attr(10, col - 1), 78);
    EXPECT_EQ(t.attr(10, col + 11), 78);
    // The shadow to the lower right, over the background fill.
    EXPECT_TRUE(shadowed(t, {{10, 78}, {10, 79}, {15, 51}, {15, 79}}));
    EXPECT_EQ(t.attr(9, 78), 127);   // beside the top row: no shadow
    EXPECT_EQ(t.attr(15, 50), 127);
}

TEST_F(MainScreen, ListWindowHeadingItemsCountAndFill) {
    e2e::Session& t = *s;
    // The frame with its heading line.
    EXPECT_TRUE(glyphs_at(t, 31, {{9, 2, 201}, {9, 41, 187}, {11, 2, 204}, {11, 41, 185},
                                  {22, 2, 200}, {22, 41, 188}, {16, 2, 186}}));
    EXPECT_EQ(t.text(10, centred_col(3, 40, 32), 32), LIST_TITLE);
    // The count line centred on the bottom border, in the window's colours.
    const std::string count = " Total entries: 3 ";
    const int ccol = centred_col(3, 40, static_cast<int>(count.size()));
    EXPECT_EQ(t.text(22, ccol, static_cast<int>(count.size())), count);
    EXPECT_EQ(t.ch(22, ccol - 1), 205);
    EXPECT_EQ(t.attr(22, ccol + 2), 31);
    // The names from row 12 on, the bar across the first.
    EXPECT_EQ(t.text(12, 4, 5), "Adams");
    EXPECT_EQ(t.text(13, 4, 5), "Baker");
    EXPECT_EQ(t.text(14, 4, 5), "Clark");
    EXPECT_EQ(t.attr(12, 3), 113);
    EXPECT_EQ(t.attr(12, 40), 113);
    EXPECT_EQ(t.attr(13, 4), 31);
    // The shadow of the list window and the background fill around it.
    EXPECT_TRUE(shadowed(t, {{12, 42}, {23, 4}, {23, 43}}));
    EXPECT_TRUE(filled(t, {{9, 1}, {16, 60}, {23, 2}, {24, 80}, {9, 45}}));
}

TEST_F(MainScreen, InfoLineFollowsTheBarWithEachNote) {
    e2e::Session& t = *s;
    // Row 25 holds the note of the highlighted entry, padded to 80 columns.
    EXPECT_EQ(t.text(25, 1, 80), "the first note" + std::string(66, ' '));
    EXPECT_EQ(t.attr(25, 1), 31);
    EXPECT_EQ(t.attr(25, 80), 31);

    t.type(e2e::keys::Down);
    ASSERT_TRUE(t.wait_text(25, "the second note", 1));
    EXPECT_EQ(t.attr(13, 4), 113);
    EXPECT_EQ(t.attr(12, 4), 31);
    // An entry without a note blanks the whole info line.
    t.type(e2e::keys::Down);
    ASSERT_TRUE(t.wait_until([&] { return t.attr(14, 4) == 113; }, "the bar on the third entry"));
    ASSERT_TRUE(t.wait_text(25, std::string(80, ' '), 1)) << "the previous note stays on the info line";
    EXPECT_EQ(t.attr(25, 40), 31);
    // A list that fits in the window wraps from the last entry to the first.
    t.type(e2e::keys::Down);
    ASSERT_TRUE(t.wait_text(25, "the first note", 1));
    EXPECT_EQ(t.attr(12, 4), 113);
    EXPECT_EQ(t.attr(14, 4), 31);
    EXPECT_EQ(t.attr(15, 4), 31) << t.dump();
}

TEST_F(MainScreen, OptionsMenuOverTheLowerRightAndEscRepaintsIt) {
    e2e::Session& t = *s;
    // The bar away from the first entry before F1: the menu leaves it be,
    // ESC starts the list again on the first entry.
    t.type(e2e::keys::Down);
    ASSERT_TRUE(t.wait_text(25, "the second note", 1));
    t.type(e2e::keys::F1);
    ASSERT_TRUE(t.wait_text(18, "Manually dial a number", 51));

    // Window 3: rows 17-24, columns 49-77, double border, no shadow.
    EXPECT_TRUE(glyphs_at(t, 31, {{17, 49, 201}, {17, 77, 187}, {24, 49, 200}, {24, 77, 188},
                                  {20, 49, 186}, {24, 60, 205}}));
    const std::string title = "\xCD\xB5 ENTER=pick  ESC=back \xC6";
    EXPECT_EQ(t.text(17, centred_col(50, 76, static_cast<int>(title.size())), static_cast<int>(title.size())), title);
    const char* items[] = {"Manually dial a number", "Add to The Telvix's list", "Edit an entry",
                           "Delete an entry",        "Configure The Telvix",     "View The Telvix's log"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(t.text(18 + i, 51, static_cast<int>(std::string(items[i]).size())), items[i]) << t.dump();
        EXPECT_EQ(t.attr(18 + i, 51), i == 0 ? 113 : 31) << "item " << i + 1;
    }
    EXPECT_EQ(t.ch(18, 78), 176);   // no shadow
    EXPECT_EQ(t.attr(18, 78), 127);
    EXPECT_EQ(t.attr(25, 52), 127);
    // The info line is gone: row 25 holds the fill, and the menu shows no
    // info of its own there.
    EXPECT_EQ(t.ch(25, 1), 176) << t.dump();
    EXPECT_EQ(t.attr(25, 1), 127);
    EXPECT_EQ(t.attr(25, 80), 127);
    // The list window and its bar stay as they were.
    EXPECT_EQ(t.attr(13, 4), 113);
    EXPECT_EQ(t.text(22, 13, 18), " Total entries: 3 ");

    t.type(e2e::keys::Down);
    ASSERT_TRUE(t.wait_until([&] { return t.attr(19, 51) == 113; }, "the bar on the second item"));
    EXPECT_EQ(t.attr(18, 51), 31);
    EXPECT_FALSE(contains(t.row_text(25), "Add to")) << t.dump();

    t.type(e2e::keys::Esc);
    ASSERT_TRUE(t.wait_until([&] { return t.ch(17, 49) == 176; }, "the menu area filled again"));
    // Rows 17-24, columns 44-80 hold the background fill again.
    EXPECT_TRUE(filled(t, {{17, 44}, {17, 49}, {18, 51}, {21, 60}, {24, 77}, {24, 80}, {20, 44}}));
    // The list starts again on its first entry, with its note.
    ASSERT_TRUE(t.wait_text(25, "the first note", 1));
    EXPECT_EQ(t.attr(12, 4), 113);
    EXPECT_EQ(t.attr(13, 4), 31);
    EXPECT_EQ(t.text(10, centred_col(50, 76, 11), 11), "Version 2.1");
}

// The count line and the position mark for lists of different lengths.
struct ListLength {
    const char* name;
    int entries;        // 0: no phone list file at all
    bool mark;          // the position mark on the right border beside the bar
};

void PrintTo(const ListLength& l, std::ostream* os) { *os << l.name; }

class MainScreenCount : public ::testing::TestWithParam<ListLength> {};

TEST_P(MainScreenCount, CountLineAndPositionMark) {
    const ListLength& p = GetParam();
    TempDir dir;
    Layout l;
    l.entries.clear();
    for (int i = 1; i <= p.entries; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Name %03d", i);
        l.entries.push_back({name, "note " + std::to_string(i), "555"});
    }
    l.list_present = p.entries > 0;
    e2e::Session s = run_in(dir, l);
    const int shown = p.entries > 0 ? p.entries : 1;
    ASSERT_TRUE(wait_main(s, shown));

    const std::string count = " Total entries: " + std::to_string(shown) + " ";
    const int ccol = centred_col(3, 40, static_cast<int>(count.size()));
    EXPECT_EQ(s.text(22, ccol, static_cast<int>(count.size())), count) << s.dump();
    EXPECT_EQ(s.ch(22, ccol - 1), 205);
    EXPECT_EQ(s.ch(22, ccol + static_cast<int>(count.size())), 205);
    EXPECT_EQ(s.ch(22, 41), 188);
    if (p.mark) {
        EXPECT_NE(s.ch(12, 41), 186) << "no position mark beside the bar\n" << s.dump();
        EXPECT_EQ(s.attr(12, 41), 31);
    } else {
        EXPECT_EQ(s.ch(12, 41), 186) << s.dump();
    }
    if (p.entries > 10) {
        EXPECT_EQ(s.text(21, 4, 8), "Name 010");
    }
    EXPECT_TRUE(esc_ends(s));
}

INSTANTIATE_TEST_SUITE_P(Lists, MainScreenCount,
                         ::testing::Values(ListLength{"NoListFile", 0, false}, ListLength{"OneEntry", 1, false},
                                           ListLength{"TwoEntries", 2, true}, ListLength{"Twelve", 12, true},
                                           ListLength{"Full", 300, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
