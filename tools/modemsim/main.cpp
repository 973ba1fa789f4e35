// telvix-modemsim: a software modem on a pseudo-terminal, for trying the
// dialer without a modem and for its end-to-end tests.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "modem.h"

namespace {

// Command line options become an Options value, which main hands to one Sim after installing the
// signal handlers. Sim::setup opens the terminal, the two output files and the link, and prints
// the path last. Sim::run then waits for input or the nearest deadline, passes received bytes to
// Modem::receive, sends back what receive and tick return, and writes out the events gathered on
// the way. Times come from one steady clock. The loop ends on a signal, on one of the hang-up or
// close options, or on a system error, and Sim::cleanup releases what setup made.
const char* const kUsage =
    "Usage: telvix-modemsim [OPTION]...\n"
    "A Hayes modem simulated on a pseudo-terminal. Prints the terminal's path\n"
    "(one line) and answers what a dialer sends until SIGTERM or SIGINT.\n"
    "Give the path to the dialer as TELVIX_COM1 or TELVIX_COM2.\n"
    "\n"
    "  --link PATH             also make PATH a symbolic link to the terminal\n"
    "                          (an existing link there is replaced; removed at the end)\n"
    "  --record FILE           write every byte received to FILE as it comes\n"
    "  --script LIST           the replies to the dial commands, one after another,\n"
    "                          separated by commas: BUSY, NO CARRIER, NO ANSWER,\n"
    "                          NO DIALTONE, NO DIAL TONE, ERROR, DELAYED, BLACKLISTED,\n"
    "                          BLACKLIST FULL, CONNECT, CONNECT <speed>, SILENT (no\n"
    "                          reply) (default \"BUSY,CONNECT\")\n"
    "  --script-end MODE       after the last reply: repeat (the last one again,\n"
    "                          the default), restart (from the first) or silent\n"
    "  --delay-ms N            wait N ms between a dial command and its reply\n"
    "                          (default 1500)\n"
    "  --no-echo               do not echo commands (the default echoes, as E1)\n"
    "  --mute                  answer nothing at all, as a modem that is not there\n"
    "  --numeric               answer with numeric codes whatever ATV sets, as a\n"
    "                          modem that keeps V0\n"
    "  --guard-ms N            the escape sequence's guard time (default 1000)\n"
    "  --events FILE           write what becomes of each call to FILE, a line each:\n"
    "                          dial, result WORD, online, data BYTES (sent to it\n"
    "                          while online), command state, on-hook\n"
    "  --hangup-after-dials N  close the terminal when the N-th dial command arrives\n"
    "  --hangup-after-ms N     close the terminal N ms after the line was first opened\n"
    "  --exit-on-close         end when the other side has closed the line, after\n"
    "                          having opened it, and kept it closed for the grace time\n"
    "  --close-grace-ms N      that grace time (default 0)\n"
    "  --verbose               report commands and replies on standard error\n"
    "  --help                  show this text\n"
    "\n"
    "Every AT command is answered with OK (\\r\\nOK\\r\\n); a dial command (ATD...) with\n"
    "the next reply of the script; after ATV0 the answers are numeric codes (0 OK,\n"
    "1 CONNECT, 3 NO CARRIER, 4 ERROR, 6 NO DIALTONE, 7 BUSY, 8 NO ANSWER, 10\n"
    "CONNECT 2400 ...). After CONNECT the modem is online: what it receives is\n"
    "data, until \"+++\" between two guard times of silence brings back its\n"
    "command state (OK), where ATH0 hangs up. After closing the terminal for\n"
    "--hangup-after-* the simulator ends. Exit status: 0 normally, 1 on a system\n"
    "error, 2 on bad usage.\n";

// The one thing the handler touches: a flag of a type that may be written inside a signal handler.
// The loop in Sim::run reads it.
volatile sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

int64_t now_ms() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so deadlines stay right.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Options {
    std::string link;
    std::string record;
    std::string events;
    modemsim::ModemConfig modem;
    // Empty means no such limit. A plain 0 would not do for the time limit, where 0 ms is a valid
    // setting.
    std::optional<int> hangup_after_dials;
    std::optional<int> hangup_after_ms;
    bool exit_on_close = false;
    int close_grace_ms = 0;
    bool verbose = false;
};

[[noreturn]] void usage_error(const std::string& msg) {
    std::fprintf(stderr, "telvix-modemsim: %s\nTry 'telvix-modemsim --help'.\n", msg.c_str());
    std::exit(2);
}

int number_arg(const std::string& opt, const char* v, int min) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old value would look like an
    // error.
    errno = 0;
    long n = std::strtol(v, &end, 10);
    // Refuses an empty text, anything after the digits, and values out of range. The upper bound
    // also makes the cast to int lossless.
    if (!*v || *end || errno || n < min || n > 100000000)
        usage_error(opt + " wants a whole number of at least " + std::to_string(min) + ", not '" + v + "'");
    return static_cast<int>(n);
}

