#include "platform/terminal/signals.h"

#include <csignal>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace plat::term::signals {
namespace {

int pipe_fds[2] = {-1, -1};
volatile sig_atomic_t pending_end = 0;
volatile sig_atomic_t pending_resize = 0;
volatile sig_atomic_t pending_stop = 0;
volatile sig_atomic_t viewer = 0;

// What a fatal signal puts back before the program dies: prepared while all
// is well, written with nothing but write() and tcsetattr().
char reset_bytes[256];
size_t reset_len = 0;
int reset_out = -1;
int reset_in = -1;
struct termios reset_modes {};
volatile sig_atomic_t have_modes = 0;

void wake() {
    if (pipe_fds[1] >= 0) {
        char b = 1;
        ssize_t r = write(pipe_fds[1], &b, 1);   // a full pipe already wakes the waiter
        (void)r;
    }
}

void on_signal(int sig, siginfo_t* info, void*) {
    int saved = errno;
    // Keys typed while another program has the terminal are that program's:
    // the terminal sends their signals to it and to us alike.
    const bool from_terminal = info && info->si_code == SI_KERNEL;
    if (viewer && from_terminal && (sig == SIGINT || sig == SIGQUIT || sig == SIGTSTP)) {
        errno = saved;
        return;
    }
    if (sig == SIGWINCH) pending_resize = 1;
    else if (sig == SIGTSTP) pending_stop = 1;
    else if (sig == SIGCHLD) {
    } else if (pending_end == 0) pending_end = sig;
    wake();
    errno = saved;
}

void on_fatal(int sig) {
    if (reset_out >= 0 && reset_len > 0) {
        ssize_t r = write(reset_out, reset_bytes, reset_len);
        (void)r;
    }
    if (have_modes && reset_in >= 0) tcsetattr(reset_in, TCSANOW, &reset_modes);
    // The handler was reset to the default on entry: the signal ends the
    // program as it would have without us.
    raise(sig);
}

void handle(int sig) {
    struct sigaction sa {};
    sa.sa_sigaction = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_SIGINFO;
    sigaction(sig, &sa, nullptr);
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
    for (int sig : {SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGCHLD}) handle(sig);
    // A write beyond the file size limit fails with EFBIG, as a full disk
    // does, instead of killing the program in the middle of a save.
    signal(SIGXFSZ, SIG_IGN);

    // Fatal signals on a stack of their own, so that even a stack overflow
    // gets the terminal back.
    static char alt_stack[64 * 1024];
    stack_t ss {};
    ss.ss_sp = alt_stack;
    ss.ss_size = sizeof alt_stack;
    sigaltstack(&ss, nullptr);
    struct sigaction fa {};
    fa.sa_handler = on_fatal;
    sigemptyset(&fa.sa_mask);
    fa.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &fa, nullptr);
}

void prepare_fatal_reset(int out_fd, const std::string& bytes, int in_fd, const struct termios* modes) {
    reset_len = 0;
    size_t n = bytes.size() < sizeof reset_bytes ? bytes.size() : sizeof reset_bytes;
    std::memcpy(reset_bytes, bytes.data(), n);
    reset_out = out_fd;
    reset_len = n;
    if (modes) {
        reset_modes = *modes;
        reset_in = in_fd;
        have_modes = 1;
    }
}

int wake_fd() { return pipe_fds[0]; }

void drain() {
    if (pipe_fds[0] >= 0) {
        char buf[64];
        while (read(pipe_fds[0], buf, sizeof buf) > 0) {
        }
    }
}

int take(bool& resized, bool& stop) {
    drain();
    resized = pending_resize != 0;
    pending_resize = 0;
    stop = pending_stop != 0;
    pending_stop = 0;
    return pending_end;
}

int ending() { return pending_end; }

bool end_or_stop_pending() { return pending_end != 0 || pending_stop != 0; }

void stop_now() {
    // Stopped as by the key itself, so the shell reports it so; the handler
    // is back when the program is continued.
    struct sigaction dfl {}, old {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, &old);
    sigset_t tstp, was;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, &was);
    raise(SIGTSTP);
    sigprocmask(SIG_SETMASK, &was, nullptr);
    sigaction(SIGTSTP, &old, nullptr);
    pending_stop = 0;
}

void viewer_running(bool on) {
    viewer = on ? 1 : 0;
    if (!on) pending_stop = 0;   // a stop meanwhile was the viewer's
}

}  // namespace plat::term::signals
