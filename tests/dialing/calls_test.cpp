// Whole calls from the list against the fake modem: the bytes on the line,
// the dialing window, the redials and their messages, the answer.
#include "dialing/dial_fixture.h"
#include "text/codec.h"

namespace dialtest {
namespace {

const std::string HEADER1 = " Name" + blanks(41) + "Date           Time       Length";
const std::string HEADER2 = [] {
    std::string rule = " ";
    for (int i = 0; i < 78; ++i) rule += "═";
    return rule;
}();

TEST_F(DialFixture, AnsweredCallSendsExactBytesAndStartsTheLog) {
    app::NME[1] = "Alice Example";
    app::DESC[1] = "Office 2000   ";
    app::PHONE[1] = "(555) 123-4567  ";
    std::string window_line1, window_line2, note_row;
    when_seen([] { return row_has(25, "Preparing your modem..."); },
              [&] {
                  window_line1 = text_at(tk::screen(), 18, 54, 21);
                  window_line2 = text_at(tk::screen(), 19, 54, 21);
                  note_row = row(24);
              });
    key_on_prompt(tk::K_ENTER);            // 09:05:38, after 3 s of preparation and the 2 s dial wait
    h.input.key_after_ms(207000, tk::K_ESC);   // 09:09:05

    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);

    EXPECT_EQ(modem.written, attempt("T555 1234567") + HANG_UP);
    EXPECT_EQ(modem.opens, std::vector<std::string>{"COM1:2400,E,7"});
    EXPECT_FALSE(modem.is_open());
    EXPECT_EQ(modem.closes, 1);

    // The window: 21 wide from column 54, single frame, blue on light grey.
    EXPECT_EQ(tk::screen().at(17, 54).ch, text::cp437_cell(0xDA));
    EXPECT_EQ(tk::screen().at(17, 74).ch, text::cp437_cell(0xBF));
    EXPECT_EQ(tk::screen().at(17, 54).attr, 113);
    EXPECT_EQ(window_line1, "\xB3 Dialing from list \xB3");
    EXPECT_NE(window_line2.find("(555) 123-4567"), std::string::npos);
    EXPECT_EQ(note_row, " Office 2OOO" + blanks(68));

    const std::string record = " Alice Example" + blanks(23) + blanks(5) + "Mar  5, 1993" + blanks(3) +
                               " 9:O5:4O am" + blanks(3) + "OO:O3:25";
    ASSERT_EQ(record.size(), 79u);
    EXPECT_EQ(log(), HEADER1 + "\r\n" + HEADER2 + "\r\n" + record + "\r\n");

