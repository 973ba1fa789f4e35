// telvix-bench: measures the finished program as a user's terminal meets it.
//
// The program runs on an 80x25 pseudo-terminal (TERM=xterm-256color, UTF-8);
// everything it writes goes through a terminal emulator (libvterm), so that
// the screen it shows can be compared from one burst of output to the next.
// A software modem (telvix-modemsim) stands on the serial line.
//
// The pseudo-terminal, the process and the emulator are the end-to-end
// tests' own (tests/support/vt_session.h), and so is the modem simulator's
// child process (tests/support/child.h); this adds the least-bytes model
// that each burst of output is counted against. bench/README.md lists the
// figures, their floors and their bounds, and the model.
//
// Exit status: 0 when every bound holds, 1 when one fails, 2 when the
// program could not be driven to the screen a measurement needs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "support/child.h"
#include "support/vt_session.h"

namespace {

constexpr int ROWS = 25, COLS = 80;

using vt::now;

// Thrown when the program does not reach a screen that a measurement needs.
struct Stuck : std::runtime_error {
    using std::runtime_error::runtime_error;
};

size_t utf8_len(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }
int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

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

long status_kb(pid_t pid, const std::string& key) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(f, line);)
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    return -1;
}

// ------------------------------------------------------------------ the screen

// Colour keys (colour_key): the terminal's default colours.
constexpr uint32_t DEFAULT_FG = 0x1000000, DEFAULT_BG = 0x2000000;

// A cell as the emulator shows it: its glyph and its look.
struct CellKey {
    uint32_t ch = ' ';
    uint32_t fg = DEFAULT_FG, bg = DEFAULT_BG;   // colour keys (colour_key)
    uint8_t attrs = 0;                            // bold 1, underline 2, blink 4, reverse 8
    bool same_look(const CellKey& o) const { return fg == o.fg && bg == o.bg && attrs == o.attrs; }
    bool operator==(const CellKey&) const = default;
};

using Snapshot = std::vector<CellKey>;

uint32_t colour_key(const vt::Colour& c, bool fg) {
    if (c.kind == vt::Colour::Default) return fg ? DEFAULT_FG : DEFAULT_BG;
    if (c.kind == vt::Colour::Indexed) return 0x3000000u | c.index;
    return 0x4000000u | (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue;
}

CellKey cell_key(char32_t glyph, const vt::Look& look) {
    CellKey k;
    k.ch = glyph;
    k.fg = colour_key(look.fg, true);
    k.bg = colour_key(look.bg, false);
    k.attrs = static_cast<uint8_t>((look.bold ? 1 : 0) | (look.underline ? 2 : 0) | (look.blink ? 4 : 0) |
                                   (look.reverse ? 8 : 0));
    return k;
}

struct Cursor {
    int row = 1, col = 1;   // 1-based
    bool visible = true;
    bool operator==(const Cursor&) const = default;
};

// The terminal's pen: the look the next glyph is written with.
using Pen = CellKey;

// Length of the shortest SGR parameter that sets a colour key.
size_t colour_param(uint32_t key, bool fg) {
    if (key == (fg ? DEFAULT_FG : DEFAULT_BG)) return 2;                 // 39, 49
    if ((key & 0xF000000u) == 0x3000000u) {
        const uint32_t i = key & 0xFF;
        if (i < 8) return 2;                                             // 3x, 4x
        if (i < 16) return fg ? 2 : 3;                                   // 9x, 10x
        return 5 + static_cast<size_t>(digits(static_cast<int>(i)));    // 38;5;n
    }
    return 7 + 3 * 3;                                                    // 38;2;r;g;b at its shortest
}

// The least bytes of one SGR sequence that takes the pen from a to b: the
// attributes turned on and the colours changed, or, when an attribute goes
// off, a reset and everything b has beyond the defaults.
size_t pen_cost(const Pen& a, const Pen& b) {
    if (a.same_look(b)) return 0;
    std::vector<size_t> params;
    const bool off = (a.attrs & ~b.attrs) != 0;
    const Pen from = off ? Pen{} : a;
    if (off) params.push_back(0);   // the reset: an empty first parameter
    for (uint8_t bit = 1; bit <= 8; bit <<= 1)
        if ((b.attrs & bit) && !(from.attrs & bit)) params.push_back(1);
    if (b.fg != from.fg) params.push_back(colour_param(b.fg, true));
    if (b.bg != from.bg) params.push_back(colour_param(b.bg, false));
    size_t n = 3;   // ESC [ ... m
    for (size_t p : params) n += p;
    return n + (params.empty() ? 0 : params.size() - 1);
}

// The least bytes that take the cursor from (r0, c0) to (r, c), 0-based; a
// c0 of COLS is the cursor waiting to wrap after the last column. Moves:
// ESC[row;colH (ESC[H home, ESC[rowH for column 1), ESC[colG,
// CR, BS, LF, ESC[nC, ESC[nD, ESC[nA, ESC[nB; and on its own row to the
// right, writing the cells between again when they have the pen's look.
size_t move_cost(const Snapshot& b, int r0, int c0, int r, int c, const Pen& pen) {
    if (r0 == r && c0 == c) return 0;
    auto csi = [](int n) { return 3 + static_cast<size_t>(n == 1 ? 0 : digits(n)); };
    size_t best = r == 0 && c == 0 ? 3 : c == 0 ? 3 + static_cast<size_t>(digits(r + 1))
                                                : 4 + static_cast<size_t>(digits(r + 1) + digits(c + 1));
    best = std::min(best, (r0 == r ? 0 : r > r0 ? csi(r - r0) : csi(r0 - r)) +
                              (c == std::min(c0, COLS - 1) ? 0 : csi(c + 1)));   // a row move, then ESC[colG
    if (r0 == r) {
        if (c > c0) {
            best = std::min(best, csi(c - c0));
            size_t again = 0;
            bool same = true;
            for (int g = c0; g < c && same && again < best; ++g) {
                const CellKey& k = b[static_cast<size_t>(r * COLS + g)];
                same = k.same_look(pen);
                again += utf8_len(k.ch);
            }
            if (same) best = std::min(best, again);
        } else {
            best = std::min(best, static_cast<size_t>(c0 - c));                      // BS
            best = std::min(best, csi(c0 - c));                                       // ESC[nD
            best = std::min(best, 1 + (c == 0 ? 0 : csi(c)));                         // CR, ESC[nC
        }
    } else if (r == r0 + 1) {
        best = std::min(best, 1 + (c == c0 ? 0 : c == 0 ? 1 : 1 + csi(c)));        // LF (CR), ESC[nC
    }
    return best;
}

// Least bytes that turn screen a (cursor from, pen) into screen b (cursor
// to): the changed cells one after the other in reading order, each reached
// from where the last left the cursor by the cheapest move, its look set by
// the cheapest SGR, its glyph in UTF-8; a shown cursor is then put back.
size_t least_bytes(const Snapshot& a, const Snapshot& b, const Cursor& from, const Cursor& to, Pen pen) {
    size_t total = 0;
    int r0 = from.row - 1, c0 = from.col - 1;
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < COLS; ++c) {
            const size_t i = static_cast<size_t>(r * COLS + c);
            if (a[i] == b[i]) continue;
            total += move_cost(b, r0, c0, r, c, pen);
            total += pen_cost(pen, b[i]);
            pen = b[i];
            total += utf8_len(b[i].ch);
            r0 = r;
            c0 = c + 1;
        }
    if (to.visible) total += move_cost(b, r0, c0, to.row - 1, to.col - 1, pen);
    return total;
}

