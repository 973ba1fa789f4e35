/*
 * Runs a program on a pseudo-terminal and keeps a libvterm screen of what it writes. Output has
 * one path: pump() calls read_available(), which drains the master side, expands repeats, feeds
 * the emulator and then the tap, so the screen queries show only what a pump has taken in. The
 * emulator calls back through EmulatorCallbacks with cursor changes and with bytes, which go to
 * the program, or into keys_out_ while key_bytes() runs. status_ stays below 0 until reap() has
 * collected the process, and signals are sent only while it does.
 */
#include "support/vt_session.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/cp437.h"

namespace vt {

double now() {
    using namespace std::chrono;
    return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}

namespace {

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Carries on after partial writes. An error other than EINTR or EAGAIN drops the rest without a
// word, as nobody is left to read it once the program has closed the terminal.
void write_all(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {   // the terminal's buffer is full: until the program reads
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 20);
            continue;
        }
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

Colour colour(const VTermColor& c) {
    Colour k;
    // Tested first because a default colour also carries an ordinary indexed or RGB value, which
    // would otherwise be reported as if the program had chosen it.
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return k;
    if (VTERM_COLOR_IS_INDEXED(&c)) {
        k.kind = Colour::Indexed;
        k.index = c.indexed.idx;
    } else {
        k.kind = Colour::Rgb;
        k.red = c.rgb.red;
        k.green = c.rgb.green;
        k.blue = c.rgb.blue;
    }
    return k;
}

}  // namespace

struct EmulatorCallbacks {
    // The emulator's answers to the program's queries go back to the
    // program; the bytes of a key are kept for key_bytes().
    static void output(const char* bytes, size_t len, void* user) {
        auto* s = static_cast<Session*>(user);
        if (s->keys_out_) s->keys_out_->append(bytes, len);
        else if (s->master_ >= 0) write_all(s->master_, std::string_view(bytes, len));
    }
    static int settermprop(VTermProp prop, VTermValue* val, void* user) {
        auto* s = static_cast<Session*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) s->cursor_visible_ = val->boolean != 0;
        if (prop == VTERM_PROP_CURSORSHAPE) s->cursor_shape_ = val->number;
        return 1;
    }
    static const VTermScreenCallbacks* screen() {
        static const VTermScreenCallbacks cb = [] {
            VTermScreenCallbacks c{};
            c.settermprop = settermprop;
            return c;
        }();
        return &cb;
    }
};

