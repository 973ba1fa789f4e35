// The mouse and keys as a terminal delivers them, on the real program: a
// click acts on the row it lands on and nowhere else, never on a later
// screen, the pointer carries the bar over the list, and keys that arrive
// in one burst are all typed.
#include <string>
#include <vector>

#include "e2e/screens_fixture.h"

namespace {

using namespace screens;

// The list window's first item row; item i stands on row FIRST_ROW + i - 1.
constexpr int FIRST_ROW = 12;

// The program on the main list of the five entries.
struct MouseE2E : ProgramTest {
    ::testing::AssertionResult start_on_the_list(std::vector<std::pair<std::string, std::string>> env = {}) {
        start(Layout::with(FIVE), std::move(env));
        return wait_main(*s, 5);
    }
};

size_t count_of(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
}

// A left click, as the terminal sends it: press and release at one cell.
void click(e2e::Session& s, int row, int col) {
    s.mouse_press(row, col);
    s.mouse_release(row, col);
}

TEST_F(MouseE2E, AClickOnTheFourthRowDialsTheFourthEntry) {
    fs::create_directory(dir.at("locks"));
    const std::string link = dir.at("modem");
    ModemSim sim(link, dir.at("received"), "SILENT", 300);
    ASSERT_TRUE(sim.wait_ready());
    ASSERT_TRUE(start_on_the_list({{"TELVIX_COM1", link}, {"TELVIX_LOCKDIR", dir.at("locks")}}));
    e2e::Session& t = *s;
    ASSERT_TRUE(t.wait_text(25, "the first", 1));
    // The bar is on the first entry; the pointer comes straight from
    // outside the window onto the fourth row and clicks there.
    click(t, FIRST_ROW + 3, 20);
    ASSERT_TRUE(t.wait_text(25, "Preparing your modem...", 2));
    EXPECT_EQ(t.text(24, 2, 10), "the fourth") << t.dump();
    ASSERT_TRUE(t.wait_until([&] { return contains(dir.read("received"), "ATDT"); }, "the dial command", 15000));
    const std::string sent = dir.read("received");
    EXPECT_TRUE(contains(sent, "0004")) << sent;
    EXPECT_FALSE(contains(sent, "0001")) << sent;
    t.type(e2e::keys::Esc);
    ASSERT_TRUE(wait_main(t, 5));
    EXPECT_TRUE(esc_ends(t));
}

TEST_F(MouseE2E, ThePointerHighlightsTheRowUnderIt) {
    ASSERT_TRUE(start_on_the_list());
    e2e::Session& t = *s;
    ASSERT_TRUE(t.wait_text(25, "the first", 1));
    struct Step {
        int row, col;   // where the pointer goes
        int bar_row;    // where the bar is then
        const char* note;
    } steps[] = {
        {FIRST_ROW + 2, 10, FIRST_ROW + 2, "the third"},
        {FIRST_ROW + 4, 30, FIRST_ROW + 4, "the fifth"},
        // Off the list's rows the bar stays: the border, the rows below
        // the last entry, the version window, the title.
        {FIRST_ROW + 1, 2, FIRST_ROW + 4, "the fifth"},
        {FIRST_ROW + 6, 10, FIRST_ROW + 4, "the fifth"},
        {12, 60, FIRST_ROW + 4, "the fifth"},
        {3, 20, FIRST_ROW + 4, "the fifth"},
        {FIRST_ROW + 1, 5, FIRST_ROW + 1, "the second"},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(testing::Message() << "pointer at " << st.row << "," << st.col);
        t.mouse_move(st.row, st.col);
        t.settle(100);   // where nothing is to change, give it the chance to go wrong
        ASSERT_TRUE(t.wait_text(25, st.note, 1));
        ASSERT_TRUE(t.wait_until([&] { return bar_on(t, st.bar_row, 4); }, "the bar"));
        for (int r = FIRST_ROW; r < FIRST_ROW + 5; ++r) {
            if (r == st.bar_row) continue;
            EXPECT_FALSE(bar_on(t, r, 4)) << "row " << r << "\n" << t.dump();
        }
    }
    // Keys go on from where the pointer left the bar.
    t.type(e2e::keys::Down);
    ASSERT_TRUE(t.wait_text(25, "the third", 1));
    EXPECT_TRUE(esc_ends(t));
}

TEST_F(MouseE2E, ClicksPickAMenuItemAndGoToTheFieldsOfTheAddScreen) {
    ASSERT_TRUE(start_on_the_list());
    e2e::Session& t = *s;
    t.type(e2e::keys::F1);
    ASSERT_TRUE(t.wait_text(18, "Manually dial a number", 51));
    // The menu takes clicks once its bar stands on the first item.
    ASSERT_TRUE(t.wait_until([&] { return bar_on(t, 18, 51); }, "the bar on the first item"));
    click(t, 19, 60);   // "Add to The Telvix's list", the second item
    ASSERT_TRUE(t.wait_text(17, "Name:", 4)) << t.dump();
    ASSERT_TRUE(t.wait_until([&] { return t.cursor_row() == 17 && t.cursor_col() == 9; }, "the name field"));
    click(t, 21, 20);   // the number field
    ASSERT_TRUE(t.wait_until([&] { return t.cursor_row() == 21 && t.cursor_col() == 11; }, "the number field"));
    t.type("555-0099");
    ASSERT_TRUE(t.wait_text(21, "555-0099", 11));
    click(t, 17, 30);   // back to the name
    ASSERT_TRUE(t.wait_until([&] { return t.cursor_row() == 17 && t.cursor_col() == 9; }, "the name field again"));
    t.type("Fisher");
    ASSERT_TRUE(t.wait_text(17, "Fisher", 9));
    t.type(e2e::keys::F1);
    ASSERT_TRUE(wait_main(t, 6));
    EXPECT_TRUE(contains(dir.read("telvix.dat"), "Fisher\r\n\r\n555-0099\r\n")) << dir.read("telvix.dat");
    EXPECT_TRUE(esc_ends(t));
}

TEST_F(MouseE2E, AClickInTheDeleteListOnlySelects) {
    ASSERT_TRUE(start_on_the_list());
    e2e::Session& t = *s;
    ASSERT_TRUE(pick_option(t, 4));
    ASSERT_TRUE(t.wait_text(10, "F10=delete    ESC=Quit", 11));
    ASSERT_TRUE(t.wait_until([&] { return t.attr(FIRST_ROW, 4) == 116; }, "the bar on the first"));
    click(t, FIRST_ROW + 2, 10);
    ASSERT_TRUE(t.wait_until([&] { return t.attr(FIRST_ROW + 2, 4) == 116; }, "the bar on the third"));
    t.settle(200);
    EXPECT_EQ(t.text(22, 12, 19), " Total entries:  5 ") << "the click deletes nothing";
    t.type(e2e::keys::F10);
    ASSERT_TRUE(t.wait_text(22, " Total entries:  4 ", 12));
    EXPECT_FALSE(contains(dir.read("telvix.dat"), "Clark"));
    EXPECT_TRUE(contains(dir.read("telvix.dat"), "Baker"));
    t.type(e2e::keys::Esc);
    ASSERT_TRUE(wait_main(t, 4));
    EXPECT_TRUE(esc_ends(t));
}

// A click is acted on only where it was made: one made while the program
// reads no mouse (the preparation, the call timer) calls no one on the list
// that follows. In the call timer the right button ends the call as ESC
// does, and only the call.
TEST_F(MouseE2E, ClicksMadeOnAnEarlierScreenCallNoOne) {
    fs::create_directory(dir.at("locks"));
    const std::string link = dir.at("modem");
    ModemSim sim(link, dir.at("received"), "CONNECT,CONNECT", 200);
    ASSERT_TRUE(sim.wait_ready());
    ASSERT_TRUE(start_on_the_list({{"TELVIX_COM1", link}, {"TELVIX_LOCKDIR", dir.at("locks")}}));
    e2e::Session& t = *s;
    auto dials = [&] { return count_of(dir.read("received"), "ATD"); };
    auto nothing_starts = [&](const char* after) {
        t.settle(600);
        EXPECT_FALSE(contains(t.row_text(25), "Preparing")) << after << "\n" << t.dump();
        EXPECT_TRUE(t.running()) << after;
    };

    // A click on another entry during "Preparing your modem...", then ESC.
    t.type(e2e::keys::Enter);
    ASSERT_TRUE(t.wait_text(25, "Preparing your modem...", 2));
    click(t, FIRST_ROW + 2, 20);
    t.settle(100);
    t.type(e2e::keys::Esc);
    ASSERT_TRUE(wait_main(t, 5));
    nothing_starts("the click during the preparation");
    EXPECT_EQ(dials(), 0u);

    // A left click during the call timer, then q.
    t.type(e2e::keys::Enter);
    ASSERT_TRUE(t.wait_text(25, "Call timer: ", 2, 20000));
    click(t, FIRST_ROW + 3, 20);
    t.settle(300);
    EXPECT_TRUE(contains(t.row_text(25), "Call timer: ")) << "the left button ended the call";
    t.type("q");
    ASSERT_TRUE(t.wait_until([&] { return !contains(t.row_text(25), "Call timer"); }, "the end of the call"));
    ASSERT_TRUE(wait_main(t, 5));
    nothing_starts("the left click in the call timer");
    EXPECT_EQ(dials(), 1u);

    // The right button in the call timer ends the call, not the program.
    t.type(e2e::keys::Enter);
    ASSERT_TRUE(t.wait_text(25, "Call timer: ", 2, 20000));
    t.mouse_press(FIRST_ROW + 3, 20, 2);
    t.mouse_release(FIRST_ROW + 3, 20, 2);
    ASSERT_TRUE(t.wait_until([&] { return !contains(t.row_text(25), "Call timer"); }, "the end of the call"));
    ASSERT_TRUE(wait_main(t, 5));
    nothing_starts("the right click in the call timer");
    EXPECT_EQ(dials(), 2u);
    EXPECT_EQ(count_of(dir.read("telvix.log"), "\r\n"), 4u) << "two calls logged under the two header lines";
    EXPECT_TRUE(esc_ends(t));
}

// A full list: the message about it is passed with SPACE after a click on
// it; the click does not dial the highlighted entry on the list after it.
TEST_F(MouseE2E, AClickOnTheFullListMessageDialsNoOne) {
    std::vector<Entry> full;
    for (int i = 1; i <= 300; ++i) full.push_back({"Name " + std::to_string(i), "note", "555-" + std::to_string(1000 + i)});
    start(Layout::with(full));
    e2e::Session& t = *s;
    ASSERT_TRUE(wait_main(t, 300));
    ASSERT_TRUE(pick_option(t, 2));
    ASSERT_TRUE(t.wait_until([&] { return screen_holds(t, "There is only enough room for"); }, "the message"));
    int row = 1;
    while (row < 25 && !contains(t.row_text(row), "only enough room")) ++row;
    click(t, row, 30);
    t.settle(200);
    t.type(" ");
    ASSERT_TRUE(wait_main(t, 300));
    t.settle(600);
    EXPECT_FALSE(contains(t.row_text(25), "Preparing")) << t.dump();
    EXPECT_FALSE(contains(t.row_text(24), "Cannot")) << t.dump();
    EXPECT_TRUE(t.running());
    EXPECT_TRUE(esc_ends(t));
}

// Clicks beside the items of a list do nothing: an empty row of the main
// list's window, its title above it, its frame, the background; the menu's
// frame. Only ESC then ends the program.
TEST_F(MouseE2E, AClickBesideTheItemsOfAListDoesNothing) {
    ASSERT_TRUE(start_on_the_list());
    e2e::Session& t = *s;
    ASSERT_TRUE(t.wait_text(25, "the first", 1));
    struct Spot {
        const char* what;
        int row, col;
    } spots[] = {
        {"an empty row of the list's window", FIRST_ROW + 6, 10},
        {"the heading above the list", FIRST_ROW - 2, 12},
        {"the window's frame", FIRST_ROW + 1, 2},
        {"the title", 3, 40},
        {"the background", 14, 70},
    };
    for (const auto& sp : spots) {
        SCOPED_TRACE(sp.what);
        click(t, sp.row, sp.col);
        t.settle(300);
        EXPECT_TRUE(t.running());
        EXPECT_TRUE(bar_on(t, FIRST_ROW, 4)) << t.dump();
        EXPECT_TRUE(contains(t.row_text(25), "the first")) << t.dump();
        EXPECT_FALSE(contains(t.row_text(25), "Preparing"));
    }
    t.type(e2e::keys::F1);
    ASSERT_TRUE(t.wait_until([&] { return bar_on(t, 18, 51); }, "the menu's bar on its first item"));
    click(t, 17, 60);   // the menu's top frame
    t.settle(300);
    EXPECT_TRUE(bar_on(t, 18, 51)) << "the click picked the highlighted item\n" << t.dump();
    EXPECT_TRUE(contains(t.row_text(18), "Manually dial a number"));
    t.type(e2e::keys::Esc);
    ASSERT_TRUE(wait_main(t, 5));
    EXPECT_TRUE(esc_ends(t));
}

TEST(KeysE2E, KeysArrivingInOneBurstAreAllTyped) {
    struct Case {
        const char* what;
        std::vector<std::string> writes;   // each written at once, after the first question shows
        std::string settings;
    } cases[] = {
        {"the speed and its ENTER", {"\r", "2400\r", "\r", "\r"}, "1\r\n2400\r\nTYPE\r\nT\r\n"},
        {"every answer in one", {"2\r1200\rP\rless\r"}, "2\r\n1200\r\nLESS\r\nP\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Layout l;
        l.settings = "";   // the first start: the configuration comes up
        e2e::Session s = run_in(dir, l);
        ASSERT_TRUE(s.wait_text(13, "1", 58));
        const int fields[][2] = {{13, 58}, {15, 56}, {17, 59}, {20, 44}};
        for (size_t i = 0; i < c.writes.size(); ++i) {
            // One question at a time when the writes are single answers.
            if (c.writes.size() > 1) {
                ASSERT_TRUE(s.wait_until([&] { return s.cursor_row() == fields[i][0]; }, "question " + std::to_string(i + 1)));
            }
            s.type(c.writes[i]);
        }
        ASSERT_TRUE(wait_main(s, 1));
        EXPECT_EQ(dir.read("telvix.cnf"), c.settings);
        EXPECT_TRUE(esc_ends(s));
    }
}

}  // namespace
