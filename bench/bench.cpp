// telvix-bench: measures the finished program as a user's terminal meets it.
//
// The program runs on an 80x25 pseudo-terminal (TERM=xterm-256color, UTF-8);
// everything it writes goes through a terminal emulator (libvterm), so that
// the screen it shows can be compared from one burst of output to the next.
// A software modem (telvix-modemsim) stands on the serial line.
//
// Figures and their bounds:
//   - CPU time / wall time while the program sits 10 s in the call timer, in
//     the dial-result wait with a silent modem, on the main list and while
//     redialing a busy line: <= 1 %.
//   - Bytes written per second in the call timer and in the dial-result wait,
//     against the least bytes the changed cells need (model below): <= 3x.
//   - Start-up to the complete main screen with 300 entries (<= 500 ms), and
//     its output against one full screen's (<= 2x).
//   - Down, PgDn and a first-letter jump in that list: the median time from
//     the key to the last byte of its update (<= 50 ms, and at most the time
//     of a full redraw), and its bytes against a full redraw's (Down <= 0.1,
//     the others <= 0.5). The full redraw is forced with SIGWINCH after the
//     emulator has forgotten the screen, and timed until the screen is whole.
//   - Peak memory (VmHWM) with 300 entries, over keys and a call: <= 16 MiB.
//
// Least-bytes model: the output is cut into bursts (output followed by 15 ms
// of quiet). After each burst the emulated screen is compared with the one
// after the previous burst. Every row's changed cells (glyph or colours
// differ) form runs; each run costs one cursor positioning "ESC [ row ; col H"
// (its real length) plus the UTF-8 bytes of its glyphs, except that the gap
// between two runs of a row is bridged by rewriting the unchanged glyphs when
// that is cheaper than a new positioning. When the cursor is shown, putting
// it back where it stands costs one more positioning (or rewriting the cells
// up to it on the same row, when cheaper). Colour changes cost nothing here.
//
// Exit status: 0 when every bound holds, 1 when one fails, 2 when the
// program could not be driven to the screen a measurement needs.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int ROWS = 25, COLS = 80;

double now_s() {
    using namespace std::chrono;
    return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Thrown when the program does not reach a screen that a measurement needs.
struct Stuck : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void write_all(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            sleep_ms(1);
            continue;
        }
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

size_t utf8_len(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }
int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }
size_t cup_len(int row, int col) { return 4 + static_cast<size_t>(digits(row) + digits(col)); }

// ------------------------------------------------------------------ /proc

struct ProcStat {
    long ticks = 0;   // utime + stime
    bool ok = false;
};

ProcStat cpu_ticks(pid_t pid) {
    ProcStat r;
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t p = all.rfind(')');
    if (p == std::string::npos) return r;
    std::istringstream in(all.substr(p + 2));
    std::vector<std::string> tok;
    for (std::string t; in >> t;) tok.push_back(t);
    // After the name: field 3 (state) is tok[0]; utime is field 14, stime 15.
    if (tok.size() < 13) return r;
    r.ticks = std::stol(tok[11]) + std::stol(tok[12]);
    r.ok = true;
    return r;
}

// Time on the CPU in nanoseconds, where the kernel keeps it (finer than ticks).
double cpu_ns(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = -1;
    if (!(f >> ns)) return -1;
    return ns;
}

long status_kb(pid_t pid, const std::string& key) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(f, line);)
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    return -1;
}

// ------------------------------------------------------------------ the screen

struct CellKey {
    uint32_t ch = ' ';
    uint32_t look = 0;   // colours and attributes
    bool operator==(const CellKey&) const = default;
};

using Snapshot = std::vector<CellKey>;

uint32_t colour_key(const VTermColor& c) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&c)) return 0x1000000;
    if (VTERM_COLOR_IS_DEFAULT_BG(&c)) return 0x2000000;
    if (VTERM_COLOR_IS_INDEXED(&c)) return 0x3000000u | c.indexed.idx;
    return 0x4000000u | (uint32_t(c.rgb.red) << 16) | (uint32_t(c.rgb.green) << 8) | c.rgb.blue;
}

struct Cursor {
    int row = 1, col = 1;   // 1-based
    bool visible = true;
    bool operator==(const Cursor&) const = default;
};