Session::Session(const std::string& program, Options opts) : rows_(opts.rows), cols_(opts.cols) {
    vt_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_set_callbacks(screen_, EmulatorCallbacks::screen(), this);
    // The callbacks are in place before this hard reset, so the cursor properties it sets reach
    // this object too.
    vterm_screen_reset(screen_, 1);
    vterm_output_set_callback(vt_, EmulatorCallbacks::output, this);

    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows_);
    ws.ws_col = static_cast<unsigned short>(cols_);
    std::vector<std::string> argv_s{program};
    argv_s.insert(argv_s.end(), opts.args.begin(), opts.args.end());

    started_ = now();
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
        // The child: only async-signal-safe work would be strictly right here,
        // but the driving process has a single thread at this point.
        if (!opts.cwd.empty() && chdir(opts.cwd.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("COLUMNS");
        unsetenv("LINES");
        // Applied after the fixed settings above, so that a caller can replace even TERM or the
        // locale.
        for (const auto& [k, v] : opts.env) setenv(k.c_str(), v.c_str(), 1);
        if (opts.nonblocking_terminal) fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);   // 0, 1 and 2 share it
        // Limits come before the change of user, since raising a hard limit takes privileges that
        // the new user may lack. The exit status tells which step failed: 126 the directory, 125 a
        // limit, 124 the user, 127 the exec.
        for (const auto& [resource, value] : opts.limits) {
            struct rlimit rl {static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
            if (setrlimit(resource, &rl) != 0) _exit(125);
        }
        if (opts.run_as >= 0 && geteuid() == 0) {
            const gid_t g = static_cast<gid_t>(opts.run_as);
            // The groups go first: after setuid() the process no longer has the right to change
            // them.
            if (setgroups(1, &g) != 0 || setgid(g) != 0 || setuid(static_cast<uid_t>(opts.run_as)) != 0) _exit(124);
        }
        std::vector<char*> argv;
        for (auto& a : argv_s) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid_ < 0) {
        start_error_ = std::string("forkpty: ") + std::strerror(errno);
        return;
    }
    // Lets read_available() read until nothing is left and return, rather than block on an idle
    // program.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

Session::~Session() {
    // A status already recorded means the process has been reaped and its number may belong to
    // another one.
    if (pid_ > 0 && status_ < 0) {
        kill(pid_, SIGKILL);
        reap(true);
    }
    if (master_ >= 0) close(master_);
    master_ = -1;
    if (vt_) vterm_free(vt_);
}

// ---------------------------------------------------------------- input

void Session::type(std::string_view bytes) {
    if (bytes.empty() || master_ < 0) return;
    // The pause is 100 ms counted from the ESC itself, not from this call: 40 ms after it, about
    // 60 ms are still pumped away. Only a write of exactly one ESC byte sets the mark below; a
    // whole key sequence that begins with ESC clears it.
    if (esc_written_ >= 0) {
        const double left = 0.1 - (now() - esc_written_);
        if (left > 0) pump(static_cast<int>(left * 1000) + 1);
    }
    // Taken before the write: the program woken by it may run its whole
    // answer before this process is given the processor back.
    key_time_ = now();
    write_all(master_, bytes);
    esc_written_ = bytes == "\x1b" ? now() : -1;
}

std::string Session::key_bytes(Key k) {
    static const VTermKey KEYS[] = {VTERM_KEY_UP,   VTERM_KEY_DOWN,   VTERM_KEY_LEFT,     VTERM_KEY_RIGHT,
                                    VTERM_KEY_HOME, VTERM_KEY_END,    VTERM_KEY_PAGEUP,   VTERM_KEY_PAGEDOWN,
                                    VTERM_KEY_INS,  VTERM_KEY_DEL};
    const int i = static_cast<int>(k);
    const int first_f = static_cast<int>(Key::F1);
    // KEYS must keep the order of the Key enumeration from Up to Delete. The function keys follow
    // by number: F5 lies 4 after F1, which gives function key 1 + 4 = 5.
    const VTermKey key = i < first_f ? KEYS[i] : static_cast<VTermKey>(VTERM_KEY_FUNCTION(1 + i - first_f));
    std::string out;
    // While this is set, the output callback appends here instead of writing to the terminal. It
    // must be cleared before out goes away, or later answers to the program would land in a dead
    // string.
    keys_out_ = &out;
    vterm_keyboard_key(vt_, key, VTERM_MOD_NONE);
    keys_out_ = nullptr;
    return out;
}

// ---------------------------------------------------------------- output

// The emulator wraps wrongly after a repeat (REP, ESC [ n b) that ends in
// the last column, and the terminal library uses REP for runs of one ASCII
// character on the terminal types that have it: such a repeat goes to the
// emulator as the characters it stands for, as a terminal shows them.
std::string Session::without_repeats(std::string_view bytes) {
    // A sequence may be split between two reads. If one ends in "ab", ESC, "[3", the last three
    // bytes are held; a following "b" completes the repeat, and three more b's come out.
    const std::string s = held_ + std::string(bytes);
    held_.clear();
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b != 0x1b) {
            // Control characters leave repeat_of_ as it was.
            if (b >= 0x20 && b < 0x7f) repeat_of_ = b;
            else if (b >= 0x80) repeat_of_ = -1;   // part of a character REP is not expanded for
            out += s[i++];
            continue;
        }
        // An escape sequence: ESC, intermediates, a final byte; a CSI has
        // parameters before its final byte.
        size_t j = i + 1;
        const bool csi = j < s.size() && s[j] == '[';
        if (csi) {
            ++j;
            while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x20 && static_cast<unsigned char>(s[j]) < 0x40) ++j;
        } else {
            while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x20 && static_cast<unsigned char>(s[j]) < 0x30) ++j;
        }
        if (j >= s.size()) {
            held_ = s.substr(i);   // completed by the next read
            break;
        }
        const std::string params = csi ? s.substr(i + 2, j - i - 2) : std::string();
        // After a "-", ESC [ 79 b becomes 79 more dashes. A missing or zero count means 1, and the
        // cap keeps a senseless count from filling memory. With no ASCII character to repeat, the
        // sequence passes through unchanged.
        if (csi && s[j] == 'b' && repeat_of_ >= 0 && params.find_first_not_of("0123456789") == std::string::npos) {
            const int n = params.empty() ? 1 : std::min(std::atoi(params.c_str()), 10000);
            out.append(static_cast<size_t>(std::max(n, 1)), static_cast<char>(repeat_of_));
        } else {
            out.append(s, i, j + 1 - i);
        }
        i = j + 1;
    }
    return out;
}