    // The steps of the call, in order, with the timer passes folded.
    std::vector<Step> folded;
    for (Step s : path())
        if (folded.empty() || folded.back() != s) folded.push_back(s);
    EXPECT_EQ(folded, (std::vector<Step>{Step::DIALNUM, Step::SET4DIAL, Step::INITMODEM, Step::DIAL, Step::DIAL_1,
                                         Step::CONNECTED, Step::TIMER_START, Step::MAINLOOP, Step::CALL_END,
                                         Step::DONEERR, Step::DONEERR_1, Step::FINISHED, Step::INIT}));
}

// In the call timer the right button ends the call as ESC does; a left
// click and the wheel do nothing there.
TEST_F(DialFixture, TheRightButtonEndsTheCallTimerTheLeftDoesNothing) {
    key_on_prompt(tk::K_ENTER);
    auto mouse_after = [&](int64_t ms, plat::headless::ScriptItem::Kind kind, int buttons, int turns) {
        plat::headless::ScriptItem it;
        it.kind = kind;
        it.buttons = buttons;
        it.turns = turns;
        it.after_ms = ms;
        h.input.add(it);
    };
    using Item = plat::headless::ScriptItem;
    mouse_after(60000, Item::Press, 1, 0);
    mouse_after(1000, Item::Wheel, 0, 2);
    mouse_after(60000, Item::Press, 2, 0);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_EQ(count(Step::CALL_END), 1);
    // Two seconds of the answer's pause, then the timer: 1 minute 59.
    EXPECT_NE(log().find("OO:O1:59\r\n"), std::string::npos) << log();
}

TEST_F(DialFixture, HeaderLinesHoldTheirColumns) {
    ASSERT_EQ(HEADER1.size(), 78u);
    EXPECT_EQ(HEADER1.find("Name"), 1u);
    EXPECT_EQ(HEADER1.find("Date"), 46u);
    EXPECT_EQ(HEADER1.find("Time"), 61u);
    EXPECT_EQ(HEADER1.find("Length"), 72u);
    EXPECT_EQ(app::log_header(), HEADER1 + "\r\n" + HEADER2 + "\r\n");
}

TEST_F(DialFixture, BusyThenConnectRedialsAndTakesConnectAsTheAnswer) {
    modem.on_dial("BUSY", 3000);
    modem.on_dial("CONNECT 2400", 5000);
    std::string busy_row, try_line;
    when_seen([] { return row_has(25, "Busy!"); }, [&] { busy_row = row(25); });
    when_seen([] { return app::TRY == 2 && row_has(25, "Dialing..."); },
              [&] { try_line = text_at(tk::screen(), 20, 54, 21); });
    h.input.key_after_ms(60000, tk::K_ESC);

    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_EQ(busy_row.substr(0, 23), " Busy!  I'll try again.");
    EXPECT_NE(try_line.find("Try #2"), std::string::npos);
    EXPECT_EQ(count(Step::DIAL_2), 1);
    EXPECT_EQ(count(Step::CONNECTED), 1);
    EXPECT_EQ(app::TRY, 2);
    EXPECT_EQ(modem.written, attempt("T5551234") + attempt("T5551234") + DATA_HANG_UP);
    // The connected modem took the escape as one, not as data, and the
    // ATH0 that followed ended the call before the line was closed.
    EXPECT_EQ(modem.escapes, 1);
    EXPECT_EQ(modem.calls_ended, 1);
    EXPECT_EQ(modem.data, "");
    EXPECT_EQ(modem.opens.size(), 1u);   // one link for every attempt of the call
    EXPECT_NE(log().find(" Alice Example"), std::string::npos);
}

// Each result word shows its message for two seconds; ESC then gives up: the
// modem is hung up, the line closed, and the main list comes back with no
// record written.
struct ResultCase {
    const char* label;
    plat::headless::FakeModem::Reply reply;
    Step branch;
    const char* message;
};

class ResultWord : public DialFixture, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultWord, MessageThenGiveUp) {
    const ResultCase& c = GetParam();
    modem.on_dial_pieces(c.reply);
    key_on_row(25, c.message, tk::K_ESC);

    EXPECT_EQ(run_from(Step::DIALNUM), Step::SCROLL) << c.label;
    EXPECT_EQ(count(c.branch), 1) << c.label;
    EXPECT_EQ(path()[path().size() - 2], Step::REDIAL);
    EXPECT_EQ(row(24), std::string(80, '\xB0'));
    EXPECT_EQ(text_at(tk::screen(), 17, 44, 37), std::string(37, '\xB0'));   // window 3's area refilled
    EXPECT_FALSE(modem.is_open()) << c.label;
    EXPECT_EQ(modem.written.substr(modem.written.size() - HANG_UP.size()), HANG_UP) << c.label;
    EXPECT_EQ(app::TRY, 1);
    EXPECT_TRUE(app::BUFF.find_first_not_of(' ') == std::string::npos) << c.label;
    EXPECT_FALSE(h.has_file("telvix.log"));
}

using Piece = plat::headless::FakeModem::Piece;

