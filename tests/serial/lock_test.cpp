// The device is the program's alone while the line is open: a second open,
// from this process or another, fails at once; the UUCP lock file says who
// holds it; a stale one is taken over; all of it goes with the close.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "platform/serial/posix_serial.h"
#include "platform/serial/uucp_lock.h"
#include "serial/serial_fixture.h"

using plat::Failure;
using plat::serial::PosixSerial;
using plat::serial::SerialTimings;
using namespace serial_test;

namespace {

// The id of a process that has certainly ended.
long dead_pid() {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

class DeviceLock : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        lock_path = locks.file(plat::serial::lock_file_name(pty.slave_path()));
    }
    LockDir locks;
    PtyPair pty;
    std::string lock_path;
};

}  // namespace

TEST_F(DeviceLock, TheLockFileNamesThisProcessWhileTheLineIsOpen) {
    {
        PosixSerial line(quick());
        line.open("COM1:2400,E,7");
        // "LCK..pts_N" with the process id in ten characters and a newline.
        EXPECT_EQ(lock_path.substr(lock_path.rfind('/') + 1).rfind("LCK..pts_", 0), 0u);
        EXPECT_EQ(slurp(lock_path), pid_line(::getpid()));
        struct stat st {};
        ASSERT_EQ(::stat(lock_path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u);
        line.close();
        EXPECT_FALSE(std::filesystem::exists(lock_path));
        line.open("COM1:2400,E,7");
        EXPECT_TRUE(std::filesystem::exists(lock_path));
    }
    // The destructor lets go too, and leaves no work file behind.
    EXPECT_TRUE(locks.empty());
}

TEST_F(DeviceLock, ASecondOpenFailsAtOnceAndTheFirstGoesOn) {
    PosixSerial first(quick()), second(quick());
    first.open("COM1:2400,E,7");
    EXPECT_THROW(second.open("COM1:2400,E,7"), Failure);
    EXPECT_FALSE(second.is_open());
    // The refused open took nothing away from the first.
    EXPECT_EQ(slurp(lock_path), pid_line(::getpid()));
    first.write("ATZ\r");
    EXPECT_EQ(pty.take_at_least(4), "ATZ\r");
    first.close();
    // Released: now the second gets it.
    second.open("COM1:2400,E,7");
    EXPECT_TRUE(second.is_open());
}

TEST_F(DeviceLock, EveryNameOfTheDeviceSharesOneLock) {
    std::string link = locks.path() + "-modem";
    ASSERT_EQ(::symlink(pty.slave_path().c_str(), link.c_str()), 0);
    PosixSerial first(quick()), second(quick());
    first.open("COM1:2400,E,7");
    ::setenv("TELVIX_COM2", link.c_str(), 1);
    EXPECT_THROW(second.open("COM2:2400,E,7"), Failure);
    ::unsetenv("TELVIX_COM2");
    ::unlink(link.c_str());
}

TEST_F(DeviceLock, AnotherProgramsLockOnTheDeviceRefusesTheOpen) {
    // Another program holding the device with flock (and no lock file).
    int other = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    PosixSerial line(quick());
    EXPECT_THROW(line.open("COM1:2400,E,7"), Failure);
    EXPECT_FALSE(line.is_open());
    EXPECT_TRUE(locks.empty()) << "the refused open must not keep the lock file";
    ::close(other);
    line.open("COM1:2400,E,7");
    EXPECT_TRUE(line.is_open());
}

TEST_F(DeviceLock, ALockFileOfALiveProcessRefusesTheOpen) {
    // The parent of this test is alive for certain, and is not this process.
    write_file(lock_path, pid_line(::getppid()));
    PosixSerial line(quick());
    try {
        line.open("COM1:2400,E,7");
        FAIL() << "opened a device that another process holds";
    } catch (const Failure& f) {
        EXPECT_NE(std::string(f.what()).find(std::to_string(::getppid())), std::string::npos) << f.what();
    }
    EXPECT_FALSE(line.is_open());
    EXPECT_EQ(slurp(lock_path), pid_line(::getppid())) << "another's lock file must stay";
}

TEST_F(DeviceLock, AStaleLockFileIsTakenOver) {
    struct Case {
        const char* what;
        std::string content;
    } cases[] = {
        {"its process has ended", pid_line(dead_pid())},
        {"left by an earlier process with this one's id", pid_line(::getpid())},
        {"old binary form of an ended process", [] {
             int32_t pid = static_cast<int32_t>(dead_pid());
             return std::string(reinterpret_cast<const char*>(&pid), 4);
         }()},
        {"text form with the holder's name, process ended", "     " + std::to_string(dead_pid()) + " othertool root\n"},
        {"empty", ""},
        {"garbage", "hello\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(lock_path, c.content);
        PosixSerial line(quick());
        line.open("COM1:2400,E,7");
        EXPECT_EQ(slurp(lock_path), pid_line(::getpid()));
        line.close();
        EXPECT_TRUE(locks.empty());
    }
}

TEST_F(DeviceLock, ALockTakenOverByOthersIsNotRemovedAtTheClose) {
    PosixSerial line(quick());
    line.open("COM1:2400,E,7");
    write_file(lock_path, pid_line(::getppid()));
    line.close();
    EXPECT_EQ(slurp(lock_path), pid_line(::getppid()));
}

TEST_F(DeviceLock, WithoutAWritableLockDirectoryTheDeviceLockStillHolds) {
    ::setenv("TELVIX_LOCKDIR", "/nonexistent/locks", 1);
    PosixSerial first(quick()), second(quick());
    first.open("COM1:2400,E,7");
    EXPECT_THROW(second.open("COM1:2400,E,7"), Failure);
    first.close();
    second.open("COM1:2400,E,7");
    EXPECT_TRUE(second.is_open());
}

// The user is told when the line runs without a lock file, and why; with a
// lock file, and once the line is closed, there is nothing to tell.
TEST_F(DeviceLock, ALineWithoutALockFileSaysWhy) {
    PosixSerial line(quick());
    line.open("COM1:2400,E,7");
    EXPECT_EQ(line.caution(), "");
    line.close();

    const std::string not_a_dir = locks.file("plain-file");
    write_file(not_a_dir, "");
    for (const std::string& dir : {std::string("/nonexistent/locks"), not_a_dir}) {
        SCOPED_TRACE(dir);
        ::setenv("TELVIX_LOCKDIR", dir.c_str(), 1);
        line.open("COM1:2400,E,7");
        EXPECT_EQ(line.caution(), "no lock file (" + dir + " missing)");
        line.close();
        EXPECT_EQ(line.caution(), "");
    }
}

// Another process has the line open through this code: the lock file names
// it, and the open here fails at once rather than waiting.
TEST_F(DeviceLock, AnotherProcessHoldingTheLineRefusesTheOpen) {
    int ready[2], done[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        ::close(done[1]);
        char c = 'n';
        try {
            PosixSerial line(quick());
            line.open("COM1:2400,E,7");
            c = 'y';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(done[0], &c, 1);
            line.close();
        } catch (...) {
            (void)!::write(ready[1], &c, 1);
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_EQ(slurp(lock_path), pid_line(child));
    PosixSerial line(quick());
    EXPECT_THROW(line.open("COM1:2400,E,7"), Failure);
    ::close(done[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    // Once the other process has closed the line it is free again.
    line.open("COM1:2400,E,7");
    EXPECT_TRUE(line.is_open());
}

namespace {

// A device reached through a link is locked under both names: another
// program using the link's name (its lock file) keeps this one out, and
// while this one holds the line both lock files name it; the close takes
// both away.
TEST_F(DeviceLock, ALinkedDeviceIsLockedUnderBothNames) {
    std::string link = locks.path() + "/modem";
    ASSERT_EQ(::symlink(pty.slave_path().c_str(), link.c_str()), 0);
    const std::string link_lock = locks.file("LCK..modem");
    ::setenv("TELVIX_COM2", link.c_str(), 1);

    write_file(link_lock, pid_line(::getppid()));   // a live program holds the link's name
    PosixSerial line(quick());
    EXPECT_THROW(line.open("COM2:2400,E,7"), Failure);
    EXPECT_FALSE(line.is_open());
    EXPECT_EQ(slurp(link_lock), pid_line(::getppid()));
    struct stat st {};
    EXPECT_NE(::stat(lock_path.c_str(), &st), 0) << "a refused open keeps no lock file";

    ::unlink(link_lock.c_str());
    line.open("COM2:2400,E,7");
    EXPECT_EQ(slurp(link_lock), pid_line(::getpid()));
    EXPECT_EQ(slurp(lock_path), pid_line(::getpid()));
    line.close();
    EXPECT_NE(::stat(link_lock.c_str(), &st), 0);
    EXPECT_NE(::stat(lock_path.c_str(), &st), 0);
    ::unsetenv("TELVIX_COM2");
    ::unlink(link.c_str());
}

// The line's settings as they were found are put back at the close.
TEST_F(DeviceLock, SettingsFoundAtTheOpenAreRestoredAtTheClose) {
    int fd = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(fd, &before), 0);
    before.c_lflag |= ICANON | ECHO | ISIG;
    before.c_iflag |= ICRNL | IXON;
    ::cfsetispeed(&before, B9600);
    ::cfsetospeed(&before, B9600);
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &before), 0);
    ASSERT_EQ(::tcgetattr(fd, &before), 0);
    {
        PosixSerial line(quick());
        line.open("COM1:2400,E,7");
        termios during{};
        ASSERT_EQ(::tcgetattr(fd, &during), 0);
        EXPECT_EQ(during.c_lflag & ICANON, 0u);
        EXPECT_EQ(::cfgetospeed(&during), static_cast<speed_t>(B2400));
        line.close();
    }
    termios after{};
    ASSERT_EQ(::tcgetattr(fd, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(::cfgetospeed(&after), static_cast<speed_t>(B9600));
    ::close(fd);
}

// The program's own terminal and the system console are never taken as
// the modem: nothing is sent to them, nothing is locked.
TEST_F(DeviceLock, OwnTerminalAndConsoleAreRefused) {
    PtyPair own;
    ASSERT_TRUE(own.ok());
    pid_t child = ::fork();
    if (child == 0) {
        // The child runs on the other terminal, and is asked to use it as
        // its modem; it tells its verdict by its status.
        int t = ::open(own.slave_path().c_str(), O_RDWR | O_NOCTTY);
        if (t < 0) ::_exit(3);
        ::dup2(t, 0);
        ::dup2(t, 1);
        ::setenv("TELVIX_COM1", own.slave_path().c_str(), 1);
        PosixSerial line(SerialTimings{});
        try {
            line.open("COM1:2400,E,7");
        } catch (const Failure& f) {
            ::_exit(std::string(f.what()).find("terminal the program runs on") != std::string::npos ? 0 : 4);
        }
        ::_exit(5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(own.take_at_least(0), "") << "nothing was sent to it";
    for (const char* console : {"/dev/console", "/dev/tty0"}) {
        struct stat st {};
        if (::stat(console, &st) != 0) continue;
        ::setenv("TELVIX_COM2", console, 1);
        PosixSerial line(quick());
        try {
            line.open("COM2:2400,E,7");
            ADD_FAILURE() << console << " was taken as the modem";
        } catch (const Failure& f) {
            EXPECT_NE(std::string(f.what()).find("console"), std::string::npos) << f.what();
        }
        ::unsetenv("TELVIX_COM2");
    }
    EXPECT_TRUE(locks.empty());
}

}  // namespace