void Session::read_available() {
    if (master_ < 0 || !reading_) return;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) break;   // EAGAIN, or EIO once the program has closed the terminal
        const std::string_view got(buf, static_cast<size_t>(n));
        if (emulate_) {
            const std::string plain = without_repeats(got);
            vterm_input_write(vt_, plain.data(), plain.size());
        }
        // The tap gets the bytes as the program wrote them, repeats unexpanded, and bytes_ counts
        // those too. It runs after the emulator, so a tap that looks at the screen finds this
        // piece already shown.
        if (tap_) tap_(got);
        bytes_ += got.size();
        last_output_ = now();
        in_burst_ = true;
    }
}

void Session::on_burst_end(int quiet_ms, std::function<void()> fn) {
    burst_quiet_ = quiet_ms / 1000.0;
    burst_end_ = std::move(fn);
    // Forgets a burst under way, so the new function is first called after output that is yet to
    // come.
    in_burst_ = false;
}

// Reads at least once, even with ms at 0, and calls the burst function from here, so a burst's end
// is noticed only while someone pumps.
void Session::pump(int ms) {
    const double end = now() + ms / 1000.0;
    for (;;) {
        read_available();
        const double t = now();
        if (in_burst_ && burst_end_ && t - last_output_ >= burst_quiet_) {
            // Cleared before the call, so a function that pumps in its turn does not start itself
            // again for the same burst.
            in_burst_ = false;
            burst_end_();
        }
        if (t >= end) break;
        // The added millisecond rounds up, so that a remainder below 1 ms does not turn into a
        // busy loop of zero waits.
        int wait = std::min(static_cast<int>((end - t) * 1000) + 1, 20);
        if (in_burst_ && burst_end_)   // no longer than until the burst ends, should nothing more come
            wait = std::min(wait, static_cast<int>((last_output_ + burst_quiet_ - t) * 1000) + 1);
        if (master_ >= 0 && reading_) {
            pollfd p{master_, POLLIN, 0};
            poll(&p, 1, wait);
            // A terminal that has hung up makes poll() return at once each time; the short sleep
            // keeps the loop from spinning until the end.
            if (p.revents & (POLLHUP | POLLERR)) sleep_ms(5);
        } else {
            sleep_ms(wait);
        }
    }
}

// The condition is checked before the deadline, so even a timeout of 0 gives it one try on fresh
// output.
bool Session::wait_until(const std::function<bool()>& cond, int timeout_ms, int step_ms) {
    const double end = now() + timeout_ms / 1000.0;
    for (;;) {
        pump(0);
        if (cond()) return true;
        if (now() >= end) return false;
        if (!running()) {
            pump(50);   // what it wrote last may still be on its way
            return cond();
        }
        pump(step_ms);
    }
}

// Quiet is measured from the last output, which may be older than this call: a program silent for
// long enough, or one that has written nothing yet, makes it return after a single pump. To wait
// for an answer, first wait for some sign of it with wait_until().
void Session::wait_quiet(int quiet_ms, int timeout_ms) {
    const double end = now() + timeout_ms / 1000.0;
    do {
        pump(5);
    } while (now() - last_output_ < quiet_ms / 1000.0 && now() < end);
}

// ---------------------------------------------------------------- the screen