INSTANTIATE_TEST_SUITE_P(
    Words, ResultWord,
    ::testing::Values(
        ResultCase{"busy", {{2000, "\r\nBUSY\r\n"}}, Step::DIAL_2, " Busy!  I'll try again."},
        ResultCase{"no carrier", {{2000, "\r\nNO CARRIER\r\n"}}, Step::DIAL_3, " No answer...  I'll try again."},
        ResultCase{"no answer", {{2000, "\r\nNO ANSWER\r\n"}}, Step::DIAL_3, " No answer...  I'll try again."},
        ResultCase{"no dialtone", {{2000, "\r\nNO DIALTONE\r\n"}}, Step::DIAL_4,
                   " No dial tone...  I'll try again."},
        ResultCase{"busy after no answer",
                   {{2000, "\r\nNO ANSWER\r\n\r\nBUSY\r\n"}},
                   Step::DIAL_2,
                   " Busy!  I'll try again."},
        ResultCase{"busy before no carrier",
                   {{2000, "\r\nBUSY\r\n\r\nNO CARRIER\r\n"}},
                   Step::DIAL_2,
                   " Busy!  I'll try again."},
        ResultCase{"no answer split", {{2000, "\r\nNO AN"}, {2700, "SWER\r\n"}}, Step::DIAL_3,
                   " No answer...  I'll try again."},
        ResultCase{"busy split", {{2000, "\r\nBU"}, {2600, "SY\r\n"}}, Step::DIAL_2, " Busy!  I'll try again."}),
    [](const ::testing::TestParamInfo<ResultCase>& i) {
        std::string n = i.param.label;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST_F(DialFixture, SplitWordIsFoundOnlyOnceBothHalvesAreIn) {
    modem.on_dial_pieces({{2000, "\r\nNO AN"}, {2700, "SWER\r\n"}});
    bool half_seen = false;
    on_step() = [&](Step s) {
        if (s == Step::DIAL_1 && app::BUFF.find("NO AN") != std::string::npos &&
            app::BUFF.find("NO ANSWER") == std::string::npos)
            half_seen = true;
    };
    key_on_row(25, "No answer...", tk::K_ESC);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::SCROLL);
    EXPECT_TRUE(half_seen);
    EXPECT_EQ(count(Step::DIAL_3), 1);
}

TEST_F(DialFixture, WordsInLowerCaseOrPushedOutOfTheLastHundredAreNotResults) {
    modem.on_dial_pieces({{1000, "\r\nbusy\r\nno answer\r\n"}, {2000, "\r\nBUSY" + std::string(100, '.')}});
    key_at(30000, tk::K_ESC);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_EQ(count(Step::DIAL_2) + count(Step::DIAL_3) + count(Step::CONNECTED), 0);
    EXPECT_EQ(app::BUFF, std::string(100, '.'));
}

TEST_F(DialFixture, RedialsWithoutLimitUntilAnswered) {
    for (int i = 0; i < 11; ++i) modem.on_dial(i % 2 ? "NO ANSWER" : "NO DIALTONE", 1500);
    modem.on_dial("CONNECT", 1500);
    key_at(200000, tk::K_ESC);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_EQ(modem.dials(), 12u);
    EXPECT_EQ(app::TRY, 12);
    EXPECT_EQ(count(Step::DIAL_3), 5);
    EXPECT_EQ(count(Step::DIAL_4), 6);
}

TEST_F(DialFixture, TryCountTenShowsTheLetterOUntilTheDialRewritesIt) {
    app::TRY = 10;
    std::string drawn, dialing;
    when_seen([] { return row_has(25, "Preparing"); }, [&] { drawn = text_at(tk::screen(), 20, 54, 21); });
    when_seen([] { return row_has(25, "Dialing..."); }, [&] { dialing = text_at(tk::screen(), 20, 54, 21); });
    key_on_prompt(tk::K_ESC);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_NE(drawn.find("Try #1O"), std::string::npos) << drawn;
    EXPECT_NE(dialing.find("Try #10"), std::string::npos) << dialing;
}

TEST_F(DialFixture, PulseDialingOnTheSecondPort) {
    app::PORT_S = "2";
    app::BAUD_S = "9600";
    app::TONE = "P";
    app::PHONE[1] = "9~555~1234";
    int64_t dialed_at = 0, prompt_at = 0;
    when_seen([&] { return modem.dials() == 1; }, [&] { dialed_at = now_ms(); });
    when_seen([] { return row_has(25, "Lift phone"); }, [&] { prompt_at = now_ms(); });
    h.input.key(tk::K_ESC);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_EQ(modem.opens, std::vector<std::string>{"COM2:9600,E,7"});
    EXPECT_EQ(modem.written, attempt("P9,555,1234") + HANG_UP);
    EXPECT_EQ(prompt_at - dialed_at, 6000);   // 2 s, and 2 s for each "~"
}

}  // namespace
}  // namespace dialtest

