#include "e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/cp437.h"
#include "platform/terminal/attr_style.h"

namespace e2e {
namespace {

int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void write_all(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// The emulator's answers to the program's queries go back to the program.
void vterm_output(const char* s, size_t len, void* user) {
    int fd = *static_cast<int*>(user);
    if (fd >= 0) write_all(fd, std::string_view(s, len));
}

int on_termprop(VTermProp prop, VTermValue* val, void* user) {
    auto* s = static_cast<Session*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) s->cursor_visible_ = val->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) s->cursor_shape_ = val->number;
    return 1;
}

const VTermScreenCallbacks CALLBACKS = [] {
    VTermScreenCallbacks cb{};
    cb.settermprop = on_termprop;
    return cb;
}();

std::string sgr_mouse(int button, int row, int col, bool release) {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(col) + ";" + std::to_string(row) +
           (release ? "m" : "M");
}

}  // namespace

std::string binary(const std::string& name) { return std::string(TELVIX_BINARY_DIR) + "/" + name; }

Session::Session(const std::string& program, Options opts) : rows_(opts.rows), cols_(opts.cols) {
    vt_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_set_callbacks(screen_, &CALLBACKS, this);
    vterm_screen_reset(screen_, 1);
    vterm_output_set_callback(vt_, vterm_output, &master_);

    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows_);
    ws.ws_col = static_cast<unsigned short>(cols_);
    std::vector<std::string> argv_s{program};
    argv_s.insert(argv_s.end(), opts.args.begin(), opts.args.end());

    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
        // The child: only async-signal-safe work would be strictly right here,
        // but the test process has a single thread at this point.
        if (!opts.cwd.empty() && chdir(opts.cwd.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        // Leak reports would land on the screen and change the exit status.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
        unsetenv("COLUMNS");
        unsetenv("LINES");
        for (const auto& [k, v] : opts.env) setenv(k.c_str(), v.c_str(), 1);
        for (const auto& [resource, value] : opts.limits) {
            struct rlimit rl {static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
            if (setrlimit(resource, &rl) != 0) _exit(125);
        }
        if (opts.run_as >= 0 && geteuid() == 0) {
            const gid_t g = static_cast<gid_t>(opts.run_as);
            if (setgroups(1, &g) != 0 || setgid(g) != 0 || setuid(static_cast<uid_t>(opts.run_as)) != 0) _exit(124);
        }
        std::vector<char*> argv;
        for (auto& a : argv_s) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid_ < 0) {
        ADD_FAILURE() << "forkpty failed: " << std::strerror(errno);
        return;
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

Session::~Session() {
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
    // A lone ESC and what follows it must not arrive as one sequence.
    if (esc_written_ms_ >= 0) {
        int64_t left = 100 - (now_ms() - esc_written_ms_);
        if (left > 0) pump(static_cast<int>(left));
    }
    write_all(master_, bytes);
    esc_written_ms_ = bytes == "\x1b" ? now_ms() : -1;
}

void Session::mouse_press(int row, int col, int button) { type(sgr_mouse(button, row, col, false)); }
void Session::mouse_release(int row, int col, int button) { type(sgr_mouse(button, row, col, true)); }
void Session::mouse_move(int row, int col) { type(sgr_mouse(35, row, col, false)); }
void Session::wheel(int row, int col, bool up) { type(sgr_mouse(up ? 64 : 65, row, col, false)); }

// ---------------------------------------------------------------- the screen

namespace {

bool get_cell(VTermScreen* screen, int row, int col, VTermScreenCell& cell) {
    VTermPos pos{row - 1, col - 1};
    std::memset(&cell, 0, sizeof cell);
    return vterm_screen_get_cell(screen, pos, &cell) != 0;
}

}  // namespace

char32_t Session::unicode(int row, int col) {
    VTermScreenCell cell;
    if (!get_cell(screen_, row, col, cell) || cell.chars[0] == 0) return U' ';
    return cell.chars[0];
}

uint8_t Session::ch(int row, int col) {
    char32_t u = unicode(row, col);
    int b = plat::unicode_to_cp437(u);
    return b < 0 ? 0 : static_cast<uint8_t>(b);
}

int Session::attr(int row, int col) {
    VTermScreenCell cell;
    if (!get_cell(screen_, row, col, cell)) return -1;
    int fg = 7, bg = 0;
    if (VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) {
        int i = cell.fg.indexed.idx;
        fg = i < 16 ? plat::term::ansi_to_pc(i) : 15;
    }
    if (VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
        int i = cell.bg.indexed.idx;
        bg = i < 16 ? plat::term::ansi_to_pc(i & 7) : 7;
    }
    if (cell.attrs.bold && fg < 8) fg += 8;
    if (cell.attrs.reverse) {
        int f = fg;
        fg = bg;
        bg = f & 7;
    }
    return fg + 16 * bg + (cell.attrs.blink ? 128 : 0);
}

std::string Session::text(int row, int col, int len) {
    std::string s;
    for (int c = col; c < col + len && c <= cols_; ++c) s += static_cast<char>(ch(row, c));
    return s;
}

std::string Session::row_text(int row) { return text(row, 1, cols_); }

std::string Session::row_utf8(int row) {
    std::string s;
    for (int c = 1; c <= cols_; ++c) s += plat::utf8_encode(unicode(row, c));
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

bool Session::cursor_visible() { return cursor_visible_; }
int Session::cursor_shape() { return cursor_shape_; }

// ---------------------------------------------------------------- waiting

void Session::pump(int ms) {
    const int64_t end = now_ms() + ms;
    for (;;) {
        if (master_ >= 0) {
            char buf[4096];
            for (;;) {
                ssize_t n = ::read(master_, buf, sizeof buf);
                if (n > 0) {
                    output_.append(buf, static_cast<size_t>(n));
                    vterm_input_write(vt_, buf, static_cast<size_t>(n));
                    continue;
                }
                break;   // EAGAIN, or EIO once the program has closed the terminal
            }
        }
        int64_t left = end - now_ms();
        if (left <= 0) break;
        if (master_ >= 0) {
            pollfd p{master_, POLLIN, 0};
            poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 20)));
            if (p.revents & (POLLHUP | POLLERR)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(left, 20)));
        }
    }
}

