// Whole calls through a pair of real software modems: the program dials on
// the caller's device, the test answers, refuses or ignores the call on the
// callee's. What the modems do is written down in iaxmodem_pair.h.
//
// Left out where iaxmodem is not installed or the tests do not run as root,
// which iaxmodem needs (see skip.h). Each test takes its own modems, ports
// and files, so they run side by side; each takes from some seconds to a
// quarter of a minute, as the modems' own pace needs.
#include <chrono>
#include <iostream>
#include <memory>
#include <string>

#include "e2e/harness.h"
#include "e2e/iaxmodem_pair.h"
#include "e2e/workdir.h"
#include "skip.h"

namespace {

using iax::Clock;

const char* const MAIN_SCREEN = "ENTER=dial  F1=options  ESC=done";
const char* const LIFT_PHONE = " Lift phone & press ENTER upon answer.";
const char* const CALL_TIMER = "Call timer: ";

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

// A time shown with its zeros as the letter O, as digits again.
std::string digits(std::string shown) {
    for (char& c : shown)
        if (c == 'O') c = '0';
    return shown;
}

double seconds_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

class IaxModemPair : public ::testing::Test {
protected:
    std::unique_ptr<iax::Pair> pair;
    std::unique_ptr<e2e::Session> s;
    std::string work, locks;

    void SetUp() override {
        if (std::string why = iax::unavailable(); !why.empty()) TELVIX_SKIP() << why;
        pair = std::make_unique<iax::Pair>();
        ASSERT_FALSE(pair->dir().empty()) << "no directory for the modems";
        ASSERT_TRUE(pair->start()) << pair->logs();
        const iax::ProgramDir p =
            iax::program_dir(pair->dir(), pair->caller().device(), "Callee\r\nthe other iaxmodem\r\n555-1234\r\n");
        work = p.work;
        locks = p.locks;
        s = std::make_unique<e2e::Session>(e2e::binary("telvix"), p.options);
        ASSERT_TRUE(s->wait_text(10, MAIN_SCREEN));
    }

    void TearDown() override {
        // The program first, so that it lets go of the caller's device.
        s.reset();
        pair.reset();
    }

    std::string window_line(int row) { return s->text(row, 55, 19); }
    std::string row25() { return s->row_text(25); }
    bool lock_held() {
        std::error_code ec;
        for (const auto& e : iax::fs::directory_iterator(locks, ec))
            if (e.path().filename().string().rfind("LCK..", 0) == 0) return true;
        return false;
    }

    // ENTER on the entry; the callee rings.
    ::testing::AssertionResult dial_until_the_callee_rings() {
        const size_t from = pair->callee().mark();
        s->type(e2e::keys::Enter);
        if (auto r = s->wait_text(25, "Dialing...", 2); !r) return r;
        return pair->callee().wait_for("RING", from, 20000);
    }

    ::testing::AssertionResult back_on_the_main_list() {
        return s->wait_until(
            [&] { return contains(s->row_text(10), MAIN_SCREEN) && !contains(window_line(20), "Try #"); },
            "the main list without the dialing window", 15000);
    }

