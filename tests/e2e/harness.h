// End-to-end test harness: runs a program of the build on an 80x25
// pseudo-terminal (TERM=xterm-256color, UTF-8) and reads its screen through
// a terminal emulator (libvterm), as a user at an xterm would see it.
//
//   e2e::Session s(e2e::binary("telvix-tkdemo"));
//   ASSERT_TRUE(s.wait_until([&] { return s.row_text(10).find("ENTER") != std::string::npos; },
//                            "the list window"));
//   EXPECT_EQ(s.ch(9, 2), 201);            // cp437 byte of the glyph shown there
//   EXPECT_EQ(s.attr(10, 3), 31);          // PC attribute of the colours shown there
//   s.type(e2e::keys::F1);
//   EXPECT_EQ(s.wait_exit(), 3);
//
// Rows and columns are 1-based, as in the program. Keys: what one type()
// writes arrives together and is all typed, but keys that come while the
// program is busy are dropped, so after a key that starts work, wait for
// the screen to answer it before typing the next. An ESC on its own is
// followed by a pause before anything else is written, so that it does not
// join the next bytes into an Alt key.
// Every wait polls about every 20 ms and gives up after a generous timeout
// (10 s by default); wait_until's failure message holds the screen dump.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "support/vt_session.h"

namespace e2e {

// The path of a program built in this build tree ("telvix", "telvix-tkdemo").
std::string binary(const std::string& name);

// Byte sequences of keys as an xterm sends them.
namespace keys {
inline constexpr const char* F1 = "\x1bOP";
inline constexpr const char* F2 = "\x1bOQ";
inline constexpr const char* F3 = "\x1bOR";
inline constexpr const char* F4 = "\x1bOS";
inline constexpr const char* F5 = "\x1b[15~";
inline constexpr const char* F6 = "\x1b[17~";
inline constexpr const char* F7 = "\x1b[18~";
inline constexpr const char* F8 = "\x1b[19~";
inline constexpr const char* F9 = "\x1b[20~";
inline constexpr const char* F10 = "\x1b[21~";
inline constexpr const char* Up = "\x1b[A";
inline constexpr const char* Down = "\x1b[B";
inline constexpr const char* Right = "\x1b[C";
inline constexpr const char* Left = "\x1b[D";
inline constexpr const char* Home = "\x1b[H";
inline constexpr const char* End = "\x1b[F";
inline constexpr const char* PgUp = "\x1b[5~";
inline constexpr const char* PgDn = "\x1b[6~";
inline constexpr const char* Ins = "\x1b[2~";
inline constexpr const char* Del = "\x1b[3~";
inline constexpr const char* CtrlHome = "\x1b[1;5H";
inline constexpr const char* CtrlEnd = "\x1b[1;5F";
inline constexpr const char* ShiftTab = "\x1b[Z";
inline constexpr const char* Enter = "\r";
inline constexpr const char* Esc = "\x1b";
inline constexpr const char* Tab = "\t";
inline constexpr const char* Backspace = "\x7f";
inline std::string alt(char letter) { return std::string("\x1b") + letter; }
}  // namespace keys

using Options = vt::Options;

// The pseudo-terminal, the process and the emulator are vt::Session's
// (tests/support/vt_session.h); this adds the screen in the program's own
// terms (code page 437 bytes, PC attributes) and waits that fail a test.
class Session : public vt::Session {
public:
    explicit Session(const std::string& program, Options opts = {});

    // ---- the mouse: xterm SGR reports at a cell; button 0 left, 2 right.
    void mouse_press(int row, int col, int button = 0);
    void mouse_release(int row, int col, int button = 0);
    void mouse_move(int row, int col);                 // no button held
    void wheel(int row, int col, bool up);

    // ---- the screen (reads what has arrived so far; call pump() or a wait to take in more)
    uint8_t ch(int row, int col);                      // the cp437 byte of the glyph (0 when it has none)
    int attr(int row, int col);                        // foreground 0-15 (bold counts as bright) + 16 x background 0-7 + 128 blink
    std::string text(int row, int col, int len);       // cp437 bytes
    std::string row_text(int row);                     // the whole row, cp437 bytes

    // ---- waiting
    // Polls until cond holds; fails with the screen dump after timeout_ms.
    ::testing::AssertionResult wait_until(const std::function<bool()>& cond, const std::string& what,
                                          int timeout_ms = 10000);
    // Shorthand: until row holds text (cp437) anywhere, or at col when col > 0.
    ::testing::AssertionResult wait_text(int row, const std::string& text, int col = 0,
                                         int timeout_ms = 10000);
    // Lets the program run for ms while taking in its output (for "nothing happens").
    void settle(int ms = 200) { pump(ms); }

    const std::string& output() const { return output_; }   // every byte the program wrote
    // The program left the alternate screen and turned mouse reporting off
    // after it last turned them on.
    bool screen_modes_restored() const;

private:
    std::string output_;
};

}  // namespace e2e