::testing::AssertionResult Session::wait_until(const std::function<bool()>& cond, const std::string& what,
                                               int timeout_ms) {
    const int64_t end = now_ms() + timeout_ms;
    for (;;) {
        pump(0);
        if (cond()) return ::testing::AssertionSuccess();
        if (now_ms() >= end) break;
        if (!running()) {
            pump(50);
            if (cond()) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure()
                   << "the program ended before " << what << "\n" << dump();
        }
        pump(20);
    }
    return ::testing::AssertionFailure() << "timed out waiting for " << what << "\n" << dump();
}

::testing::AssertionResult Session::wait_text(int row, const std::string& t, int col, int timeout_ms) {
    return wait_until(
        [&] {
            if (col > 0) return text(row, col, static_cast<int>(t.size())) == t;
            return row_text(row).find(t) != std::string::npos;
        },
        "\"" + plat::cp437_string_to_utf8(t) + "\" on row " + std::to_string(row) +
            (col > 0 ? " at column " + std::to_string(col) : ""),
        timeout_ms);
}

// ---------------------------------------------------------------- pty and process

void Session::resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &ws);   // the kernel sends SIGWINCH
}

void Session::signal(int sig) {
    if (pid_ > 0 && status_ < 0) kill(pid_, sig);
}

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

void Session::drain_after_exit() {
    // What the program wrote last may still lie in the terminal's buffer.
    for (int i = 0; i < 5; ++i) pump(10);
}

int Session::wait_exit(int timeout_ms) {
    const int64_t end = now_ms() + timeout_ms;
    while (running()) {
        if (now_ms() >= end) return -1;
        pump(20);
    }
    drain_after_exit();
    return status_;
}

bool Session::line_mode() {
    struct termios t {};
    if (master_ < 0 || tcgetattr(master_, &t) != 0) return false;
    return (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}

bool Session::screen_modes_restored() const {
    auto restored = [&](const std::string& on, const std::string& off) {
        size_t a = output_.rfind(on);
        if (a == std::string::npos) return true;   // never turned on
        size_t b = output_.rfind(off);
        return b != std::string::npos && b > a;
    };
    return restored("\x1b[?1049h", "\x1b[?1049l") && restored("\x1b[?1000h", "\x1b[?1000l") &&
           restored("\x1b[?1003h", "\x1b[?1003l");
}

}  // namespace e2e
