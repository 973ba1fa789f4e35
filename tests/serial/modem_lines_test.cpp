// The waits for the modem-control lines, with the lines played by the test:
// DSR at the open, CTS and DSR for every byte sent, DTR and RTS raised at the
// open and dropped at the close.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>

#include <deque>

#include "platform/serial/posix_serial.h"
#include "serial/serial_fixture.h"

using plat::Failure;
using plat::serial::ModemLines;
using plat::serial::PosixSerial;
using plat::serial::SerialTimings;
using namespace serial_test;

namespace {

// Answers each question about the lines with the next planned state; the last
// one stays. Records what the line does with DTR and RTS.
struct ScriptedLines : ModemLines {
    std::deque<int> plan{TIOCM_DSR | TIOCM_CTS};
    int gets = 0;
    int raised = 0, dropped = 0;   // DTR|RTS bits
    bool hung = false;

    std::optional<int> get(int) override {
        ++gets;
        if (hung) throw Failure("lines: hung up");
        int v = plan.front();
        if (plan.size() > 1) plan.pop_front();
        return v;
    }
    void raise(int, int bits) override { raised |= bits; }
    void drop(int, int bits) override { dropped |= bits; }
};

constexpr int kUp = TIOCM_DSR | TIOCM_CTS;

class ModemControl : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pty.ok()); }
    LockDir locks;
    PtyPair pty;
    ScriptedLines lines;
    PosixSerial line{quick(30, 30, 30), &lines};
};

}  // namespace

TEST_F(ModemControl, OpenRaisesDtrAndRtsAndCloseDropsThem) {
    line.open("COM1:2400,E,7");
    EXPECT_EQ(lines.raised, TIOCM_DTR | TIOCM_RTS);
    EXPECT_EQ(lines.dropped, 0);
    line.close();
    EXPECT_EQ(lines.dropped, TIOCM_DTR | TIOCM_RTS);
}

TEST_F(ModemControl, OpenWaitsForDsrAndFailsWhenItStaysLow) {
    lines.plan = {TIOCM_CTS};   // CTS plays no part; DSR never comes
    EXPECT_THROW(line.open("COM1:2400,E,7"), Failure);
    EXPECT_FALSE(line.is_open());
    EXPECT_GT(lines.gets, 1) << "DSR was asked only once, not waited for";
    EXPECT_EQ(lines.dropped, TIOCM_DTR | TIOCM_RTS) << "a failed open leaves DTR up";
    EXPECT_TRUE(locks.empty());
    // The modem switched on: the next open succeeds.
    lines.plan = {kUp};
    line.open("COM1:2400,E,7");
    EXPECT_TRUE(line.is_open());
}

TEST_F(ModemControl, OpenSucceedsWhenDsrComesUpInTime) {
    lines.plan = {0, 0, 0, TIOCM_DSR};
    line.open("COM1:2400,E,7");
    EXPECT_TRUE(line.is_open());
}

TEST_F(ModemControl, EveryByteWaitsForCtsAndDsr) {
    line.open("COM1:2400,E,7");
    int before = lines.gets;
    lines.plan = {0, TIOCM_DSR, TIOCM_CTS, kUp};   // both needed, not either
    line.write("ATZ\r");
    EXPECT_EQ(pty.take_at_least(4), "ATZ\r");
    EXPECT_GE(lines.gets - before, 3 + 4) << "some byte went without asking the lines";
}

TEST_F(ModemControl, SendingFailsWhenCtsOrDsrStaysLow) {
    struct Case {
        const char* what;
        int state;
    } cases[] = {{"CTS low", TIOCM_DSR}, {"DSR low", TIOCM_CTS}, {"both low", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lines.plan = {kUp};
        line.open("COM1:2400,E,7");
        lines.plan = {c.state};
        EXPECT_THROW(line.write("ATZ\r"), Failure);
        EXPECT_EQ(pty.take(), "") << "a byte went out without CTS and DSR";
        line.close();
    }
}

TEST_F(ModemControl, BytesBeforeTheLinesDropStillGoOut) {
    line.open("COM1:2400,E,7");
    // Up for the first two bytes, then CTS drops for good.
    lines.plan = {kUp, kUp, TIOCM_DSR};
    EXPECT_THROW(line.write("ATZ\r"), Failure);
    EXPECT_EQ(pty.take_at_least(2), "AT");
}

TEST_F(ModemControl, ALineThatCannotBeAskedFailsTheSend) {
    line.open("COM1:2400,E,7");
    lines.hung = true;
    EXPECT_THROW(line.write("ATZ\r"), Failure);
    line.close();   // closing goes on all the same
    EXPECT_FALSE(line.is_open());
    EXPECT_TRUE(locks.empty());
}

TEST_F(ModemControl, ADeviceWithoutModemLinesCountsAsReady) {
    // The real lines on a pseudo-terminal: the ioctls are refused, which is
    // no failure.
    PosixSerial plain(quick(30, 30, 30));
    line.close();
    plain.open("COM1:2400,E,7");
    plain.write("ATZ\r");
    EXPECT_EQ(pty.take_at_least(4), "ATZ\r");
    plain.close();
}

namespace {

// The waits for DSR at the open and for CTS before a byte end as soon as a
// signal asks the program to end, however long they would last otherwise.
TEST_F(ModemControl, WaitsForTheLinesEndOnASignal) {
    plat::Platform& p = plat::platform();
    int wake[2];
    ASSERT_EQ(::pipe2(wake, O_NONBLOCK | O_CLOEXEC), 0);   // as the signal pipe is
    int ending = 0;
    p.signal_fd = wake[0];
    p.ending_signal = [&ending] { return ending; };
    PosixSerial slow{quick(60000, 60000, 1), &lines};

    // DSR never comes; the signal's byte is in the pipe, as the handler
    // leaves it there.
    lines.plan = {0};
    ending = SIGTERM;
    ASSERT_EQ(::write(wake[1], "x", 1), 1);
    try {
        slow.open("COM1:2400,E,7");
        ADD_FAILURE() << "the DSR wait went on";
    } catch (const Failure& f) {
        EXPECT_NE(std::string(f.what()).find("interrupted by a signal"), std::string::npos) << f.what();
    }
    EXPECT_FALSE(slow.is_open());

    ending = 0;
    lines.plan = {kUp, kUp, 0};
    slow.open("COM1:2400,E,7");
    ending = SIGHUP;
    ASSERT_EQ(::write(wake[1], "x", 1), 1);
    try {
        slow.write("ATZ\r");
        ADD_FAILURE() << "the CTS wait went on";
    } catch (const Failure& f) {
        EXPECT_NE(std::string(f.what()).find("interrupted by a signal"), std::string::npos) << f.what();
    }
    ending = 0;
    slow.close();   // letting go of the line is never cut short
    EXPECT_FALSE(slow.is_open());
    p.signal_fd = -1;
    p.ending_signal = nullptr;
    ::close(wake[0]);
    ::close(wake[1]);
}

}  // namespace
