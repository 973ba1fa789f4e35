// The configuration screen: the four questions, their refusals and defaults,
// and the save.
#include "flow_fixture.h"

#include "app/flow/steps.h"
#include "platform/headless/fake_modem.h"

namespace flow_test {
namespace {

// Files as the platform gives them, with the save failing or counted.
class WatchedFiles : public plat::FilePort {
public:
    // The reference is bound before use_files() installs the wrapper, so forwarded calls reach the
    // port that h held at first. That port must outlive the wrapper.
    explicit WatchedFiles(plat::FilePort& inner) : inner_(inner) {}
    bool fail_replace = false;
    std::vector<std::string> replaced, appended, removed;
    plat::CellBuffer at_save;   // the screen when the file was written

    std::string read_all(const std::string& n) override { return inner_.read_all(n); }
    bool exists(const std::string& n) override { return inner_.exists(n); }
    // The order matters: the name and the screen are noted first, so a failed save is recorded
    // too, and the throw comes before the inner port is touched, so the old file stays as it was.
    void replace(const std::string& n, std::string_view d) override {
        replaced.push_back(n);
        // A copy, not a reference, because the program goes on drawing after the save. A later
        // replace would overwrite it.
        at_save = tk::screen();
        if (fail_replace) throw plat::Failure("disk full");
        inner_.replace(n, d);
    }
    void append(const std::string& n, std::string_view d) override {
        appended.push_back(n);
        inner_.append(n, d);
    }
    void remove(const std::string& n) override {
        removed.push_back(n);
        inner_.remove(n);
    }
    std::string path_of(const std::string& n) override { return inner_.path_of(n); }

private:
    plat::FilePort& inner_;
};

// The menu starts on its first item, so four downs reach the fifth, the configuration. The path
// needs a complete settings file, written with settings() before run(); a short or absent one
// brings the configuration screen up by itself.
class Configure : public Flow {
protected:
    // From the main screen to the configuration screen through the options menu.
    void open_from_menu() { keys({K_F1, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_ENTER}); }
};

// One answer to the speed question. field_after is looked at only when the speed is refused.
struct Speed {
    const char* what;
    std::string keys;         // typed into the speed field, ENTER included
    // Known in advance because the whole script is queued before run(): a refused speed needs a
    // second answer in it.
    bool refused;
    const char* field_after;  // the field when the question comes again
    // The speed line of the file. In the refused rows it is 9600, the second answer, not the one
    // under test.
    const char* saved;
};

class SpeedQuestion : public Configure, public ::testing::WithParamInterface<Speed> {};

// With no settings file the run opens on the configuration screen. Keys and shots share one queue,
// so each shot is taken at the point in the script where it stands.
TEST_P(SpeedQuestion, AcceptsTheFourSpeedsAndRefusesOthersWithTwoBeeps) {
    const Speed& p = GetParam();
    keys({K_ENTER});   // port
    shot("speed");
    type(p.keys);
    if (p.refused) {
        shot("again");
        // The refused text is still in the field, and the first character typed replaces it: after
        // 99999 the result is 9600, not 96009.
        type("9600\r");
    }
    keys({K_ENTER, K_ENTER});   // method, viewer
    shot("main");
    keys({K_ESC});
    Outcome o = run();
    // If the script runs dry, later shots were never taken, so the test stops here and prints the
    // screen the program was waiting on.
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    if (p.refused) {
        EXPECT_EQ(bells_at["again"] - bells_at["speed"], 2);
        // The field is five cells wide, so shorter text is compared with its trailing blanks, as
        // in "1234 ".
        EXPECT_EQ(shot_text("again", 15, 56, 5), p.field_after);
        EXPECT_EQ(shot_text("again", 17, 22, 36), std::string(36, ' ')) << "still the speed question";
        EXPECT_EQ(shot_text("again", 13, 58, 1), "1") << "the port is kept";
    }
    // Counted over the whole run, which also shows that keys the field ignores ring no bell:
    // 15270080 loses its 5, 7 and 8, leaves 12000 and still gives just the two beeps of the
    // refusal.
    EXPECT_EQ(h.display.bells, p.refused ? 2 : 0);
    // The file's order is port, speed, viewer, method, while the screen asks for the method before
    // the viewer.
    EXPECT_EQ(h.read_file("telvix.cnf"), std::string("1\r\n") + p.saved + "\r\nTYPE\r\nT\r\n");
    EXPECT_EQ(app::BAUD_S, p.saved);
}

// The keys 5, 7 and 8 are dropped, so 1520780 arrives as 1200. A leading zero is accepted and
// saved as typed, 0300. A blank as the first key empties the field; the empty answer is refused
// and 300 is offered again.
INSTANTIATE_TEST_SUITE_P(
    Answers, SpeedQuestion,
    ::testing::Values(Speed{"default", "\r", false, "", "300"},
                      Speed{"s1200", "1200\r", false, "", "1200"},
                      Speed{"s2400", "2400\r", false, "", "2400"},
                      Speed{"s9600", "9600\r", false, "", "9600"},
                      Speed{"digits_5_7_8_cannot_be_typed", "1520780\r", false, "", "1200"},
                      Speed{"s12000", "15270080\r", true, "12000", "9600"},
                      Speed{"s1234", "1234\r", true, "1234 ", "9600"},
                      Speed{"s99999", "99999\r", true, "99999", "9600"},
                      Speed{"zero", "0\r", true, "0    ", "9600"},
                      Speed{"leading_zero", "0300\r", false, "", "0300"},
                      Speed{"cleared", " \r", true, "300  ", "9600"},
                      Speed{"esc_ends_the_field_with_the_typed_text", "1200\x1b", false, "", "1200"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Configure, PortOutsideOneAndTwoBeepsOnceAndAsksEverythingAgain) {
    // A 3 cannot be typed into the port field, so the wrong port has to come from the settings
    // file and be confirmed with ENTER.
    settings("3", "2400", "LIST", "P");
    open_from_menu();
    shot("port");
    keys({K_ENTER});
    shot("again");
    type("2\r");
    // Speed, method and viewer, each taken as the file gave it; only the port differs in the saved
    // file.
    keys({K_ENTER, K_ENTER, K_ENTER});
    keys({K_ESC});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_EQ(shot_text("port", 13, 58, 1), "3");
    EXPECT_EQ(bells_at["again"] - bells_at["port"], 1);
    EXPECT_FALSE(row_has(shots["again"], 15, "What baud rate")) << "the screen starts again";
    EXPECT_EQ(h.display.bells, 1);
    EXPECT_EQ(h.read_file("telvix.cnf"), "2\r\n2400\r\nLIST\r\nP\r\n");
    EXPECT_EQ(app::PORT, 2);
}

// Fields cleared or typed: what is stored and what shows in the field.
struct Answer {
    const char* what;
    std::string port, tone, viewer;   // keys for the three fields, ENTER included
    // The three shown values are what the fields hold when the file is written, so an emptied port
    // already reads 1 here.
    const char* shown_port;
    const char* shown_tone;
    const char* shown_viewer;
    // The whole file, unlike the single line in Speed.
    const char* saved;
};

class Answers : public Configure, public ::testing::WithParamInterface<Answer> {};

TEST_P(Answers, AreStoredAndShownInTheirFields) {
    const Answer& p = GetParam();
    // The fill covers the configuration window once the main screen is back, so the finished
    // fields can be seen only from inside the save.
    WatchedFiles files(*h.files);
    h.use_files(&files);
    type(p.port);
    keys({K_ENTER});   // speed
    type(p.tone);
    type(p.viewer);
    shot("main");
    keys({K_ESC});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_EQ(h.read_file("telvix.cnf"), p.saved);
    const plat::CellBuffer& s = files.at_save;
    EXPECT_EQ(text(s, 13, 58, 1), p.shown_port);
    EXPECT_EQ(text(s, 17, 59, 1), p.shown_tone);
    std::string viewer = p.shown_viewer;
    // The table leaves out trailing blanks; the field has eight cells, so TYPE is compared as TYPE
    // and four blanks.
    viewer.resize(8, ' ');
    EXPECT_EQ(text(s, 20, 44, 8), viewer);
    for (auto [r, c] : {std::pair{13, 58}, {15, 56}, {17, 59}, {20, 44}}) EXPECT_EQ(s.at(r, c).attr, 112);
    // The viewer field takes columns 44 to 51, so column 52 must already have the window's colour.
    EXPECT_EQ(s.at(20, 52).attr, 31) << "the field ends at its width";
    EXPECT_TRUE(row_has(shots["main"], 22, " Total entries: 1 "));
}

// An emptied field is not the same as an untouched one: ENTER alone keeps method T, while a blank
// or Ctrl-E followed by ENTER gives P. A blank clears only as the first key; inside "vi -R" it is
// an ordinary character.
INSTANTIATE_TEST_SUITE_P(
    Fields, Answers,
    ::testing::Values(
        Answer{"defaults", "\r", "\r", "\r", "1", "T", "TYPE", "1\r\n300\r\nTYPE\r\nT\r\n"},
        Answer{"port_two", "2\r", "\r", "\r", "2", "T", "TYPE", "2\r\n300\r\nTYPE\r\nT\r\n"},
        Answer{"port_cleared_gives_one", " \r", "\r", "\r", "1", "T", "TYPE", "1\r\n300\r\nTYPE\r\nT\r\n"},
        Answer{"port_three_cannot_be_typed", "3\r", "\r", "\r", "1", "T", "TYPE", "1\r\n300\r\nTYPE\r\nT\r\n"},
        Answer{"method_cleared_gives_pulse", "\r", " \r", "\r", "1", "P", "TYPE", "1\r\n300\r\nTYPE\r\nP\r\n"},
        Answer{"method_cleared_with_ctrl_e", "\r", "\x05\r", "\r", "1", "P", "TYPE", "1\r\n300\r\nTYPE\r\nP\r\n"},
        Answer{"method_p_lower_case", "\r", "p\r", "\r", "1", "P", "TYPE", "1\r\n300\r\nTYPE\r\nP\r\n"},
        Answer{"method_other_letter_refused", "\r", "x\r", "\r", "1", "T", "TYPE", "1\r\n300\r\nTYPE\r\nT\r\n"},
        Answer{"viewer_cleared_gives_type", "\r", "\r", " \r", "1", "T", "TYPE", "1\r\n300\r\nTYPE\r\nT\r\n"},
        Answer{"viewer_lower_case_in_capitals", "\r", "\r", "less\r", "1", "T", "LESS", "1\r\n300\r\nLESS\r\nT\r\n"},
        Answer{"viewer_with_blank", "\r", "\r", "vi -R\r", "1", "T", "VI -R", "1\r\n300\r\nVI -R\r\nT\r\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Configure, OpenedFromTheMenuShowsTheCurrentSettingsAndGoesOnWithBegin) {
    settings("2", "2400", "LIST", "P");
    open_from_menu();
    // Port, speed and method; the viewer question is left open so that the shot finds all four
    // fields on the screen.
    keys({K_ENTER, K_ENTER, K_ENTER});
    shot("fields");
    keys({K_ENTER});
    shot("main");
    keys({K_ESC});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_EQ(shot_text("fields", 13, 58, 1), "2");
    EXPECT_EQ(shot_text("fields", 15, 56, 5), "2400 ");
    EXPECT_EQ(shot_text("fields", 17, 59, 1), "P");
    EXPECT_EQ(shot_text("fields", 20, 44, 8), "LIST    ");
    EXPECT_EQ(h.read_file("telvix.cnf"), "2\r\n2400\r\nLIST\r\nP\r\n");
    auto it = std::find(path().begin(), path().end(), Step::CONFIGURE_2);
    ASSERT_NE(it, path().end());
    // The observer records steps in the order they run, so the next element is the step that
    // followed the save.
    EXPECT_EQ(*(it + 1), Step::BEGIN);
    EXPECT_EQ(std::count(path().begin(), path().end(), Step::INIT), 1) << "the title is not loaded again";
    // the configuration window is covered by the fill, the main screen is back
    EXPECT_TRUE(all_fill(shots["main"], 15, 44, 24, 48));
    EXPECT_TRUE(row_has(shots["main"], 10, "Version 2.1"));
}

// At the first start, where the port is first asked, rows 24 and 25 say
// what port 1 is on this machine, that the demo needs no modem, which
// serial devices there are and how to name another; the save's fill covers
// them again.
TEST_F(Configure, FirstStartNamesTheDeviceBehindPortOneAndTheDemo) {
    plat::headless::FakeModem modem(h.clock);
    modem.machine.ports = {plat::PortGuide::Port{"/dev/ttyS0", "", "the system console", ""},
                         plat::PortGuide::Port{"/dev/ttyS1", "", "", "not found"}};
    // The second string, where there is one, supplies the name shown: ttyACM0 appears on row 25 as
    // usb-Acme_56K-if00, while ttyS0 keeps its own short name.
    modem.machine.devices = {{"/dev/ttyS0", ""}, {"/dev/ttyACM0", "/dev/serial/by-id/usb-Acme_56K-if00"}};
    h.use_serial(&modem);
    shot("port");
    keys({K_ENTER, K_ENTER});
    shot("method");
    keys({K_ENTER, K_ENTER});
    shot("main");
    keys({K_ESC});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    ASSERT_TRUE(passed(Step::CONFIGURE));
    const std::string row24 = " Port 1 is /dev/ttyS0 (the system console).  No modem? telvix --demo";
    const std::string row25 = " Found: ttyS0 usb-Acme_56K-if00  Other: --device or TELVIX_COM1";
    for (const char* at : {"port", "method"}) {
        // The full width is compared, so leftovers behind the text would show. Both texts must
        // stay within 80 characters, since the padding length is an unsigned subtraction.
        EXPECT_EQ(shot_text(at, 24, 1, 80), row24 + std::string(80 - row24.size(), ' ')) << at;
        EXPECT_EQ(shot_text(at, 25, 1, 80), row25 + std::string(80 - row25.size(), ' ')) << at;
        EXPECT_EQ(shot_attr(at, 24, 3), 31);
        EXPECT_EQ(shot_attr(at, 25, 80), 31);
    }
    EXPECT_TRUE(row_has(shots["port"], 13, "What COM port does your modem use?"));
    EXPECT_FALSE(row_has(shots["main"], 24, "telvix --demo"));
    EXPECT_FALSE(row_has(shots["main"], 25, "TELVIX_COM1"));
    EXPECT_EQ(h.read_file("telvix.cnf"), "1\r\n300\r\nTYPE\r\nT\r\n");
}

TEST_F(Configure, SaveReplacesTheSettingsFileWhole) {
    WatchedFiles files(*h.files);
    h.use_files(&files);
    // Only two of the four lines: the short file opens the configuration screen, which offers 2
    // and 1200 and fills in TYPE and T for the missing ones.
    h.write_file("telvix.cnf", "2\r\n1200\r\n");
    keys({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ESC});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    // Comparing the whole vector requires exactly one replace in the run, with no other file
    // written that way.
    EXPECT_EQ(files.replaced, std::vector<std::string>{"telvix.cnf"});
    EXPECT_TRUE(files.appended.empty());
    EXPECT_EQ(h.read_file("telvix.cnf"), "2\r\n1200\r\nTYPE\r\nT\r\n");
}

// The port field is one cell wide, and a mark joins the digit in that cell:
// a port taken is saved as its digit alone, so the file holds a plain port
// number whatever its first line carried.
TEST_F(Configure, PortWithAMarkOnItsDigitIsSavedAsTheDigit) {
    for (const auto& [first_line, saved] : {std::pair<std::string, std::string>{"1\u05C2", "1"},
                                            {"2\u0301\u0301", "2"}}) {
        // Both rounds share one fixture, and the first leaves a complete file behind. Writing two
        // lines again makes the second run open on the configuration screen too.
        h.write_file("telvix.cnf", first_line + "\r\n1200\r\n");
        keys({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ESC});
        Outcome o = run();
        ASSERT_FALSE(o.exhausted) << o.waiting_screen;
        EXPECT_EQ(h.read_file("telvix.cnf"), saved + "\r\n1200\r\nTYPE\r\nT\r\n") << saved;
        // The value in memory must lose the mark as well, not just the file.
        EXPECT_EQ(app::PORT_S, saved);
    }
}

// The dialing method's field too: the letter goes into the dial command, so
// a mark on it is not kept.
TEST_F(Configure, DialingMethodWithAMarkOnItsLetterIsSavedAsTheLetter) {
    // All four lines are present, so the run reaches the main screen and the configuration has to
    // be opened from the menu.
    settings("1", "1200", "LESS", "P\u05C2");
    open_from_menu();
    keys({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ESC});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_EQ(app::TONE, "P");
    EXPECT_EQ(h.read_file("telvix.cnf"), "1\r\n1200\r\nLESS\r\nP\r\n");
}

TEST_F(Configure, FailedSaveEndsWithTheWrongDirectoryScreenAndKeepsTheOldFile) {
    WatchedFiles files(*h.files);
    files.fail_replace = true;
    h.use_files(&files);
    settings("2", "2400", "LIST", "P");
    open_from_menu();
    // The four answers and no ESC: the failed save ends the program, so the main list never asks
    // for a key again.
    keys({K_ENTER, K_ENTER, K_ENTER, K_ENTER});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_EQ(o.status, app::EXIT_BADPGM);
    // Read from the live screen without a shot, because the run ended with this screen still up.
    EXPECT_TRUE(row_has(tk::screen(), 11, "PROBLEM!  You are either in the wrong"));
    EXPECT_EQ(h.read_file("telvix.cnf"), "2\r\n2400\r\nLIST\r\nP\r\n");
}

}  // namespace
}  // namespace flow_test