// Least bytes that turn screen a with cursor from into screen b with cursor
// to (model in the file comment).
size_t least_bytes(const Snapshot& a, const Snapshot& b, const Cursor& from, const Cursor& to) {
    auto at = [&](const Snapshot& s, int r, int c) -> const CellKey& { return s[static_cast<size_t>(r * COLS + c)]; };
    size_t total = 0;
    int end_row = -1, end_col = -1;   // 0-based, where the last run ended
    for (int r = 0; r < ROWS; ++r) {
        int prev_end = -1;   // column after the last changed run of this row
        for (int c = 0; c < COLS;) {
            if (at(a, r, c) == at(b, r, c)) {
                ++c;
                continue;
            }
            size_t move = cup_len(r + 1, c + 1);
            if (prev_end >= 0) {
                size_t bridge = 0;
                for (int g = prev_end; g < c; ++g) bridge += utf8_len(at(b, r, g).ch);
                move = std::min(move, bridge);
            }
            total += move;
            while (c < COLS && !(at(a, r, c) == at(b, r, c))) {
                total += utf8_len(at(b, r, c).ch);
                ++c;
            }
            prev_end = c;
            end_row = r;
            end_col = c;
        }
    }
    if (!to.visible) return total;
    // The shown cursor goes back to its place.
    const int tr = to.row - 1, tc = to.col - 1;
    if (end_row < 0) return from == to ? total : total + cup_len(to.row, to.col);
    if (end_row == tr && end_col == tc) return total;
    size_t back = cup_len(to.row, to.col);
    if (end_row == tr && end_col < tc) {
        size_t rewrite = 0;
        for (int g = end_col; g < tc; ++g) rewrite += utf8_len(at(b, tr, g).ch);
        back = std::min(back, rewrite);
    }
    return total + back;
}

size_t changed_cells(const Snapshot& a, const Snapshot& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += !(a[i] == b[i]);
    return n;
}

// The least-bytes model on screens whose answer is known; the figures that
// rest on it are not printed when it is off.
bool model_holds() {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> changed;   // 1-based cells, a blank turned into 'x'
        uint32_t glyph;
        Cursor from, to;
        size_t want;
    };
    const Cursor hidden{1, 1, false};
    const Case cases[] = {
        {"one cell", {{25, 76}}, 'x', hidden, hidden, 8 + 1},
        {"two far cells of a row", {{25, 21}, {25, 76}}, 'x', hidden, hidden, 2 * (8 + 1)},
        {"a gap of two cells is rewritten", {{3, 10}, {3, 13}}, 'x', hidden, hidden, 7 + 1 + 2 + 1},
        {"a three-byte glyph", {{1, 1}}, 0x2591, hidden, hidden, 6 + 3},
        {"runs on two rows", {{2, 5}, {2, 6}, {9, 40}}, 'x', hidden, hidden, 6 + 2 + 7 + 1},
        {"the shown cursor goes back", {{25, 21}}, 'x', {25, 59, true}, {25, 59, true}, 8 + 1 + 8},
        {"the cursor is reached by rewriting", {{25, 76}}, 'x', {25, 80, true}, {25, 80, true}, 8 + 1 + 3},
        {"the cursor ends where the run ends", {{25, 76}}, 'x', {25, 77, true}, {25, 77, true}, 8 + 1},
        {"only the shown cursor moves", {}, 'x', {1, 1, true}, {25, 59, true}, 8},
        {"nothing changes", {}, 'x', {4, 4, true}, {4, 4, true}, 0},
    };
    bool ok = true;
    for (const Case& c : cases) {
        Snapshot a(static_cast<size_t>(ROWS * COLS)), b = a;
        for (auto [r, col] : c.changed) b[static_cast<size_t>((r - 1) * COLS + col - 1)].ch = c.glyph;
        const size_t got = least_bytes(a, b, c.from, c.to);
        if (got != c.want) {
            std::fprintf(stderr, "least-bytes model, %s: %zu bytes, not %zu\n", c.what, got, c.want);
            ok = false;
        }
    }
    return ok;
}

// ------------------------------------------------------------------ a program on a terminal