// The least-bytes model on screens whose least is known: each case's
// answer is counted by hand from the sequences a terminal takes. The
// figures that rest on the model are not measured when it is off.
bool model_holds() {
    const uint32_t WHITE = 0x3000000u | 15, BLUE = 0x3000000u | 4, YELLOW = 0x3000000u | 11;
    const Pen blue{' ', WHITE, BLUE, 0};
    struct Case {
        const char* what;
        std::vector<std::tuple<int, int, uint32_t, uint32_t>> changed;   // 1-based cell, glyph, foreground
        Cursor from, to;
        size_t want;
    };
    const Case cases[] = {
        {"one far cell, cursor hidden: ESC[25;76H x", {{25, 76, 'x', WHITE}}, {1, 1, false}, {1, 1, false}, 8 + 1},
        {"the cell under the cursor: the glyph alone", {{25, 76, 'x', WHITE}}, {25, 76, false}, {25, 76, false}, 1},
        {"two cells left of the cursor: BS BS x", {{25, 74, 'x', WHITE}}, {25, 76, false}, {25, 76, false}, 2 + 1},
        {"column 1 of the cursor's row: CR x", {{7, 1, 'x', WHITE}}, {7, 50, false}, {7, 50, false}, 1 + 1},
        {"far left on the row: ESC[3G x", {{7, 3, 'x', WHITE}}, {7, 70, false}, {7, 70, false}, 4 + 1},
        {"a gap of one cell of the same look is written again", {{3, 10, 'x', WHITE}, {3, 12, 'x', WHITE}},
         {3, 10, false}, {3, 10, false}, 1 + 1 + 1},
        {"a gap of nine cells: ESC[9C", {{3, 10, 'x', WHITE}, {3, 20, 'x', WHITE}}, {3, 10, false}, {3, 10, false},
         1 + 4 + 1},
        {"the row below in the same column: LF x", {{9, 5, 'x', WHITE}}, {8, 5, false}, {8, 5, false}, 1 + 1},
        {"a three-byte glyph", {{1, 1, 0x2591, WHITE}}, {1, 1, false}, {1, 1, false}, 3},
        {"a new foreground: ESC[93m x", {{5, 5, 'x', YELLOW}}, {5, 5, false}, {5, 5, false}, 5 + 1},
        {"to the left by ESC[21G, back by ESC[37C", {{25, 21, 'x', WHITE}}, {25, 59, true}, {25, 59, true},
         5 + 1 + 5},
        {"back by ESC[4D, on by writing three blanks again", {{25, 76, 'x', WHITE}}, {25, 80, true},
         {25, 80, true}, 4 + 1 + 3},
        {"only the shown cursor moves", {}, {1, 1, true}, {25, 59, true}, 8},
        {"nothing changes", {}, {4, 4, true}, {4, 4, true}, 0},
        {"the hidden cursor is never put back", {{2, 2, 'x', WHITE}}, {2, 2, false}, {20, 20, false}, 1},
    };
    bool ok = true;
    for (const Case& c : cases) {
        Snapshot a(static_cast<size_t>(ROWS * COLS), blue), b = a;
        for (auto [r, col, glyph, fg] : c.changed) {
            CellKey& k = b[static_cast<size_t>((r - 1) * COLS + col - 1)];
            k.ch = glyph;
            k.fg = fg;
        }
        const size_t got = least_bytes(a, b, c.from, c.to, blue);
        if (got != c.want) {
            std::fprintf(stderr, "least-bytes model, %s: %zu bytes, not %zu\n", c.what, got, c.want);
            ok = false;
        }
    }
    // A blink that goes off: ESC[;97;44m (reset, then both colours).
    Pen blinking = blue;
    blinking.attrs = 4;
    if (pen_cost(blinking, blue) != 3 + 0 + 2 + 2 + 2) {
        std::fprintf(stderr, "least-bytes model: a reset costs %zu bytes\n", pen_cost(blinking, blue));
        ok = false;
    }
    return ok;
}

// ------------------------------------------------------------------ a program on a terminal

// --trace FILE: every read of the program's output, with its time, escaped.
FILE* g_trace = nullptr;

void trace(std::string_view bytes) {
    std::fprintf(g_trace, "%.3f %zu ", now(), bytes.size());
    for (unsigned char c : bytes) {
        if (c == 0x1b) std::fputs("\\e", g_trace);
        else if (c < 32 || c == 127) std::fprintf(g_trace, "\\x%02X", c);
        else std::fputc(c, g_trace);
    }
    std::fputc('\n', g_trace);
}

// The program (or a floor, or minicom) on a terminal, its output counted
// against the least bytes of each burst.
class Term {
public:
    Term(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
         const std::string& cwd)
        : s_(argv[0], options(argv, env, cwd)) {
        if (!s_.start_error().empty()) throw std::runtime_error(s_.start_error());
        prev_ = snapshot();
        s_.tap([this](std::string_view bytes) { took(bytes); });
        s_.on_burst_end(15, [this] { end_burst(); });
    }

