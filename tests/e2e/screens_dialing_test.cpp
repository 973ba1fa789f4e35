// The manual-dialing window and the dialing screens of the real program on
// a terminal with the modem simulator on a pseudo-terminal: the window and
// its field, a refused character giving a fresh window, an empty number
// going back to the list; then a typed number dialed through a busy line,
// the redial and the modem's CONNECT, the dialing window with its lines,
// the call timer and the date and time blocks on row 25.
#include <ctime>
#include <string>

#include "e2e/screens_fixture.h"

namespace {

using namespace screens;

const char* const PROMPT = "Type #, Use ~ to pause 2 seconds";
const std::string MANUAL_TITLE = "\xB5 Manual Dialing \xC6";

struct DialingScreens : ProgramTest {
    std::unique_ptr<TempDir> modem;
    std::unique_ptr<ModemSim> sim;

    // The program on the main list of two entries.
    ::testing::AssertionResult start_on_the_list(std::vector<std::pair<std::string, std::string>> env = {}) {
        start(Layout::with({{"Adams", "the first, room 101", "555-0001"}, {"Baker", "the second", "555-0002"}}),
              std::move(env));
        return wait_main(*s, 2);
    }
    // The same, with the modem simulator answering dials from script.
    ::testing::AssertionResult start_with_modem(const std::string& script) {
        modem = std::make_unique<TempDir>();
        if (modem->path.empty()) return ::testing::AssertionFailure() << "no directory for the modem";
        fs::create_directory(modem->at("locks"));
        sim = std::make_unique<ModemSim>(modem->at("tty"), modem->at("received"), script);
        if (auto r = sim->wait_ready(); !r) return r;
        return start_on_the_list({{"TELVIX_COM1", modem->at("tty")}, {"TELVIX_LOCKDIR", modem->at("locks")}});
    }
    ::testing::AssertionResult open_window() {
        auto r = pick_option(*s, 1);
        if (!r) return r;
        r = s->wait_text(18, PROMPT, 45);
        if (!r) return r;
        return s->wait_until([&] { return s->cursor_row() == 19 && s->cursor_col() == 45; }, "the cursor in the field");
    }
};

TEST_F(DialingScreens, WindowFieldAndARefusedCharacter) {
    ASSERT_TRUE(start_on_the_list());
    e2e::Session& t = *s;
    ASSERT_TRUE(open_window());

    // Window 3: rows 17-20, columns 44-78, black on light grey, double
    // border, its title centred on the top border, a shadow to the lower right.
    EXPECT_TRUE(glyphs_at(t, 112, {{17, 44, 201}, {17, 78, 187}, {20, 44, 200}, {20, 78, 188}, {19, 44, 186}}));
    const int tcol = centred_col(45, 77, static_cast<int>(MANUAL_TITLE.size()));
    EXPECT_EQ(t.text(17, tcol, static_cast<int>(MANUAL_TITLE.size())), MANUAL_TITLE) << t.dump();
    EXPECT_EQ(t.ch(17, tcol - 1), 205);
    EXPECT_EQ(t.attr(18, 45), 112);
    EXPECT_TRUE(shadowed(t, {{18, 79}, {21, 46}, {21, 80}}));
    EXPECT_EQ(t.attr(21, 45), 127);
    // The field: row 19, columns 45-77, empty, in the window's colours.
    EXPECT_EQ(t.text(19, 45, 33), std::string(33, ' '));
    EXPECT_EQ(t.attr(19, 45), 112);
    EXPECT_EQ(t.attr(19, 77), 112);
    // The options menu is gone: its other rows hold the fill.
    EXPECT_EQ(t.ch(22, 51), 176);
    EXPECT_EQ(t.ch(24, 77), 176);
    EXPECT_EQ(t.attr(24, 77), 127);

    // A letter is typed in, but the number is refused with one bell and a
    // fresh window with an empty field.
    ASSERT_TRUE(type_into(t, 19, 45, "555-12x4"));
    EXPECT_EQ(t.text(19, 45, 8), "555-12X4") << "the field turns letters into capitals";
    const size_t before = bells(t);
    t.type(e2e::keys::Enter);
    ASSERT_TRUE(t.wait_until([&] { return bells(t) == before + 1; }, "one bell"));
    ASSERT_TRUE(t.wait_text(19, std::string(33, ' '), 45));
    EXPECT_EQ(t.text(18, 45, 32), PROMPT);
    EXPECT_EQ(t.text(17, tcol, static_cast<int>(MANUAL_TITLE.size())), MANUAL_TITLE);
    ASSERT_TRUE(t.wait_until([&] { return t.cursor_row() == 19 && t.cursor_col() == 45; }, "the cursor back"));
    t.settle(200);
    EXPECT_EQ(bells(t), before + 1);

    // Only blanks: back to the list, the window's area filled. (A blank as
    // the first key only empties the field; the second one is typed.)
    t.type(" ");
    t.settle(100);
    t.type(" ");
    ASSERT_TRUE(t.wait_until([&] { return t.cursor_col() == 46; }, "a blank typed"));
    t.type(e2e::keys::Enter);
    ASSERT_TRUE(t.wait_text(25, "the first", 1));
    EXPECT_TRUE(filled(t, {{17, 44}, {18, 60}, {20, 78}, {21, 80}}));
    EXPECT_TRUE(bar_on(t, 12, 4));
    EXPECT_FALSE(dir.has("telvix.log"));
}

TEST_F(DialingScreens, BusyRedialConnectAndTheCallTimer) {
    ASSERT_TRUE(start_with_modem("BUSY,CONNECT"));
    e2e::Session& t = *s;
    ASSERT_TRUE(open_window());
    ASSERT_TRUE(type_into(t, 19, 45, "(555) 0-199"));
    // ESC ends the field and dials, as ENTER does.
    t.type(e2e::keys::Esc);

    // The dialing window: "Dialing" and the number, its zeros as O; 15
    // columns wide (the number and 4), from column 64 - 15 / 2 rounded to
    // the even neighbour, 56; blue on light grey, single border.
    ASSERT_TRUE(t.wait_text(18, "Dialing", centred_col(57, 69, 7)));
    const std::string number = "(555) O-199";
    EXPECT_EQ(t.text(19, centred_col(57, 69, 11), 11), number) << t.dump();
    EXPECT_TRUE(contains(t.text(20, 57, 13), "Try #1"));
    EXPECT_TRUE(glyphs_at(t, 113, {{17, 56, 218}, {17, 70, 191}, {21, 56, 192}, {21, 70, 217}}));
    EXPECT_EQ(t.attr(18, 60), 113);
    EXPECT_TRUE(shadowed(t, {{18, 71}, {18, 72}, {22, 58}, {22, 72}}));
    EXPECT_EQ(t.attr(17, 71), 127);
    // The manual-dialing window is gone.
    EXPECT_EQ(t.ch(17, 44), 176);
    EXPECT_EQ(t.ch(20, 78), 176);
    // No note: row 24 keeps the fill.
    EXPECT_EQ(t.ch(24, 2), 176);

    ASSERT_TRUE(t.wait_text(25, "Preparing your modem...", 2));
    EXPECT_EQ(t.attr(25, 2), 31);
    // The clock blocks stay current on row 25 during every wait.
    ASSERT_TRUE(t.wait_until([&] { return time_block_current(t); }, "the time block of now"));
    EXPECT_TRUE(date_block_current(t)) << t.dump();
    EXPECT_EQ(t.attr(25, 61), 31);
    EXPECT_EQ(t.attr(25, 79), 31);

    ASSERT_TRUE(t.wait_text(25, "Busy!  I'll try again.", 2, 20000));
    EXPECT_EQ(t.attr(25, 2), 31);
    ASSERT_TRUE(t.wait_until([&] { return contains(t.text(20, 57, 13), "Try #2"); }, "the second try", 15000));
    ASSERT_TRUE(t.wait_text(25, " Lift phone & press ENTER upon answer.", 1, 20000));

    // CONNECT from the modem is the answer: the call timer on row 25.
    ASSERT_TRUE(t.wait_text(25, "Call timer: OO:OO:O", 2, 20000));
    EXPECT_EQ(t.text(25, 1, 1), " ");
    EXPECT_EQ(t.text(25, 22, 2), " \xB3");
    EXPECT_EQ(t.text(25, 24, 5), " ESC ");
    EXPECT_EQ(t.text(25, 29, 10), "when done ");
    for (int c : {2, 14, 21, 23, 29, 38}) EXPECT_EQ(t.attr(25, c), 31) << "column " << c << "\n" << t.dump();
    for (int c = 24; c <= 28; ++c) EXPECT_EQ(t.attr(25, c), 30) << "column " << c;
    // The timer counts in the letter O for zeros; the blocks stay current.
    ASSERT_TRUE(t.wait_until([&] { return t.text(25, 14, 8) >= "OO:OO:O2"; }, "the timer counting", 10000));
    EXPECT_EQ(t.text(25, 14, 3), "OO:") << t.dump();
    EXPECT_TRUE(time_block_current(t)) << t.dump();
    EXPECT_TRUE(date_block_current(t)) << t.dump();
    // The dialing window stays through the call.
    EXPECT_EQ(t.text(18, centred_col(57, 69, 7), 7), "Dialing");
    // Keys other than ESC, Q and q do nothing.
    t.type("x");
    t.settle(300);
    EXPECT_TRUE(contains(t.row_text(25), "Call timer:")) << t.dump();
    t.type("q");

    ASSERT_TRUE(wait_main(t, 2));
    ASSERT_TRUE(t.wait_text(25, "the first", 1));
    // The record of the call names the typed number.
    const std::string log = dir.read("telvix.log");
    const size_t rec = log.rfind("\r\n", log.size() - 3);
    ASSERT_NE(rec, std::string::npos) << log;
    EXPECT_EQ(log.substr(rec + 2, 42), " (555) 0-199" + std::string(30, ' ')) << log;
    // The number goes out without the parentheses and the hyphen.
    EXPECT_TRUE(contains(modem->read("received"), "ATDT555 0199\r\r")) << modem->read("received");
}

// Giving up a call from the list: ESC in the busy message and ESC while the
// modem is prepared both lead back to the main list with the dialing window,
// the note on row 24 and the status on row 25 painted over; the try count
// goes on where the abandoned call stopped.
TEST_F(DialingScreens, GivingUpRepaintsTheListAndKeepsTheTryCount) {
    ASSERT_TRUE(start_with_modem("BUSY,BUSY"));
    e2e::Session& t = *s;
    ASSERT_TRUE(t.wait_text(25, "the first, room 101", 1));
    t.type(e2e::keys::Enter);

    // "Dialing from list" makes the window 21 wide, columns 54-74.
    ASSERT_TRUE(t.wait_text(18, "Dialing from list", centred_col(55, 73, 17)));
    EXPECT_EQ(t.text(19, centred_col(55, 73, 8), 8), "555-OOO1") << t.dump();
    EXPECT_EQ(t.ch(17, 54), 218);
    EXPECT_EQ(t.ch(21, 74), 217);
    // The note on row 24 with its zeros as O (the info line showed it as
    // stored); the rest of the row blank.
    EXPECT_EQ(t.text(24, 1, 80), " the first, room 1O1" + std::string(60, ' ')) << t.dump();
    EXPECT_EQ(t.attr(24, 2), 31);
    EXPECT_EQ(t.attr(24, 80), 31);

    auto back_on_the_list = [&](const char* after) {
        ASSERT_TRUE(t.wait_text(25, "the first", 1)) << after;
        ASSERT_TRUE(t.wait_until([&] { return t.ch(24, 2) == 176; }, std::string("row 24 filled ") + after));
        EXPECT_TRUE(filled(t, {{24, 1}, {24, 80}, {17, 54}, {19, 60}, {21, 74}, {22, 76}})) << after;
        EXPECT_TRUE(bar_on(t, 12, 4)) << after;
        EXPECT_EQ(t.text(22, 13, 18), " Total entries: 2 ") << after;
    };

    // Busy twice; ESC in the second message gives up after the second try.
    ASSERT_TRUE(t.wait_text(25, "Busy!  I'll try again.", 2, 20000));
    ASSERT_TRUE(t.wait_until([&] { return contains(t.text(20, 55, 19), "Try #2"); }, "the second try", 15000));
    ASSERT_TRUE(t.wait_text(25, "Busy!  I'll try again.", 2, 20000));
    t.type(e2e::keys::Esc);
    back_on_the_list("giving up in the busy message");

    // The next call counts on from the abandoned one: no redial was started
    // after the ESC, so it is the second try still.
    t.type(e2e::keys::Enter);
    ASSERT_TRUE(t.wait_text(18, "Dialing from list", centred_col(55, 73, 17)));
    EXPECT_TRUE(contains(t.text(20, 55, 19), "Try #2")) << t.dump();
    ASSERT_TRUE(t.wait_text(25, "Preparing your modem...", 2));
    t.type(e2e::keys::Esc);
    back_on_the_list("ESC while the modem is prepared");
    EXPECT_FALSE(dir.has("telvix.log"));

    EXPECT_TRUE(esc_ends(t));
}

}  // namespace
