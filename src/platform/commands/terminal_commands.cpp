#include "platform/commands/terminal_commands.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "text/unicode.h"
#include "platform/terminal/signals.h"

extern char** environ;

namespace plat {

void TerminalCommands::put(std::string_view bytes) {
    for (;;) {
        size_t written = 0;
        const auto sent = sink_.write(bytes, written);
        // All of it, or the terminal has gone and there is nothing to show it on.
        if (sent != term::TerminalSink::Sent::Signalled) return;
        bytes.remove_prefix(written);
        // The terminal is the shell's meanwhile: an end ends here, a stop
        // stops here, and once continued the rest goes out.
        bool resized = false, stop = false;
        const int sig = term::signals::take(resized, stop);
        if (sig != 0) plat::end_program(128 + sig);
        if (stop) term::signals::stop_now();
    }
}

void TerminalCommands::clear_screen() { put("\x1b[H\x1b[2J"); }

std::string TerminalCommands::listing(std::string_view text, bool utf8) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    // Printable ASCII and the line ends are themselves in either output: a
    // run of them goes over at once, so a long log costs about what cat does.
    auto plain = [](uint8_t b) { return (b >= 32 && b < 127) || b == '\r' || b == '\n' || b == '\t'; };
    for (size_t i = 0; i < text.size();) {
        size_t j = i;
        while (j < text.size() && plain(static_cast<uint8_t>(text[j]))) ++j;
        out.append(text.data() + i, j - i);
        if (j == text.size()) break;
        i = j;
        const auto b = static_cast<uint8_t>(text[i]);
        if (b == 26) break;
        if (b < 0x80) {
            ++i;
            out += utf8 ? cp437_to_utf8(b) : std::string(1, cp437_to_ascii(b));
            continue;
        }
        const char32_t cp = ::text::next_char(text, i);
        if (!utf8) out += ::text::look_alike(cp);
        else if (cp < 0xA0) out += '?';   // a control code of the upper half
        else ::text::append_utf8(out, cp);
    }
    return out;
}

void TerminalCommands::list_text(std::string_view utf8) { put(listing(utf8, utf8_charset())); }

bool TerminalCommands::runs_in_utf8() { return utf8_charset(); }

namespace {

// Waits until fd has input or a signal has come; false when a signal did.
bool wait_input_or_signal(int fd) {
    for (;;) {
        pollfd p[2] = {{fd, POLLIN, 0}, {term::signals::wake_fd(), POLLIN, 0}};
        int n = ::poll(p, p[1].fd >= 0 ? 2 : 1, -1);
        if (n < 0 && errno != EINTR) return true;
        if (p[1].fd >= 0 && (p[1].revents & POLLIN)) return false;
        if (n > 0 && p[0].revents) return true;
    }
}

void set_modes(int fd, const struct termios& t) {
    while (::tcsetattr(fd, TCSANOW, &t) != 0 && errno == EINTR) {
    }
}

}  // namespace

void TerminalCommands::pause(std::string_view prompt) {
    put(prompt);
    struct termios saved {};
    bool tty = ::tcgetattr(in_, &saved) == 0;
    struct termios raw = saved;
    if (tty) {
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        set_modes(in_, raw);
    }
    for (;;) {
        if (!wait_input_or_signal(in_)) {
            // A signal: the end of the program, or a stop with the terminal
            // as the shell had it; after a stop the key is waited for again.
            bool resized = false, stop = false;
            const int sig = term::signals::take(resized, stop);
            if (sig != 0 || stop) {
                if (tty) set_modes(in_, saved);
                if (sig != 0) plat::end_program(128 + sig);
                term::signals::stop_now();
                if (tty) set_modes(in_, raw);
            }
            continue;
        }
        char c;
        ssize_t n = ::read(in_, &c, 1);
        if (n >= 0 || errno != EINTR) break;   // a key, or the end of the input
    }
    if (tty) {
        // The rest of a key that sends several bytes (arrows, function keys).
        struct pollfd p {in_, POLLIN, 0};
        while (::poll(&p, 1, 30) > 0 && (p.revents & POLLIN)) {
            char rest[64];
            if (::read(in_, rest, sizeof rest) <= 0) break;
        }
        set_modes(in_, saved);
    }
    put("\r\n");
}

namespace {

// Waits for the child to end. A signal that ends the program is passed on
// to it, and it gets a moment to go before it is killed. When it stops
// (Ctrl-Z in it), the program stops too, so that the shell sees the job
// stopped; continued, it goes on waiting and leaves the screen to the child.
// Returns the ending signal, 0 when the child ended by itself.
int wait_for(pid_t pid) {
    constexpr int GRACE_MS = 500;
    int passed_on = 0;
    int waited_ms = 0;
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG | WUNTRACED);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return passed_on;   // no such child any more
        if (r == pid && WIFSTOPPED(status)) {
            if (passed_on == 0) term::signals::stop_now();
            ::kill(pid, SIGCONT);
            continue;
        }
        if (r == pid) return passed_on;
        const int sig = term::signals::ending();
        if (sig != 0 && passed_on == 0) {
            passed_on = sig;
            ::kill(pid, sig);
            ::kill(pid, SIGCONT);
        }
        if (passed_on != 0 && waited_ms >= GRACE_MS) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return passed_on;
        }
        // SIGCHLD (the child ended or stopped) and every other signal wake
        // this up through the pipe.
        const int wake = term::signals::wake_fd();
        pollfd p {wake, POLLIN, 0};
        const int timeout = passed_on != 0 ? 20 : wake >= 0 ? -1 : 100;
        ::poll(&p, wake >= 0 ? 1 : 0, timeout);
        if (passed_on != 0) waited_ms += 20;
        if (wake >= 0 && (p.revents & POLLIN)) {
            char buf[64];
            while (::read(wake, buf, sizeof buf) > 0) {
            }
        }
    }
}

}  // namespace

bool TerminalCommands::run(const std::string& program, const std::vector<std::string>& args,
                           std::string& reason) {
    if (program.empty()) {
        reason = std::strerror(ENOENT);
        return false;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGXFSZ, SIGPIPE}) sigaddset(&defaults, sig);
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &empty);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in_ != 0) posix_spawn_file_actions_adddup2(&actions, in_, 0);
    if (out_ != 1) posix_spawn_file_actions_adddup2(&actions, out_, 1);

    // Ctrl-C, Ctrl-\ and Ctrl-Z typed now are the viewer's own.
    term::signals::viewer_running(true);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    bool started = rc == 0;
    int ended_by = 0;
    if (started) {
        // The program's own result is not looked at.
        ended_by = wait_for(pid);
    } else {
        reason = std::strerror(rc);
    }
    term::signals::viewer_running(false);
    if (ended_by != 0) plat::end_program(128 + ended_by);
    return started;
}

}  // namespace plat
