// The serial line against a pseudo-terminal: what arrives at the modem's end,
// what the program reads back, the settings of the line, a line that hangs
// up, and the descriptor's life.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "platform/serial/posix_serial.h"
#include "serial/serial_fixture.h"

using plat::Failure;
using plat::serial::PosixSerial;
using plat::serial::SerialTimings;
using namespace serial_test;

namespace {

class SerialLine : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pty.ok()); }
    // Waits until the line reports at least n bytes.
    int wait_available(int n) {
        int got = 0;
        eventually([&] { return (got = line.available()) >= n; });
        return got;
    }
    LockDir locks;
    PtyPair pty;
    PosixSerial line{quick()};
};

}  // namespace

TEST_F(SerialLine, TheModemGetsExactlyTheBytesSent) {
    line.open("COM1:2400,E,7");
    ASSERT_TRUE(line.is_open());
    EXPECT_EQ(line.device(), pty.slave_path());
    const std::string bytes = std::string("ATZ\r") + "ATH0\r\r" + "AT S8=2 S7=45 X4 M1 V1 Q0\r" + "ATDT555 1234,,\r\r";
    line.write(bytes);
    // No translation: no LF after CR, nothing added, nothing echoed back.
    EXPECT_EQ(pty.take_at_least(bytes.size()), bytes);
    line.write("ATH0\r");
    line.close();
    EXPECT_EQ(pty.take(), "ATH0\r");
}

TEST_F(SerialLine, ReceivedBytesAreCountedAndTakenAsTheyCame) {
    line.open("COM1:1200,E,7");
    EXPECT_EQ(line.available(), 0);
    EXPECT_EQ(line.read(10), "");
    // CR, LF, the interrupt and end-of-file characters, XON/XOFF, DEL and a
    // high byte: all pass as they are, none is acted on.
    const std::string reply = "ATZ\r\r\nOK\r\n\x03\x04\x11\x13\x7f\x1a\xb0";
    pty.send(reply);
    ASSERT_EQ(wait_available(static_cast<int>(reply.size())), static_cast<int>(reply.size()));
    EXPECT_EQ(line.read(4), "ATZ\r");
    EXPECT_EQ(line.available(), static_cast<int>(reply.size()) - 4);
    // Asking for more than is there takes what there is, without waiting.
    EXPECT_EQ(line.read(1000), reply.substr(4));
    EXPECT_EQ(line.available(), 0);
    EXPECT_EQ(pty.take(), "") << "the line must not echo";
}

TEST_F(SerialLine, TheReceiveQueueHolds512BytesAndTheRestFollows) {
    line.open("COM1:9600,E,7");
    std::string flood;
    for (int i = 0; i < 700; ++i) flood += static_cast<char>('A' + i % 26);
    pty.send(flood);
    ASSERT_EQ(wait_available(512), 512);
    std::string got = line.read(512);
    eventually([&] {
        got += line.read(line.available());
        return got.size() >= flood.size();
    });
    EXPECT_EQ(got, flood);
}

TEST_F(SerialLine, TheLineIsRawWithoutEchoAndIgnoresCarrier) {
    line.open("COM1:2400,E,7");
    termios t{};
    ASSERT_EQ(::tcgetattr(line.poll_fd(), &t), 0);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_NE(t.c_cflag & CLOCAL, 0u);
    EXPECT_NE(t.c_cflag & CREAD, 0u);
    EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B2400));
    EXPECT_EQ(::cfgetispeed(&t), static_cast<speed_t>(B2400));
    // The pseudo-terminal keeps 8 bits without parity; a real line gets 7E1.
}