Options parse_options(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string value;
        bool has_value = false;
        // Accepts "--script=BUSY" as well as "--script BUSY". The split is at the first '=', so
        // the value may contain further ones.
        if (size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
            has_value = true;
        }
        // Moves i on when the value is the next argument, so a branch must call it once at most. A
        // value attached with '=' is used first.
        auto arg = [&]() -> std::string {
            if (has_value) return value;
            if (i + 1 >= argc) usage_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            // Takes effect as soon as it is reached, so options after it are not checked.
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (a == "--link") {
            o.link = arg();
        } else if (a == "--record") {
            o.record = arg();
        } else if (a == "--script") {
            std::string bad;
            if (!modemsim::parse_script(arg(), o.modem.script, bad))
                usage_error("unknown reply in --script: '" + bad + "'");
        } else if (a == "--script-end") {
            std::string m = arg();
            if (m == "repeat") o.modem.script_end = modemsim::ScriptEnd::RepeatLast;
            else if (m == "restart") o.modem.script_end = modemsim::ScriptEnd::Restart;
            else if (m == "silent") o.modem.script_end = modemsim::ScriptEnd::Silent;
            else usage_error("--script-end is repeat, restart or silent, not '" + m + "'");
        } else if (a == "--delay-ms") {
            o.modem.delay_ms = number_arg(a, arg().c_str(), 0);
        } else if (a == "--no-echo") {
            o.modem.echo = false;
        } else if (a == "--guard-ms") {
            o.modem.guard_ms = number_arg(a, arg().c_str(), 1);
        } else if (a == "--numeric") {
            o.modem.numeric = true;
        } else if (a == "--mute") {
            o.modem.mute = true;
        } else if (a == "--events") {
            o.events = arg();
        } else if (a == "--hangup-after-dials") {
            o.hangup_after_dials = number_arg(a, arg().c_str(), 1);
        } else if (a == "--hangup-after-ms") {
            o.hangup_after_ms = number_arg(a, arg().c_str(), 0);
        } else if (a == "--exit-on-close") {
            o.exit_on_close = true;
        } else if (a == "--close-grace-ms") {
            o.close_grace_ms = number_arg(a, arg().c_str(), 0);
        } else if (a == "--verbose") {
            o.verbose = true;
        } else {
            usage_error("unknown option '" + a + "'");
        }
    }
    return o;
}

std::string printable(const std::string& s) {
    std::string out;
    // The unsigned type matters: as a signed char a byte above 127 would be negative and print
    // with extra digits. Byte 7 comes out as \x07.
    for (unsigned char c : s) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c < 32 || c > 126) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else out += static_cast<char>(c);
    }
    return out;
}

class Sim {
public:
    explicit Sim(Options o) : opt_(std::move(o)), modem_(opt_.modem) {}
    // Runs after cleanup has already been called by a hang-up, too; cleanup resets each handle to
    // -1 and the link flag to false, so the second call does nothing.
    ~Sim() { cleanup(); }

    int run();

private:
    bool setup();
    void cleanup();
    void send(const std::string& bytes);
    // The format must contain exactly one %s and no other conversion, as the text made printable
    // is the single argument.
    void log(const char* fmt, const std::string& s) {
        if (opt_.verbose) std::fprintf(stderr, fmt, printable(s).c_str());
    }

    // Must stay declared before modem_: members are initialised in that order, and modem_ is built
    // from opt_.modem.
    Options opt_;
    modemsim::Modem modem_;
    void write_events();

    int master_ = -1;
    int record_ = -1;
    int events_ = -1;
    std::string slave_;
    bool linked_ = false;
};

