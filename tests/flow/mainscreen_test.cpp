// The main screen: its windows and colours, the list, the options menu and the
// exit.
#include "flow_fixture.h"
#include "text/codec.h"

#include "app/flow/file_text.h"
#include "app/flow/steps.h"

namespace flow_test {
namespace {

class MainScreen : public Flow {
protected:
    void SetUp() override {
        Flow::SetUp();
        settings("1", "300", "TYPE", "T");
        phone_list(entry_lines(12));
    }
};

TEST_F(MainScreen, WindowsHaveTheirPlacesAndColours) {
    shot("main");
    keys({K_ESC});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    const plat::CellBuffer& s = shots["main"];

    // version window: rows 9-14, columns 49-77, yellow on red, its text bright white
    EXPECT_EQ(s.at(9, 49).attr, 78);
    EXPECT_EQ(s.at(14, 77).attr, 78);
    EXPECT_EQ(s.at(9, 49).ch, ' ');   // blank frame
    EXPECT_TRUE(row_has(s, 10, "Version 2.1"));
    const size_t v = plat::headless::row_text(s, 10).find("Version 2.1");
    EXPECT_EQ(s.at(10, static_cast<int>(v) + 1).attr, 79);
    EXPECT_EQ(s.at(10, 78).attr, 8);    // shadow right
    EXPECT_EQ(s.at(15, 51).attr, 8);    // shadow below
    EXPECT_EQ(s.at(9, 78).attr, 127);   // above the shadow: the fill

    // list window: rows 9-22, columns 2-41, double frame, bright white on blue
    EXPECT_EQ(s.at(9, 2).ch, text::cp437_cell(0xC9));
    EXPECT_EQ(s.at(22, 41).ch, text::cp437_cell(0xBC));
    EXPECT_EQ(s.at(11, 2).ch, text::cp437_cell(0xCC));    // heading separator
    for (auto [r, c] : {std::pair{9, 2}, {10, 20}, {11, 41}, {21, 2}, {22, 41}}) EXPECT_EQ(s.at(r, c).attr, 31);
    EXPECT_EQ(s.at(10, 42).attr, 8);
    EXPECT_EQ(s.at(23, 4).attr, 8);
    EXPECT_EQ(s.at(23, 43).attr, 8);
    EXPECT_TRUE(row_has(s, 10, "ENTER=dial  F1=options  ESC=done"));
    EXPECT_TRUE(row_has(s, 22, " Total entries: 12 "));

    // the list: first entry highlighted, the rest in the window colour
    EXPECT_EQ(text(s, 12, 4, 8), "Name 001");
    EXPECT_EQ(s.at(12, 4).attr, 113);
    EXPECT_EQ(text(s, 21, 4, 8), "Name 010");
    EXPECT_EQ(s.at(21, 4).attr, 31);

    // info line: row 25, the highlighted entry's note, bright white on blue
    EXPECT_EQ(text(s, 25, 1, 10), "Note 001  ");
    EXPECT_EQ(s.at(25, 1).attr, 31);
    EXPECT_EQ(s.at(25, 80).attr, 31);
    EXPECT_EQ(app::TRY, 1);
}

TEST_F(MainScreen, InfoLineFollowsTheHighlight) {
    keys({K_DOWN, K_DOWN});
    shot("third");
    keys({K_ESC});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_EQ(shot_text("third", 25, 1, 8), "Note 003");
}

TEST_F(MainScreen, EnterDialsTheHighlightedEntry) {
    keys({K_DOWN, K_DOWN, K_DOWN, K_ENTER});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_EQ(path().back(), Step::DIALNUM);
    EXPECT_EQ(app::KY, 4);
    EXPECT_EQ(app::CHOICE, 4);
    EXPECT_EQ(app::TRY, 1);
}

// F1 and each item of the options menu.
struct Item {
    int down;
    Step step;
};

class OptionsMenu : public MainScreen, public ::testing::WithParamInterface<Item> {};

TEST_P(OptionsMenu, ItemLeadsToItsStep) {
    for (Step s : {Step::MANUAL, Step::ADD, Step::EDIT, Step::DEL, Step::CONFIGURE, Step::VIEWLOG})
        app::register_step(s, stand_in);
    // the edit action works on the entry highlighted when F1 was pressed
    keys({K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_F1});
    shot("menu");
    for (int i = 0; i < GetParam().down; ++i) keys({K_DOWN});
    keys({K_ENTER});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_EQ(path().back(), GetParam().step);
    EXPECT_EQ(app::CHOICE, 7);
    EXPECT_EQ(app::KY, GetParam().down + 1);
}

INSTANTIATE_TEST_SUITE_P(Items, OptionsMenu,
                         ::testing::Values(Item{0, Step::MANUAL}, Item{1, Step::ADD}, Item{2, Step::EDIT},
                                           Item{3, Step::DEL}, Item{4, Step::CONFIGURE},
                                           Item{5, Step::VIEWLOG}),
                         [](const auto& info) { return std::string(app::step_name(info.param.step)); });

TEST_F(MainScreen, OptionsMenuShowsSixItemsOverTheListWithoutInfoLine) {
    app::register_step(Step::MANUAL, stand_in);
    shot("before");
    keys({K_F1});
    shot("menu");
    keys({K_ENTER});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    const plat::CellBuffer& s = shots["menu"];
    EXPECT_EQ(s.at(17, 49).ch, text::cp437_cell(0xC9));
    EXPECT_EQ(s.at(24, 77).ch, text::cp437_cell(0xBC));
    EXPECT_EQ(s.at(17, 49).attr, 31);
    EXPECT_TRUE(row_has(s, 17, "\xCD\xB5 ENTER=pick  ESC=back \xC6"));
    const char* items[] = {"Manually dial a number", "Add to The Telvix's list", "Edit an entry",
                           "Delete an entry", "Configure The Telvix", "View The Telvix's log"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(text(s, 18 + i, 51, static_cast<int>(strlen(items[i]))), items[i]);
    EXPECT_EQ(s.at(18, 51).attr, 113);   // first item highlighted
    EXPECT_EQ(s.at(24, 78).attr, 127);   // no shadow
    // the list window stays, and row 25 holds what was under the info line
    EXPECT_TRUE(row_has(s, 22, " Total entries: 12 "));
    EXPECT_FALSE(row_has(s, 25, "Manually")) << "nothing on row 25 during the menu";
    EXPECT_FALSE(row_has(s, 25, "Note 001"));
    EXPECT_TRUE(all_fill(s, 25, 1, 25, 80));   // the picture's row 25 is the fill
}

TEST_F(MainScreen, EscInTheMenuRepaintsItsAreaAndRestartsTheListOnItsFirstEntry) {
    keys({K_DOWN, K_DOWN, K_F1, K_DOWN});
    keys({K_ESC});
    shot("back");
    keys({K_ESC});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    const plat::CellBuffer& s = shots["back"];
    EXPECT_TRUE(all_fill(s, 17, 44, 24, 80));
    EXPECT_EQ(text(s, 12, 4, 8), "Name 001");
    EXPECT_EQ(s.at(12, 4).attr, 113);
    EXPECT_EQ(s.at(14, 4).attr, 31);
    EXPECT_EQ(text(s, 25, 1, 8), "Note 001");
    EXPECT_TRUE(row_has(s, 10, "Version 2.1")) << "the version window is not touched";
    auto it = std::find(path().begin(), path().end(), Step::BACK);
    ASSERT_NE(it, path().end());
    EXPECT_EQ(*(it + 1), Step::SCROLL);
}

TEST_F(MainScreen, EscInTheListEndsOnABlueScreenWithStatusZero) {
    const std::string dat = h.read_file("telvix.dat");
    keys({K_DOWN, K_ESC});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(path().back(), Step::DOS);
    for (const plat::Cell& c : tk::screen().cells) {
        ASSERT_EQ(c.ch, ' ');
        ASSERT_EQ(c.attr, 31);
    }
    EXPECT_EQ(tk::screen().cursor_row, 1);
    EXPECT_EQ(tk::screen().cursor_col, 1);
    EXPECT_TRUE(h.display.shown.cells == tk::screen().cells);
    EXPECT_EQ(h.read_file("telvix.dat"), dat);
    EXPECT_EQ(h.list_dir(), (std::vector<std::string>{"TELVIX21.BSV", "telvix.cnf", "telvix.dat"}));
}

TEST_F(MainScreen, ThreeHundredEntriesCountFitsOnTheBorder) {
    phone_list(entry_lines(300));
    shot("main");
    keys({K_ESC});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_TRUE(row_has(shots["main"], 22, " Total entries: 300 "));
    EXPECT_EQ(shots["main"].at(22, 2).ch, text::cp437_cell(0xC8));
    EXPECT_EQ(shots["main"].at(22, 41).ch, text::cp437_cell(0xBC));
}

}  // namespace
}  // namespace flow_test

namespace flow_test {
namespace {

// A DOS list that a save had to write in UTF-8 says so on row 24, once.
TEST_F(MainScreen, AListThatBecameUtf8SaysSoOnRow24Once) {
    phone_list({"J\x81rgen", "Z\x81rich", "555-0001"});
    // Edit the entry: its name becomes 王, which code page 437 lacks; F1 saves.
    keys({K_F1, K_DOWN, K_DOWN, K_ENTER, plat::keys::key_of_char(U'王'), K_F1});
    shot("said");
    keys({K_ESC});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_EQ(h.read_file("telvix.dat"), "王\r\nZürich\r\n555-0001\r\n");
    EXPECT_TRUE(row_has(shots["said"], 24, " telvix.dat is now written in UTF-8"))
        << plat::headless::screen_text(shots["said"]);
    EXPECT_EQ(shots["said"].at(24, 1).attr, 31);
    EXPECT_EQ(app::take_encoding_notice(), "");
}

}  // namespace
}  // namespace flow_test
