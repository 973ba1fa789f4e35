/*
 * Forks a helper program, may wait a bounded time for the first line it prints, and later collects
 * it. The constructor does the fork, the exec and the read in one go and leaves the outcome in
 * pid_, line_ and error_. ended() and stop() then work from pid_ alone. It goes back to -1 once
 * the process is found gone, so a signal cannot reach a stranger that has been given the same
 * number.
 */
#include "support/child.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace vt {

namespace {

using Clock = std::chrono::steady_clock;

std::string failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

Child::Child(const std::string& program, const std::vector<std::string>& args, int line_ms) {
    std::vector<std::string> argv_s{program};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);

    const bool want_line = line_ms >= 0;
    int out[2] = {-1, -1};
    if (want_line && ::pipe2(out, O_CLOEXEC) != 0) {
        error_ = failed("pipe");
        return;
    }
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // Ended with this process, should it die without ending the child.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may die between the fork and prctl, too early for the death signal; a changed
        // parent id shows it.
        if (::getppid() != parent) _exit(126);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            if (!want_line) ::dup2(null, 1);
            if (null > 2) ::close(null);
        }
        if (want_line) ::dup2(out[1], 1);
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid_ < 0) error_ = failed("fork");
    if (!want_line) return;
    ::close(out[1]);
    // The parent's own write end is closed by now, so a child that exits without a line gives end
    // of file at once instead of using up the whole time limit.
    if (pid_ > 0) read_line(out[0], line_ms);
    ::close(out[0]);
}

void Child::read_line(int fd, int line_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(line_ms);
    for (;;) {
        // Worked out afresh on each pass, so neither interrupted calls nor slowly arriving bytes
        // stretch the limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        const int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            error_ = failed("poll");
            break;
        }
        if (ready == 0) {
            error_ = "no line on its standard output within " + std::to_string(line_ms) + " ms";
            break;
        }
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error_ = failed("read");
            break;
        }
        if (n == 0) {
            error_ = "its standard output ended before a whole line";
            break;
        }
        if (c == '\n') {
            if (line_.empty()) error_ = "its first line is empty";
            return;
        }
        line_ += c;
    }
    // Reached only through a break, with error_ set: a partial line is dropped.
    line_.clear();
}

bool Child::ended() {
    if (pid_ <= 0) return true;
    int st = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &st, WNOHANG);
    } while (r < 0 && errno == EINTR);
    // ECHILD means there is no such child left to wait for, which counts as ended too.
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
        pid_ = -1;
        return true;
    }
    return false;
}

void Child::stop(int sig, int grace_ms) {
    if (ended()) return;
    ::kill(pid_, sig);
    const auto end = Clock::now() + std::chrono::milliseconds(grace_ms);
    while (!ended()) {
        if (Clock::now() >= end) {
            ::kill(pid_, SIGKILL);
            int st = 0;
            while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace vt
