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

struct MainScreen : ::testing::Test {
    TempDir dir;
    std::unique_ptr<e2e::Session> s;
    void start(const Layout& l) {
        lay_out(dir, l);
        s = std::make_unique<e2e::Session>(e2e::binary("telvix"), options_in(dir));
    }
    void SetUp() override {
        Layout l;
        l.entries = THREE;
        start(l);
        ASSERT_TRUE(wait_main(*s, 3));
        ASSERT_TRUE(s->wait_text(25, "the first note", 1));
    }
    void TearDown() override {
        if (s && s->running()) {
            s->type(e2e::keys::Esc);
            s->wait_exit();
        }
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
    EXPECT_EQ(t.attr(10, 78), 8);
    EXPECT_EQ(t.attr(10, 79), 8);
    EXPECT_EQ(t.attr(15, 51), 8);
    EXPECT_EQ(t.attr(15, 79), 8);
    EXPECT_EQ(t.attr(9, 78), 127);   // beside the top row: no shadow
    EXPECT_EQ(t.attr(15, 50), 127);
}

TEST_F(MainScreen, ListWindowHeadingItemsCountAndFill) {
    e2e::Session& t = *s;
    // The frame with its heading line.
    struct Glyph { int row, col; uint8_t ch; };
    for (Glyph g : {Glyph{9, 2, 201}, Glyph{9, 41, 187}, Glyph{11, 2, 204}, Glyph{11, 41, 185},
                    Glyph{22, 2, 200}, Glyph{22, 41, 188}, Glyph{16, 2, 186}}) {
        EXPECT_EQ(t.ch(g.row, g.col), g.ch) << g.row << "," << g.col << "\n" << t.dump();
        EXPECT_EQ(t.attr(g.row, g.col), 31) << g.row << "," << g.col;
    }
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
    EXPECT_EQ(t.attr(12, 42), 8);
    EXPECT_EQ(t.attr(23, 4), 8);
    EXPECT_EQ(t.attr(23, 43), 8);
    for (auto [row, col] : {std::pair{9, 1}, std::pair{16, 60}, std::pair{23, 2}, std::pair{24, 80}, std::pair{9, 45}}) {
        EXPECT_EQ(t.ch(row, col), 176) << row << "," << col;
        EXPECT_EQ(t.attr(row, col), 127) << row << "," << col;
    }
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
    struct Glyph { int row, col; uint8_t ch; };
    for (Glyph g : {Glyph{17, 49, 201}, Glyph{17, 77, 187}, Glyph{24, 49, 200}, Glyph{24, 77, 188},
                    Glyph{20, 49, 186}, Glyph{24, 60, 205}}) {
        EXPECT_EQ(t.ch(g.row, g.col), g.ch) << g.row << "," << g.col << "\n" << t.dump();
        EXPECT_EQ(t.attr(g.row, g.col), 31) << g.row << "," << g.col;
    }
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
    for (auto [row, col] : {std::pair{17, 44}, std::pair{17, 49}, std::pair{18, 51}, std::pair{21, 60},
                            std::pair{24, 77}, std::pair{24, 80}, std::pair{20, 44}}) {
        EXPECT_EQ(t.ch(row, col), 176) << row << "," << col << "\n" << t.dump();
        EXPECT_EQ(t.attr(row, col), 127) << row << "," << col;
    }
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
    lay_out(dir, l);
    e2e::Session s(e2e::binary("telvix"), options_in(dir));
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
    s.type(e2e::keys::Esc);
    EXPECT_EQ(s.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lists, MainScreenCount,
                         ::testing::Values(ListLength{"NoListFile", 0, false}, ListLength{"OneEntry", 1, false},
                                           ListLength{"TwoEntries", 2, true}, ListLength{"Twelve", 12, true},
                                           ListLength{"Full", 300, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