Cell Session::cell(int row, int col) {
    VTermScreenCell c;
    std::memset(&c, 0, sizeof c);
    Cell k;
    // A position outside the screen gives the default cell, a blank, and no error.
    if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c)) return k;
    // An empty cell holds 0 here and keeps the blank. Only the first code point is taken, so
    // combining marks are left out.
    if (c.chars[0]) k.glyph = c.chars[0];
    k.look.fg = colour(c.fg);
    k.look.bg = colour(c.bg);
    k.look.bold = c.attrs.bold;
    k.look.underline = c.attrs.underline != 0;
    k.look.blink = c.attrs.blink;
    k.look.reverse = c.attrs.reverse;
    return k;
}

// Asks the emulator's state layer, since the pen belongs to no cell. Each query fills the union
// member of its attribute's type; underline is a number, a style, where any value but 0 counts as
// underlined.
Look Session::pen() {
    VTermState* st = vterm_obtain_state(vt_);
    VTermValue v;
    Look p;
    vterm_state_get_penattr(st, VTERM_ATTR_FOREGROUND, &v);
    p.fg = colour(v.color);
    vterm_state_get_penattr(st, VTERM_ATTR_BACKGROUND, &v);
    p.bg = colour(v.color);
    vterm_state_get_penattr(st, VTERM_ATTR_BOLD, &v);
    p.bold = v.boolean;
    vterm_state_get_penattr(st, VTERM_ATTR_UNDERLINE, &v);
    p.underline = v.number != 0;
    vterm_state_get_penattr(st, VTERM_ATTR_BLINK, &v);
    p.blink = v.boolean;
    vterm_state_get_penattr(st, VTERM_ATTR_REVERSE, &v);
    p.reverse = v.boolean;
    return p;
}

// Goes by glyphs alone, so trailing blanks are cut even where they have a coloured background.
std::string Session::row_utf8(int row) {
    std::string s;
    for (int c = 1; c <= cols_; ++c) plat::append_utf8(s, unicode(row, c));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string Session::dump() {
    std::string out = "screen (" + std::to_string(rows_) + "x" + std::to_string(cols_) + "):\n";
    for (int r = 1; r <= rows_; ++r) {
        char num[16];
        std::snprintf(num, sizeof num, "%2d|", r);
        out += num + row_utf8(r) + "\n";
    }
    out += "cursor at " + std::to_string(cursor_row()) + "," + std::to_string(cursor_col()) +
           (cursor_visible() ? " (visible)" : " (hidden)") + "\n";
    if (status_ >= 0) out += "program ended with status " + std::to_string(status_) + "\n";
    return out;
}

int Session::cursor_row() {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

int Session::cursor_col() {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

// ---------------------------------------------------------------- pty and process

void Session::resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    // The emulator changes size before the program is told, so what the program redraws for the
    // new size meets a screen of that size.
    vterm_set_size(vt_, rows, cols);
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &ws);   // the kernel sends SIGWINCH
}

void Session::signal(int sig) {
    if (pid_ > 0 && status_ < 0) kill(pid_, sig);
}

// Records the end once; later calls return at the top. An exit with 3 gives 3, a death by SIGTERM
// (15) gives 128 + 15 = 143. Without block, a program still running leaves status_ at -1.
void Session::reap(bool block) {
    if (pid_ <= 0 || status_ >= 0) return;
    int st = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &st, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == pid_) {
        if (WIFEXITED(st)) status_ = WEXITSTATUS(st);
        else if (WIFSIGNALED(st)) status_ = 128 + WTERMSIG(st);
        else status_ = 255;
    }
}

bool Session::running() {
    reap(false);
    return pid_ > 0 && status_ < 0;
}

int Session::wait_exit(int timeout_ms) {
    const double end = now() + timeout_ms / 1000.0;
    while (running()) {
        if (now() >= end) return -1;
        // Output has to be taken in while waiting: a program with more to write than the terminal
        // holds would block on it and not get to its exit.
        pump(20);
    }
    // What the program wrote last may still lie in the terminal's buffer.
    pump(50);
    return status_;
}

bool Session::line_mode() {
    struct termios t {};
    // Asked on the master side, which on Linux reports the settings the program has made on its
    // own side.
    if (master_ < 0 || tcgetattr(master_, &t) != 0) return false;
    return (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}

}  // namespace vt