// --trace FILE: every read of the program's output, with its time, escaped.
FILE* g_trace = nullptr;

void trace(std::string_view bytes) {
    std::fprintf(g_trace, "%.3f %zu ", now_s(), bytes.size());
    for (unsigned char c : bytes) {
        if (c == 0x1b) std::fputs("\\e", g_trace);
        else if (c < 32 || c == 127) std::fprintf(g_trace, "\\x%02X", c);
        else std::fputc(c, g_trace);
    }
    std::fputc('\n', g_trace);
}

void vterm_reply(const char* s, size_t len, void* user) {
    int fd = *static_cast<int*>(user);
    if (fd >= 0) write_all(fd, std::string_view(s, len));
}

extern const VTermScreenCallbacks CALLBACKS;

class Term {
public:
    Term(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
         const std::string& cwd) {
        vt_ = vterm_new(ROWS, COLS);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_set_callbacks(screen_, &CALLBACKS, this);
        vterm_screen_reset(screen_, 1);
        vterm_output_set_callback(vt_, vterm_reply, &master_);
        prev_ = snapshot();

        struct winsize ws {};
        ws.ws_row = ROWS;
        ws.ws_col = COLS;
        started_ = now_s();
        pid_ = forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            if (chdir(cwd.c_str()) != 0) _exit(126);
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            unsetenv("COLUMNS");
            unsetenv("LINES");
            for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }

    ~Term() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        vterm_free(vt_);
    }

    Term(const Term&) = delete;
    Term& operator=(const Term&) = delete;

    pid_t pid() const { return pid_; }
    double started() const { return started_; }
    size_t bytes() const { return bytes_; }
    size_t least() const { return least_; }
    size_t cells() const { return cells_; }
    size_t bursts() const { return bursts_; }
    double last_output() const { return last_output_; }

    void type(std::string_view keys) {
        write_all(master_, keys);
        key_time_ = now_s();
    }
    double key_time() const { return key_time_; }

    // Takes in output for ms milliseconds; closes a burst after 15 ms of quiet.
    void pump(int ms) {
        const double end = now_s() + ms / 1000.0;
        for (;;) {
            read_available();
            const double t = now_s();
            if (dirty_ && t - last_output_ >= 0.015) end_burst();
            if (t >= end) break;
            int wait = static_cast<int>((end - t) * 1000) + 1;
            if (dirty_) wait = std::min(wait, 5);
            pollfd p{master_, POLLIN, 0};
            poll(&p, 1, std::min(wait, 20));
            if (p.revents & (POLLHUP | POLLERR)) sleep_ms(5);
        }
    }

    // Polls until cond holds or timeout_ms passes; the time it first held.
    double wait_until(const std::function<bool()>& cond, const std::string& what, int timeout_ms = 10000) {
        const double end = now_s() + timeout_ms / 1000.0;
        for (;;) {
            read_available();
            if (cond()) return last_output_;
            if (now_s() >= end || !running()) break;
            pump(2);
        }
        throw Stuck("the program did not show " + what + "\n" + dump());
    }

    // Waits until the output has been quiet for quiet_ms.
    void settle(int quiet_ms = 100, int timeout_ms = 5000) {
        const double end = now_s() + timeout_ms / 1000.0;
        do {
            pump(5);
        } while (now_s() - last_output_ < quiet_ms / 1000.0 && now_s() < end);
    }

    Snapshot snapshot() {
        Snapshot s(static_cast<size_t>(ROWS * COLS));
        for (int r = 0; r < ROWS; ++r)
            for (int c = 0; c < COLS; ++c) {
                VTermScreenCell cell;
                std::memset(&cell, 0, sizeof cell);
                vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
                CellKey& k = s[static_cast<size_t>(r * COLS + c)];
                k.ch = cell.chars[0] ? cell.chars[0] : ' ';
                k.look = colour_key(cell.fg) * 31u + colour_key(cell.bg);
                k.look = k.look * 16u + (cell.attrs.bold ? 1u : 0u) + (cell.attrs.underline ? 2u : 0u) +
                         (cell.attrs.blink ? 4u : 0u) + (cell.attrs.reverse ? 8u : 0u);
            }
        return s;
    }

    // Row (1-based) as text; glyphs outside ASCII become '#'.
    std::string row(int r) {
        std::string s;
        for (int c = 0; c < COLS; ++c) {
            VTermScreenCell cell;
            std::memset(&cell, 0, sizeof cell);
            vterm_screen_get_cell(screen_, VTermPos{r - 1, c}, &cell);
            uint32_t ch = cell.chars[0] ? cell.chars[0] : ' ';
            s += ch < 0x80 ? static_cast<char>(ch) : '#';
        }
        return s;
    }
    Cursor cursor() {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return {pos.row + 1, pos.col + 1, cursor_visible_};
    }

    bool row_has(int r, const std::string& text) { return row(r).find(text) != std::string::npos; }

    std::string dump() {
        std::string out;
        for (int r = 1; r <= ROWS; ++r) {
            char num[8];
            std::snprintf(num, sizeof num, "%2d|", r);
            std::string t = row(r);
            while (!t.empty() && t.back() == ' ') t.pop_back();
            out += num + t + "\n";
        }
        return out;
    }

    // Forgets what the emulator shows, so that a full redraw can be seen
    // arriving cell by cell.
    void forget_screen() {
        read_available();
        vterm_screen_reset(screen_, 1);
        prev_ = snapshot();
        prev_cursor_ = cursor();
        dirty_ = false;
    }

    bool running() {
        if (reaped_) return false;
        int st = 0;
        pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
        }
        return !reaped_;
    }

    int wait_exit(int timeout_ms) {
        const double end = now_s() + timeout_ms / 1000.0;
        while (running() && now_s() < end) pump(10);
        return reaped_ ? status_ : -1;
    }

