#include "platform/terminal/terminal.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/terminal/cell_writer.h"
#include "platform/terminal/screen_text.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminfo_padding.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

namespace plat::term {
namespace {

Terminal* the_terminal = nullptr;

bool cap_ok(const char* s) { return s != nullptr && s != reinterpret_cast<char*>(-1) && *s; }

// A capability as the program writes it itself: without the terminfo
// padding ($<5>), which no terminal on a pseudo-terminal or a modern link
// needs and which would otherwise show as text.
std::string cap(const char* name) {
    const char* s = tigetstr(name);
    return cap_ok(s) ? without_padding(s) : std::string();
}

// A capability with a number, filled in.
std::string with_number(const std::string& f, int n) { return without_padding(tiparm(f.c_str(), n)); }

// NO_COLOR set and not empty: the user wants no colours.
bool no_colour_wanted() {
    const char* v = std::getenv("NO_COLOR");
    return v != nullptr && *v != '\0';
}

// The character of each byte 128-255 in the locale's character set (one
// byte a character), -1 where it has none.
std::array<int, 128> high_bytes_as_unicode() {
    std::array<int, 128> high{};
    for (int b = 0x80; b <= 0xFF; ++b) {
        std::mbstate_t state{};
        wchar_t wc = 0;
        const char c = static_cast<char>(b);
        const size_t n = std::mbrtowc(&wc, &c, 1, &state);
        high[static_cast<size_t>(b - 0x80)] = n == 1 ? static_cast<int>(wc) : -1;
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

// The terminal's own sequences for the cell writer. One it does not name
// is left out (the writer does without), except that the cursor address
// and carriage return stay the ANSI ones.
Caps terminal_caps() {
    using WithNumber = std::function<std::string(int)>;
    static const struct { const char* name; WithNumber Caps::*field; } WITH_NUMBER[] = {
        {"hpa", &Caps::hpa}, {"vpa", &Caps::vpa}, {"cuf", &Caps::cuf}, {"setaf", &Caps::setaf}, {"setab", &Caps::setab},
    };
    static const struct { const char* name; std::string Caps::*field; } PLAIN[] = {
        {"cuf1", &Caps::cuf1}, {"cub1", &Caps::cub1}, {"clear", &Caps::clear}, {"sgr0", &Caps::sgr0},
        {"bold", &Caps::bold}, {"blink", &Caps::blink}, {"smul", &Caps::smul}, {"rev", &Caps::rev}, {"dim", &Caps::dim},
    };
    Caps c = ansi_caps();
    const std::string cup_f = cap("cup");
    if (!cup_f.empty()) c.cup = [cup_f](int r, int col) { return without_padding(tiparm(cup_f.c_str(), r, col)); };
    for (const auto& w : WITH_NUMBER) {
        const std::string f = cap(w.name);
        c.*w.field = f.empty() ? WithNumber() : WithNumber([f](int n) { return with_number(f, n); });
    }
    for (const auto& p : PLAIN) c.*p.field = cap(p.name);
    if (const std::string cr = cap("cr"); !cr.empty()) c.cr = cr;
    return c;
}

// Curses starts on a pipe, which has no size to ask: it is told the
// terminal's, as the environment would tell it, or it would take the
// terminal type's default (24 lines) and set its scroll region so.
SCREEN* newterm_of_terminal_size(FILE* out) {
    struct winsize ws {};
    const bool known = ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0;
    const char* lines = std::getenv("LINES");
    const char* columns = std::getenv("COLUMNS");
    const std::string old_lines = lines ? lines : "", old_columns = columns ? columns : "";
    if (known) {
        setenv("LINES", std::to_string(ws.ws_row).c_str(), 1);
        setenv("COLUMNS", std::to_string(ws.ws_col).c_str(), 1);
    }
    SCREEN* s = newterm(nullptr, out, stdin);
    // The programs run from here see the environment as it was.
    if (known) {
        if (lines) setenv("LINES", old_lines.c_str(), 1);
        else unsetenv("LINES");
        if (columns) setenv("COLUMNS", old_columns.c_str(), 1);
        else unsetenv("COLUMNS");
    }
    return s;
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

int64_t Terminal::now_ms() const { return clock_.monotonic_ms(); }

Terminal* Terminal::open(std::string& error, ClockPort& clock) {
    if (the_terminal) return the_terminal;
    if (!isatty(0) || !isatty(1)) {
        error = "standard input and output must be a terminal";
        return nullptr;
    }
    // The locale's character set decides what goes out: the glyphs in UTF-8,
    // or, in any other set, ASCII and the terminal's line-drawing set.
    std::setlocale(LC_ALL, "");
    signals::install();   // before curses, so that curses leaves SIGWINCH and SIGTSTP alone
    const char* term = std::getenv("TERM");
    const std::string term_name = term ? term : "";
    // Curses writes into a pipe, never to the terminal itself: a write to a
    // terminal that reads nothing would hold it, and the program with it,
    // however the signals come. What it wrote goes on through the sink. So
    // it does not set the terminal's modes either; the program does.
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        error = std::string("cannot start the screen: ") + std::strerror(errno);
        return nullptr;
    }
    fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
    fcntl(pipe_fds[1], F_SETPIPE_SZ, 1 << 20);   // room for many whole screens; 64 KiB holds several
    FILE* curses_out = fdopen(pipe_fds[1], "w");
    SCREEN* s = curses_out ? newterm_of_terminal_size(curses_out) : nullptr;
    auto fail = [&](const std::string& why) {
        if (curses_out) std::fclose(curses_out);
        else ::close(pipe_fds[1]);
        ::close(pipe_fds[0]);
        error = why;
        return nullptr;
    };
    if (!s) return fail("unknown terminal type \"" + term_name + "\"");
    if (cap("cup").empty()) {
        // A screen of windows needs a cursor that can be put anywhere.
        endwin();
        delscreen(s);
        return fail("terminal type \"" + term_name + "\" cannot move the cursor; a full-screen terminal is needed");
    }
    auto* t = new Terminal(clock);
    t->sink_.emplace(t->out_fd_);
    t->curses_out_ = curses_out;
    t->curses_read_ = pipe_fds[0];
    // The shell's own terminal modes, put back when the program stops,
    // hands the terminal over or ends, and by a fatal signal.
    t->have_modes_ = tcgetattr(t->in_fd_, &t->shell_modes_) == 0;
    t->utf8_ = utf8_charset();
    if (!t->utf8_) t->input_.decoder().set_single_byte_charset(high_bytes_as_unicode());
    the_terminal = t;
    t->active_ = true;
    t->start_curses_settings();
    // Everything the program turns on, turned off again with plain bytes.
    std::string reset = "\x1b[?1006l\x1b[?1003l\x1b[?1000l\x1b[?2004l";
    reset += cap("sgr0");
    if (cap_ok(tigetstr("Ss"))) reset += with_number(tigetstr("Ss"), 0);
    reset += cap("cnorm");
    reset += cap("rmcup");
    signals::prepare_fatal_reset(t->sink_->fd(), reset, t->in_fd_, t->have_modes_ ? &t->shell_modes_ : nullptr);
    std::atexit(restore_at_exit);
    previous_terminate = std::set_terminate(restore_and_terminate);
    return t;
}

void Terminal::program_modes(bool on) {
    if (!have_modes_) return;
    // At once: a terminal that reads nothing would never drain its output.
    while (tcsetattr(in_fd_, TCSANOW, on ? &prog_modes_ : &shell_modes_) != 0 && errno == EINTR) {
    }
}

void Terminal::start_curses_settings() {
    // Raw: no echo, no line editing, no flow control, CR as it is typed,
    // line ends not translated on output; except that the terminal's
    // interrupt, quit and suspend keys (Ctrl-C, Ctrl-\, Ctrl-Z as the shell
    // has them) send their signals, as in every other full-screen program.
    prog_modes_ = shell_modes_;
    prog_modes_.c_iflag &= static_cast<tcflag_t>(~(IXON | BRKINT | PARMRK | ISTRIP | ICRNL | INLCR | IGNCR));
    prog_modes_.c_oflag &= static_cast<tcflag_t>(~ONLCR);
    prog_modes_.c_lflag &= static_cast<tcflag_t>(~(ICANON | IEXTEN | ECHO | ECHONL));
    prog_modes_.c_lflag |= ISIG;
    prog_modes_.c_cc[VMIN] = 1;
    prog_modes_.c_cc[VTIME] = 0;
    program_modes(true);
    // Curses has no terminal of its own to ask for the size.
    struct winsize ws {};
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resizeterm(ws.ws_row, ws.ws_col);
    nonl();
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
    // The line-drawing characters that the terminal shows as bytes above
    // 127 (pairs of the line-drawing character and the terminal's own).
    const std::string acsc = cap("acsc");
    for (size_t i = 0; i + 1 < acsc.size(); i += 2)
        if (static_cast<unsigned char>(acsc[i + 1]) >= 0x80) high_line_chars_ += acsc[i];
    mouse_ = !cap("kmous").empty();
    input_.set_mouse(mouse_);
    add_terminfo_keys(input_.decoder());
    too_small_ = LINES < CellBuffer::ROWS || COLS < CellBuffer::COLS;
    writer_.emplace(terminal_caps(), depth_);
    werase(stdscr);
    if (too_small_) show_notice();
    wrefresh(stdscr);
    flush_curses();
    mouse_and_paste_reporting(true);
}

// ------------------------------------------------------------------ output

bool Terminal::write_raw(const std::string& bytes) {
    fflush(stdout);
    return sink_->write(bytes) == TerminalSink::Sent::All;
}

bool Terminal::flush_curses() {
    std::string bytes;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(curses_read_, buf, sizeof buf);
        if (n > 0) bytes.append(buf, static_cast<size_t>(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;
    }
    if (bytes.empty() || write_raw(bytes)) return true;
    lost_picture();
    return false;
}

void Terminal::lost_picture() {
    clearok(curscr, TRUE);
    shown_.forget();
    if (writer_) writer_->forget();
    cursor_state_ = -1;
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
    if (!ss_.empty()) write_raw(with_number(ss_, 0));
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
        if (!write_raw(writer_->update(screen))) {
            lost_picture();
            return;
        }
        cursor_look(screen, cursor_shown(screen));
        return;
    }
    draw_changes(screen);
    const bool shown = place_cursor(screen);
    wrefresh(stdscr);
    if (!flush_curses()) return;
    cursor_look(screen, shown);
}

void Terminal::draw_changes(const CellBuffer& screen) {
    shown_.change_to(screen, [&](int row, int col, const Cell& c) {
        const TermStyle st = style_for(c.attr, depth_);
        attr_t a = A_NORMAL;
        if (st.bold) a |= A_BOLD;
        if (st.blink) a |= A_BLINK;
        if (st.underline) a |= A_UNDERLINE;
        if (st.reverse) a |= A_REVERSE;
        if (st.dim) a |= A_DIM;
        // Only ASCII goes out: lines and corners in the terminal's
        // line-drawing set, the other signs as look-alikes.
        wchar_t w[2] = {static_cast<wchar_t>(ascii_glyph(c)), 0};
        if (const LineGlyph g = line_glyph(c); g != LineGlyph::None) {
            // A line-drawing set that is a PC console's own bytes above
            // 127 (TERM=ansi) would send more than ASCII: there the
            // look-alike goes out instead.
            const chtype lc = line_char(g);
            if (!((lc & A_ALTCHARSET) && high_line_chars_.find(static_cast<char>(lc & A_CHARTEXT)) != std::string::npos)) {
                w[0] = static_cast<wchar_t>(lc & A_CHARTEXT);
                a |= lc & A_ATTRIBUTES;
            }
        }
        cchar_t cc;
        const int pair = (st.pair == 0 && depth_ != Depth::Mono) ? black_pair_ : st.pair;
        setcchar(&cc, w, a, static_cast<short>(pair), nullptr);
        // The bottom right cell of the window reports an error (the cursor
        // cannot move on) but is written.
        mvwadd_wch(stdscr, row, col, &cc);
    });
}

bool Terminal::place_cursor(const CellBuffer& screen) {
    if (!cursor_shown(screen)) return false;
    wmove(stdscr, screen.cursor_row - 1, screen.cursor_col - 1);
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
        flush_curses();
        write_raw(with_number(ss_, state == 1 ? 4 : 2));   // steady underline, steady block
    } else {
        curs_set(state);   // normal and very visible
    }
    flush_curses();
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
    shown_.forget();
    if (writer_) writer_->forget();
    cursor_state_ = -1;
    if (too_small_) {
        show_notice();
        wrefresh(stdscr);
        flush_curses();
    } else if (have_last_) {
        // Curses takes the terminal back first (the alternate screen) and
        // clears it; the cell writer then draws everything.
        if (utf8_) {
            wrefresh(stdscr);
            if (!flush_curses()) return;
        }
        present(last_);
    } else {
        wrefresh(stdscr);
        flush_curses();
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
    if (active_) {
        beep();
        flush_curses();
    } else {
        write_raw("\a");
    }
}

void Terminal::suspend() {
    if (!active_) return;
    mouse_and_paste_reporting(false);
    cursor_shape_default();
    endwin();
    flush_curses();
    program_modes(false);
    active_ = false;
}

void Terminal::resume() {
    if (active_ || closed_) return;
    program_modes(true);
    active_ = true;
    input_.release_mouse();
    mouse_and_paste_reporting(true);
    handle_resize();   // the size may have changed meanwhile; draws everything
}

void Terminal::leave_curses() {
    if (!active_) return;
    mouse_and_paste_reporting(false);
    cursor_shape_default();
    curs_set(1);
    endwin();
    flush_curses();
    program_modes(false);
    active_ = false;
}

void Terminal::shutdown(bool keep_text) {
    if (closed_) return;
    // Ended by a signal, the program does not wait for a terminal that
    // reads nothing: it gives back what it can.
    if (signals::ending() != 0) sink_->leaving(true);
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
        // continued, the whole screen is drawn again. A terminal that reads
        // nothing gets what it takes in a moment, the modes at once.
        sink_->leaving(true);
        suspend();
        sink_->leaving(false);
        signals::stop_now();
        resume();
        return;
    }
    if (stop) signals::stop_now();
    if (resized) handle_resize();
}

void Terminal::pump() {
    check_signals();
    read_input();
    // While the terminal is too small the user sees only the notice.
    input_.decode(now_ms(), too_small_);
}

void Terminal::read_input() {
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
        input_.feed(std::string_view(buf, static_cast<size_t>(r)), now_ms());
        if (static_cast<size_t>(r) < sizeof buf) break;
    }
}

bool Terminal::key_waiting() {
    pump();
    return input_.waiting();
}

int Terminal::take_key() {
    pump();
    return input_.take();
}

void Terminal::begin_key_wait() {
    input_.begin_key_wait(now_ms());
    pump();
    input_.drop_typed_ahead();
}

void Terminal::end_key_wait() { input_.end_key_wait(now_ms()); }

int Terminal::mouse_buttons() {
    pump();
    return input_.mouse_buttons();
}

MousePointer Terminal::mouse_pointer() {
    pump();
    return input_.mouse_pointer();
}

void Terminal::wait(int timeout_ms) {
    pump();
    if (input_.waiting()) return;
    const int64_t t = input_.wait_limit(timeout_ms, now_ms());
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
