// Lock files in the forms other programs write them, and things at a lock
// file's path that are no lock file at all.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>

#include "platform/serial/posix_serial.h"
#include "platform/serial/uucp_lock.h"
#include "serial/serial_fixture.h"

using plat::Failure;
using plat::serial::LockText;
using plat::serial::PosixSerial;
using plat::serial::parse_lock_text;
using namespace serial_test;

namespace {

std::string binary_pid(int32_t pid) { return std::string(reinterpret_cast<const char*>(&pid), 4); }

TEST(LockText, EveryFormPeersWrite) {
    struct Case {
        const char* what;
        std::string bytes;
        long pid;
        std::string owner;
    } cases[] = {
        {"ten columns and a newline", "      1234\n", 1234, ""},
        {"bare id", "1234", 1234, ""},
        {"bare id and newline", "1234\n", 1234, ""},
        {"CR LF", "1234\r\n", 1234, ""},
        {"program and user after the id", "     1234 othertool root\n", 1234, "othertool root"},
        {"tab before and after", "\t987\tcu uucp\n", 987, "cu uucp"},
        {"only the first line is the owner", "  42 tool\nsecond line\n", 42, "tool"},
        {"binary", binary_pid(4321), 4321, ""},
        {"binary whose bytes start like text", std::string("1\n\0\0", 4), 0x0a31, ""},
        {"four digits are text, not binary", "4321", 4321, ""},
        {"empty", "", 0, ""},
        {"blanks only", "          \n", 0, ""},
        {"no digits", "hello\n", 0, ""},
        {"digits run into a word", "1234abc\n", 0, ""},
        {"zero", "         0\n", 0, ""},
        {"negative", "     -1234\n", 0, ""},
        {"more digits than an id has", "123456789012\n", 0, ""},
        {"binary zero", binary_pid(0), 0, ""},
        {"binary negative", binary_pid(-5), 0, ""},
    };
    for (const Case& c : cases) {
        const LockText t = parse_lock_text(c.bytes);
        EXPECT_EQ(t.pid, c.pid) << c.what;
        EXPECT_EQ(t.owner, c.owner) << c.what;
    }
}

class PeerLock : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        lock_path = locks.file(plat::serial::lock_file_name(pty.slave_path()));
        // An open that waited on what it found would end the test here.
        ::alarm(30);
    }
    void TearDown() override { ::alarm(0); }

    // The open is refused; returns its reason, and checks that nothing was
    // sent to the modem and no lock file of this process is left.
    std::string refused() {
        PosixSerial line(quick());
        std::string why;
        try {
            line.open("COM1:2400,E,7");
            ADD_FAILURE() << "the device was taken";
        } catch (const Failure& f) {
            why = f.what();
        }
        EXPECT_FALSE(line.is_open());
        EXPECT_EQ(line.reason(), why);
        EXPECT_EQ(pty.take(), "") << "something was sent to the device";
        for (const auto& e : std::filesystem::directory_iterator(locks.path()))
            EXPECT_EQ(e.path().string(), lock_path) << "left behind";
        return why;
    }

    LockDir locks;
    PtyPair pty;
    std::string lock_path;
};

// A live process's lock in any form keeps the device its own: the lock file
// stays byte for byte and the reason names the process and what it says.
TEST_F(PeerLock, ALiveHolderInAnyFormIsRespected) {
    const long peer = ::getppid();   // alive, and not this process
    const std::string id = std::to_string(peer);
    struct Case {
        const char* what;
        std::string content;
        std::string named;
    } cases[] = {
        {"ten columns", pid_line(peer), "process " + id + ", lock file"},
        {"with program and user", "     " + id + " othertool root\n", "process " + id + " (othertool root)"},
        {"bare", id, "process " + id},
        {"binary", binary_pid(static_cast<int32_t>(peer)), "process " + id},
        {"escape sequence in its text", "  " + id + " \x1b]0;owned\x07\n", "(\\e]0;owned\\x07)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(lock_path, c.content);
        const std::string why = refused();
        EXPECT_NE(why.find(c.named), std::string::npos) << why;
        EXPECT_EQ(why.find('\x1b'), std::string::npos) << why;
        EXPECT_EQ(slurp(lock_path), c.content);
    }
}

// What sits at the lock's path but is no lock file is looked at without
// being opened or waited on: refused, reported and left where it is.
TEST_F(PeerLock, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo(lock_path.c_str(), 0666), 0);
    EXPECT_NE(refused().find(": refused: its lock file is a FIFO (" + lock_path + ")"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::lstat(lock_path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ::unlink(lock_path.c_str());

    ASSERT_EQ(::mkdir(lock_path.c_str(), 0755), 0);
    EXPECT_NE(refused().find("is a directory"), std::string::npos);
    ::rmdir(lock_path.c_str());

    if (::mknod(lock_path.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0) {   // as root only
        EXPECT_NE(refused().find("is a device"), std::string::npos);
        ::unlink(lock_path.c_str());
    }

    // Once it is gone the device is free.
    PosixSerial line(quick());
    line.open("COM1:2400,E,7");
    EXPECT_EQ(slurp(lock_path), pid_line(::getpid()));
}

// A symbolic link names no process: it is replaced by a lock file of this
// process, and the file it pointed at is untouched.
TEST_F(PeerLock, ALinkAtTheLockPathIsReplacedAndItsTargetKept) {
    const std::string target = locks.path() + "-target";
    write_file(target, "precious\n");
    ASSERT_EQ(::symlink(target.c_str(), lock_path.c_str()), 0);
    {
        PosixSerial line(quick());
        line.open("COM1:2400,E,7");
        struct stat st {};
        ASSERT_EQ(::lstat(lock_path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(slurp(lock_path), pid_line(::getpid()));
    }
    EXPECT_EQ(slurp(target), "precious\n");
    ::unlink(target.c_str());
}

// A FIFO put in place of this process's lock while the line is open: the
// close neither waits on it nor removes it.
TEST_F(PeerLock, ACloseDoesNotWaitOnAFifoPutInPlaceOfItsLock) {
    PosixSerial line(quick());
    line.open("COM1:2400,E,7");
    ASSERT_EQ(::unlink(lock_path.c_str()), 0);
    ASSERT_EQ(::mkfifo(lock_path.c_str(), 0666), 0);
    line.close();
    struct stat st {};
    ASSERT_EQ(::lstat(lock_path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