namespace dialtest {
namespace {

// Which columns of row 25 each message blanks first: marks are put in
// columns 39 to 42 and 59 to 60 (which the clock never writes on March 5)
// just before the step, and looked at once its message is on the screen.
struct BlankCase {
    const char* label;
    Step step;
    const char* dial_reply;
    bool answer;           // ENTER at the prompt
    const char* message;   // from column 2
    bool whole_row;        // 80 blanks rather than columns 1 to 38
};

class RowBlanking : public DialFixture, public ::testing::WithParamInterface<BlankCase> {};

TEST_P(RowBlanking, BeforeTheMessage) {
    const BlankCase& c = GetParam();
    if (*c.dial_reply) modem.on_dial(c.dial_reply, 1000);
    on_step() = [&c](Step s) {
        if (s == c.step) {
            tk::console::print_at(25, 39, 7, "ZZZZ");
            tk::console::print_at(25, 59, 7, "ZZ");
        }
    };
    if (c.answer) key_on_prompt(tk::K_ENTER);
    std::string shown, left, right;
    const std::string message = c.message;
    when_seen([message] { return text_at(tk::screen(), 25, 2, static_cast<int>(message.size())) == message; },
              [&] {
                  shown = row(25);
                  left = text_at(tk::screen(), 25, 39, 4);
                  right = text_at(tk::screen(), 25, 59, 2);
              });
    h.input.key(tk::K_ESC);
    run_from(Step::DIALNUM);
    ASSERT_FALSE(shown.empty()) << c.label;
    EXPECT_EQ(shown[0], ' ') << c.label;
    EXPECT_EQ(left, c.whole_row ? "    " : "ZZZZ") << c.label << ": " << shown;
    EXPECT_EQ(right, c.whole_row ? "  " : "ZZ") << c.label << ": " << shown;
    EXPECT_EQ(text_at(tk::screen(), 25, 43, 16), "\xB3  March 5, 1993") << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, RowBlanking,
    ::testing::Values(BlankCase{"preparing", Step::INITMODEM, "", false, "Preparing your modem...", true},
                      BlankCase{"dialing", Step::DIAL, "", false, "Dialing...", false},
                      BlankCase{"prompt", Step::DIAL, "", false, "Lift phone & press ENTER upon answer.", false},
                      BlankCase{"busy", Step::DIAL_2, "BUSY", false, "Busy!  I'll try again.", true},
                      BlankCase{"no_answer", Step::DIAL_3, "NO CARRIER", false, "No answer...  I'll try again.",
                                false},
                      BlankCase{"no_dialtone", Step::DIAL_4, "NO DIALTONE", false,
                                "No dial tone...  I'll try again.", false},
                      BlankCase{"call_timer", Step::TIMER_START, "", true, "Call timer: OO:OO:OO", false}),
    [](const ::testing::TestParamInfo<BlankCase>& i) { return std::string(i.param.label); });

// An entry without a note leaves rows 24 and 25 alone until the modem's
// preparation writes row 25; row 24 stays as it was for the whole call.
TEST_F(DialFixture, EntryWithoutANoteLeavesTheBottomRows) {
    app::DESC[1] = "   ";
    tk::console::print_at(24, 1, 7, std::string(80, 'a'));
    tk::console::print_at(25, 1, 7, std::string(80, 'b'));
    std::string row25_at_open;
    on_step() = [&](Step s) {
        if (s == Step::INITMODEM && row25_at_open.empty()) row25_at_open = row(25);
    };
    key_on_prompt(tk::K_ESC);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_EQ(row25_at_open, std::string(80, 'b'));
    EXPECT_EQ(row(24), std::string(80, 'a'));
    EXPECT_EQ(app::NOTE, "");
}

}  // namespace
}  // namespace dialtest

namespace dialtest {
namespace {

// The narrowest window has 9 columns inside: a count of five digits does not
// fit "Try #" and must not end the program as a misuse of the window.
TEST_F(DialFixture, CountTooWideForTheNarrowestWindowStillDials) {
    app::NM = "Dialing";
    app::FULL_NAME = app::PH = "911";
    app::NOTE = "";
    app::TRY = 10000;
    std::string drawn, dialing;
    when_seen([] { return row_has(25, "Preparing"); }, [&] { drawn = text_at(tk::screen(), 20, 58, 11); });
    when_seen([] { return row_has(25, "Dialing..."); }, [&] { dialing = text_at(tk::screen(), 20, 58, 11); });
    key_on_prompt(tk::K_ESC);
    EXPECT_EQ(run_from(Step::SET4DIAL), Step::INIT);
    EXPECT_EQ(modem.written, attempt("T911") + HANG_UP);
    EXPECT_EQ(drawn, "\xB3 #1OOOO  \xB3");
    EXPECT_EQ(dialing, "\xB3 #10000  \xB3");
}

}  // namespace
}  // namespace dialtest