TEST_F(SerialLine, TheDescriptorIsNonBlockingAndNotInherited) {
    line.open("COM1:2400,E,7");
    int fd = line.poll_fd();
    ASSERT_GE(fd, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_NE(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    // A program started from here (a viewer) does not get the line.
    std::string cmd = "readlink /proc/self/fd/" + std::to_string(fd) + " 2>/dev/null; true";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, p);
    ::pclose(p);
    std::string seen(buf, n);
    EXPECT_EQ(seen.find(pty.slave_path()), std::string::npos) << seen;
}

TEST_F(SerialLine, OpeningAgainClosesTheLineFirst) {
    line.open("COM1:2400,E,7");
    line.open("COM1:300,E,7");
    ASSERT_TRUE(line.is_open());
    termios t{};
    ASSERT_EQ(::tcgetattr(line.poll_fd(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B300));
    line.write("AT\r");
    EXPECT_EQ(pty.take_at_least(3), "AT\r");
}

TEST_F(SerialLine, AClosedLineRefusesWorkAndClosesHarmlessly) {
    EXPECT_FALSE(line.is_open());
    EXPECT_EQ(line.poll_fd(), -1);
    EXPECT_THROW(line.write("ATZ\r"), Failure);
    EXPECT_THROW(line.available(), Failure);
    EXPECT_THROW(line.read(1), Failure);
    line.close();
    line.open("COM1:2400,E,7");
    line.close();
    line.close();
    EXPECT_FALSE(line.is_open());
    EXPECT_EQ(line.poll_fd(), -1);
    EXPECT_THROW(line.write("ATZ\r"), Failure);
}

TEST_F(SerialLine, OpenFailuresLeaveNothingBehind) {
    struct Case {
        const char* what;
        const char* description;
        const char* com1;
    } cases[] = {
        {"bad description", "COM1:2400,N,8", nullptr},
        {"speed the line refuses", "COM1:14400,E,7", nullptr},
        {"port 3", "COM3:2400,E,7", nullptr},
        {"no such device", "COM1:2400,E,7", "/nonexistent/ttyS9"},
        {"not a terminal", "COM1:2400,E,7", "/dev/null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.com1) ::setenv("TELVIX_COM1", c.com1, 1);
        EXPECT_THROW(line.open(c.description), Failure);
        EXPECT_FALSE(line.is_open());
        EXPECT_EQ(line.poll_fd(), -1);
        EXPECT_TRUE(locks.empty()) << "a lock file was left behind";
        ::setenv("TELVIX_COM1", pty.slave_path().c_str(), 1);
    }
    // And the line still opens afterwards.
    line.open("COM1:2400,E,7");
    EXPECT_TRUE(line.is_open());
}

TEST_F(SerialLine, COM2UsesItsOwnDevice) {
    ::setenv("TELVIX_COM2", pty.slave_path().c_str(), 1);
    ::setenv("TELVIX_COM1", "/nonexistent/ttyS9", 1);
    line.open("COM2:2400,E,7");
    line.write("ATZ\r");
    EXPECT_EQ(pty.take_at_least(4), "ATZ\r");
    line.close();
    EXPECT_THROW(line.open("COM1:2400,E,7"), Failure);
    ::unsetenv("TELVIX_COM2");
}

// The modem's end going away: every operation fails, none spins, and the
// descriptor is no longer offered for polling (it would be ready for ever).
TEST_F(SerialLine, AHangupBecomesAFailureOfEveryOperation) {
    struct Case {
        const char* op;
        std::function<void(PosixSerial&)> run;
    } cases[] = {
        {"available", [](PosixSerial& l) { l.available(); }},
        {"read", [](PosixSerial& l) { l.read(10); }},
        {"write", [](PosixSerial& l) { l.write("ATH0\r"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        PtyPair other;
        ASSERT_TRUE(other.ok());
        line.open("COM1:2400,E,7");
        other.close_master();
        bool failed = false;
        eventually([&] {
            try {
                c.run(line);
            } catch (const Failure&) {
                failed = true;
            }
            return failed;
        });
        EXPECT_TRUE(failed);
        EXPECT_TRUE(line.is_open()) << "the program still closes it";
        EXPECT_EQ(line.poll_fd(), -1);
        // It stays failed, and each try returns at once with the failure.
        EXPECT_THROW(line.available(), Failure);
        EXPECT_THROW(line.read(1), Failure);
        EXPECT_THROW(line.write("A"), Failure);
        line.close();
        EXPECT_FALSE(line.is_open());
        EXPECT_TRUE(locks.empty());
        ::setenv("TELVIX_COM1", pty.slave_path().c_str(), 1);
        line.open("COM1:2400,E,7");   // a working line opens as usual
        line.close();
    }
}

// What the modem said before it hung up ("NO CARRIER", then the line drops)
// is still delivered; only then does the line fail.
TEST_F(SerialLine, BytesReceivedBeforeAHangupAreNotLost) {
    line.open("COM1:2400,E,7");
    pty.send("\r\nNO CARR");
    ASSERT_EQ(wait_available(9), 9);
    pty.send("IER\r\n");
    ASSERT_EQ(wait_available(14), 14);
    pty.close_master();
    bool hung = false;
    eventually([&] {
        try {
            line.available();
        } catch (const Failure&) {
            hung = true;
        }
        return hung || line.poll_fd() == -1;
    });
    EXPECT_FALSE(hung) << "failed with bytes still waiting";
    EXPECT_EQ(line.available(), 14);
    EXPECT_THROW(line.write("ATH0\r"), Failure);
    EXPECT_EQ(line.read(100), "\r\nNO CARRIER\r\n");
    EXPECT_THROW(line.available(), Failure);
    EXPECT_THROW(line.read(1), Failure);
}

// A modem end that stops taking bytes: the send gives up with a failure
// instead of waiting for ever; one that takes them slowly gets them all.
TEST_F(SerialLine, AFullOutputQueueWaitsForRoomButNotForEver) {
    line.open("COM1:19200,E,7");
    const std::string big(256 * 1024, 'x');
    EXPECT_THROW(line.write(big), Failure);
    line.close();
    pty.take();   // what did go out

    line.open("COM1:19200,E,7");
    const std::string block(64 * 1024, 'y');
    std::string got;
    std::thread reader([&] {
        eventually([&] {
            got += pty.take();
            return got.size() >= block.size();
        });
    });
    EXPECT_NO_THROW(line.write(block));
    reader.join();
    EXPECT_EQ(got.size(), block.size());
    EXPECT_EQ(got, block);
}