private:
    void read_available() {
        char buf[8192];
        for (;;) {
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            vterm_input_write(vt_, buf, static_cast<size_t>(n));
            if (g_trace) trace(std::string_view(buf, static_cast<size_t>(n)));
            bytes_ += static_cast<size_t>(n);
            last_output_ = now_s();
            dirty_ = true;
        }
    }

    void end_burst() {
        Snapshot now = snapshot();
        const Cursor cur = cursor();
        least_ += least_bytes(prev_, now, prev_cursor_, cur);
        cells_ += changed_cells(prev_, now);
        prev_cursor_ = cur;
        ++bursts_;
        prev_ = std::move(now);
        dirty_ = false;
    }

    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int master_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = -1;
    double started_ = 0, last_output_ = 0, key_time_ = 0;
    size_t bytes_ = 0, least_ = 0, cells_ = 0, bursts_ = 0;
    bool dirty_ = false;
    Snapshot prev_;
    Cursor prev_cursor_;

public:   // for the emulator's callbacks
    bool cursor_visible_ = true;
};

int on_termprop(VTermProp prop, VTermValue* val, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Term*>(user)->cursor_visible_ = val->boolean != 0;
    return 1;
}

const VTermScreenCallbacks CALLBACKS = [] {
    VTermScreenCallbacks cb{};
    cb.settermprop = on_termprop;
    return cb;
}();

// ------------------------------------------------------------------ the modem simulator

class Modem {
public:
    Modem(const std::string& path, const std::vector<std::string>& args) {
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv{const_cast<char*>(path.c_str())};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c;
        const double end = now_s() + 5;
        while (now_s() < end) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            if (::read(out[0], &c, 1) != 1) break;
            if (c == '\n') break;
            line += c;
        }
        close(out[0]);
        if (line.empty()) throw Stuck("telvix-modemsim printed no terminal path");
        pty_ = line;
    }
    ~Modem() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Modem(const Modem&) = delete;
    Modem& operator=(const Modem&) = delete;
    const std::string& pty() const { return pty_; }

private:
    pid_t pid_ = -1;
    std::string pty_;
};

// ------------------------------------------------------------------ the working directory

struct Setup {
    std::string dir, telvix, modemsim;
    std::vector<std::string> names;   // in list order
    std::vector<std::pair<std::string, std::string>> env(const std::string& com1) const {
        return {{"TELVIX_COM1", com1}, {"TELVIX_LOCKDIR", dir + "/locks"}};
    }
};