namespace dialtest {
namespace {

// Giving up keeps the count: the next call from the list (which does not
// pass the main screen's reset) goes on from it, drawn with the zero rule.
TEST_F(DialFixture, NextCallAfterGivingUpCountsOn) {
    for (int i = 0; i < 9; ++i) modem.on_dial("BUSY", 1000);
    int busies = 0;
    on_step() = [&](Step s) {
        if (s == Step::DIAL_2) ++busies;
    };
    h.input.key_when([&] { return busies == 9 && row_has(25, "Busy!"); }, tk::K_ESC);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::SCROLL);
    EXPECT_EQ(app::TRY, 9);

    on_step() = nullptr;
    path().clear();
    modem.on_dial("BUSY", 1000);
    std::string drawn, redialed;
    when_seen([] { return row_has(25, "Preparing") && app::TRY == 9; },
              [&] { drawn = text_at(tk::screen(), 20, 55, 19); });
    when_seen([] { return row_has(25, "Dialing...") && app::TRY == 10; },
              [&] { redialed = text_at(tk::screen(), 20, 55, 19); });
    key_on_prompt(tk::K_ESC);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_NE(drawn.find("Try #9"), std::string::npos) << drawn;
    EXPECT_NE(redialed.find("Try #10"), std::string::npos) << redialed;
    EXPECT_EQ(modem.opens.size(), 2u);
}

}  // namespace
}  // namespace dialtest

namespace dialtest {
namespace {

// The modem refuses the call: the line is hung up and closed before the
// message comes, row 24 shows the modem's last line (its control characters
// escaped), row 25 what it means; no redial; ENTER goes back to the list.
struct RefusalCase {
    const char* label;
    std::string reply;
    const char* row25;     // from column 1
    const char* said;      // row 24 from column 2
};

class Refusal : public DialFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, MessageNoRedialBackToTheList) {
    const RefusalCase& c = GetParam();
    modem.on_dial_pieces({{1500, c.reply}});
    modem.on_dial("CONNECT", 1000);   // a redial would get through
    std::string row24, row25;
    bool open_meanwhile = true;
    const std::string message = c.row25;
    when_seen([message] { return row(25).rfind(message, 0) == 0; },
              [&] {
                  row24 = row(24);
                  row25 = row(25);
                  open_meanwhile = modem.is_open();
              });
    key_at(20000, 'x');            // any other key leaves the message up
    key_at(25000, tk::K_ENTER);

    EXPECT_EQ(run_from(Step::DIALNUM), Step::SCROLL) << c.label;
    EXPECT_EQ(row25, message + blanks(80 - message.size())) << c.label;
    EXPECT_EQ(row24, " " + std::string(c.said) + blanks(79 - std::string(c.said).size())) << c.label;
    EXPECT_FALSE(open_meanwhile) << c.label << ": the device is held while the message waits";
    EXPECT_EQ(modem.dials(), 1u) << c.label;
    EXPECT_EQ(modem.written, attempt("T5551234") + HANG_UP) << c.label;
    EXPECT_EQ(modem.closes, 1) << c.label;
    EXPECT_GE(now_ms(), 25000) << c.label << ": the message went before ENTER";
    EXPECT_EQ(count(Step::DIAL_5), 1) << c.label;
    EXPECT_EQ(count(Step::REDIAL) + count(Step::CONNECTED), 0) << c.label;
    // Back on the list: row 24 and window 3's area hold the fill again.
    EXPECT_EQ(row(24), std::string(80, '\xB0'));
    EXPECT_EQ(text_at(tk::screen(), 17, 44, 37), std::string(37, '\xB0'));
    EXPECT_FALSE(h.has_file("telvix.log"));
}

const char* const ERROR_TEXT = " The modem refused the dial (ERROR): is the number right?  ENTER: back to list";

INSTANTIATE_TEST_SUITE_P(
    Answers, Refusal,
    ::testing::Values(
        RefusalCase{"error", "ATDT5551234\r\r\nERROR\r\n", ERROR_TEXT, "The modem said: ERROR"},
        RefusalCase{"error_as_code", "ATDT5551234\r4\r", ERROR_TEXT, "The modem said: 4"},
        RefusalCase{"delayed", "\r\nDELAYED\r\n",
                    " DELAYED: the modem bars calls to this number for a while.  ENTER: back to list",
                    "The modem said: DELAYED"},
        RefusalCase{"blacklisted", "\r\nBLACKLISTED\x1b[2J\r\n",
                    " BLACKLISTED: the modem forbids calling this number again.  ENTER: back to list",
                    "The modem said: BLACKLISTED\\e[2J"},
        RefusalCase{"blacklist_full", "\r\nBLACKLIST FULL\r\n",
                    " BLACKLIST FULL: the modem forbids every call for now.  ENTER: back to list",
                    "The modem said: BLACKLIST FULL"}),
    [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.label); });