// On failure it returns with whatever was opened so far still held; the destructor's cleanup
// releases that.
bool Sim::setup() {
    // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        std::perror("telvix-modemsim: pseudo-terminal");
        return false;
    }
    const char* name = ::ptsname(master_);
    if (!name) {
        std::perror("telvix-modemsim: ptsname");
        return false;
    }
    // Copied at once because ptsname returns a pointer to storage that a later call may overwrite.
    slave_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

    // Put the terminal into raw mode once, so that whatever opens it first
    // does not meet echo and line editing. Closing it again leaves the
    // master reporting a hang-up until the other side opens it.
    int s = ::open(slave_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s < 0) {
        std::perror("telvix-modemsim: opening the terminal");
        return false;
    }
    termios t{};
    if (::tcgetattr(s, &t) == 0) {
        ::cfmakeraw(&t);
        // CLOCAL makes the terminal ignore the modem control lines.
        t.c_cflag |= CLOCAL;
        ::tcsetattr(s, TCSANOW, &t);
    }
    ::close(s);

    if (!opt_.record.empty()) {
        record_ = ::open(opt_.record.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
        if (record_ < 0) {
            std::fprintf(stderr, "telvix-modemsim: %s: %s\n", opt_.record.c_str(), std::strerror(errno));
            return false;
        }
    }
    if (!opt_.events.empty()) {
        events_ = ::open(opt_.events.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
        if (events_ < 0) {
            std::fprintf(stderr, "telvix-modemsim: %s: %s\n", opt_.events.c_str(), std::strerror(errno));
            return false;
        }
    }
    if (!opt_.link.empty()) {
        struct stat st {};
        // lstat looks at the link itself, so a link whose target is gone is found and replaced
        // too. A regular file or directory of that name is refused, not removed.
        if (::lstat(opt_.link.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                std::fprintf(stderr, "telvix-modemsim: %s exists and is no symbolic link\n", opt_.link.c_str());
                return false;
            }
            ::unlink(opt_.link.c_str());
        }
        if (::symlink(slave_.c_str(), opt_.link.c_str()) != 0) {
            std::fprintf(stderr, "telvix-modemsim: %s: %s\n", opt_.link.c_str(), std::strerror(errno));
            return false;
        }
        // Set after symlink has succeeded, so cleanup does not touch a path where no link was
        // made.
        linked_ = true;
    }
    // Printed when everything else is ready, so whoever reads the line can open the terminal or
    // the link straight away. The flush is needed because output to a pipe is buffered.
    std::printf("%s\n", slave_.c_str());
    std::fflush(stdout);
    return true;
}

void Sim::cleanup() {
    if (linked_) {
        // Only our own link goes; someone may have replaced it meanwhile.
        char buf[4096];
        ssize_t n = ::readlink(opt_.link.c_str(), buf, sizeof buf - 1);
        // readlink adds no closing zero, so the string is built from the returned length.
        if (n > 0 && std::string(buf, static_cast<size_t>(n)) == slave_) ::unlink(opt_.link.c_str());
        linked_ = false;
    }
    // Closing the master is what the other side sees as the hang-up.
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    if (record_ >= 0) ::close(record_);
    record_ = -1;
    if (events_ >= 0) ::close(events_);
    events_ = -1;
}

void Sim::write_events() {
    for (const auto& e : modem_.events()) {
        log("modemsim: %s\n", e);
        if (events_ < 0) continue;
        const std::string line = printable(e) + "\n";
        if (::write(events_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            std::fprintf(stderr, "telvix-modemsim: events: %s\n", std::strerror(errno));
    }
    // Cleared even without an events file, otherwise the next pass would report the same events
    // again.
    modem_.clear_events();
}

void Sim::send(const std::string& bytes) {
    if (bytes.empty()) return;
    log("modemsim -> %s\n", bytes);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        // A write may take part of the bytes, so the loop goes on from where it stopped. The
        // master is non-blocking, and a full buffer ends the loop instead of stalling the
        // simulator.
        if (n > 0) done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR) continue;
        else break;   // the other side does not read: the rest is lost, as on a line
    }
}

int Sim::run() {
    if (!setup()) return 1;

    bool open_now = false;      // the other side has the terminal open
    bool ever_opened = false;
    int64_t first_open = 0;
    int64_t closed_since = 0;
    const int kClosedTickMs = 20;   // how often a closed line is looked at

    sigset_t blocked, normal;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGHUP);
    // The three signals stay blocked except during the ppoll calls, which swap in the normal mask
    // while they wait. A signal that arrives between the test of g_stop and the wait therefore
    // interrupts the wait instead of being missed until the next input.
    sigprocmask(SIG_BLOCK, &blocked, &normal);
    // The mask inherited from the parent may already block these signals; without the removal
    // ppoll would not let them through.
    sigdelset(&normal, SIGTERM);
    sigdelset(&normal, SIGINT);
    sigdelset(&normal, SIGHUP);

    auto hang_up = [&](const char* why) {
        if (opt_.verbose) std::fprintf(stderr, "modemsim: hanging up (%s)\n", why);
        // Closes the terminal right away; the 0 it returns becomes the exit status through run and
        // main.
        cleanup();
        return 0;
    };

    while (!g_stop) {
        int64_t now = now_ms();
        // The nearest thing to do by time.
        int64_t wake = -1;
        // Keeps the earliest of the times offered. Negative ones are passed over, and wake stays
        // -1 when there is nothing to wait for.
        auto sooner = [&](int64_t t) {
            if (t >= 0 && (wake < 0 || t < wake)) wake = t;
        };
        // The modem's own deadlines count while the line is open; on a closed line tick is not
        // called, so a passed deadline would make the loop spin.
        if (open_now) sooner(modem_.due_ms());
        if (opt_.hangup_after_ms && ever_opened) sooner(first_open + *opt_.hangup_after_ms);
        if (opt_.exit_on_close && ever_opened && !open_now) sooner(closed_since + opt_.close_grace_ms);

        pollfd p{master_, POLLIN, 0};
        // A deadline already passed gives 0, and no deadline gives -1, which means waiting without
        // limit.
        int timeout = wake < 0 ? -1 : static_cast<int>(wake > now ? wake - now : 0);
        // A closed line keeps reporting a hang-up; it is only looked at now
        // and then rather than polled.
        if (!open_now) {
            int r = ::poll(&p, 1, 0);
            if (r > 0 && (p.revents & POLLHUP)) {
                // Waits for the nearer of the deadline and the 20 ms tick: 1500 ms left gives 20,
                // 5 ms left gives 5, and no deadline gives 20.
                int t = timeout < 0 || timeout > kClosedTickMs ? kClosedTickMs : timeout;
                timespec ts{t / 1000, (t % 1000) * 1000000L};
                ::ppoll(nullptr, 0, &ts, &normal);
                p.revents = 0;   // still closed: only the timers below matter
            } else {
                open_now = true;
                // Set at the first opening alone, so closing and opening again does not restart
                // the time for --hangup-after-ms.
                if (!ever_opened) first_open = now_ms();
                ever_opened = true;
                if (opt_.verbose) std::fprintf(stderr, "modemsim: line opened\n");
                // Back to the top, because the deadlines above were worked out for a closed line.
                continue;
            }
        } else {
            timespec ts{timeout / 1000, (timeout % 1000) * 1000000L};
            int r = ::ppoll(&p, 1, timeout < 0 ? nullptr : &ts, &normal);
            if (r < 0 && errno != EINTR) {
                std::perror("telvix-modemsim: poll");
                return 1;
            }
            // After a timeout or a signal there is nothing to read, and the tests below must not
            // act on the flags.
            if (r <= 0) p.revents = 0;
        }
        if (g_stop) break;
        // Taken again after the wait, so that replies that fell due meanwhile go out in this pass.
        now = now_ms();

        bool closed = false;
        // Input is handled before a hang-up, so bytes sent just before the other side closed the
        // line are still read and recorded.
        if (open_now && (p.revents & POLLIN)) {
            char buf[512];
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                std::string bytes(buf, static_cast<size_t>(n));
                if (record_ >= 0 && ::write(record_, buf, static_cast<size_t>(n)) != n)
                    std::fprintf(stderr, "telvix-modemsim: recording: %s\n", std::strerror(errno));
                std::string out = modem_.receive(bytes, now);
                for (const auto& c : modem_.log()) log("modemsim <- %s\n", c);
                modem_.clear_log();
                // Tested before the send, so nothing returned for this input goes out: with a
                // limit of 2 the second dial command meets a closed terminal.
                if (opt_.hangup_after_dials && modem_.dials() >= *opt_.hangup_after_dials)
                    return hang_up("dial count reached");
                send(out);
            } else if (n == 0 || errno == EIO) {
                closed = true;
            } else if (errno != EAGAIN && errno != EINTR) {
                std::perror("telvix-modemsim: read");
                return 1;
            }
        } else if (open_now && (p.revents & (POLLHUP | POLLERR))) {
            closed = true;
        }
        if (closed) {
            open_now = false;
            // Counted anew at each closing. With a grace time of 500 ms, a line opened again after
            // 300 ms carries on, and the next closing gets the full 500.
            closed_since = now;
            modem_.line_dropped();
            if (opt_.verbose) std::fprintf(stderr, "modemsim: line closed\n");
        }
        if (open_now) send(modem_.tick(now));
        // Comes after receive, line_dropped and tick, so events from all three are written in the
        // same pass.
        write_events();
        if (opt_.hangup_after_ms && ever_opened && now >= first_open + *opt_.hangup_after_ms)
            return hang_up("time reached");
        if (opt_.exit_on_close && ever_opened && !open_now && now >= closed_since + opt_.close_grace_ms)
            break;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o = parse_options(argc, argv);

    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // Writing to a pipe nobody reads then returns an error instead of killing the process before
    // the link is removed.
    std::signal(SIGPIPE, SIG_IGN);

    // Created after the handlers are in place, so a signal during setup sets the flag and the link
    // is still removed. The destructor runs once run has returned its status.
    Sim sim(std::move(o));
    return sim.run();
}