void write_file(const std::string& path, const std::string& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << data;
    if (!f) throw std::runtime_error("cannot write " + path);
}

Setup make_setup(const std::string& telvix, const std::string& modemsim, const std::string& image, int entries) {
    std::ifstream img(image, std::ios::binary);
    std::string bsv((std::istreambuf_iterator<char>(img)), std::istreambuf_iterator<char>());
    if (bsv.empty()) throw std::runtime_error("cannot read the title image " + image);
    Setup s;
    s.telvix = telvix;
    s.modemsim = modemsim;
    char tmpl[] = "/tmp/telvix-bench.XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    s.dir = tmpl;
    mkdir((s.dir + "/locks").c_str(), 0700);
    write_file(s.dir + "/TELVIX21.BSV", bsv);
    write_file(s.dir + "/telvix.cnf", "1\r\n2400\r\nTYPE\r\nT\r\n");
    // Names spread over the alphabet, in order, so that letters jump far.
    static const char* const SURNAMES[] = {"ller", "rton", "mpson", "ssel", "ckett", "nning",
                                           "lwood", "rvey", "ndry", "ngram"};
    struct Entry {
        std::string name, note, number;
    };
    std::vector<Entry> list;
    for (int i = 0; i < entries; ++i) {
        char letter = static_cast<char>('A' + i * 26 / entries);
        char name[64], number[32];
        std::snprintf(name, sizeof name, "%c%s, Entry %03d", letter, SURNAMES[i % 10], i + 1);
        std::snprintf(number, sizeof number, "(555) %03d-%04d", 100 + i % 900, 1000 + i);
        list.push_back({name, "", number});
    }
    // Stored in order of names, as the program's own save leaves the file.
    std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    std::string dat;
    for (size_t i = 0; i < list.size(); ++i) {
        char note[64];
        std::snprintf(note, sizeof note, "Note of entry %03zu", i + 1);
        list[i].note = note;
        dat += list[i].name + "\r\n" + list[i].note + "\r\n" + list[i].number + "\r\n";
        s.names.push_back(list[i].name);
    }
    write_file(s.dir + "/telvix.dat", dat);
    return s;
}

void remove_setup(const Setup& s) {
    for (const char* f : {"TELVIX21.BSV", "telvix.cnf", "telvix.dat", "telvix.log", "telvix.bak"})
        unlink((s.dir + "/" + f).c_str());
    std::string cmd = "rm -rf '" + s.dir + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", s.dir.c_str());
}

// ------------------------------------------------------------------ figures

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Row {
    std::string figure, value, bound;
    int verdict;   // 1 pass, 0 fail, -1 no bound (information)
};

std::vector<Row> g_rows;