// Numeric results of a modem left at V0 are redialed or taken as their words.
TEST_F(DialFixture, NumericResultsAreTheirWords) {
    modem.on_dial_pieces({{1000, "ATDT5551234\r7\r"}});
    modem.on_dial_pieces({{1000, "6\r"}});
    modem.on_dial_pieces({{1000, "3\r"}});
    modem.on_dial_pieces({{1000, "10\r"}});
    key_at(120000, tk::K_ESC);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_EQ(count(Step::DIAL_2), 1);
    EXPECT_EQ(count(Step::DIAL_4), 1);
    EXPECT_EQ(count(Step::DIAL_3), 1);
    EXPECT_EQ(count(Step::CONNECTED), 1);
    EXPECT_EQ(modem.dials(), 4u);
    EXPECT_EQ(modem.written.substr(modem.written.size() - DATA_HANG_UP.size()), DATA_HANG_UP);
}

// A modem that says nothing to its preparation is not dialed: the screen
// names the device and the speed and how to name another device; ENTER goes
// back to the list with the line closed.
TEST_F(DialFixture, SilentModemIsNotDialed) {
    modem.answer_ok = false;
    std::string row24, row25;
    bool open_meanwhile = true;
    when_seen([] { return row_has(25, "telvix --demo"); },
              [&] {
                  row24 = row(24);
                  row25 = row(25);
                  open_meanwhile = modem.is_open();
              });
    key_at(10000, tk::K_ENTER);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::SCROLL);
    const std::string said = " The modem on /dev/ttyS0 at 2400 baud does not answer.";
    EXPECT_EQ(row24, said + blanks(80 - said.size()));
    const std::string how = " Try --device PATH or TELVIX_COM1=PATH, or telvix --demo.  ENTER: back to list";
    EXPECT_EQ(row25, how + blanks(80 - how.size()));
    EXPECT_FALSE(open_meanwhile);
    EXPECT_EQ(modem.dials(), 0u);
    EXPECT_EQ(modem.written, "ATZ\rATH0\r\rAT S8=2 S7=45 X4 M1 V1 Q0\r");
    EXPECT_EQ(modem.closes, 1);
    EXPECT_EQ(count(Step::SILENT_MODEM), 1);
    EXPECT_EQ(row(24), std::string(80, '\xB0'));
}

// A modem that answers only some of the preparation, or answers late after
// ENTER has cut the pauses short, is dialed.
TEST_F(DialFixture, ModemThatAnswersSomeOfThePreparationIsDialed) {
    struct Case {
        const char* label;
        size_t answered;        // the command answered (1 to 3)
        int64_t ok_after_ms;
        bool hurry;             // ENTER in each preparation pause
    };
    for (const Case& c : {Case{"only the set-up string", 3, 50, false}, Case{"only ATZ", 1, 50, false},
                          Case{"late, pauses cut short", 0, 600, true}}) {
        SCOPED_TRACE(c.label);
        modem.written.clear();
        modem.commands.clear();
        path().clear();
        modem.ok_after_ms = c.ok_after_ms;
        modem.answer_ok = c.answered == 0;   // every command, or only the one answered below
        plat::headless::FakeModem* m = &modem;
        const size_t answered = c.answered;
        if (answered > 0)
            when_seen([m, answered] { return m->commands.size() == answered; },
                      [m] { m->arrive("\r\nOK\r\n", 50); });
        if (c.hurry)
            for (int i = 0; i < 3; ++i) key_on_row(25, "Preparing your modem...", tk::K_ENTER);
        key_on_prompt(tk::K_ESC);
        EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
        EXPECT_EQ(modem.dials(), 1u);
        EXPECT_EQ(count(Step::SILENT_MODEM), 0);
    }
}

}  // namespace
}  // namespace dialtest
