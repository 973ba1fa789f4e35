/*
 * Drives a program on a pseudo-terminal and turns what the emulator shows into code page 437 bytes
 * and PC attributes that tests can compare. Mouse calls become xterm reports sent through type(),
 * as keys are. Screen reads go cell by cell through ch() and attr(), and the waits poll those
 * reads until they match. The raw output is also gathered in output_, which the check of the
 * terminal modes searches at the end.
 */
#include "e2e/harness.h"

#include <cstdlib>

#include "platform/cp437.h"
#include "platform/terminal/attr_style.h"

namespace e2e {
namespace {

// Leak reports would land on the screen and change the exit status.
Options without_leak_reports(Options opts) {
    // A value already set in the test's own environment wins, so nothing is added then.
    if (!std::getenv("ASAN_OPTIONS")) opts.env.insert(opts.env.begin(), {"ASAN_OPTIONS", "detect_leaks=0"});
    return opts;
}

std::string sgr_mouse(int button, int row, int col, bool release) {
    // The report puts the column before the row: a left press at row 3, column 10 is sent as ESC
    // [<0;10;3M, and its release ends in m.
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(col) + ";" + std::to_string(row) +
           (release ? "m" : "M");
}

}  // namespace

std::string binary(const std::string& name) { return std::string(TELVIX_BINARY_DIR) + "/" + name; }

Session::Session(const std::string& program, Options opts)
    : vt::Session(program, without_leak_reports(std::move(opts))) {
    // The failure is not fatal here: the constructor still finishes, and the test goes on to its
    // next check.
    if (!start_error().empty()) ADD_FAILURE() << start_error();
    tap([this](std::string_view bytes) { output_.append(bytes); });
}

// ---------------------------------------------------------------- the mouse

void Session::mouse_press(int row, int col, int button) { type(sgr_mouse(button, row, col, false)); }
void Session::mouse_release(int row, int col, int button) { type(sgr_mouse(button, row, col, true)); }
void Session::mouse_move(int row, int col) { type(sgr_mouse(35, row, col, false)); }
void Session::wheel(int row, int col, bool up) { type(sgr_mouse(up ? 64 : 65, row, col, false)); }

// ---------------------------------------------------------------- the screen

uint8_t Session::ch(int row, int col) {
    int b = plat::unicode_to_cp437(unicode(row, col));
    return b < 0 ? 0 : static_cast<uint8_t>(b);
}

// A cell off the screen gives -1. Bold 7 on background 1 gives 15 + 16 = 31; reversed, it gives 1
// + 16 * 7 = 113.
int Session::attr(int row, int col) {
    if (row < 1 || row > rows() || col < 1 || col > cols()) return -1;
    const vt::Look look = cell(row, col).look;
    int fg = 7, bg = 0;
    if (look.fg.kind == vt::Colour::Indexed) {
        int i = look.fg.index;
        fg = i < 16 ? plat::term::ansi_to_pc(i) : 15;
    }
    if (look.bg.kind == vt::Colour::Indexed) {
        int i = look.bg.index;
        bg = i < 16 ? plat::term::ansi_to_pc(i & 7) : 7;
    }
    if (look.bold && fg < 8) fg += 8;
    if (look.reverse) {
        int f = fg;
        fg = bg;
        // Bold was added before the swap, so the bright bit is masked off; left in, it would spill
        // into the blink bit, 128.
        bg = f & 7;
    }
    return fg + 16 * bg + (look.blink ? 128 : 0);
}

std::string Session::text(int row, int col, int len) {
    std::string s;
    // Stops at the right edge, so the result can be shorter than len.
    for (int c = col; c < col + len && c <= cols(); ++c) s += static_cast<char>(ch(row, c));
    return s;
}

std::string Session::row_text(int row) { return text(row, 1, cols()); }

// ---------------------------------------------------------------- waiting

::testing::AssertionResult Session::wait_until(const std::function<bool()>& cond, const std::string& what,
                                               int timeout_ms) {
    if (vt::Session::wait_until(cond, timeout_ms)) return ::testing::AssertionSuccess();
    if (!running()) return ::testing::AssertionFailure() << "the program ended before " << what << "\n" << dump();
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

// ---------------------------------------------------------------- the end

bool Session::screen_modes_restored() const {
    // Only the last switch each way counts: on, off, on again gives false.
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