std::string fmt(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

void add(const std::string& figure, const std::string& value, const std::string& bound, bool pass) {
    g_rows.push_back({figure, value, bound, pass ? 1 : 0});
}
void info(const std::string& figure, const std::string& value) { g_rows.push_back({figure, value, "-", -1}); }

constexpr const char* TOTAL = " Total entries: 300 ";
constexpr const char* PROMPT = " Lift phone & press ENTER upon answer.";

// The main screen is complete: the count on the list's bottom border, the
// first name on the first item row and its note on the info line.
void wait_main_screen(Term& t, const Setup& s, double* at = nullptr) {
    double when = t.wait_until(
        [&] { return t.row_has(22, TOTAL) && t.row_has(12, s.names[0]) && t.row_has(25, "Note of entry 001"); },
        "the main screen with 300 entries");
    if (at) *at = when;
}

struct Idle {
    double cpu_fraction = 0;
    double cpu_fraction_fine = -1;   // from schedstat, when there
    double wakeups_per_s = 0;        // context switches, mostly the ends of its waits
    double bytes_per_s = 0, least_per_s = 0, cells_per_s = 0, bursts_per_s = 0;
};

// Lets the program sit for seconds, taking in its output; CPU from /proc.
Idle sit(Term& t, int seconds) {
    t.pump(0);
    const size_t b0 = t.bytes(), l0 = t.least(), n0 = t.cells(), u0 = t.bursts();
    const ProcStat c0 = cpu_ticks(t.pid());
    const double n0s = cpu_ns(t.pid());
    const long x0 = status_kb(t.pid(), "voluntary_ctxt_switches") + status_kb(t.pid(), "nonvoluntary_ctxt_switches");
    const double w0 = now_s();
    t.pump(seconds * 1000);
    const ProcStat c1 = cpu_ticks(t.pid());
    const double n1s = cpu_ns(t.pid());
    const long x1 = status_kb(t.pid(), "voluntary_ctxt_switches") + status_kb(t.pid(), "nonvoluntary_ctxt_switches");
    const double wall = now_s() - w0;
    if (!c0.ok || !c1.ok) throw Stuck("cannot read /proc/" + std::to_string(t.pid()) + "/stat");
    Idle r;
    r.cpu_fraction = double(c1.ticks - c0.ticks) / double(sysconf(_SC_CLK_TCK)) / wall;
    r.wakeups_per_s = double(x1 - x0) / wall;
    if (n0s >= 0 && n1s >= 0) r.cpu_fraction_fine = (n1s - n0s) / 1e9 / wall;
    r.bytes_per_s = double(t.bytes() - b0) / wall;
    r.least_per_s = double(t.least() - l0) / wall;
    r.cells_per_s = double(t.cells() - n0) / wall;
    r.bursts_per_s = double(t.bursts() - u0) / wall;
    return r;
}

struct Update {
    double seconds = 0;
    size_t bytes = 0;
};

// One key and the screen's answer: from the key to the last byte of the
// burst that answers it.
Update press(Term& t, const std::string& key, const std::string& what) {
    t.settle(80);
    const Snapshot before = t.snapshot();
    const size_t b0 = t.bytes();
    t.type(key);
    const double k = t.key_time();
    t.wait_until([&] { return t.snapshot() != before; }, "an answer to " + what, 3000);
    t.settle(80);
    return {t.last_output() - k, t.bytes() - b0};
}

// A forced full redraw (SIGWINCH): the emulator forgets the screen, and the
// time runs until the screen is back as it was.
Update full_redraw(Term& t) {
    t.settle(80);
    const Snapshot want = t.snapshot();
    t.forget_screen();
    const size_t b0 = t.bytes();
    const double k = now_s();
    kill(t.pid(), SIGWINCH);
    double done = t.wait_until([&] { return t.snapshot() == want; }, "the screen again after a full redraw", 3000);
    const size_t bytes = t.bytes() - b0;
    t.settle(80);
    return {done - k, bytes};
}

void quit(Term& t) {
    t.settle(80);
    t.type("\x1b");
    t.wait_exit(5000);
}

std::string ms(double s) { return fmt("%.2f ms", s * 1000); }

int run(const std::string& telvix, const std::string& modemsim, const std::string& image, int runs, int seconds) {
    Setup s = make_setup(telvix, modemsim, image, 300);
    struct Cleanup {
        Setup& s;
        ~Cleanup() { remove_setup(s); }
    } cleanup{s};

    // ---------------------------------------------------- start-up, redraw, keys
    std::vector<double> starts, redraw_t, redraw_b;
    std::vector<double> start_bytes;
    std::vector<double> down_t, down_b, pgdn_t, pgdn_b, letter_t, letter_b;
    long hwm = -1;
    Idle list_idle;
    static const char LETTERS[] = "MCTFWBRHXKPDV";
    for (int i = 0; i < runs; ++i) {
        Modem m(modemsim, {"--script", "SILENT"});
        Term t({telvix}, s.env(m.pty()), s.dir);
        double at = 0;
        wait_main_screen(t, s, &at);
        starts.push_back(at - t.started());
        t.settle(150);
        start_bytes.push_back(double(t.bytes()));
        Update r = full_redraw(t);
        redraw_t.push_back(r.seconds);
        redraw_b.push_back(double(r.bytes));
        if (i == 0) {
            for (int k = 0; k < runs; ++k) {
                Update u = press(t, "\x1b[B", "Down");
                down_t.push_back(u.seconds);
                down_b.push_back(double(u.bytes));
            }
            for (int k = 0; k < runs; ++k) {
                Update u = press(t, "\x1b[6~", "PgDn");
                pgdn_t.push_back(u.seconds);
                pgdn_b.push_back(double(u.bytes));
            }
            for (int k = 0; k < runs; ++k) {
                const char l = LETTERS[k % (sizeof LETTERS - 1)];
                Update u = press(t, std::string(1, l), std::string("the letter ") + l);
                letter_t.push_back(u.seconds);
                letter_b.push_back(double(u.bytes));
            }
            list_idle = sit(t, seconds);
            hwm = status_kb(t.pid(), "VmHWM");
        }
        quit(t);
    }

    // ---------------------------------------------------- the dial-result wait, then the call timer
    Idle dial_wait, timer;
    {
        Modem m(modemsim, {"--script", "SILENT,CONNECT", "--delay-ms", "300"});
        Term t({telvix}, s.env(m.pty()), s.dir);
        wait_main_screen(t, s);
        t.settle(100);
        t.type("\r");
        t.wait_until([&] { return t.row_has(25, PROMPT); }, "the dial-result wait", 20000);
        t.pump(1500);
        if (!t.row_has(25, PROMPT)) throw Stuck("the dial-result wait ended by itself\n" + t.dump());
        dial_wait = sit(t, seconds);
        if (!t.row_has(25, PROMPT)) throw Stuck("the dial-result wait ended by itself\n" + t.dump());
        t.type("\x1b");
        wait_main_screen(t, s);
        t.settle(200);
        t.type("\r");
        t.wait_until([&] { return t.row_has(25, "Call timer:"); }, "the call timer", 20000);
        t.pump(1500);
        timer = sit(t, seconds);
        if (!t.row_has(25, "Call timer:")) throw Stuck("the call timer ended by itself\n" + t.dump());
        hwm = std::max(hwm, status_kb(t.pid(), "VmHWM"));
        t.type("\x1b");
        wait_main_screen(t, s);
        quit(t);
    }

    // ---------------------------------------------------- redialing a busy line for ever
    // Preparation pauses, dial waits and busy messages, while the modem's
    // echoes and OKs lie unread on the line.
    Idle redialing;
    {
        Modem m(modemsim, {"--script", "BUSY", "--delay-ms", "300"});
        Term t({telvix}, s.env(m.pty()), s.dir);
        wait_main_screen(t, s);
        t.settle(100);
        t.type("\r");
        t.wait_until([&] { return t.row_has(25, "Busy!"); }, "the first busy message", 20000);
        redialing = sit(t, seconds);
        t.type("\x1b");
        quit(t);
    }

    // ---------------------------------------------------- the table
    const double full_t = median(redraw_t), full_b = median(redraw_b);
    const double start = median(starts);
    auto cpu_row = [&](const std::string& where, const Idle& w) {
        std::string v = fmt("%.2f %%", w.cpu_fraction * 100);
        if (w.cpu_fraction_fine >= 0) v += fmt(" (schedstat %.3f %%)", w.cpu_fraction_fine * 100);
        add("CPU / wall, " + where, v, "<= 1 %", w.cpu_fraction <= 0.01);
        info("Wake-ups/s, " + where, fmt("%.1f", w.wakeups_per_s));
    };
    cpu_row("call timer", timer);
    cpu_row("dial-result wait, silent modem", dial_wait);
    cpu_row("main list idle", list_idle);
    cpu_row("redialing a busy line", redialing);
    auto bytes_rows = [&](const std::string& where, const Idle& w) {
        info("Bytes/s written, " + where, fmt("%.1f", w.bytes_per_s));
        info("Output bursts/s, " + where, fmt("%.1f", w.bursts_per_s));
        info("Cells changed/s, " + where, fmt("%.1f", w.cells_per_s));
        info("Least bytes/s for the changed cells, " + where, fmt("%.1f", w.least_per_s));
        if (w.bursts_per_s > 0)
            info("Bytes per burst beyond the least, " + where,
                 fmt("%.1f", (w.bytes_per_s - w.least_per_s) / w.bursts_per_s));
        const double ratio = w.least_per_s > 0 ? w.bytes_per_s / w.least_per_s : 0;
        add("Written / least, " + where, w.least_per_s > 0 ? fmt("%.2f x", ratio) : "no change seen", "<= 3 x",
            w.least_per_s > 0 && ratio <= 3.0);
    };
    bytes_rows("call timer", timer);
    bytes_rows("dial-result wait", dial_wait);
    info("Full redraw of the main screen: time (median)", ms(full_t));
    info("Full redraw of the main screen: bytes (median)", fmt("%.0f", full_b));
    add("Start-up to the complete main screen, 300 entries", ms(start), "<= 500 ms", start <= 0.5);
    info("Start-up / full redraw, by time", fmt("%.1f x", start / full_t));
    add("Start-up output bytes / full redraw bytes", fmt("%.2f x", median(start_bytes) / full_b), "<= 2 x",
        median(start_bytes) / full_b <= 2.0);
    auto key_rows = [&](const std::string& key, const std::vector<double>& tv, const std::vector<double>& bv,
                        double bound) {
        const double kt = median(tv), kb = median(bv);
        add("Key " + key + " to its screen update", ms(kt), "<= 50 ms", kt <= 0.05);
        add("Key " + key + ": update / full redraw, by time", fmt("%.2f x", kt / full_t), "<= 1 x", kt <= full_t);
        add("Key " + key + ": update / full redraw, by bytes", fmt("%.3f x", kb / full_b) + fmt(" (%.0f B)", kb),
            fmt("<= %.2f x", bound), kb / full_b <= bound);
    };
    key_rows("Down", down_t, down_b, 0.10);
    key_rows("PgDn", pgdn_t, pgdn_b, 0.50);
    key_rows("first letter", letter_t, letter_b, 0.50);
    add("Peak memory (VmHWM), 300 entries, keys and a call", fmt("%.0f KiB", double(hwm)), "<= 16384 KiB", hwm > 0 && hwm <= 16384);

    size_t w0 = 6, w1 = 5, w2 = 5;
    for (const Row& r : g_rows) {
        w0 = std::max(w0, r.figure.size());
        w1 = std::max(w1, r.value.size());
        w2 = std::max(w2, r.bound.size());
    }
    auto line = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
        std::printf("%-*s  %*s  %-*s  %s\n", int(w0), a.c_str(), int(w1), b.c_str(), int(w2), c.c_str(), d.c_str());
    };
    std::printf("\n");
    line("figure", "value", "bound", "result");
    line(std::string(w0, '-'), std::string(w1, '-'), std::string(w2, '-'), "------");
    int failed = 0, passed = 0;
    for (const Row& r : g_rows) {
        line(r.figure, r.value, r.bound, r.verdict < 0 ? "" : r.verdict ? "PASS" : "FAIL");
        failed += r.verdict == 0;
        passed += r.verdict == 1;
    }
    std::printf("\nmedians of %d runs; idle figures over %d s; %ld clock ticks per second\n", runs, seconds,
                sysconf(_SC_CLK_TCK));
    std::printf("bench: %d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string bin = ".", image;
    int runs = 7, seconds = 10;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "telvix-bench: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--bin") bin = next();
        else if (a == "--image") image = next();
        else if (a == "--runs") runs = std::max(1, std::atoi(next().c_str()));
        else if (a == "--trace") {
            g_trace = std::fopen(next().c_str(), "w");
            if (!g_trace) {
                std::perror("telvix-bench: --trace");
                return 2;
            }
        } else if (a == "--seconds") seconds = std::max(1, std::atoi(next().c_str()));
        else {
            std::fprintf(stderr,
                         "usage: telvix-bench [--bin BUILD_DIR] [--image TELVIX21.BSV] [--runs N] [--seconds S] [--trace FILE]\n");
            return 2;
        }
    }
    if (char* abs = realpath(bin.c_str(), nullptr)) {   // the program runs in another directory
        bin = abs;
        std::free(abs);
    }
    if (image.empty()) image = bin + "/../data/TELVIX21.BSV";
    signal(SIGPIPE, SIG_IGN);
    if (!model_holds()) return 2;
    try {
        return run(bin + "/telvix", bin + "/telvix-modemsim", image, runs, seconds);
    } catch (const Stuck& e) {
        std::fprintf(stderr, "telvix-bench: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "telvix-bench: %s\n", e.what());
        return 2;
    }
}
