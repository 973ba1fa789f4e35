// The real program against the software modem for every answer a modem
// gives to a dial besides the four it redials on: its refusals (ERROR,
// DELAYED, BLACKLISTED, BLACKLIST FULL), "NO DIAL TONE" with a blank, the
// numeric codes of a modem that keeps V0, a modem that answers nothing, and
// a connected data call that must be brought back to command state before
// its ATH0 counts.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/faults_support.h"

namespace {

using faults::back_to_main;
using faults::CallSetup;
using faults::count_of;
using faults::dial;

// The program has let go of the device: another descriptor can take an
// exclusive lock on it, and no lock file stands.
::testing::AssertionResult released(const CallSetup& c) {
    if (!c.locks().empty()) return ::testing::AssertionFailure() << "a lock file stands: " << c.locks()[0];
    const int fd = ::open(c.modem->path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ::testing::AssertionFailure() << "the device cannot be opened";
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    if (!free) return ::testing::AssertionFailure() << "the device is held";
    return ::testing::AssertionSuccess();
}

struct Refusal {
    const char* label;
    std::vector<std::string> modem;   // the simulator's arguments
    const char* row25;                // the message, from column 1
    const char* said;                 // row 24, from column 1
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.label; }

class ModemRefuses : public ::testing::TestWithParam<Refusal> {};

// The message names the refusal and the modem's own line; the device is
// free while it stands; there is no redial, and ENTER goes back to the list.
TEST_P(ModemRefuses, MessageThenTheListWithoutRedial) {
    const Refusal& r = GetParam();
    CallSetup c(r.modem);
    e2e::Session s(e2e::binary("telvix"), c.options());
    ASSERT_TRUE(dial(s, c));
    ASSERT_TRUE(s.wait_text(25, r.row25, 1, 15000));
    EXPECT_EQ(s.text(24, 1, static_cast<int>(std::string(r.said).size())), r.said) << s.dump();
    EXPECT_TRUE(s.wait_until([&] { return released(c); }, "the device released"));
    // Longer than a redial's message and preparation: still one dial.
    s.settle(1500);
    EXPECT_EQ(s.text(25, 1, static_cast<int>(std::string(r.row25).size())), r.row25);
    EXPECT_EQ(count_of(c.received(), "ATD"), 1u) << c.received();
    s.type(e2e::keys::Enter);
    ASSERT_TRUE(back_to_main(s));
    EXPECT_EQ(count_of(c.received(), "ATD"), 1u);
    EXPECT_TRUE(released(c));
    EXPECT_TRUE(e2e::esc_ends(s));
    EXPECT_FALSE(c.dir.has("telvix.log"));
}

const char* const ERROR_TEXT = " The modem refused the dial (ERROR): is the number right?  ENTER: back to list";

INSTANTIATE_TEST_SUITE_P(
    Answers, ModemRefuses,
    ::testing::Values(
        Refusal{"error", {"--script", "ERROR", "--delay-ms", "200"}, ERROR_TEXT, " The modem said: ERROR"},
        Refusal{"delayed", {"--script", "DELAYED", "--delay-ms", "200"},
                " DELAYED: the modem bars calls to this number for a while.  ENTER: back to list",
                " The modem said: DELAYED"},
        Refusal{"blacklisted", {"--script", "BLACKLISTED", "--delay-ms", "200"},
                " BLACKLISTED: the modem forbids calling this number again.  ENTER: back to list",
                " The modem said: BLACKLISTED"},
        Refusal{"blacklist_full", {"--script", "BLACKLIST FULL", "--delay-ms", "200"},
                " BLACKLIST FULL: the modem forbids every call for now.  ENTER: back to list",
                " The modem said: BLACKLIST FULL"},
        // A modem that keeps V0 answers 4.
        Refusal{"error_as_code", {"--script", "ERROR", "--delay-ms", "200", "--numeric"}, ERROR_TEXT,
                " The modem said: 4"}),
    [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.label); });

// "NO DIAL TONE" with a blank, and the numeric codes of a modem that keeps
// V0, are redialed as their words are; CONNECT as a code is the answer.
TEST(ModemAnswersE2E, SpellingsAndCodesOfTheRedialedAnswers) {
    struct Case {
        std::vector<std::string> modem;
        const char* message;
    } cases[] = {
        {{"--script", "NO DIAL TONE,CONNECT", "--delay-ms", "200"}, "No dial tone...  I'll try again."},
        {{"--script", "BUSY,CONNECT", "--delay-ms", "200", "--numeric"}, "Busy!  I'll try again."},
        {{"--script", "NO ANSWER,CONNECT", "--delay-ms", "200", "--numeric"}, "No answer...  I'll try again."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.modem[1]);
        CallSetup c(k.modem);
        e2e::Session s(e2e::binary("telvix"), c.options());
        ASSERT_TRUE(dial(s, c));
        ASSERT_TRUE(s.wait_text(25, k.message, 2, 15000));
        ASSERT_TRUE(s.wait_text(25, faults::CALL_TIMER, 2, 20000));
        EXPECT_EQ(count_of(c.received(), "ATD"), 2u);
        s.type(e2e::keys::Esc);
        ASSERT_TRUE(back_to_main(s));
        EXPECT_TRUE(e2e::esc_ends(s));
    }
}

// A modem that answers nothing is sent no dial: the screen names the
// device, the speed, --device, TELVIX_COM1 and the demo; the device is free
// while it stands, and ENTER goes back to the list.
TEST(ModemAnswersE2E, SilentModemIsNotDialed) {
    CallSetup c({"--mute"});
    e2e::Session s(e2e::binary("telvix"), c.options());
    ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
    s.type(e2e::keys::Enter);
    ASSERT_TRUE(s.wait_text(25, " Try --device PATH or TELVIX_COM1=PATH, or telvix --demo.  ENTER: back to list", 1,
                            15000));
    const std::string said = " The modem on " + c.modem->path() + " at 2400 baud does not answer.";
    EXPECT_EQ(s.text(24, 1, static_cast<int>(said.size())), said) << s.dump();
    EXPECT_TRUE(s.wait_until([&] { return released(c); }, "the device released"));
    const std::string got = c.received();
    EXPECT_EQ(got, "ATZ\rATH0\r\rAT S8=2 S7=45 X4 M1 V1 Q0\r") << "a dial went out";
    s.type(e2e::keys::Enter);
    ASSERT_TRUE(back_to_main(s));
    EXPECT_EQ(count_of(c.received(), "ATD"), 0u);
    EXPECT_TRUE(e2e::esc_ends(s));
}

// After CONNECT the modem takes what it is sent as data: the hang-up is the
// escape sequence between guard times, then ATH0, so the modem goes on-hook
// before the line is closed, and nothing of it went to the other side.
TEST(ModemAnswersE2E, ConnectedCallIsHungUpThroughTheEscapeSequence) {
    faults::Dir events_dir;
    const std::string events = events_dir.at("events");
    CallSetup c({"--script", "CONNECT", "--delay-ms", "200", "--events", events});
    e2e::Session s(e2e::binary("telvix"), c.options());
    ASSERT_TRUE(dial(s, c));
    ASSERT_TRUE(s.wait_text(25, faults::CALL_TIMER, 2, 20000));
    ASSERT_TRUE(s.wait_until([&] { return events_dir.read("events").find("on-hook") != std::string::npos; },
                             "the modem on-hook"));
    EXPECT_EQ(events_dir.read("events"), "dial\nresult CONNECT\nonline\ncommand state\non-hook\n");
    EXPECT_TRUE(released(c));
    const std::string got = c.received();
    ASSERT_GE(got.size(), 8u);
    EXPECT_EQ(got.substr(got.size() - 8), "+++ATH0\r") << got;
    s.type(e2e::keys::Esc);
    ASSERT_TRUE(back_to_main(s));
    EXPECT_TRUE(e2e::esc_ends(s));
}

}  // namespace