    pid_t pid() const { return s_.pid(); }
    double started() const { return s_.started(); }
    size_t bytes() const { return s_.bytes_read(); }
    size_t least() const { return least_; }
    double last_output() const { return s_.last_output(); }

    void type(std::string_view keys) { s_.type(keys); }
    // A key as the terminal sends it in the modes the program has set
    // (ESC O B for Down once it has asked for application cursor keys).
    std::string keys(vt::Key k) { return s_.key_bytes(k); }
    void key(vt::Key k) { s_.key(k); }
    double key_time() const { return s_.key_time(); }

    // Takes in output for ms milliseconds; a burst ends after 15 ms of quiet.
    void pump(int ms) { s_.pump(ms); }

    // Polls until cond holds or timeout_ms passes; the time it first held.
    double wait_until(const std::function<bool()>& cond, const std::string& what, int timeout_ms = 10000) {
        if (!s_.wait_until(cond, timeout_ms, 2)) throw Stuck("the program did not show " + what + "\n" + dump());
        return s_.last_output();
    }

    // Waits until the output has been quiet for quiet_ms.
    void settle(int quiet_ms = 100, int timeout_ms = 5000) { s_.wait_quiet(quiet_ms, timeout_ms); }

    Snapshot snapshot() {
        Snapshot s(static_cast<size_t>(ROWS * COLS));
        for (int r = 0; r < ROWS; ++r)
            for (int c = 0; c < COLS; ++c) {
                const vt::Cell cell = s_.cell(r + 1, c + 1);
                s[static_cast<size_t>(r * COLS + c)] = cell_key(cell.glyph, cell.look);
            }
        return s;
    }

    // Row (1-based) as text; glyphs outside ASCII become '#'.
    std::string row(int r) {
        std::string s;
        for (int c = 1; c <= COLS; ++c) {
            const char32_t ch = s_.unicode(r, c);
            s += ch < 0x80 ? static_cast<char>(ch) : '#';
        }
        return s;
    }
    Cursor cursor() { return {s_.cursor_row(), s_.cursor_col(), s_.cursor_visible()}; }

    bool row_has(int r, const std::string& text) { return row(r).find(text) != std::string::npos; }
    bool screen_has(const std::string& text) {
        for (int r = 1; r <= ROWS; ++r)
            if (row_has(r, text)) return true;
        return false;
    }

    // The look the terminal writes the next glyph with.
    Pen pen() { return cell_key(' ', s_.pen()); }
    // Keeps a copy of the output from now on (or stops and forgets it).
    void capture(bool on) {
        capturing_ = on;
        captured_.clear();
    }
    const std::string& captured() const { return captured_; }
    // Without the emulator the output is only counted, and its last bytes
    // kept: for listings of many megabytes, whose cost is not the
    // program's but the emulator's.
    void emulate(bool on) {
        emulate_ = on;
        s_.emulate(on);
        tail_.clear();
    }
    bool tail_has(const std::string& text) const { return tail_.find(text) != std::string::npos; }

    std::string dump() { return s_.dump(); }

    int wait_exit(int timeout_ms) { return s_.wait_exit(timeout_ms); }

private:
    static vt::Options options(const std::vector<std::string>& argv,
                               const std::vector<std::pair<std::string, std::string>>& env, const std::string& cwd) {
        vt::Options o;
        o.args.assign(argv.begin() + 1, argv.end());
        o.env = env;
        o.cwd = cwd;
        return o;
    }

    void took(std::string_view bytes) {
        if (!emulate_) {
            tail_.append(bytes);
            if (tail_.size() > 256) tail_.erase(0, tail_.size() - 256);
        }
        if (g_trace) trace(bytes);
        if (capturing_) captured_.append(bytes);
    }

    // The screen the emulator shows now is whole: its least bytes from the
    // one after the burst before.
    void end_burst() {
        if (!emulate_) return;   // the screen stands still meanwhile
        Snapshot now = snapshot();
        const Cursor cur = cursor();
        least_ += least_bytes(prev_, now, prev_cursor_, cur, prev_pen_);
        prev_pen_ = pen();
        prev_cursor_ = cur;
        prev_ = std::move(now);
    }

    vt::Session s_;
    size_t least_ = 0;
    Snapshot prev_;
    Cursor prev_cursor_;
    Pen prev_pen_;
    bool capturing_ = false;
    bool emulate_ = true;
    std::string tail_;
    std::string captured_;
};

// ------------------------------------------------------------------ the modem simulator

// Its terminal is the path it prints first; it is ended with the object,
// a throw included.
class Modem {
public:
    Modem(const std::string& path, const std::vector<std::string>& args) : child_(path, args, 5000) {
        if (!child_.error().empty()) throw Stuck("telvix-modemsim printed no terminal path: " + child_.error());
    }
    const std::string& pty() const { return child_.first_line(); }

private:
    vt::Child child_;
};

// ------------------------------------------------------------------ the working directory

struct Setup {
    std::string dir, telvix, modemsim;
    std::vector<std::string> names;   // in list order
    std::string dat;                  // telvix.dat as written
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
    for (size_t i = 0; i < list.size(); ++i) {
        char note[64];
        std::snprintf(note, sizeof note, "Note of entry %03zu", i + 1);
        list[i].note = note;
        s.dat += list[i].name + "\r\n" + list[i].note + "\r\n" + list[i].number + "\r\n";
        s.names.push_back(list[i].name);
    }
    write_file(s.dir + "/telvix.dat", s.dat);
    return s;
}

void remove_setup(const Setup& s) {
    std::error_code ec;
    std::filesystem::remove_all(s.dir, ec);
    if (ec) std::fprintf(stderr, "could not remove %s: %s\n", s.dir.c_str(), ec.message().c_str());
}

// ------------------------------------------------------------------ figures

