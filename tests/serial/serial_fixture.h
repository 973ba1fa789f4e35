// Helpers of the serial tests: a pseudo-terminal pair standing in for the
// modem's line, a private lock directory, and waiting with a generous limit
// for something that happens on the other side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/serial/posix_serial.h"

namespace serial_test {

// Polls cond every few milliseconds until it holds or ten seconds have
// passed; returns whether it held. Nothing here measures time.
inline bool eventually(const std::function<bool()>& cond) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (cond()) return true;
        ::poll(nullptr, 0, 5);
    }
    return cond();
}

// Waits of the line short enough for tests: the DSR wait of the open, the
// CTS/DSR wait of each byte sent and the drain at the close.
inline plat::serial::SerialTimings quick(int dsr_wait_ms = 50, int send_wait_ms = 50, int drain_wait_ms = 50) {
    plat::serial::SerialTimings t;
    t.dsr_wait_ms = dsr_wait_ms;
    t.send_wait_ms = send_wait_ms;
    t.drain_wait_ms = drain_wait_ms;
    t.poll_step_ms = 1;
    return t;
}

inline std::string slurp(const std::string& path) {
    std::string out;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return out;
}

// A lock file's text for the process: its id in ten columns, a line end.
inline std::string pid_line(long pid) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%10ld\n", pid);
    return buf;
}

inline void write_file(const std::string& path, const std::string& content) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, content.data(), content.size()), (ssize_t)content.size());
    ::close(fd);
}

// A temporary directory that is TELVIX_LOCKDIR for the test's lifetime.
class LockDir {
public:
    LockDir() {
        char tmpl[] = "/tmp/telvix-locks-XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        path_ = d ? d : "";
        ::setenv("TELVIX_LOCKDIR", path_.c_str(), 1);
    }
    ~LockDir() {
        ::unsetenv("TELVIX_LOCKDIR");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    bool empty() const { return std::filesystem::is_empty(path_); }

private:
    std::string path_;
};

// The modem's end of a pseudo-terminal; COM1 is the other end.
class PtyPair {
public:
    PtyPair() {
        int slave = -1;
        char name[256] = {};
        if (::openpty(&master_, &slave, name, nullptr, nullptr) == 0) {
            slave_path_ = name;
            // Only the master is kept: the line under test opens the slave.
            ::close(slave);
            ::fcntl(master_, F_SETFD, FD_CLOEXEC);
            ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        }
        ::setenv("TELVIX_COM1", slave_path_.c_str(), 1);
    }
    ~PtyPair() {
        ::unsetenv("TELVIX_COM1");
        close_master();
    }
    bool ok() const { return master_ >= 0; }
    const std::string& slave_path() const { return slave_path_; }
    int master() const { return master_; }
    void close_master() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }
    void send(const std::string& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
    // Everything received until now.
    std::string take() {
        std::string out;
        char buf[1024];
        for (;;) {
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }
    // Reads until want bytes have come (or the limit of eventually()).
    std::string take_at_least(size_t want) {
        std::string out;
        eventually([&] {
            out += take();
            return out.size() >= want;
        });
        return out;
    }

private:
    int master_ = -1;
    std::string slave_path_;
};

}  // namespace serial_test
