#include "platform/terminal/terminal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/terminal/cell_writer.h"
#include "platform/terminal/screen_text.h"
#include "platform/terminal/signals.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

namespace plat::term {
namespace {

constexpr int64_t PASTE_QUIET_MS = 500;
constexpr size_t KEY_QUEUE_MAX = 256;   // keys beyond this are dropped, as a full PC buffer does

Terminal* the_terminal = nullptr;

bool cap_ok(const char* s) { return s != nullptr && s != reinterpret_cast<char*>(-1) && *s; }

std::string cap(const char* name) {
    const char* s = tigetstr(name);
    return cap_ok(s) ? std::string(s) : std::string();
}

// NO_COLOR set and not empty: the user wants no colours.
bool no_colour_wanted() {
    const char* v = std::getenv("NO_COLOR");
    return v != nullptr && *v != '\0';
}

// The code page 437 byte of each byte 128-255 in the locale's character set
// (one byte a character), -1 where it has none.
std::array<int, 128> high_bytes_in_cp437() {
    std::array<int, 128> high{};
    for (int b = 0x80; b <= 0xFF; ++b) {
        std::mbstate_t state{};
        wchar_t wc = 0;
        const char c = static_cast<char>(b);
        const size_t n = std::mbrtowc(&wc, &c, 1, &state);
        high[static_cast<size_t>(b - 0x80)] = n == 1 ? unicode_to_cp437(static_cast<char32_t>(wc)) : -1;
    }
    return high;
}

// The terminal's line-drawing character for a line glyph.
chtype line_char(LineGlyph g) {
    switch (g) {
        case LineGlyph::HLine: return ACS_HLINE;
        case LineGlyph::VLine: return ACS_VLINE;
        case LineGlyph::UpperLeft: return ACS_ULCORNER;
        case LineGlyph::UpperRight: return ACS_URCORNER;
        case LineGlyph::LowerLeft: return ACS_LLCORNER;
        case LineGlyph::LowerRight: return ACS_LRCORNER;
        case LineGlyph::LeftTee: return ACS_LTEE;
        case LineGlyph::RightTee: return ACS_RTEE;
        case LineGlyph::TopTee: return ACS_TTEE;
        case LineGlyph::BottomTee: return ACS_BTEE;
        case LineGlyph::Cross: return ACS_PLUS;
        case LineGlyph::None: break;
    }
    return ' ';
}

// The terminal's own definitions of the keys, beside the built-in ones.
void add_terminfo_keys(KeyDecoder& d) {
    static const struct { const char* cap; int key; } KEYS[] = {
        {"kf1", keys::K_F1}, {"kf2", keys::K_F2}, {"kf3", keys::K_F3}, {"kf4", keys::K_F4},
        {"kf5", keys::K_F5}, {"kf6", keys::K_F6}, {"kf7", keys::K_F7}, {"kf8", keys::K_F8},
        {"kf9", keys::K_F9}, {"kf10", keys::K_F10}, {"kf11", keys::K_F11}, {"kf12", keys::K_F12},
        {"kcuu1", keys::K_UP}, {"kcud1", keys::K_DOWN}, {"kcub1", keys::K_LEFT}, {"kcuf1", keys::K_RIGHT},
        {"khome", keys::K_HOME}, {"kend", keys::K_END}, {"kpp", keys::K_PGUP}, {"knp", keys::K_PGDN},
        {"kich1", keys::K_INS}, {"kdch1", keys::K_DEL}, {"kcbt", keys::K_SHIFT_TAB},
    };
    for (const auto& k : KEYS) {
        std::string s = cap(k.cap);
        if (!s.empty()) d.add_sequence(s, k.key);
    }
}

// The terminal's own sequences for the cell writer; an ANSI one's where the
// terminal names none.
Caps terminal_caps() {
    Caps c = ansi_caps();
    auto with1 = [](const char* name) -> std::function<std::string(int)> {
        const std::string f = cap(name);
        if (f.empty()) return nullptr;
        return [f](int n) { return std::string(tiparm(f.c_str(), n)); };
    };
    const std::string cup_f = cap("cup");
    if (!cup_f.empty()) c.cup = [cup_f](int r, int col) { return std::string(tiparm(cup_f.c_str(), r, col)); };
    c.hpa = with1("hpa");
    c.vpa = with1("vpa");
    c.cuf = with1("cuf");
    c.setaf = with1("setaf");
    c.setab = with1("setab");
    c.cuf1 = cap("cuf1");
    c.cub1 = cap("cub1");
    c.cr = cap("cr").empty() ? std::string("\r") : cap("cr");
    c.clear = cap("clear");
    c.sgr0 = cap("sgr0");
    c.bold = cap("bold");
    c.blink = cap("blink");
    c.smul = cap("smul");
    c.rev = cap("rev");
    c.dim = cap("dim");
    return c;
}

void restore_at_exit() {
    if (the_terminal && !the_terminal->closed()) the_terminal->shutdown(false);
}

std::terminate_handler previous_terminate = nullptr;

[[noreturn]] void restore_and_terminate() {
    restore_at_exit();
    if (previous_terminate) previous_terminate();
    std::abort();
}

}  // namespace

int64_t Terminal::now_ms() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Terminal* Terminal::open(std::string& error) {
    if (the_terminal) return the_terminal;
    if (!isatty(0) || !isatty(1)) {
        error = "standard input and output must be a terminal";
        return nullptr;
    }
    // The locale's character set decides what goes out: the glyphs in UTF-8,
    // or, in any other set, ASCII and the terminal's line-drawing set.
    std::setlocale(LC_ALL, "");
    signals::install();   // before curses, so that curses leaves SIGWINCH and SIGTSTP alone
    // The shell's own terminal modes, for a fatal signal to put back.
    static struct termios shell_modes {};
    const bool have_modes = tcgetattr(0, &shell_modes) == 0;
    const char* term = std::getenv("TERM");
    const std::string term_name = term ? term : "";
    SCREEN* s = newterm(nullptr, stdout, stdin);
    if (!s) {
        error = "unknown terminal type \"" + term_name + "\"";
        return nullptr;
    }
    if (cap("cup").empty()) {
        // A screen of windows needs a cursor that can be put anywhere.
        endwin();
        delscreen(s);
        error = "terminal type \"" + term_name + "\" cannot move the cursor; a full-screen terminal is needed";
        return nullptr;
    }
    auto* t = new Terminal();
    t->utf8_ = utf8_charset();
    if (!t->utf8_) t->decoder_.set_single_byte_charset(high_bytes_in_cp437());
    the_terminal = t;
    t->active_ = true;
    t->start_curses_settings();
    // Everything the program turns on, turned off again with plain bytes.
    std::string reset = "\x1b[?1006l\x1b[?1003l\x1b[?1000l\x1b[?2004l";
    reset += cap("sgr0");
    if (cap_ok(tigetstr("Ss"))) reset += tiparm(tigetstr("Ss"), 0);
    reset += cap("cnorm");
    reset += cap("rmcup");
    signals::prepare_fatal_reset(1, reset, 0, have_modes ? &shell_modes : nullptr);
    std::atexit(restore_at_exit);
    previous_terminate = std::set_terminate(restore_and_terminate);
    return t;
}

void Terminal::start_curses_settings() {
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // Raw, except that the terminal's interrupt, quit and suspend keys
    // (Ctrl-C, Ctrl-\, Ctrl-Z as the shell has them) send their signals, as
    // in every other full-screen program. Kept by curses as its own mode.
    struct termios modes {};
    if (tcgetattr(in_fd_, &modes) == 0) {
        modes.c_lflag |= ISIG;
        tcsetattr(in_fd_, TCSANOW, &modes);
        def_prog_mode();
    }
    typeahead(-1);          // the keyboard is ours: never let curses peek at it
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    const bool colours = has_colors() && !no_colour_wanted();
    if (colours) start_color();
    depth_ = depth_for(colours, COLORS, COLOR_PAIRS);
    const int fgs = depth_ == Depth::Sixteen ? 16 : 8;
    if (depth_ != Depth::Mono) {
        // Pair 0 is what curses goes back to after every update. Where there
        // is a spare pair, black on black gets that one and pair 0 stays the
        // terminal's own default, so the reset after each update is short.
        black_pair_ = COLOR_PAIRS > pairs_needed(depth_) ? pairs_needed(depth_) : 0;
        if (black_pair_ != 0) {
            use_default_colors();
            init_pair(static_cast<short>(black_pair_), COLOR_BLACK, COLOR_BLACK);
        } else {
            assume_default_colors(COLOR_BLACK, COLOR_BLACK);   // pair 0 is black on black
        }
        for (int fg = 0; fg < fgs; ++fg)
            for (int bg = 0; bg < 8; ++bg)
                if (pair_of(fg, bg) != 0)
                    init_pair(static_cast<short>(pair_of(fg, bg)), static_cast<short>(fg), static_cast<short>(bg));
    }
    ss_ = cap("Ss");
    mouse_ = !cap("kmous").empty();
    add_terminfo_keys(decoder_);
    too_small_ = LINES < CellBuffer::ROWS || COLS < CellBuffer::COLS;
    writer_.emplace(terminal_caps(), depth_);
    werase(stdscr);
    if (too_small_) show_notice();
    wrefresh(stdscr);
    mouse_and_paste_reporting(true);
}

// ------------------------------------------------------------------ output

void Terminal::write_raw(const std::string& bytes) {
    fflush(stdout);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(out_fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

void Terminal::mouse_and_paste_reporting(bool on) {
    // Bracketed paste: pasted text comes marked, so that it is not thrown
    // away as keys typed ahead.
    write_raw(on ? "\x1b[?2004h" : "\x1b[?2004l");
    if (!mouse_) return;
    // Button presses and releases (1000), every movement (1003), in the SGR
    // form (1006) that has no limit on the column.
    write_raw(on ? "\x1b[?1000h\x1b[?1003h\x1b[?1006h" : "\x1b[?1006l\x1b[?1003l\x1b[?1000l");
}

void Terminal::cursor_shape_default() {
    if (!ss_.empty()) write_raw(tiparm(ss_.c_str(), 0));
    cursor_state_ = -1;
}

void Terminal::present(const CellBuffer& screen) {
    last_ = screen;
    have_last_ = true;
    if (!active_ || too_small_) return;
    if (utf8_) {
        // In UTF-8 the cells go out by the program's own writer rather than
        // by curses, which resets the colours after every update and moves
        // a hidden cursor: a clock's second is then a move and a glyph.
        write_raw(writer_->update(screen));
        const int row = screen.cursor_row, col = screen.cursor_col;
        const bool inside = row >= 1 && row <= CellBuffer::ROWS && col >= 1 && col <= CellBuffer::COLS;
        cursor_look(screen, screen.cursor_visible && inside);
        return;
    }
    draw_changes(screen);
    const bool shown = place_cursor(screen);
    wrefresh(stdscr);
    cursor_look(screen, shown);
}

void Terminal::draw_changes(const CellBuffer& screen) {
    for (int i = 0; i < CellBuffer::ROWS * CellBuffer::COLS; ++i) {
        const Cell& c = screen.cells[i];
        if (shown_valid_ && shown_.cells[i] == c) continue;
        const TermStyle st = style_for(c.attr, depth_);
        attr_t a = A_NORMAL;
        if (st.bold) a |= A_BOLD;
        if (st.blink) a |= A_BLINK;
        if (st.underline) a |= A_UNDERLINE;
        if (st.reverse) a |= A_REVERSE;
        if (st.dim) a |= A_DIM;
        wchar_t w[2] = {static_cast<wchar_t>(cp437_to_unicode(c.ch)), 0};
        if (!utf8_) {
            const LineGlyph g = cp437_line(c.ch);
            if (g != LineGlyph::None) {
                const chtype lc = line_char(g);
                w[0] = static_cast<wchar_t>(lc & A_CHARTEXT);
                a |= lc & A_ATTRIBUTES;
            } else {
                w[0] = static_cast<wchar_t>(cp437_to_ascii(c.ch));
            }
        }
        cchar_t cc;
        const int pair = (st.pair == 0 && depth_ != Depth::Mono) ? black_pair_ : st.pair;
        setcchar(&cc, w, a, static_cast<short>(pair), nullptr);
        // The bottom right cell of the window reports an error (the cursor
        // cannot move on) but is written.
        mvwadd_wch(stdscr, i / CellBuffer::COLS, i % CellBuffer::COLS, &cc);
    }
    shown_.cells = screen.cells;
    shown_valid_ = true;
}

bool Terminal::place_cursor(const CellBuffer& screen) {
    const int row = screen.cursor_row, col = screen.cursor_col;
    const bool inside = row >= 1 && row <= CellBuffer::ROWS && col >= 1 && col <= CellBuffer::COLS;
    if (!screen.cursor_visible || !inside) return false;
    wmove(stdscr, row - 1, col - 1);
    return true;
}

void Terminal::cursor_look(const CellBuffer& screen, bool shown) {
    const int state = !shown ? 0 : screen.cursor_shape == CursorShape::Insert ? 1 : 2;
    if (state == cursor_state_) return;
    cursor_state_ = state;
    if (state == 0) {
        curs_set(0);
    } else if (!ss_.empty()) {
        curs_set(1);
        write_raw(tiparm(ss_.c_str(), state == 1 ? 4 : 2));   // steady underline, steady block
    } else {
        curs_set(state);   // normal and very visible
    }
}

void Terminal::show_notice() {
    // Curses draws the notice over whatever the screen shows.
    if (writer_) writer_->forget();
    clearok(curscr, TRUE);
    werase(stdscr);
    auto lines = small_terminal_notice(LINES, COLS);
    if (depth_ != Depth::Mono) wattr_set(stdscr, A_NORMAL, static_cast<short>(pair_of(7, 0)), nullptr);
    for (size_t i = 0; i < lines.size(); ++i) mvwaddstr(stdscr, static_cast<int>(i), 0, lines[i].c_str());
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
    curs_set(0);
    cursor_state_ = 0;
}

void Terminal::redraw() {
    clearok(curscr, TRUE);
    werase(stdscr);
    shown_valid_ = false;
    if (writer_) writer_->forget();
    cursor_state_ = -1;
    if (too_small_) {
        show_notice();
        wrefresh(stdscr);
    } else if (have_last_) {
        // Curses takes the terminal back first (the alternate screen, its
        // modes) and clears it; the cell writer then draws everything.
        if (utf8_) wrefresh(stdscr);
        present(last_);
    } else {
        wrefresh(stdscr);
    }
}

void Terminal::handle_resize() {
    if (!active_) return;   // resume() takes the size anew
    struct winsize ws {};
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resizeterm(ws.ws_row, ws.ws_col);
    too_small_ = LINES < CellBuffer::ROWS || COLS < CellBuffer::COLS;
    redraw();
}

void Terminal::bell() {
    if (active_) beep();
    else write_raw("\a");
}

void Terminal::suspend() {
    if (!active_) return;
    mouse_and_paste_reporting(false);
    cursor_shape_default();
    def_prog_mode();
    endwin();
    active_ = false;
}

void Terminal::resume() {
    if (active_ || closed_) return;
    reset_prog_mode();
    active_ = true;
    tracker_.release_all();
    mouse_and_paste_reporting(true);
    handle_resize();   // the size may have changed meanwhile; draws everything
}

void Terminal::leave_curses() {
    if (!active_) return;
    mouse_and_paste_reporting(false);
    cursor_shape_default();
    curs_set(1);
    endwin();
    active_ = false;
}

void Terminal::shutdown(bool keep_text) {
    if (closed_) return;
    leave_curses();
    closed_ = true;
    if (keep_text && have_last_) {
        std::string text = screen_as_text(last_, utf8_);
        write_raw(text);
    }
}

// ------------------------------------------------------------------ input

void Terminal::check_signals() {
    bool resized = false, stop = false;
    int sig = signals::take(resized, stop);
    if (sig != 0) plat::end_program(128 + sig);
    if (stop && active_) {
        // The shell gets its terminal as it left it (no mouse reports, no
        // bracketed paste, its own screen) and shows the job stopped; when
        // continued, the whole screen is drawn again.
        suspend();
        signals::stop_now();
        resume();
        return;
    }
    if (stop) signals::stop_now();
    if (resized) handle_resize();
}

void Terminal::pump() {
    check_signals();
    for (;;) {
        pollfd p{in_fd_, POLLIN, 0};
        int n = poll(&p, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        char buf[512];
        ssize_t r = ::read(in_fd_, buf, sizeof buf);
        if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (r <= 0) {
            // The terminal has gone away (hang-up): nobody is left to see anything.
            if (!closed_) plat::end_program(128 + SIGHUP);
            break;
        }
        decoder_.feed(std::string_view(buf, static_cast<size_t>(r)));
        last_byte_ms_ = now_ms();
        if (static_cast<size_t>(r) < sizeof buf) break;
    }
    const bool escape_over = now_ms() - last_byte_ms_ >= ESCAPE_MS;
    // A paste whose end mark never came ends when the input has been quiet
    // for a while, so the keys do not stay taken for pasted text.
    if (decoder_.pasting() && now_ms() - last_byte_ms_ >= PASTE_QUIET_MS) decoder_.end_paste();
    InputEvent ev;
    while (decoder_.next(ev, escape_over)) {
        // While the terminal is too small the user sees only the notice, so
        // keys and the mouse must not act on the screen behind it.
        if (too_small_) continue;
        if (ev.kind == InputEvent::Mouse) {
            if (mouse_) tracker_.report(ev.mouse);
        } else if (ev.pasted) {
            // Pasted text is typed for the user one character after the
            // other; line ends and other control keys in it are dropped so
            // that a paste cannot press ENTER or ESC.
            if (ev.key >= 32 && ev.key < 256 && paste_.size() < PASTE_MAX) paste_.push_back(ev.key);
        } else if (keys_.size() < KEY_QUEUE_MAX) {
            keys_.push_back(ev.key);
            if (key_wait_open_) waited_keys_ = keys_.size();
        }
    }
}

bool Terminal::key_waiting() {
    pump();
    return !keys_.empty() || !paste_.empty();
}

int Terminal::take_key() {
    pump();
    if (!keys_.empty()) {
        const int k = keys_.front();
        keys_.pop_front();
        if (waited_keys_ > 0) --waited_keys_;
        return k;
    }
    if (paste_.empty()) return 0;
    const int k = paste_.front();
    paste_.pop_front();
    return k;
}

void Terminal::begin_key_wait() {
    // Bytes the terminal sent since the last key wait ended are read now.
    // When the program comes straight back (it only handled the last key)
    // they belong to the keys being typed; after longer work they came
    // while it was busy.
    key_wait_open_ = now_ms() - key_wait_ended_ms_ < ESCAPE_MS;
    pump();
    keys_.resize(waited_keys_);   // what came while nobody waited for it
    key_wait_open_ = true;
}

void Terminal::end_key_wait() {
    key_wait_open_ = false;
    key_wait_ended_ms_ = now_ms();
}

int Terminal::mouse_buttons() {
    pump();
    return tracker_.buttons();
}

MousePointer Terminal::mouse_pointer() {
    pump();
    return tracker_.pointer();
}

void Terminal::wait(int timeout_ms) {
    pump();
    if (!keys_.empty() || !paste_.empty()) return;
    // A negative timeout sleeps until something comes, except that a key
    // sequence begun and a paste without its end mark are ended by time.
    int64_t t = timeout_ms < 0 ? -1 : timeout_ms;
    auto end_by = [&](int64_t quiet_ms) {
        int64_t left = std::max<int64_t>(0, quiet_ms - (now_ms() - last_byte_ms_));
        t = t < 0 ? left : std::min(t, left);
    };
    if (decoder_.incomplete()) end_by(ESCAPE_MS);
    if (decoder_.pasting()) end_by(PASTE_QUIET_MS);
    pollfd fds[3];
    nfds_t n = 0;
    fds[n++] = {in_fd_, POLLIN, 0};
    if (signals::wake_fd() >= 0) fds[n++] = {signals::wake_fd(), POLLIN, 0};
    const Platform& p = platform();
    if (watch_serial && p.serial && p.serial->poll_fd() >= 0) fds[n++] = {p.serial->poll_fd(), POLLIN, 0};
    poll(fds, n, static_cast<int>(t));
    pump();
}

}  // namespace plat::term
