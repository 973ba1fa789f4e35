// The waits of a call and their keys: ESC (or the right button) leaves each
// of them for its own step, ENTER cuts a pause short, other keys are dropped; the modem that
// does not answer; failures of the line during the result wait; midnight.
#include "dialing/dial_fixture.h"

namespace dialtest {
namespace {

struct EscCase {
    const char* label;
    const char* dial_reply;        // what the modem answers to the dial ("" silence)
    std::function<bool(plat::headless::FakeModem&)> when;   // ESC arrives once this holds
    bool enter_first;              // ENTER at the prompt, then ESC at once
    Step via;                      // a step the run passes
    Step last;
    std::string last_bytes;        // what the line carried last, before it was closed
};

// Each case twice: with ESC, and with the mouse's right button, which stops
// what ESC stops.
class EscapeFrom : public DialFixture, public ::testing::WithParamInterface<std::tuple<EscCase, bool>> {};

// Every way out closes the line. Once a dial has gone out, the way out hangs
// the modem up first (the called phone would ring on otherwise) and closes
// the line only after the modem's OK to it.
TEST_P(EscapeFrom, EachWaitLeadsWhereItShould) {
    const EscCase& c = std::get<0>(GetParam());
    const bool right_button = std::get<1>(GetParam());
    if (*c.dial_reply) modem.on_dial(c.dial_reply, 1000);
    std::function<bool()> when;
    if (c.enter_first) {
        key_on_prompt(tk::K_ENTER);
    } else {
        plat::headless::FakeModem* m = &modem;
        auto cond = c.when;
        when = [m, cond] { return cond(*m); };
    }
    plat::headless::ScriptItem esc;
    esc.when = when;
    if (right_button) {
        esc.kind = plat::headless::ScriptItem::Press;
        esc.buttons = 2;
    } else {
        esc.keys = {tk::K_ESC};
    }
    h.input.add(esc);
    EXPECT_EQ(run_from(Step::DIALNUM), c.last) << c.label;
    EXPECT_TRUE(reached(c.via)) << c.label;
    const std::string& tail = c.last_bytes;
    ASSERT_GE(modem.written.size(), tail.size());
    EXPECT_EQ(modem.written.substr(modem.written.size() - tail.size()), tail) << c.label;
    EXPECT_FALSE(modem.is_open()) << c.label;
    ASSERT_EQ(modem.closes, 1) << c.label;
    EXPECT_EQ(modem.closed_after[0], modem.written.size()) << c.label;
    if (modem.dials() > 0) {
        ASSERT_EQ(modem.commands.back(), "ATH0") << c.label;
        EXPECT_GE(modem.close_ms[0], modem.command_ms.back() + modem.ok_after_ms) << c.label << ": closed before the OK";
    }
    EXPECT_FALSE(h.has_file("telvix.log")) << c.label;
    EXPECT_FALSE(reached(Step::TIMER_START)) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Waits, EscapeFrom,
    ::testing::Combine(::testing::Values(
        // Nothing dialed yet: neither "ATH0" nor the set-up string goes out.
        EscCase{"first_preparation_pause", "", [](auto& m) { return m.commands.size() == 1; }, false,
                Step::DIAL_ABORT, Step::BACK, "ATZ\r"},
        EscCase{"third_preparation_pause", "", [](auto& m) { return m.commands.size() == 3; }, false,
                Step::DIAL_ABORT, Step::BACK, "Q0\r"},
        EscCase{"dial_wait", "", [](auto& m) { return m.dials() == 1; }, false, Step::DIAL, Step::INIT,
                "ATDT5551234\r\r" + HANG_UP},
        EscCase{"result_wait", "",
                [](auto&) { return row_has(25, " Lift phone & press ENTER upon answer."); }, false, Step::DIAL_1,
                Step::INIT, "ATDT5551234\r\r" + HANG_UP},
        EscCase{"busy_message", "BUSY", [](auto&) { return row_has(25, "Busy!"); }, false, Step::REDIAL,
                Step::SCROLL, "ATDT5551234\r\r" + HANG_UP},
        EscCase{"no_dialtone_message", "NO DIALTONE", [](auto&) { return row_has(25, "No dial tone..."); },
                false, Step::DIAL_4, Step::SCROLL, "ATDT5551234\r\r" + HANG_UP},
        // A redial's preparation: the call was dialed on its first attempt.
        EscCase{"redial_preparation_pause", "BUSY", [](auto& m) { return m.commands.size() == 5; }, false,
                Step::DIAL_ABORT, Step::BACK, "ATDT5551234\r\rATZ\r" + HANG_UP},
        // The answer hangs up too; ESC in its pause then skips the timer.
        EscCase{"answer_pause", "", nullptr, true, Step::CONNECTED, Step::INIT, "ATDT5551234\r\r" + HANG_UP},
        // A CONNECT read but not yet acted on: the modem is online all the
        // same, and only the escape sequence reaches it.
        EscCase{"result_wait_after_connect", "CONNECT", [](auto& m) { return m.online; }, false, Step::DIAL_1,
                Step::INIT, "ATDT5551234\r\r" + DATA_HANG_UP}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<EscCase, bool>>& i) {
        return std::string(std::get<0>(i.param).label) + (std::get<1>(i.param) ? "_right_button" : "_esc");
    });

// A signal ends the program from inside whatever wait it is in (the terminal
// layer calls end_program there). A call that has been dialed is hung up
// before the line is released, at once: the end does not wait for the modem.
TEST_F(DialFixture, EndOfTheProgramHangsUpADialedCallAtOnce) {
    struct Case {
        const char* label;
        const char* dial_reply;
        bool answer;                 // ENTER at the prompt
        std::function<bool()> when;
        std::string tail;            // the last bytes on the line
    };
    const Case cases[] = {
        {"preparation", "", false, [] { return row_has(25, "Preparing your modem..."); }, "ATZ\r"},
        {"result_wait", "", false, [] { return row_has(25, "Lift phone"); }, "ATDT5551234\r\r" + HANG_UP},
        {"busy_message", "BUSY", false, [] { return row_has(25, "Busy!"); }, "ATDT5551234\r\r" + HANG_UP},
        // hung up and closed at the answer: nothing more
        {"call_timer", "", true, [] { return row_has(25, "Call timer"); }, "ATDT5551234\r\r" + HANG_UP},
        // A connected modem would pass the hang-up on as data, and its escape
        // takes seconds: nothing is sent, the close drops DTR.
        {"connected", "CONNECT", false, [this] { return modem.online; }, "ATDT5551234\r\r"},
    };
    for (const Case& c : cases) {
        modem.written.clear();
        path().clear();
        if (*c.dial_reply) modem.on_dial(c.dial_reply, 1000);
        if (c.answer) key_on_prompt(tk::K_ENTER);
        int64_t ended_at = -1;
        when_seen(c.when, [&] {
            ended_at = now_ms();
            plat::end_program(143);
        });
        try {
            run_from(Step::DIALNUM);
            ADD_FAILURE() << c.label << ": the program did not end";
        } catch (const plat::ProgramEnded& e) {
            EXPECT_EQ(e.status, 143) << c.label;
        }
        ASSERT_GE(modem.written.size(), c.tail.size()) << c.label;
        EXPECT_EQ(modem.written.substr(modem.written.size() - c.tail.size()), c.tail) << c.label;
        EXPECT_EQ(now_ms(), ended_at) << c.label;
        modem.close();
    }
}

TEST_F(DialFixture, EnterEndsAPreparationPauseAtOnce) {
    h.input.key_when([&] { return modem.commands.size() == 1; }, tk::K_ENTER);
    key_on_prompt(tk::K_ESC);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    ASSERT_GE(modem.command_ms.size(), 3u);
    EXPECT_EQ(modem.command_ms[1] - modem.command_ms[0], 0);      // ATH0 at once
    EXPECT_EQ(modem.command_ms[2] - modem.command_ms[1], 1000);   // the next pause runs its second
}

TEST_F(DialFixture, OtherKeysAreDroppedAndThePauseGoesOn) {
    h.input.key_when([&] { return modem.commands.size() == 1; }, 'x');
    h.input.key(tk::K_F1);
    h.input.key(' ');
    key_on_prompt(tk::K_ESC);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_EQ(modem.command_ms[1] - modem.command_ms[0], 1000);
    EXPECT_EQ(modem.command_ms[2] - modem.command_ms[1], 1000);
}

TEST_F(DialFixture, EnterInTheDialWaitShowsThePromptAndASecondEnterAnswers) {
    int64_t dialed = 0, prompted = 0;
    h.input.key_when([&] { return modem.dials() == 1 && (dialed = now_ms()); }, tk::K_ENTER);
    when_seen([] { return row_has(25, "Lift phone"); }, [&] { prompted = now_ms(); });
    h.input.key(tk::K_ENTER);
    h.input.key_after_ms(5000, tk::K_ESC);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_EQ(prompted, dialed);
    EXPECT_EQ(count(Step::CONNECTED), 1);
    EXPECT_TRUE(h.has_file("telvix.log"));
}

TEST_F(DialFixture, EnterDuringARedialMessageRedialsAtOnce) {
    modem.on_dial("NO CARRIER", 1000);
    int64_t shown = 0;
    h.input.key_when([&] { return row_has(25, "No answer...") && (shown = now_ms()); }, tk::K_ENTER);
    key_on_prompt(tk::K_ESC);   // the second attempt's prompt
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    ASSERT_EQ(modem.commands.size(), 9u);   // two attempts and the hang-up
    EXPECT_EQ(modem.commands[4], "ATZ");
    EXPECT_EQ(modem.command_ms[4], shown);
    EXPECT_EQ(app::TRY, 2);
}

TEST_F(DialFixture, ShortOrNegativePausesLastOneSecond) {
    for (int d : {0, -3, 1}) {
        app::DLAY = d;
        int64_t before = now_ms();
        app::PAUSE();
        EXPECT_EQ(now_ms() - before, 1000) << d;
        EXPECT_EQ(app::DLAY, 0);
        EXPECT_EQ(app::ABORT, 0);
    }
}

TEST_F(DialFixture, PauseThroughMidnightEnds) {
    h.clock.set(1993, 12, 31, 23, 59, 59);
    app::DLAY = 3;
    int64_t before = now_ms();
    app::PAUSE();
    EXPECT_EQ(now_ms() - before, 3000);
    EXPECT_DOUBLE_EQ(app::DONE, 86399.0 + 3);
    EXPECT_EQ(h.clock.now().day, 1);
    EXPECT_EQ(text_at(tk::screen(), 25, 61, 19), "\xB3 Time: 12:OO:O2 am");
    EXPECT_EQ(text_at(tk::screen(), 25, 41, 18), "\xB3  January 1, 1994");
}

// The modem that never raises DSR, a speed or a port the line does not
// have, a line that fails on the first command: the modem message, two
// bells, and only ENTER leaves it, for the restart point.
struct ModemOffCase {
    const char* label;
    std::function<void(plat::headless::FakeModem&)> arrange;
};

class ModemOff : public DialFixture, public ::testing::WithParamInterface<ModemOffCase> {};

TEST_P(ModemOff, MessageUntilEnterThenRestart) {
    GetParam().arrange(modem);
    key_on_row(25, "Modem doesn't respond", 'x');
    h.input.key(tk::K_ESC);
    h.input.key(' ');
    h.input.key(tk::K_ENTER);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT) << GetParam().label;
    EXPECT_EQ(path()[path().size() - 2], Step::MODEMOFF);
    EXPECT_EQ(count(Step::MODEMOFF), 1);
    EXPECT_TRUE(h.input.script_empty());   // the other keys were taken and dropped
    EXPECT_EQ(h.display.bells, 2);
    EXPECT_EQ(row(24), std::string(80, '\xB0'));
    EXPECT_EQ(row(25), std::string(app::MODEMOFF_TEXT) + " ");
    EXPECT_EQ(tk::screen().at(25, 1).attr, 31);
    EXPECT_FALSE(h.has_file("telvix.log"));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ModemOff,
    ::testing::Values(ModemOffCase{"no_dsr", [](auto& m) { m.dsr = false; }},
                      ModemOffCase{"speed_not_accepted", [](auto&) { app::BAUD_S = "2500"; }},
                      ModemOffCase{"no_such_port", [](auto&) { app::PORT_S = "3"; }},
                      ModemOffCase{"line_drops_at_the_first_command",
                                   [](auto& m) {
                                       on_step() = [&m](Step s) {
                                           if (s == Step::INITMODEM) m.hang_up_now();
                                       };
                                   }}),
    [](const ::testing::TestParamInfo<ModemOffCase>& i) { return std::string(i.param.label); });

// The line's reason stands on row 24, cut to the row; the message on row 25
// is the same as without one.
TEST_F(DialFixture, ModemOffShowsTheLinesReasonOnRow24) {
    const std::string hint = "/dev/ttyACM0: Permission denied (is your user in the dialout group?)";
    const std::string long_one = "/dev/serial/by-id/" + std::string(70, 'x') + ": No such file or directory";
    for (const std::string& why : {hint, long_one}) {
        SCOPED_TRACE(why);
        modem.dsr = false;
        modem.why = why;
        key_on_row(25, "Modem doesn't respond", tk::K_ENTER);
        EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
        const std::string shown = why.substr(0, 78);
        EXPECT_EQ(row(24), " " + shown + std::string(79 - shown.size(), ' '));
        EXPECT_EQ(tk::screen().at(24, 2).attr, 31);
        EXPECT_EQ(row(25), std::string(app::MODEMOFF_TEXT) + " ");
    }
}

// A word about the line stands at the right of row 24 while the call is set
// up: beside the entry's note, or on a cleared row when there is none. A
// notice is known before the open; a caution only once the line is open
// (and a closed line gives none).
TEST_F(DialFixture, AWordAboutTheLineStandsAtTheRightOfRow24) {
    struct Case {
        const char* what;
        std::string plat::headless::FakeModem::*field;
        std::string word;
    };
    const Case cases[] = {
        {"notice", &plat::headless::FakeModem::notice, "Demo: the modem is simulated"},
        {"caution", &plat::headless::FakeModem::warning, "no lock file (/var/lock missing, /run/lock not writable)"},
    };
    for (const Case& c : cases) {
        for (const std::string note : {"the simulator", ""}) {
            SCOPED_TRACE(std::string(c.what) + ", note '" + note + "'");
            modem.notice.clear();
            modem.warning.clear();
            modem.*c.field = c.word;
            app::DESC[1] = note;
            std::string seen;
            int attr = 0;
            when_seen([] { return row_has(25, "Preparing your modem..."); }, [&] {
                seen = row(24);
                attr = tk::screen().at(24, 80 - static_cast<int>(c.word.size())).attr;
            });
            h.input.key_when([] { return row_has(25, "Preparing your modem..."); }, tk::K_ESC);
            run_from(Step::DIALNUM);
            const std::string left = note.empty() ? "" : " " + note;
            EXPECT_EQ(seen, left + std::string(80 - left.size() - c.word.size() - 1, ' ') + c.word + " ");
            EXPECT_EQ(attr, 31);
        }
    }
}

TEST_F(DialFixture, MessageTextIs79Characters) { EXPECT_EQ(std::string(app::MODEMOFF_TEXT).size(), 79u); }

TEST_F(DialFixture, NoSerialPortAtAllIsTheModemMessage) {
    h.use_serial(nullptr);
    key_on_row(25, "Modem doesn't respond", tk::K_ENTER);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_EQ(count(Step::MODEMOFF), 1);
}

TEST_F(DialFixture, LineFailingInTheResultWaitKeepsWaitingWithoutSpinning) {
    modem.on_dial("", 0);
    modem.echo = true;   // the dial's echo is the first reply the result wait reads
    bool dropped = false;
    on_step() = [&](Step s) {
        // Once the first replies have been read, the line goes.
        if (s == Step::DIAL_1 && !dropped && app::trap() == app::Trap::RESULT_WAIT) {
            modem.hang_up_now();
            dropped = true;
        }
    };
    key_at(60000, tk::K_ESC);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_TRUE(dropped);
    EXPECT_GT(count(Step::RESULT_WAIT), 0);
    // Every failed pass waited: about ten passes a second, not thousands.
    EXPECT_LT(count(Step::RESULT_WAIT), 60 * 20);
}

// The waits of a call sleep until the clock on row 25 turns to its next
// second, a key or (in the result wait) the modem's bytes: ten seconds of
// a silent modem are about ten wake-ups that show the clock's seconds, and
// a reply is read when it arrives, not at the next tick.
TEST_F(DialFixture, ResultWaitWakesOncePerSecondAndForTheReply) {
    h.clock.advance_ms(370);   // the clock's seconds do not begin at a wait
    int waits = 0;
    std::vector<std::string> times;
    when_seen([] { return row_has(25, " Lift phone & press ENTER upon answer."); },
              [&] { waits = h.waiter.waits; });
    h.input.key_after_ms(10000, tk::K_ESC);
    on_step() = [&](Step s) {
        if (s == Step::DIAL_1 && waits > 0) times.push_back(text_at(tk::screen(), 25, 61, 19));
    };
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    const int woken = h.waiter.waits - waits;
    EXPECT_GE(woken, 10);
    EXPECT_LE(woken, 12) << "the result wait polls instead of sleeping";
    // The wake-ups show the clock's seconds one after the other.
    times.erase(std::unique(times.begin(), times.end()), times.end());
    EXPECT_GE(times.size(), 10u);
}

TEST_F(DialFixture, ResultWaitReadsTheReplyWhenItArrives) {
    modem.on_dial("BUSY", 2650);   // 2 s of the dial wait, then 650 ms into the result wait
    int64_t dialed = 0, busy = 0;
    h.input.key_when([&] { return modem.dials() == 1 && (dialed = now_ms()) >= 0; }, 'x');
    h.input.key_when([&] { return row_has(25, "Busy!") && (busy = now_ms()) > 0; }, tk::K_ESC);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::SCROLL);
    EXPECT_EQ(busy - dialed, 2650);
}

TEST_F(DialFixture, PausesAndTheCallTimerWakeOncePerSecond) {
    h.clock.advance_ms(250);
    app::DLAY = 5;
    int waits = h.waiter.waits;
    app::PAUSE();
    EXPECT_LE(h.waiter.waits - waits, 6) << "a 5-second pause";

    key_at(20000, tk::K_ESC);
    waits = h.waiter.waits;
    EXPECT_EQ(run_from(Step::TIMER_START), Step::INIT);
    EXPECT_TRUE(reached(Step::CALL_END));
    EXPECT_GE(h.waiter.waits - waits, 20);
    EXPECT_LE(h.waiter.waits - waits, 22) << "20 seconds of the call timer";
}

TEST_F(DialFixture, LaterAttemptFailingToSendGoesBackToTheResultWait) {
    modem.on_dial("BUSY", 1000);
    on_step() = [&](Step s) {
        if (s == Step::REDIAL) modem.hang_up_now();
    };
    std::string row25;
    h.input.key_when([&] { return reached(Step::RESULT_WAIT) && !(row25 = row(25)).empty(); }, tk::K_ESC);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_EQ(count(Step::MODEMOFF), 0);
    EXPECT_EQ(modem.dials(), 1u);
    EXPECT_EQ(row25.substr(0, 24), " Preparing your modem...");   // the screen left as it was
}

}  // namespace
}  // namespace dialtest