    void end_program() {
        EXPECT_TRUE(e2e::esc_ends(*s));
    }
};

// The callee takes the call: CONNECT reaches the program, which hands the
// line over for two seconds, hangs the modem up and times the call; ESC ends
// it and the call log gets its heading and the call's record. The caller's
// modem, online after CONNECT, is hung up for real: the callee reports NO
// CARRIER.
TEST_F(IaxModemPair, SlowCallAnsweredByTheCallee) {
    ASSERT_TRUE(dial_until_the_callee_rings());
    const size_t from = pair->callee().mark();
    pair->callee().send("ATA");
    ASSERT_TRUE(pair->callee().wait_for("CONNECT", from, 20000)) << pair->logs();
    const auto connected = Clock::now();
    const size_t connected_at = pair->callee().mark();
    // Until the hand-over is over the prompt stays; then the timer runs.
    ASSERT_TRUE(s->wait_text(25, CALL_TIMER, 2, 15000)) << pair->logs();
    const auto timer_shown = Clock::now();
    EXPECT_TRUE(pair->callee().wait_for("NO CARRIER", connected_at, 15000)) << pair->logs();
    EXPECT_EQ(s->text(25, 22, 17), " \xB3 ESC when done ") << s->dump();
    EXPECT_FALSE(lock_held()) << "the line stays open in the call timer";
    ASSERT_TRUE(s->wait_until([&] { return digits(s->text(25, 14, 8)) >= "00:00:02"; }, "the timer counting"));
    s->type(e2e::keys::Esc);
    ASSERT_TRUE(back_on_the_main_list());

    const std::string log = iax::slurp(work + "/telvix.log");
    const std::string header1 = " Name" + std::string(41, ' ') + "Date           Time       Length\r\n";
    // A new log is UTF-8.
    std::string header2 = " ";
    for (int i = 0; i < 78; ++i) header2 += "═";
    header2 += "\r\n";
    ASSERT_EQ(log.size(), header1.size() + header2.size() + 81) << log;
    EXPECT_EQ(log.substr(0, header1.size() + header2.size()), header1 + header2);
    const std::string record = log.substr(header1.size() + header2.size());
    EXPECT_EQ(record.substr(0, 42), " Callee" + std::string(35, ' ')) << record;
    EXPECT_EQ(record.substr(71, 6), "OO:OO:") << record;
    EXPECT_GE(digits(record.substr(71, 8)), "00:00:02") << record;
    EXPECT_EQ(record.substr(79), "\r\n");
    const double handover = seconds_between(connected, timer_shown);
    RecordProperty("seconds_from_the_callees_connect_to_the_timer", std::to_string(handover));
    std::cout << "seconds from the callee's CONNECT to the call timer: " << handover << "\n";
    end_program();
}

// The callee refuses the ringing call with ATH0: the program gets a real BUSY,
// shows its message and redials, and the callee rings again. (A redial that
// comes within the callee's 5 s after its ATH0 meets NO DIALTONE first, and
// is redialed in turn.)
TEST_F(IaxModemPair, SlowBusyFromTheCalleeThenTheRedialRingsAgain) {
    ASSERT_TRUE(dial_until_the_callee_rings());
    ASSERT_TRUE(pair->callee().command("ATH0"));
    ASSERT_TRUE(s->wait_text(25, "Busy!  I'll try again.", 2, 15000)) << pair->logs();
    const size_t from = pair->callee().mark();
    ASSERT_TRUE(s->wait_until([&] { return !contains(window_line(20), "Try #1"); }, "the redial", 15000));
    ASSERT_TRUE(pair->callee().wait_for("RING", from, 30000)) << s->dump() << pair->logs();
    EXPECT_TRUE(contains(window_line(18), "Dialing from list")) << s->dump();
    s->type(e2e::keys::Esc);
    ASSERT_TRUE(back_on_the_main_list());
    end_program();
}

// An off-hook callee: the dial meets NO DIALTONE at once, the program shows
// its message; ESC in it goes back to the list. The callee never rang.
TEST_F(IaxModemPair, SlowNoDialToneFromAnOffHookCallee) {
    ASSERT_TRUE(pair->callee().command("ATH1"));
    const size_t from = pair->callee().mark();
    s->type(e2e::keys::Enter);
    ASSERT_TRUE(s->wait_text(25, "No dial tone...  I'll try again.", 2, 20000)) << pair->logs();
    s->type(e2e::keys::Esc);
    ASSERT_TRUE(back_on_the_main_list());
    EXPECT_FALSE(lock_held());
    EXPECT_FALSE(contains(pair->callee().heard().substr(from), "RING")) << pair->callee().heard();
    end_program();
}

// ESC while the callee rings: the program hangs its modem up, so the callee
// stops ringing. It rings every 5 s while a call stands, so a window of
// 6 s without a RING, starting 6 s after the ESC, shows it has stopped.
TEST_F(IaxModemPair, SlowEscWhileTheCalleeRingsStopsTheRinging) {
    ASSERT_TRUE(dial_until_the_callee_rings());
    ASSERT_TRUE(s->wait_text(25, LIFT_PHONE, 1));
    const auto esc = Clock::now();
    s->type(e2e::keys::Esc);
    ASSERT_TRUE(back_on_the_main_list());
    iax::Line& callee = pair->callee();
    while (Clock::now() < esc + std::chrono::seconds(6)) callee.pump(100);
    const size_t rings_before = callee.rings().size();
    while (Clock::now() < esc + std::chrono::seconds(12)) callee.pump(100);
    EXPECT_EQ(callee.rings().size(), rings_before) << "the callee still rings: " << callee.heard();
    double last = -1;
    for (const auto& t : callee.rings()) last = seconds_between(esc, t);
    RecordProperty("seconds_from_esc_to_the_last_ring", std::to_string(last));
    std::cout << "seconds from ESC to the callee's last RING: " << last << "\n";
    end_program();
}

// ESC in the busy message: back on the list, the device is free for another
// program (it can open it and lock it) until the next call opens it again.
TEST_F(IaxModemPair, SlowDeviceFreeAfterGivingUpInARedialMessage) {
    ASSERT_TRUE(dial_until_the_callee_rings());
    ASSERT_TRUE(lock_held());
    ASSERT_TRUE(pair->callee().command("ATH0"));
    ASSERT_TRUE(s->wait_text(25, "Busy!  I'll try again.", 2, 15000)) << pair->logs();
    s->type(e2e::keys::Esc);
    ASSERT_TRUE(back_on_the_main_list());
    EXPECT_FALSE(lock_held()) << "the lock file stays while the list waits";
    EXPECT_TRUE(iax::device_free(pair->caller().device())) << "another program cannot lock the modem";

    s->type(e2e::keys::Enter);
    ASSERT_TRUE(s->wait_text(25, "Preparing your modem...", 2));
    EXPECT_TRUE(s->wait_until([&] { return lock_held(); }, "the next call's lock"));
    s->type(e2e::keys::Esc);
    ASSERT_TRUE(back_on_the_main_list());
    EXPECT_FALSE(lock_held());
    end_program();
}

}  // namespace
