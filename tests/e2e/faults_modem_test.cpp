// Faults around a call on the software modem: the modem's device going away,
// signals, a resized terminal and a second program on the same device.
#include <sys/file.h>

#include <cstring>
#include <iostream>
#include <memory>

#include "e2e/faults_support.h"

namespace {

using faults::CallSetup;
using faults::CALL_TIMER;
using faults::Dir;
using faults::back_to_main;
using faults::count_of;
using faults::dial;
using faults::dial_to_result_wait;
using e2e::esc_ends;

// The modem's arguments for a modem that never answers a dial.
const std::vector<std::string> SILENT = {"--script", "SILENT", "--delay-ms", "200"};

// From the result wait: ENTER takes the call as answered; a second one cuts
// short the pause before the timer starts (the timer itself drops it).
::testing::AssertionResult answer(e2e::Session& s) {
    s.type("\r\r");
    return s.wait_text(25, CALL_TIMER, 2, 10000);
}

std::string timer(e2e::Session& s) { return s.text(25, 14, 8); }

// The timer shows a later time than it does now.
::testing::AssertionResult timer_moves_on(e2e::Session& s) {
    const std::string then = timer(s);
    return s.wait_until([&] { return s.text(25, 2, 12) == CALL_TIMER && timer(s) != then; },
                        "the timer to count on from " + then, 5000);
}

// The program's process, found among this test's children.
pid_t program_pid(const std::set<pid_t>& before = {}) { return faults::started_since("telvix", before); }

// Another descriptor on the device can take an exclusive lock on it: no
// process holds it any longer.
bool device_free(const std::string& device) {
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return ok;
}

// Processor time over a second of waiting, in clock ticks.
long ticks_over_a_second(e2e::Session& s, pid_t pid) {
    const long before = faults::cpu_ticks(pid);
    s.settle(1000);
    return faults::cpu_ticks(pid) - before;
}

const long TICKS_PER_SECOND = ::sysconf(_SC_CLK_TCK);

// ---------------------------------------------------------------- the device goes away

// The simulator closes its side as the dial command arrives, before the
// program has read a byte of the call: the open link fails under the modem
// trap, so the modem message comes, and ENTER restarts.
TEST(FaultsModemE2E, DeviceGoneAtTheDialGivesTheModemMessage) {
    CallSetup c({"--script", "SILENT", "--delay-ms", "200", "--hangup-after-dials", "1"});
    e2e::Session s(e2e::binary("telvix"), c.options());
    ASSERT_TRUE(dial(s, c));
    ASSERT_TRUE(s.wait_text(25, faults::MODEM_MESSAGE, 1));
    s.type(e2e::keys::Enter);
    ASSERT_TRUE(back_to_main(s));
    EXPECT_TRUE(c.locks().empty()) << "the restart gives the device up";
    EXPECT_TRUE(esc_ends(s));
    EXPECT_FALSE(c.dir.has("telvix.log"));
}

// The simulator is killed while the program waits for the result: the wait
// goes on without spinning, ESC still leaves it, and the main screen comes
// back with the device given up.
TEST(FaultsModemE2E, DeviceGoneInTheResultWaitKeepsTheProgramResponsive) {
    CallSetup c(SILENT);
    e2e::Session s(e2e::binary("telvix"), c.options());
    const pid_t pid = program_pid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(dial_to_result_wait(s, c));
    // The replies to the preparation are read in the first passes.
    s.settle(300);
    c.modem->stop(SIGKILL);
    s.settle(300);
    EXPECT_TRUE(s.running());
    EXPECT_EQ(s.text(25, 1, 38), faults::LIFT_PHONE) << s.dump();
    EXPECT_LT(ticks_over_a_second(s, pid), TICKS_PER_SECOND / 2) << "the wait spins on the dead line";
    s.type(e2e::keys::Esc);
    ASSERT_TRUE(back_to_main(s));
    EXPECT_TRUE(c.locks().empty());
    EXPECT_TRUE(esc_ends(s));
    EXPECT_FALSE(c.dir.has("telvix.log"));
}

// During the call timer the link is closed already: the simulator going
// away changes nothing, the timer counts on and the call is logged.
TEST(FaultsModemE2E, DeviceGoneDuringTheCallTimerChangesNothing) {
    CallSetup c(SILENT);
    e2e::Session s(e2e::binary("telvix"), c.options());
    ASSERT_TRUE(dial_to_result_wait(s, c));
    ASSERT_TRUE(answer(s));
    c.modem->stop(SIGKILL);
    ASSERT_TRUE(timer_moves_on(s));
    s.type(e2e::keys::Esc);
    ASSERT_TRUE(back_to_main(s));
    const std::string log = c.dir.read("telvix.log");
    ASSERT_GE(log.size(), 81u);
    EXPECT_EQ(log.substr(log.size() - 81, 7), " Adams ") << log;
    EXPECT_TRUE(esc_ends(s));
}

// ---------------------------------------------------------------- signals

// The call log as the program writes it: the two heading lines, then whole
// records of 79 characters, every line ended by CR LF.
::testing::AssertionResult whole_log(const std::string& log) {
    size_t pos = 0, line = 0;
    while (pos < log.size()) {
        size_t end = log.find("\r\n", pos);
        if (end == std::string::npos) return ::testing::AssertionFailure() << "a line without its end at " << pos;
        // Characters, not bytes: the log is UTF-8.
        size_t len = 0;
        for (size_t i = pos; i < end; ++i) len += (static_cast<unsigned char>(log[i]) & 0xC0) != 0x80;
        const size_t want = line == 0 ? 78 : 79;
        if (len != want)
            return ::testing::AssertionFailure() << "line " << line + 1 << " has " << len << " characters";
        pos = end + 2;
        ++line;
    }
    return ::testing::AssertionSuccess();
}

std::string log_with_one_call() {
    std::string header1 = " Name" + std::string(41, ' ') + "Date           Time       Length";
    std::string header2 = " " + std::string(78, '\xCD');
    std::string record = " Baker" + std::string(31, ' ') + std::string(5, ' ') + "Jan  5, 1993   " +
                         " 9:O5:33 am   OO:O1:O2";
    return header1 + "\r\n" + header2 + "\r\n" + record + "\r\n";
}

struct SignalCase {
    int sig;
    bool in_timer;   // else in the result wait, with the link open
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << strsignal(c.sig) << (c.in_timer ? " in the call timer" : " in the result wait");
}

class SignalDuringCall : public ::testing::TestWithParam<SignalCase> {};

// The program ends with the terminal restored, the modem hung up and the
// device released, and leaves the call log as it was: a call cut short by a
// signal is not logged.
TEST_P(SignalDuringCall, RestoresTheTerminalAndReleasesTheDevice) {
    const SignalCase& k = GetParam();
    CallSetup c(SILENT);
    if (k.in_timer) c.dir.write("telvix.log", log_with_one_call());
    e2e::Session s(e2e::binary("telvix"), c.options());
    const pid_t pid = program_pid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(dial_to_result_wait(s, c));
    if (k.in_timer) {
        ASSERT_TRUE(answer(s));
        ASSERT_TRUE(timer_moves_on(s));
    } else {
        EXPECT_TRUE(faults::holds(pid, c.modem->path()));
        ASSERT_EQ(c.locks().size(), 1u);
        EXPECT_EQ(faults::lock_holder(c.lockdir + "/" + c.locks()[0]), pid);
    }
    s.signal(k.sig);
    EXPECT_EQ(s.wait_exit(), 128 + k.sig);
    EXPECT_TRUE(s.line_mode()) << "the terminal is left in raw mode";
    EXPECT_TRUE(s.screen_modes_restored());
    EXPECT_TRUE(c.locks().empty()) << "the lock file is left behind";
    EXPECT_TRUE(device_free(c.modem->path()));
    // Hung up at the answer, or by the end of the program: the last bytes
    // the modem got either way.
    auto hung_up = [&] {
        const std::string r = c.received();
        return r.size() >= 6 && r.substr(r.size() - 6) == "\rATH0\r";
    };
    EXPECT_TRUE(s.wait_until(hung_up, "the hang-up at the modem")) << c.received();
    if (k.in_timer) {
        EXPECT_EQ(c.dir.read("telvix.log"), log_with_one_call());
    } else {
        EXPECT_FALSE(c.dir.has("telvix.log"));
    }
    if (c.dir.has("telvix.log")) {
        EXPECT_TRUE(whole_log(c.dir.read("telvix.log")));
    }
}

INSTANTIATE_TEST_SUITE_P(FaultsModemE2E, SignalDuringCall,
                         ::testing::Values(SignalCase{SIGHUP, false}, SignalCase{SIGTERM, false},
                                           SignalCase{SIGHUP, true}, SignalCase{SIGTERM, true}),
                         [](const ::testing::TestParamInfo<SignalCase>& i) {
                             return std::string(i.param.sig == SIGHUP ? "Hangup" : "Terminate") +
                                    (i.param.in_timer ? "InTheTimer" : "InTheResultWait");
                         });

// ---------------------------------------------------------------- a small terminal

// Shrunk below 80 x 25 and enlarged again, in the result wait and in the
// timer: the link stays open through the first, the timer counts on after
// the second, and the call is logged as usual.
TEST(FaultsModemE2E, ShrunkTerminalKeepsTheCallGoing) {
    CallSetup c(SILENT);
    e2e::Session s(e2e::binary("telvix"), c.options());
    const pid_t pid = program_pid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(dial_to_result_wait(s, c));

    s.resize(20, 60);
    ASSERT_TRUE(s.wait_until([&] { return s.dump().find("please make it larger.") != std::string::npos; },
                             "the notice of the small terminal"));
    s.settle(300);
    EXPECT_TRUE(s.running());
    EXPECT_TRUE(faults::holds(pid, c.modem->path())) << "the device was closed";
    EXPECT_EQ(c.locks().size(), 1u);
    s.resize(25, 80);
    ASSERT_TRUE(s.wait_text(25, faults::LIFT_PHONE, 1));
    EXPECT_TRUE(faults::holds(pid, c.modem->path()));

    ASSERT_TRUE(answer(s));
    s.resize(24, 79);
    ASSERT_TRUE(s.wait_until([&] { return s.dump().find("please make it larger.") != std::string::npos; },
                             "the notice of the small terminal"));
    s.settle(1200);
    s.resize(25, 80);
    ASSERT_TRUE(s.wait_text(25, CALL_TIMER, 2));
    ASSERT_TRUE(timer_moves_on(s));
    EXPECT_NE(timer(s), "OO:OO:OO");

    s.type(e2e::keys::Esc);
    ASSERT_TRUE(back_to_main(s));
    const std::string log = c.dir.read("telvix.log");
    EXPECT_TRUE(whole_log(log));
    EXPECT_EQ(count_of(log, "\r\n"), 3u) << "the heading and one record";
    EXPECT_TRUE(esc_ends(s));
}

// ---------------------------------------------------------------- two programs, one modem

// Giving up in a redial message hangs the modem up and releases the device:
// while the main list waits, another program can open it and lock it; the
// next call opens it again.
TEST(FaultsModemE2E, GivingUpFreesTheDeviceUntilTheNextCall) {
    CallSetup c({"--script", "BUSY", "--delay-ms", "100"});
    e2e::Session s(e2e::binary("telvix"), c.options());
    const pid_t pid = program_pid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(dial(s, c));
    ASSERT_TRUE(s.wait_text(25, "Busy!  I'll try again.", 2));
    s.type(e2e::keys::Esc);
    ASSERT_TRUE(back_to_main(s));
    ASSERT_TRUE(s.wait_until([&] { return !faults::holds(pid, c.modem->path()); }, "the device given up"));
    EXPECT_TRUE(c.locks().empty()) << "the lock file is left while the list waits";
    EXPECT_TRUE(device_free(c.modem->path())) << "another program cannot lock the device";
    const std::string after_busy = c.received();
    ASSERT_GE(after_busy.size(), 6u);
    EXPECT_EQ(after_busy.substr(after_busy.size() - 6), "\rATH0\r") << after_busy;

    ASSERT_TRUE(dial_to_result_wait(s, c));
    EXPECT_EQ(count_of(c.received(), "ATZ"), 2u);
    EXPECT_TRUE(faults::holds(pid, c.modem->path()));
    EXPECT_EQ(c.locks().size(), 1u);
    s.type(e2e::keys::Esc);
    ASSERT_TRUE(back_to_main(s));
    EXPECT_TRUE(esc_ends(s));
    EXPECT_TRUE(c.locks().empty());
}

// A second program on the same device meets the modem message at once, sends
// the modem nothing, and gets the device once the first has been killed: the
// lock file that the kill left behind is taken over.
TEST(FaultsModemE2E, SecondProgramOnTheDeviceThenTheStaleLockTakenOver) {
    CallSetup c(SILENT);
    Dir other;
    faults::lay_out(other, faults::settings("1", "2400", "TYPE", "T"),
                    faults::list_text({{"Clark", "the third", "555-0003"}}));

    auto first = std::make_unique<e2e::Session>(e2e::binary("telvix"), c.options());
    const pid_t first_pid = program_pid();
    ASSERT_GT(first_pid, 0);
    ASSERT_TRUE(dial_to_result_wait(*first, c));
    ASSERT_EQ(count_of(c.received(), "ATZ"), 1u);

    e2e::Session second(e2e::binary("telvix"), c.options(other.path));
    const pid_t second_pid = program_pid({first_pid});
    ASSERT_GT(second_pid, 0);
    ASSERT_TRUE(second.wait_text(10, faults::MAIN_SCREEN));
    second.type(e2e::keys::Enter);
    // The open fails at once: no wait for the modem's signals.
    ASSERT_TRUE(second.wait_text(25, faults::MODEM_MESSAGE, 1, 5000));
    EXPECT_EQ(count_of(c.received(), "ATZ"), 1u) << "the second program wrote to the modem";
    EXPECT_FALSE(faults::holds(second_pid, c.modem->path()));
    EXPECT_TRUE(first->running());
    EXPECT_EQ(first->text(25, 1, 38), faults::LIFT_PHONE) << "the first call was disturbed";

    first->signal(SIGKILL);
    ASSERT_EQ(first->wait_exit(), 128 + SIGKILL);
    first.reset();
    ASSERT_EQ(c.locks().size(), 1u) << "a kill leaves its lock file";
    const std::string lock = c.lockdir + "/" + c.locks()[0];
    EXPECT_EQ(faults::lock_holder(lock), first_pid);

    second.type(e2e::keys::Enter);
    ASSERT_TRUE(back_to_main(second, "the third"));
    // A pseudo-terminal keeps the exclusive mode that the killed program set
    // for as long as its other side is open; only root may open it then.
    // (A real serial device forgets it at its last close.)
    if (::geteuid() != 0) GTEST_SKIP() << "the modem's pseudo-terminal stays exclusive for other users";
    ASSERT_TRUE(dial_to_result_wait(second, c));
    EXPECT_EQ(count_of(c.received(), "ATZ"), 2u);
    EXPECT_TRUE(faults::holds(second_pid, c.modem->path()));
    EXPECT_EQ(faults::lock_holder(lock), second_pid);
    second.type(e2e::keys::Esc);
    ASSERT_TRUE(back_to_main(second, "the third"));
    EXPECT_TRUE(c.locks().empty());
    EXPECT_TRUE(esc_ends(second));
}

// The terminal the program runs on, named as its modem: refused before a
// byte is sent (no AT command lands on the user's screen), the modem
// message instead, and the program goes on.
TEST(FaultsModemE2E, OwnTerminalIsNeverTakenAsTheModem) {
    faults::Dir dir;
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"),
                    faults::list_text({{"Adams", "the first", "555-0001"}}));
    e2e::Options o;
    o.cwd = dir.path;
    o.env = {{"TELVIX_COM1", "/dev/tty"}};
    e2e::Session s(e2e::binary("telvix"), o);
    ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
    s.type(e2e::keys::Enter);
    ASSERT_TRUE(s.wait_text(25, faults::MODEM_MESSAGE, 1));
    EXPECT_TRUE(s.wait_text(24, "/dev/tty: is the terminal the program runs on"));
    EXPECT_EQ(s.output().find("ATZ"), std::string::npos);
    s.type(e2e::keys::Enter);
    ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
    EXPECT_TRUE(esc_ends(s));
    EXPECT_TRUE(s.line_mode());
}

}  // namespace