namespace dialtest {
namespace {

// The trap in force as each step of a whole call begins: the main screen's
// until the open, the modem screen's until a pass of the result wait finds
// bytes, the result wait's through every later attempt, the restart point's
// from the answer on, then the ones of the call log's test open, creation
// and append.
TEST_F(DialFixture, TrapInForceAlongACall) {
    using app::Trap;
    // The replies to the preparation are the preparation's to read: nothing
    // reaches the result wait before the dial's result.
    modem.on_dial("BUSY", 3000);
    modem.on_dial("CONNECT", 3000);
    std::vector<std::pair<Step, Trap>> seen;
    on_step() = [&](Step s) {
        std::pair<Step, Trap> p{s, app::trap()};
        if (seen.empty() || seen.back() != p) seen.push_back(p);
    };
    h.input.key_when([] { return row_has(25, "Call timer"); }, tk::K_ESC);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    const std::vector<std::pair<Step, Trap>> expected = {
        {Step::DIALNUM, Trap::MENUERR},       {Step::SET4DIAL, Trap::MENUERR},
        {Step::INITMODEM, Trap::MODEMOFF},    {Step::DIAL, Trap::MODEMOFF},
        {Step::DIAL_1, Trap::MODEMOFF},       {Step::DIAL_1, Trap::RESULT_WAIT},
        {Step::DIAL_2, Trap::RESULT_WAIT},    {Step::REDIAL, Trap::RESULT_WAIT},
        {Step::INITMODEM, Trap::RESULT_WAIT}, {Step::DIAL, Trap::RESULT_WAIT},
        {Step::DIAL_1, Trap::RESULT_WAIT},    {Step::CONNECTED, Trap::RESULT_WAIT},
        {Step::TIMER_START, Trap::RESTART},   {Step::MAINLOOP, Trap::RESTART},
        {Step::CALL_END, Trap::RESTART},      {Step::DONEERR, Trap::DONEERR},
        {Step::DONEERR_1, Trap::DONEERR},     {Step::FINISHED, Trap::BADPGM},
        {Step::INIT, Trap::MENUERR},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(app::step_name(seen[i].first), std::string(app::step_name(expected[i].first))) << i;
        EXPECT_EQ(static_cast<int>(seen[i].second), static_cast<int>(expected[i].second))
            << i << " " << app::step_name(seen[i].first);
    }
}

// Going back to the main list from a call leaves the last trap in force;
// the line failing before the result wait has read anything is still the
// modem screen's.
class TrapLeft;
struct LeftTrapCase {
    const char* label;
    void (*arrange)(TrapLeft&);
    Step last;
    app::Trap trap;
};

class TrapLeft : public DialFixture, public ::testing::WithParamInterface<LeftTrapCase> {
public:
    plat::headless::ScriptedInput& input() { return h.input; }
    plat::headless::FakeModem& line() { return modem; }
    void esc_on_row_25(const std::string& text) { key_on_row(25, text, tk::K_ESC); }
};

TEST_P(TrapLeft, AfterTheCall) {
    GetParam().arrange(*this);
    EXPECT_EQ(run_from(Step::DIALNUM), GetParam().last) << GetParam().label;
    EXPECT_EQ(static_cast<int>(app::trap()), static_cast<int>(GetParam().trap)) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, TrapLeft,
    ::testing::Values(
        LeftTrapCase{"abort_in_the_first_preparation",
                     [](TrapLeft& f) { f.esc_on_row_25("Preparing your modem..."); }, Step::BACK,
                     app::Trap::MODEMOFF},
        LeftTrapCase{"give_up_after_busy",
                     [](TrapLeft& f) {
                         f.line().on_dial("BUSY", 1000);
                         f.esc_on_row_25("Busy!");
                     },
                     Step::SCROLL, app::Trap::RESULT_WAIT},
        LeftTrapCase{"line_drops_before_any_reply",
                     [](TrapLeft& f) {
                         plat::headless::FakeModem* m = &f.line();
                         on_step() = [m](Step s) {
                             if (s == Step::DIAL_1) m->hang_up_now();
                         };
                         f.input().key_when([] { return row_has(25, "Modem doesn't respond"); }, tk::K_ENTER);
                     },
                     Step::INIT, app::Trap::MODEMOFF}),
    [](const ::testing::TestParamInfo<LeftTrapCase>& i) { return std::string(i.param.label); });

}  // namespace
}  // namespace dialtest
