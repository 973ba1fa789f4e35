// Why the line cannot be used, as the user is told: the device and the
// system's reason, kept by the line after a refused open; the device chosen
// for the run over the ports' own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/serial/line_description.h"
#include "platform/serial/posix_serial.h"
#include "platform/serial/uucp_lock.h"
#include "serial/serial_fixture.h"

using plat::Failure;
using plat::serial::PosixSerial;
using namespace serial_test;

namespace {

// The reason the open of COM1 gives, or "opened".
std::string reason_of_open(PosixSerial& line) {
    try {
        line.open("COM1:2400,E,7");
        return "opened";
    } catch (const Failure& f) {
        // Checked here so that each refused open in these tests also proves that the exception and
        // the line give the same text.
        EXPECT_EQ(line.reason(), f.what()) << "the failure says what the line keeps";
        return line.reason();
    }
}

// Another process holding the device with flock until the guard goes.
struct Holder {
    pid_t pid = -1;
    // Write end of the release pipe. Nothing is ever written to it; closing it is the signal that
    // lets the child go.
    int release_fd = -1;
    // Returns only after the child has reported on its lock through the ready pipe, so an open
    // that follows cannot run ahead of it.
    explicit Holder(const std::string& device) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            // Opened in the child, because a flock belongs to the open file description: this one
            // lasts until the child exits.
            int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
            char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
            (void)!::write(ready[1], &ok, 1);
            // Blocks until the parent closes its end and the read sees end of file. That works
            // only because the child closed its own copy of release[1] above.
            char c;
            (void)!::read(release[0], &c, 1);
            // Skips the exit handlers and stdio buffers copied from the test process by the fork.
            _exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_fd = release[1];
        char ok = 0;
        if (::read(ready[0], &ok, 1) != 1 || ok != 'y') ADD_FAILURE() << "the holder could not lock " << device;
        ::close(ready[0]);
    }
    // The close must come before the wait, or both processes would wait for each other. Once
    // waitpid returns, the child's lock is gone.
    ~Holder() {
        if (release_fd >= 0) ::close(release_fd);
        int st;
        if (pid > 0) ::waitpid(pid, &st, 0);
    }
};

TEST(LineReason, ARefusedOpenNamesTheDeviceAndTheReason) {
    LockDir locks;
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const std::string missing = locks.file("no-such-modem");
    const std::string plain = locks.file("plain-file");
    ASSERT_NO_FATAL_FAILURE(write_file(plain, ""));

    // One line object serves all the opens below, so each reason has to replace the one before it.
    PosixSerial line(quick());
    ::setenv("TELVIX_COM1", missing.c_str(), 1);
    EXPECT_EQ(reason_of_open(line), missing + ": No such file or directory");
    ::setenv("TELVIX_COM1", plain.c_str(), 1);
    EXPECT_EQ(reason_of_open(line), plain + ": not a serial device");

    ::setenv("TELVIX_COM1", pty.slave_path().c_str(), 1);
    {
        // Takes only the flock and writes no lock file, unlike the next test, where the lock file
        // alone names the owner.
        Holder other(pty.slave_path());
        EXPECT_EQ(reason_of_open(line), pty.slave_path() + ": in use by process " + std::to_string(other.pid));
    }
    EXPECT_EQ(reason_of_open(line), "opened");
    EXPECT_EQ(line.reason(), "") << "an open that worked leaves no reason";
    line.close();
}

TEST(LineReason, ALockFileOfALiveProcessNamesThatProcess) {
    LockDir locks;
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const std::string lock = locks.file(plat::serial::lock_file_name(pty.slave_path()));
    // The parent is a process that is surely not this one, so the lock cannot pass for the test's
    // own.
    ASSERT_NO_FATAL_FAILURE(write_file(lock, pid_line(::getppid())));
    PosixSerial line(quick());
    const std::string why = reason_of_open(line);
    // Compares the beginning only; more text may follow the process id.
    EXPECT_EQ(why.rfind(pty.slave_path() + ": in use by process " + std::to_string(::getppid()), 0), 0u) << why;
}

TEST(LineReason, TheDeviceOfTheRunServesEitherPort) {
    LockDir locks;
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ::setenv("TELVIX_COM1", locks.file("not-this").c_str(), 1);
    ::setenv("TELVIX_COM2", locks.file("nor-this").c_str(), 1);
    // Both variables name files that do not exist, so the open below can succeed only through this
    // device.
    plat::serial::use_device(pty.slave_path());
    EXPECT_EQ(plat::serial::device_for_port(1), pty.slave_path());
    EXPECT_EQ(plat::serial::device_for_port(2), pty.slave_path());
    PosixSerial line(quick());
    line.open("COM2:1200,E,7");
    EXPECT_TRUE(line.is_open());
    EXPECT_EQ(line.device(), pty.slave_path());
    line.close();
    // The choice is held outside the line object and would carry over into later tests of this
    // process. With it cleared, the port's variable counts again.
    plat::serial::use_device("");
    EXPECT_EQ(plat::serial::device_for_port(1), locks.file("not-this"));
    ::unsetenv("TELVIX_COM2");
}

}  // namespace