double least(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string fmt(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}
std::string ms(double s) { return fmt("%.2f ms", s * 1000); }

// One row of the table: the program's figure beside minicom's and the
// floor's, and the bound that ties them.
struct Row {
    std::string figure, value, minicom, floor, bound;
    int verdict;   // 1 pass, 0 fail, -1 no bound (information)
};
std::vector<Row> g_rows;

void add(const std::string& figure, const std::string& value, const std::string& minicom, const std::string& floor,
         const std::string& bound, bool pass) {
    g_rows.push_back({figure, value, minicom, floor, bound, pass ? 1 : 0});
}
void info(const std::string& figure, const std::string& value, const std::string& minicom = "-",
          const std::string& floor = "-") {
    g_rows.push_back({figure, value, minicom, floor, "-", -1});
}

// The bounds of the key and TYPE figures (bench/README.md has the evidence).
constexpr double KEY_BOUND = 20, TYPE_BOUND = 1.8;

constexpr const char* TOTAL = " Total entries: 300 ";
constexpr const char* PROMPT = " Lift phone & press ENTER upon answer.";
constexpr const char* PRESS_KEY = "Press any key to continue";

// The main screen is complete: the count on the list's bottom border, the
// first name on the first item row and its note on the info line.
double wait_main_screen(Term& t, const Setup& s) {
    return t.wait_until(
        [&] { return t.row_has(22, TOTAL) && t.row_has(12, s.names[0]) && t.row_has(25, "Note of entry 001"); },
        "the main screen with 300 entries");
}

long voluntary_switches(pid_t pid) { return status_kb(pid, "voluntary_ctxt_switches"); }

struct Idle {
    double cpu_fraction = 0;
    double wakeups_per_s = 0;   // voluntary context switches: the ends of its sleeps
    double bytes_per_s = 0, least_per_s = 0;
};

// Lets the program sit for seconds, taking in its output; CPU and sleeps
// from /proc.
Idle sit(Term& t, int seconds) {
    t.pump(0);
    const size_t b0 = t.bytes(), l0 = t.least();
    const ProcStat c0 = cpu_ticks(t.pid());
    const long x0 = voluntary_switches(t.pid());
    const double w0 = now();
    t.pump(seconds * 1000);
    const ProcStat c1 = cpu_ticks(t.pid());
    const long x1 = voluntary_switches(t.pid());
    const double wall = now() - w0;
    if (!c0.ok || !c1.ok) throw Stuck("cannot read /proc/" + std::to_string(t.pid()) + "/stat");
    Idle r;
    r.cpu_fraction = double(c1.ticks - c0.ticks) / double(sysconf(_SC_CLK_TCK)) / wall;
    r.wakeups_per_s = double(x1 - x0) / wall;
    r.bytes_per_s = double(t.bytes() - b0) / wall;
    r.least_per_s = double(t.least() - l0) / wall;
    return r;
}

struct Update {
    double seconds = 0;
    size_t bytes = 0, least = 0;
    std::string out;   // the bytes themselves, for the floor
};

// One key and the screen's answer: from the key to the last byte of the
// burst that answers it. A key that changes nothing is given 150 ms.
Update press(Term& t, const std::string& key, const std::string& what, bool changes = true) {
    t.settle(80);
    const Snapshot before = t.snapshot();
    const size_t b0 = t.bytes(), l0 = t.least();
    t.capture(true);
    t.type(key);
    const double k = t.key_time();
    if (changes) t.wait_until([&] { return t.snapshot() != before; }, "an answer to " + what, 3000);
    else t.pump(150);
    t.settle(80);
    Update u{t.bytes() > b0 ? t.last_output() - k : 0, t.bytes() - b0, t.least() - l0, t.captured()};
    t.capture(false);
    return u;
}
Update press(Term& t, vt::Key key, const std::string& what, bool changes = true) {
    return press(t, t.keys(key), what, changes);
}

void quit(Term& t) {
    t.settle(80);
    t.type("\x1b");
    t.wait_exit(5000);
}

// ---- floors

// The same bytes sent by cat to the same kind of pseudo-terminal and the
// same emulator: the time from handing them over to the last byte seen.
class CatFloor {
public:
    CatFloor() : t_({"/bin/sh", "-c", "stty raw -echo && echo ready && exec cat"}, {}, "/") {
        t_.wait_until([&] { return t_.row_has(1, "ready"); }, "cat's start");
        t_.settle(50);
    }
    double send(const std::string& bytes) {
        if (bytes.empty()) return 0;
        t_.settle(20);
        const size_t b0 = t_.bytes();
        t_.type(bytes);
        const double k = t_.key_time();
        const double end = now() + 3;
        while (t_.bytes() - b0 < bytes.size() && now() < end) t_.pump(1);
        return t_.last_output() - k;
    }

private:
    Term t_;
};

// A file listed by cat on a fresh pseudo-terminal: from the start to its
// last byte.
double cat_file(const std::string& path) {
    Term t({"/bin/cat", path}, {}, "/");
    const double start = t.started();
    t.wait_exit(120000);
    t.pump(100);   // what was still on its way when it ended
    return t.last_output() - start;
}

// A long file listed by cat, counted and not emulated, read as the
// program's listing is: polled in the same steps until its last line
// has come (a listing of many megabytes goes as fast as its reader
// takes it, and a reader that sleeps longer between reads is slower).
double cat_listing(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    f.seekg(-64, std::ios::end);
    std::string last((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
    last = last.substr(last.find_last_of('\n') + 1);   // the last line, which no line end breaks
    Term t({"/bin/cat", path}, {}, "/");
    t.emulate(false);
    return t.wait_until([&] { return t.tail_has(last); }, "the last line of cat's listing", 120000) - t.started();
}

// This program itself, sleeping in poll: for ever, or until each next
// second of the clock (the floor of a wait that shows a clock).
int sleeper(bool tick) {
    for (;;) {
        int timeout = -1;
        if (tick) {
            struct timespec ts;
            clock_gettime(CLOCK_REALTIME, &ts);
            timeout = 1000 - static_cast<int>(ts.tv_nsec / 1000000);
        }
        pollfd p{0, 0, 0};   // no events: only the timeout or a signal ends it
        poll(&p, 1, timeout);
    }
}

double sleeper_wakeups(const std::string& self, bool tick, int seconds) {
    Term t({self, tick ? "--tick" : "--sleep"}, {}, "/");
    t.pump(300);
    return sit(t, seconds).wakeups_per_s;
}

// ---- minicom, in a dialing directory of 300 entries

constexpr int MC_ENTRIES = 300;

std::string mc_name(int i) { return fmt("Entry %03.0f", i); }
std::string mc_number(int i) { return fmt("555%04.0f", i); }

struct Peer {
    bool ran = false;
    std::string missing;   // why minicom's column is empty, when it is
    double wakeups_per_s = 0;
    std::vector<double> start;
    long hwm = -1;
    std::vector<double> down_t, down_b, scroll_t, scroll_b, pgdn_t, pgdn_b;
};

// minicom itself on the modem's terminal, HOME in the temporary directory
// (where it keeps .dialdir).
std::unique_ptr<Term> start_minicom(const std::string& modem_pty, const std::string& home) {
    return std::make_unique<Term>(std::vector<std::string>{"/usr/bin/minicom", "-o", "-D", modem_pty},
                                  std::vector<std::pair<std::string, std::string>>{{"HOME", home}}, home);
}

// Leaves the directory (which saves it) and minicom.
void quit_minicom(Term& t) {
    t.settle(50);
    t.type("\x1b");
    t.wait_until([&] { return !t.screen_has("Escape to exit"); }, "minicom's terminal screen after its directory");
    t.settle(50);
    t.type("\x01" "x");
    t.wait_until([&] { return t.screen_has("Leave Minicom?"); }, "minicom's question whether to leave");
    t.type("\r");
    t.wait_exit(5000);
}

// A step of minicom's editor: the keys, then its answer on the screen.
void mc_step(Term& t, const std::string& keys, const std::function<bool()>& shown, const std::string& what) {
    t.type(keys);
    t.wait_until(shown, "minicom's " + what, 5000);
    t.settle(30);
}

// minicom keeps its dialing directory in $HOME/.dialdir and saves it there
// when the directory is left. Two entries are written through its own
// directory editor (Add, Edit, the name, the number); the file is then a
// header and a record of the same size for each entry, and 300 entries are
// the first record again with each entry's own name and number in place of
// the first's (of the same lengths, so that nothing else in it moves).
// Empty when minicom did not write the file so.
std::string make_minicom_directory(const std::string& modem_pty, const std::string& home) {
    const std::string path = home + "/.dialdir";
    unlink(path.c_str());
    {
        std::unique_ptr<Term> mc = start_minicom(modem_pty, home);
        Term& t = *mc;
        t.wait_until([&] { return t.screen_has("CTRL-A Z for help"); }, "minicom's screen");
        t.settle(100);
        mc_step(t, "\x01" "d", [&] { return t.screen_has("Escape to exit"); }, "dialing directory");
        for (int i = 1; i <= 2; ++i) {
            const int row = 3 + i;
            if (i == 2) {
                mc_step(t, "a", [&] { return t.row_has(row, " 2 "); }, "second entry");
                t.key(vt::Key::Down);
                t.settle(50);
            }
            mc_step(t, "e", [&] { return t.screen_has("Change which setting?"); }, "entry editor");
            mc_step(t, "a", [&] { return true; }, "name field");
            mc_step(t, mc_name(i) + "\r", [&] { return t.screen_has(mc_name(i)); }, "name");
            mc_step(t, "b", [&] { return true; }, "number field");
            mc_step(t, mc_number(i) + "\r", [&] { return t.screen_has(mc_number(i)); }, "number");
            mc_step(t, "\r", [&] { return !t.screen_has("Change which setting?") && t.row_has(row, mc_name(i)); },
                    "directory with the new entry");
        }
        quit_minicom(t);
    }
    std::ifstream f(path, std::ios::binary);
    const std::string two((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t n1 = two.find(mc_name(1)), n2 = two.find(mc_name(2));
    if (n1 == std::string::npos || n2 == std::string::npos || n2 <= n1) return "";
    const size_t record = n2 - n1;
    if (two.size() < 2 * record) return "";
    const size_t header = two.size() - 2 * record;
    const std::string first = two.substr(header, record);
    const size_t name_at = n1 - header, number_at = first.find(mc_number(1));
    if (n1 < header || number_at == std::string::npos) return "";
    auto entry = [&](int i) {
        std::string r = first;
        r.replace(name_at, mc_name(i).size(), mc_name(i));
        r.replace(number_at, mc_number(i).size(), mc_number(i));
        return r;
    };
    if (entry(2) != two.substr(header + record)) return "";   // the records are not laid out so
    std::string dir = two.substr(0, header);
    for (int i = 1; i <= MC_ENTRIES; ++i) dir += entry(i);
    write_file(path, dir);
    return path;
}

// minicom's directory is up: its frame, the first entry on the first row
// and the 16th on the last.
bool mc_directory_shown(Term& t) {
    return t.screen_has("Escape to exit") && t.row_has(4, mc_name(1)) && t.row_has(19, mc_name(16));
}

Peer minicom_in_directory(const std::string& modem_pty, const std::string& dir, int runs, int presses,
                          int seconds) {
    Peer p;
    if (access("/usr/bin/minicom", X_OK) != 0) {
        p.missing = "minicom not installed";
        return p;
    }
    const std::string home = dir + "/minicom-home";
    mkdir(home.c_str(), 0700);
    if (make_minicom_directory(modem_pty, home).empty()) {
        p.missing = "minicom wrote no directory of two entries as this driver reads it";
        return p;
    }
    // Start-up to the directory of 300: to its terminal screen, and then
    // from Ctrl-A D to the directory. (Typed ahead, Ctrl-A D can open the
    // directory before minicom has set up its screen, which then covers it.)
    for (int i = 0; i < runs; ++i) {
        std::unique_ptr<Term> mc = start_minicom(modem_pty, home);
        Term& t = *mc;
        const double screen =
            t.wait_until([&] { return t.screen_has("CTRL-A Z for help"); }, "minicom's screen") - t.started();
        t.settle(100);
        t.type("\x01" "d");
        const double k = t.key_time();
        p.start.push_back(screen + t.wait_until([&] { return mc_directory_shown(t); }, "minicom's directory of 300") - k);
        if (i + 1 < runs) {
            quit_minicom(t);
            continue;
        }
        t.settle(300);
        p.wakeups_per_s = sit(t, seconds).wakeups_per_s;
        for (int k = 0; k < presses; ++k) {
            const Update u = press(t, vt::Key::Down, "Down in minicom's directory");
            p.down_t.push_back(u.seconds);
            p.down_b.push_back(double(u.bytes));
        }
        for (int k = presses; k < 15; ++k) press(t, vt::Key::Down, "Down to the directory's last row");
        for (int k = 0; k < presses; ++k) {
            const Update u = press(t, vt::Key::Down, "Down that scrolls minicom's directory");
            p.scroll_t.push_back(u.seconds);
            p.scroll_b.push_back(double(u.bytes));
        }
        for (int k = 0; k < presses; ++k) {
            const Update u = press(t, vt::Key::PageDown, "PgDn in minicom's directory");
            p.pgdn_t.push_back(u.seconds);
            p.pgdn_b.push_back(double(u.bytes));
        }
        if (!t.screen_has("Escape to exit")) throw Stuck("minicom left its directory\n" + t.dump());
        p.hwm = status_kb(t.pid(), "VmHWM");
        quit_minicom(t);
    }
    p.ran = true;
    return p;
}

// minicom's column is left empty, saying why, when it cannot be driven:
// the program's own figures are measured all the same.
Peer run_minicom(const std::string& modem_pty, const std::string& dir, int runs, int presses, int seconds) {
    try {
        return minicom_in_directory(modem_pty, dir, runs, presses, seconds);
    } catch (const Stuck& e) {
        Peer p;
        const std::string what = e.what();
        p.missing = what.substr(0, what.find('\n'));
        std::fprintf(stderr, "telvix-bench: %s\n", what.c_str());
        return p;
    }
}

// ---- big files

void write_big_log(const std::string& path, size_t bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    std::string head = " Name" + std::string(41, ' ') + "Date           Time       Length\r\n";
    head += " " + std::string(78, '\xCD') + "\r\n";
    f << head;
    size_t n = head.size();
    for (int i = 0; n < bytes; ++i) {
        char rec[128];
        std::snprintf(rec, sizeof rec, " %-36s     Mar  5, 1993    9:O5:4O am   OO:O1:%02d\r\n",
                      ("Caller number " + std::to_string(i)).c_str(), i % 60);
        f << rec;
        n += std::strlen(rec);
    }
    f.close();
    if (!f) throw std::runtime_error("cannot write " + path);
    // On the disk before it is measured, so that no write-back runs meanwhile.
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The list file of 300 entries followed by lines up to `lines` in all.
void write_long_list(const std::string& path, const std::string& dat, size_t lines) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << dat;
    for (size_t i = 900; i < lines; ++i) f << "Zz extra line " << i << "\r\n";
    if (!f) throw std::runtime_error("cannot write " + path);
}

struct Call {
    double end_seconds = 0;   // the key in the call timer to the main screen again
    long hwm = -1;
};

// One answered call, ended by key (q, or ESC with its wait for the rest of
// an escape sequence) after a moment of the timer.
Call one_call(const Setup& s, const std::string& modemsim, const std::string& key) {
    Modem m(modemsim, {"--script", "CONNECT", "--delay-ms", "100"});
    Term t({s.telvix}, s.env(m.pty()), s.dir);
    wait_main_screen(t, s);
    t.settle(100);
    t.type("\r");
    t.wait_until([&] { return t.row_has(25, "Call timer:"); }, "the call timer", 20000);
    t.settle(300);
    t.type(key);
    const double k = t.key_time();
    const double back = t.wait_until([&] { return t.row_has(22, TOTAL) && !t.row_has(25, "Call timer:"); },
                                     "the main screen after the call");
    Call c{back - k, status_kb(t.pid(), "VmHWM")};
    quit(t);
    return c;
}

// TYPE over the log: from ENTER on the menu item to the prompt after the listing.
struct Viewed {
    double seconds = 0;
    long hwm = -1;
};

Viewed view_log(const Setup& s, const std::string& modemsim) {
    Modem m(modemsim, {"--script", "SILENT"});
    Term t({s.telvix}, s.env(m.pty()), s.dir);
    wait_main_screen(t, s);
    t.settle(100);
    t.key(vt::Key::F1);   // the options menu
    t.wait_until([&] { return t.screen_has("View The Telvix's log"); }, "the options menu");
    for (int i = 0; i < 5; ++i) {
        t.settle(30);
        t.key(vt::Key::Down);
    }
    t.settle(100);
    t.emulate(false);
    t.type("\r");
    const double k = t.key_time();
    const double shown = t.wait_until([&] { return t.tail_has(PRESS_KEY); }, "the listing's prompt", 120000);
    Viewed v{shown - k, status_kb(t.pid(), "VmHWM")};
    t.emulate(true);
    t.type(" ");
    wait_main_screen(t, s);
    quit(t);
    return v;
}

int run(const std::string& self, const std::string& telvix, const std::string& modemsim, const std::string& image,
        int runs, int seconds) {
    Setup s = make_setup(telvix, modemsim, image, 300);
    struct Cleanup {
        Setup& s;
        ~Cleanup() { remove_setup(s); }
    } cleanup{s};

    // ---------------------------------------------------- start-up and keys on the main list
    std::vector<double> starts, start_floor;
    struct Key {
        std::vector<double> t, floor, bytes, least;
        void add(const Update& u, CatFloor& cat) {
            t.push_back(u.seconds);
            floor.push_back(cat.send(u.out));
            bytes.push_back(double(u.bytes));
            least.push_back(double(u.least));
        }
    } down, scroll, pgdn, end, pgdn_end, letter;
    long hwm = -1;
    Idle list_idle;
    static const char LETTERS[] = "MCTFWBRHXKPDV";
    CatFloor cat;
    // Each key is pressed this often (no more than the list's window has
    // rows below the first, so that Down never scrolls).
    const int presses = std::clamp(runs, 5, 9);
    // Start-ups are short: at least five, so that the least is one the
    // machine did not hold up.
    const int start_runs = std::clamp(runs, 5, 9);
    for (int i = 0; i < start_runs; ++i) {
        Modem m(modemsim, {"--script", "SILENT"});
        Term t({telvix}, s.env(m.pty()), s.dir);
        t.capture(true);
        const double at = wait_main_screen(t, s);
        starts.push_back(at - t.started());
        const std::string start_bytes = t.captured();
        t.capture(false);
        write_file(s.dir + "/startup.bin", start_bytes);
        start_floor.push_back(cat_file(s.dir + "/startup.bin"));
        if (i == 0) {
            for (int k = 0; k < presses; ++k) down.add(press(t, vt::Key::Down, "Down"), cat);
            press(t, vt::Key::Home, "Home");
            for (int k = 0; k < 9; ++k) press(t, vt::Key::Down, "Down to the window's last row");
            for (int k = 0; k < presses; ++k) scroll.add(press(t, vt::Key::Down, "Down that scrolls"), cat);
            press(t, vt::Key::Home, "Home");
            for (int k = 0; k < presses; ++k) pgdn.add(press(t, vt::Key::PageDown, "PgDn"), cat);
            for (int k = 0; k < presses; ++k) {
                press(t, vt::Key::Home, "Home");
                end.add(press(t, vt::Key::End, "End"), cat);
            }
            for (int k = 0; k < presses; ++k) pgdn_end.add(press(t, vt::Key::PageDown, "PgDn at the end", false), cat);
            for (int k = 0; k < presses; ++k) {
                const char l = LETTERS[k % (sizeof LETTERS - 1)];
                letter.add(press(t, std::string(1, l), std::string("the letter ") + l), cat);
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

    // ---------------------------------------------------- the floors and minicom
    const double floor_idle = sleeper_wakeups(self, false, seconds);
    const double floor_tick = sleeper_wakeups(self, true, seconds);
    Peer mc;
    {
        Modem m(modemsim, {"--script", "SILENT"});
        mc = run_minicom(m.pty(), s.dir, runs, presses, seconds);
    }

    // ---------------------------------------------------- big files: the call end, TYPE, a long list
    // A second directory with the 100 MB log beside the first with a short
    // one, so that the two take turns and meet the same load of the machine.
    Setup big = s;
    big.dir = s.dir + "/big";
    mkdir(big.dir.c_str(), 0700);
    mkdir((big.dir + "/locks").c_str(), 0700);
    for (const char* name : {"telvix.dat", "telvix.cnf", "TELVIX21.BSV"}) {
        std::ifstream f(s.dir + "/" + name, std::ios::binary);
        write_file(big.dir + "/" + name, std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()));
    }
    write_big_log(s.dir + "/telvix.log", 0);   // the header alone: every call measured appends
    write_big_log(big.dir + "/telvix.log", 100u << 20);
    long big_hwm = -1;
    // The call ended by q, which the program takes at once: the end's own
    // work. ESC waits for the rest of an escape sequence first; its time is
    // shown on its own.
    const int call_runs = std::clamp(runs, 5, 9);
    std::vector<double> call_small, call_big, call_esc;
    for (int i = 0; i < call_runs; ++i) {
        call_small.push_back(one_call(s, modemsim, "q").end_seconds);
        const Call c = one_call(big, modemsim, "q");
        call_big.push_back(c.end_seconds);
        big_hwm = std::max(big_hwm, c.hwm);
        if (i < 3) call_esc.push_back(one_call(s, modemsim, "\x1b").end_seconds);
    }
    const Viewed view_small = view_log(s, modemsim);
    // TYPE and cat take turns over the same file, read by the same reader,
    // after a listing that is not counted (the log in the page cache, the
    // machine awake). The figure is the median of the ratios of each TYPE
    // to the cat after it: a listing takes seconds, and a busy or a quiet
    // moment of the machine then falls on one side only, which the least
    // of each would take for the whole.
    cat_listing(big.dir + "/telvix.log");
    std::vector<double> view_big_t, cat_big_t, type_ratio;
    const int view_runs = std::clamp(runs, 5, 9);
    for (int i = 0; i < view_runs; ++i) {
        const Viewed v = view_log(big, modemsim);
        view_big_t.push_back(v.seconds);
        big_hwm = std::max(big_hwm, v.hwm);
        cat_big_t.push_back(cat_listing(big.dir + "/telvix.log"));
        type_ratio.push_back(view_big_t.back() / cat_big_t.back());
    }
    unlink((s.dir + "/telvix.log").c_str());
    std::filesystem::remove_all(big.dir);

    write_long_list(s.dir + "/telvix.dat", s.dat, 1000000);
    std::vector<double> long_starts;
    for (int i = 0; i < start_runs; ++i) {
        Modem m(modemsim, {"--script", "SILENT"});
        Term t({telvix}, s.env(m.pty()), s.dir);
        long_starts.push_back(wait_main_screen(t, s) - t.started());
        big_hwm = std::max(big_hwm, status_kb(t.pid(), "VmHWM"));
        quit(t);
    }
    write_file(s.dir + "/telvix.dat", s.dat);

    // ---------------------------------------------------- the table
    const std::string none = "-";
    auto wake_rows = [&](const std::string& where, const Idle& w, double floor, const std::string& mc_value,
                         double allowed, bool additive) {
        const double limit = additive ? floor + allowed : floor * allowed;
        add("Wake-ups/s, " + where, fmt("%.1f", w.wakeups_per_s), mc_value, fmt("%.1f", floor),
            additive ? fmt("<= floor + %.1f", allowed) : fmt("<= %.1f x floor", allowed),
            w.wakeups_per_s <= limit);
        add("CPU / wall, " + where, fmt("%.2f %%", w.cpu_fraction * 100), none, none, "<= 1 %",
            w.cpu_fraction <= 0.01);
    };
    const std::string mc_wake = mc.ran ? fmt("%.1f", mc.wakeups_per_s) : none;
    wake_rows("main list idle", list_idle, floor_idle, mc_wake, 1.5, true);
    wake_rows("dial-result wait, silent modem", dial_wait, floor_tick, none, 2.5, false);
    wake_rows("call timer", timer, floor_tick, none, 2.5, false);
    wake_rows("redialing a busy line", redialing, floor_tick, none, 4.0, false);

    auto byte_rows = [&](const std::string& where, const Idle& w) {
        const double ratio = w.least_per_s > 0 ? w.bytes_per_s / w.least_per_s : 0;
        add("Bytes/s written, " + where, fmt("%.1f", w.bytes_per_s), none, fmt("%.1f least", w.least_per_s),
            "<= 1.5 x least", w.least_per_s > 0 && ratio <= 1.5);
    };
    byte_rows("call timer", timer);
    byte_rows("dial-result wait", dial_wait);

    const double start = least(starts), start_cat = least(start_floor);
    add("Start-up to the complete main screen, 300 entries", ms(start),
        mc.ran ? ms(least(mc.start)) + " dir." : none, ms(start_cat) + " cat", "<= 3 x floor",
        start <= 3 * start_cat);
    // A key's time against cat's of the same bytes, each the least of its
    // presses: the program's own work beside a terminal's round trip, the
    // machine's hiccups left out of both.
    auto key_rows = [&](const std::string& key, const Key& k, double byte_bound, const std::vector<double>* mc_t,
                        const std::vector<double>* mc_b) {
        const double kt = least(k.t), kf = least(k.floor), kb = median(k.bytes), kl = median(k.least);
        const bool mc_has = mc.ran && mc_t && !mc_t->empty();
        if (kb > 0)
            add("Key " + key + ": to its screen update", ms(kt), mc_has ? ms(least(*mc_t)) : none,
                ms(kf) + " cat", fmt("<= %.0f x floor", KEY_BOUND), kt <= KEY_BOUND * kf);
        add("Key " + key + ": bytes", fmt("%.0f B", kb), mc_has ? fmt("%.0f B", median(*mc_b)) : none,
            fmt("%.0f B least", kl), fmt("<= %.1f x least", byte_bound), kb <= byte_bound * kl);
    };
    key_rows("Down", down, 2.0, &mc.down_t, &mc.down_b);
    key_rows("Down that scrolls the list", scroll, 2.0, &mc.scroll_t, &mc.scroll_b);
    key_rows("PgDn", pgdn, 2.0, &mc.pgdn_t, &mc.pgdn_b);
    key_rows("End", end, 2.0, nullptr, nullptr);
    key_rows("PgDn at the end", pgdn_end, 2.0, nullptr, nullptr);
    key_rows("first letter", letter, 2.0, nullptr, nullptr);
    add("Peak memory (VmHWM), 300 entries, keys and a call", fmt("%.0f KiB", double(hwm)),
        mc.ran ? fmt("%.0f KiB", double(mc.hwm)) : none, none, "<= 16384 KiB", hwm > 0 && hwm <= 16384);

    const double cs = least(call_small), cb = least(call_big), ce = least(call_esc);
    add("Call end by q to the main screen, 100 MB log", ms(cb), none, ms(cs) + " short log", "<= 2 x short log",
        cb <= 2 * cs);
    info("Call end by ESC, short log (its wait for an escape sequence)", ms(ce), none,
         ms(ce - cs) + " more than q");
    const double type_x = median(type_ratio);
    add("TYPE over a 100 MB log to its prompt, against cat after it", fmt("%.2f x", type_x), none,
        fmt("%.2f", least(type_ratio)) + fmt("-%.2f x", *std::max_element(type_ratio.begin(), type_ratio.end())),
        fmt("<= %.1f x cat", TYPE_BOUND), type_x <= TYPE_BOUND);
    info("TYPE over a 100 MB log: median time", ms(median(view_big_t)), none, ms(median(cat_big_t)) + " cat");
    info("TYPE over a short log to its prompt", ms(view_small.seconds));
    const double ls = least(long_starts);
    add("Start-up with a list file of 1,000,000 lines", ms(ls), none, ms(start) + " 300 entries",
        "<= 2 x 300 entries", ls <= 2 * start);
    add("Peak memory (VmHWM), 100 MB log and 1,000,000-line list", fmt("%.0f KiB", double(big_hwm)), none, none,
        "<= 16384 KiB", big_hwm > 0 && big_hwm <= 16384);

    size_t w[5] = {6, 7, 7, 5, 5};
    for (const Row& r : g_rows) {
        w[0] = std::max(w[0], r.figure.size());
        w[1] = std::max(w[1], r.value.size());
        w[2] = std::max(w[2], r.minicom.size());
        w[3] = std::max(w[3], r.floor.size());
        w[4] = std::max(w[4], r.bound.size());
    }
    auto line = [&](const Row& r, const std::string& verdict) {
        std::printf("%-*s  %*s  %*s  %*s  %-*s  %s\n", int(w[0]), r.figure.c_str(), int(w[1]), r.value.c_str(),
                    int(w[2]), r.minicom.c_str(), int(w[3]), r.floor.c_str(), int(w[4]), r.bound.c_str(),
                    verdict.c_str());
    };
    std::printf("\n");
    line({"figure", "telvix", "minicom", "floor", "bound", -1}, "result");
    line({std::string(w[0], '-'), std::string(w[1], '-'), std::string(w[2], '-'), std::string(w[3], '-'),
          std::string(w[4], '-'), -1},
         "------");
    int failed = 0, passed = 0;
    for (const Row& r : g_rows) {
        line(r, r.verdict < 0 ? "" : r.verdict ? "PASS" : "FAIL");
        failed += r.verdict == 0;
        passed += r.verdict == 1;
    }
    std::printf("\ntimes: the least of %d start-ups, %d presses of each key, %d call ends; TYPE: the median of %d ratios; bytes: medians; idle figures over %d s\n",
                start_runs, presses, call_runs, view_runs, seconds);
    const std::string mc_note = mc.ran ? "in its dialing directory of 300 entries (start-up: to its terminal screen, "
                                         "and Ctrl-A D to the directory)"
                                       : mc.missing + ": its column is empty";
    std::printf("minicom: %s\n", mc_note.c_str());
    std::printf("bench: %d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--sleep") return sleeper(false);
    if (argc == 2 && std::string(argv[1]) == "--tick") return sleeper(true);
    std::string bin = ".", image;
    int runs = 5, seconds = 10;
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
    std::string self = argv[0];
    if (char* abs = realpath(argv[0], nullptr)) {
        self = abs;
        std::free(abs);
    }
    if (image.empty()) image = bin + "/../data/TELVIX21.BSV";
    signal(SIGPIPE, SIG_IGN);
    if (!model_holds()) return 2;
    try {
        return run(self, bin + "/telvix", bin + "/telvix-modemsim", image, runs, seconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "telvix-bench: %s\n", e.what());
        return 2;
    }
}
