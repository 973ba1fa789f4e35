#include "platform/terminal/terminal_sink.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/terminal/signals.h"

namespace plat::term {
namespace {

// Through a description that may block, no more than this goes in one
// write once poll has said there is room, so that the write returns soon.
constexpr size_t BLOCKING_PIECE = 4096;

int64_t monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A description of fd's terminal of our own, non-blocking; -1 when fd is
// not a terminal or it cannot be opened again.
int open_own(int fd) {
    if (!isatty(fd)) return -1;
    char path[256];
    if (ttyname_r(fd, path, sizeof path) != 0) return -1;
    const int own = ::open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (own < 0) return -1;
    // The same terminal, not one of the same name.
    struct stat a {}, b {};
    if (fstat(fd, &a) != 0 || fstat(own, &b) != 0 || a.st_rdev != b.st_rdev) {
        ::close(own);
        return -1;
    }
    return own;
}

}  // namespace

TerminalSink::TerminalSink(int fd) : fd_(fd), own_(open_own(fd)) {}

TerminalSink::~TerminalSink() {
    if (own_ >= 0) ::close(own_);
}

void TerminalSink::leaving(bool on) { leave_by_ = on ? monotonic_ms() + LEAVING_MS : -1; }

TerminalSink::Sent TerminalSink::write(std::string_view bytes, size_t& written) {
    written = 0;
    const int out = fd();
    const bool may_block = own_ < 0 && (fcntl(out, F_GETFL) & O_NONBLOCK) == 0;
    const int64_t deadline = leave_by_;
    const bool heed_signals = deadline < 0;
    bool room = !may_block;   // a blocking description is written only once poll says there is room
    while (!bytes.empty()) {
        if (heed_signals && signals::end_or_stop_pending()) return Sent::Signalled;
        if (room) {
            const size_t n = may_block ? std::min(bytes.size(), BLOCKING_PIECE) : bytes.size();
            const ssize_t w = ::write(out, bytes.data(), n);
            if (w > 0) {
                bytes.remove_prefix(static_cast<size_t>(w));
                written += static_cast<size_t>(w);
                room = !may_block;
                continue;
            }
            if (w < 0 && errno == EINTR) continue;
            if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Sent::Gone;
        }
        // Full: wait for room, and for a signal when signals count.
        int timeout = -1;
        if (deadline >= 0) {
            timeout = static_cast<int>(std::max<int64_t>(0, deadline - monotonic_ms()));
            if (timeout == 0) return Sent::Signalled;   // the time for leaving is over
        }
        const int wake = heed_signals ? signals::wake_fd() : -1;
        pollfd p[2] = {{out, POLLOUT, 0}, {wake, POLLIN, 0}};
        const int r = ::poll(p, wake >= 0 ? 2 : 1, timeout);
        if (r < 0 && errno != EINTR) return Sent::Gone;
        if (r <= 0) continue;
        if (p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return Sent::Gone;
        if (p[0].revents & POLLOUT) room = true;
        // A resize or a child: its note stays for the main line, the pipe
        // is emptied so that poll sleeps again.
        if (wake >= 0 && (p[1].revents & POLLIN) && !signals::end_or_stop_pending()) signals::drain();
    }
    return Sent::All;
}

}  // namespace plat::term
