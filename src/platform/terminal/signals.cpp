#include "platform/terminal/signals.h"

#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace plat::term::signals {
namespace {

int pipe_fds[2] = {-1, -1};
volatile sig_atomic_t pending_end = 0;
volatile sig_atomic_t pending_resize = 0;

void on_signal(int sig) {
    int saved = errno;
    if (sig == SIGWINCH) pending_resize = 1;
    else if (pending_end == 0) pending_end = sig;
    if (pipe_fds[1] >= 0) {
        char b = 1;
        ssize_t r = write(pipe_fds[1], &b, 1);   // a full pipe already wakes the waiter
        (void)r;
    }
    errno = saved;
}

}  // namespace

void install() {
    if (pipe_fds[0] >= 0) return;
    if (pipe(pipe_fds) != 0) {
        pipe_fds[0] = pipe_fds[1] = -1;
    } else {
        for (int fd : pipe_fds) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(sig, &sa, nullptr);
    // A write beyond the file size limit fails with EFBIG, as a full disk
    // does, instead of killing the program in the middle of a save.
    signal(SIGXFSZ, SIG_IGN);
}

int wake_fd() { return pipe_fds[0]; }

int take(bool& resized) {
    if (pipe_fds[0] >= 0) {
        char buf[64];
        while (read(pipe_fds[0], buf, sizeof buf) > 0) {
        }
    }
    resized = pending_resize != 0;
    pending_resize = 0;
    return pending_end;
}

}  // namespace plat::term::signals
