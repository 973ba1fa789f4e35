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

extern char** environ;

namespace plat {

void TerminalCommands::put(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(out_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;   // the terminal has gone; nothing to show it on
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void TerminalCommands::clear_screen() { put("\x1b[H\x1b[2J"); }

std::string TerminalCommands::listing(std::string_view cp437, bool utf8) {
    std::string out;
    out.reserve(cp437.size() * 2);
    for (char ch : cp437) {
        auto b = static_cast<uint8_t>(ch);
        if (b == 26) break;
        if (b == '\r' || b == '\n' || b == '\t') {
            out.push_back(ch);
        } else if (utf8) {
            out += cp437_to_utf8(b);
        } else {
            out += cp437_to_ascii(b);
        }
    }
    return out;
}

void TerminalCommands::list_text(std::string_view cp437) { put(listing(cp437, utf8_charset())); }

void TerminalCommands::pause(std::string_view prompt) {
    put(prompt);
    struct termios saved {};
    bool tty = ::tcgetattr(in_, &saved) == 0;
    if (tty) {
        struct termios raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(in_, TCSANOW, &raw);
    }
    char c;
    for (;;) {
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
        ::tcsetattr(in_, TCSANOW, &saved);
    }
    put("\r\n");
}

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
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigaddset(&defaults, SIGXFSZ);
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &empty);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in_ != 0) posix_spawn_file_actions_adddup2(&actions, in_, 0);
    if (out_ != 1) posix_spawn_file_actions_adddup2(&actions, out_, 1);

    struct sigaction ignore {}, old_int {}, old_quit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    bool started = rc == 0;
    if (started) {
        int status = 0;
        // The program's own result is not looked at.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    } else {
        reason = std::strerror(rc);
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return started;
}

}  // namespace plat
