// A program on a pseudo-terminal (TERM=xterm-256color, UTF-8, 80x25 unless
// told otherwise), everything it writes read through a terminal emulator
// (libvterm), as a user at an xterm would see it. The end-to-end tests
// (tests/e2e/harness.h) and the benchmark (bench/bench.cpp) both drive the
// program through it.
//
//   vt::Options o;
//   o.args = {"-u"};
//   vt::Session s("/bin/cat", o);
//   s.type("hello");
//   bool shown = s.wait_until([&] { return s.row_utf8(1) == "hello"; }, 5000);
//   s.signal(SIGTERM);
//   int status = s.wait_exit();   // 143
//
// Rows and columns are 1-based. Output is taken in only by pump() and the
// waits. Times are seconds of the steady clock (vt::now()).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace vt {

double now();

// A colour as the emulator holds it: the terminal's default, one of the 256
// indexed colours, or a direct RGB one.
struct Colour {
    enum Kind : uint8_t { Default, Indexed, Rgb };
    Kind kind = Default;
    uint8_t index = 0;
    uint8_t red = 0, green = 0, blue = 0;
};

// The look of a cell, or of the pen the next glyph is written with.
struct Look {
    Colour fg, bg;
    bool bold = false, underline = false, blink = false, reverse = false;
};

struct Cell {
    char32_t glyph = U' ';   // an empty cell shows a blank
    Look look;
};

// A key of the keyboard beyond the characters: type(key_bytes(k)) sends
// it as the terminal sends it in the modes the program has set (Down is
// ESC [ B, or ESC O B while the program has the cursor keys in application
// mode; Home, End and F1 to F4 the same way).
enum class Key {
    Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12
};

struct Options {
    std::vector<std::string> args;                              // after the program name
    std::vector<std::pair<std::string, std::string>> env;       // added to (or replacing in) this process's environment
    std::string cwd;                                            // empty: this process's own
    std::vector<std::pair<int, long long>> limits;              // setrlimit(resource, value) before the start
    int run_as = -1;                                            // a user id (group the same) to start as, when root
    int rows = 25, cols = 80;
    bool nonblocking_terminal = false;                          // the terminal's open file in non-blocking mode, as a crashed program may leave it
};

class Session {
public:
    // Starts program (a path) at once; start_error() says when that failed.
    explicit Session(const std::string& program, Options opts = {});
    ~Session();   // a program still running is killed
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const std::string& start_error() const { return start_error_; }
    pid_t pid() const { return pid_; }
    double started() const { return started_; }   // just before the fork

    // ---- input
    // What one call writes arrives together. A lone ESC is followed by a
    // pause (taking in output) before anything else is written, so that it
    // does not join the next bytes into an Alt key.
    void type(std::string_view bytes);
    double key_time() const { return key_time_; }   // when the last type() began to write
    // The bytes of a key in the terminal's present modes, as the program's
    // output so far has set them.
    std::string key_bytes(Key k);
    void key(Key k) { type(key_bytes(k)); }

    // ---- output
    // Takes in output for up to ms milliseconds.
    void pump(int ms = 0);
    // Off: the terminal reads nothing, as after Ctrl-S or on a stalled
    // link; the program's output fills the terminal and waits there. The
    // waits go on (the process can still be seen to end), reading nothing.
    void reading(bool on) { reading_ = on; }
    // Polls about every step_ms until cond holds (true) or timeout_ms passes
    // or the program ends without it (false).
    bool wait_until(const std::function<bool()>& cond, int timeout_ms = 10000, int step_ms = 20);
    // Takes in output until none has come for quiet_ms (at most timeout_ms).
    void wait_quiet(int quiet_ms, int timeout_ms = 5000);
    size_t bytes_read() const { return bytes_; }     // every byte the program wrote so far
    double last_output() const { return last_output_; }   // when the last of them was read
    // Sees every piece of output as it is read (a copy, a count, a trace).
    void tap(std::function<void(std::string_view)> fn) { tap_ = std::move(fn); }
    // Called once output has been followed by quiet_ms of quiet: the end of
    // a burst, which the screen then shows whole.
    void on_burst_end(int quiet_ms, std::function<void()> fn);
    // Off: output is read and counted but not emulated, and the screen keeps
    // what it showed (for output of many megabytes, whose cost would be the
    // emulator's).
    void emulate(bool on) { emulate_ = on; }

    // ---- the screen, as far as output has been taken in
    Cell cell(int row, int col);
    char32_t unicode(int row, int col) { return cell(row, col).glyph; }
    std::string row_utf8(int row);                     // the whole row as UTF-8, trailing blanks cut
    std::string dump();                                // every row with its number, the cursor, an end
    Look pen();                                        // the look the next glyph is written with
    int cursor_row();
    int cursor_col();
    bool cursor_visible() const { return cursor_visible_; }
    int cursor_shape() const { return cursor_shape_; }   // 1 block, 2 underline, 3 bar
    int rows() const { return rows_; }
    int cols() const { return cols_; }

    // ---- the pseudo-terminal and the process
    void resize(int rows, int cols);                   // the program gets SIGWINCH
    void signal(int sig);
    bool running();
    // Waits for the end: the exit status, 128 + n when killed by signal n,
    // -1 after timeout_ms. Takes in the last output as well.
    int wait_exit(int timeout_ms = 10000);
    // The terminal is in its ordinary line mode (echo and line editing on).
    bool line_mode();

private:
    void read_available();
    std::string without_repeats(std::string_view bytes);
    void reap(bool block);
    friend struct EmulatorCallbacks;

    pid_t pid_ = -1;
    int master_ = -1;
    int status_ = -1;        // once ended
    int rows_, cols_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::string start_error_;
    double started_ = 0, key_time_ = 0, last_output_ = 0;
    double esc_written_ = -1;   // when a lone ESC was the last thing written
    size_t bytes_ = 0;
    bool emulate_ = true;
    bool reading_ = true;
    std::string held_;       // the start of an escape sequence that the next read completes
    int repeat_of_ = -1;     // the last ASCII character written, for a repeat; -1 for none
    std::function<void(std::string_view)> tap_;
    std::function<void()> burst_end_;
    double burst_quiet_ = 0;
    bool in_burst_ = false;
    bool cursor_visible_ = true;
    int cursor_shape_ = 1;
    std::string* keys_out_ = nullptr;   // while key_bytes() asks the emulator
};

}  // namespace vt
