// The real terminal under the program: the 80x25 screen shown through
// curses (wide characters, code page 437 glyphs, PC colours), the keyboard
// and an xterm mouse read straight from the terminal and decoded into PC key
// codes, and the waiter that sleeps in poll() on the terminal, the serial
// line and the signal pipe.
//
// The terminal must be able to put the cursor anywhere and be at least
// 80 x 25; a smaller one shows a notice until it is enlarged. In a locale
// whose character set is UTF-8 the glyphs go out as they are; in any other
// only ASCII goes out, lines and corners in the terminal's line-drawing set.
// Colours: 16 or more (bright foregrounds as the bright colours), 8 (bright
// as bold), or none, or NO_COLOR set (reverse, bold, underline).
#pragma once

#include <cstdint>
#include <optional>
#include <cstdio>
#include <string>
#include <termios.h>

#include "platform/ports.h"
#include "platform/terminal/attr_style.h"
#include "platform/terminal/cell_writer.h"
#include "platform/terminal/input_queue.h"
#include "platform/terminal/terminal_sink.h"

namespace plat::term {

class Terminal final : public InputPort, public DisplayPort, public WaitPort {
public:
    // Starts curses on standard input and output; the waits and the key
    // sequences are timed by clock. Null with a reason when they are not a
    // usable terminal.
    static Terminal* open(std::string& error, ClockPort& clock);

    // InputPort
    bool key_waiting() override;
    int take_key() override;
    void begin_key_wait() override;
    void end_key_wait() override;
    bool mouse_present() override { return mouse_; }
    int mouse_buttons() override;
    MousePointer mouse_pointer() override;

    // DisplayPort
    bool has_colour() override { return depth_ != Depth::Mono; }
    void present(const CellBuffer& screen) override;
    void bell() override;
    void suspend() override;
    void resume() override;
    void shutdown(bool keep_text) override;

    // WaitPort
    void wait(int timeout_ms) override;

    bool closed() const { return closed_; }

private:
    explicit Terminal(ClockPort& clock) : clock_(clock) {}
    void start_curses_settings();
    void pump();                   // read what the terminal sent, decode it; notice signals
    void read_input();             // what the terminal sent, into the queue
    void check_signals();
    void handle_resize();
    void redraw();                 // everything, from the last presented screen
    void draw_changes(const CellBuffer& screen);   // outside UTF-8, through curses
    bool place_cursor(const CellBuffer& screen);   // moves it there; false when not shown
    void cursor_look(const CellBuffer& screen, bool shown);   // visibility and shape
    void show_notice();
    void mouse_and_paste_reporting(bool on);
    void cursor_shape_default();
    void leave_curses();
    // Every byte for the terminal goes out here, curses' own by way of its
    // pipe; false when they did not all go out (a signal, or the terminal
    // gone), and what the terminal shows is then not known.
    bool write_raw(const std::string& bytes);
    bool flush_curses();
    void lost_picture();           // the next update draws everything
    void program_modes(bool on);   // the terminal's modes for the program, or the shell's
    int64_t now_ms() const;

    int in_fd_ = 0, out_fd_ = 1;
    std::optional<TerminalSink> sink_;
    FILE* curses_out_ = nullptr;   // curses writes into a pipe: the write end
    int curses_read_ = -1;         // and its read end, emptied into the sink
    struct termios shell_modes_ {};
    struct termios prog_modes_ {};
    bool have_modes_ = false;
    Depth depth_ = Depth::Mono;
    bool active_ = false;          // curses owns the terminal
    bool closed_ = false;
    bool too_small_ = false;
    bool mouse_ = false;
    bool utf8_ = true;             // the locale's character set is UTF-8
    std::string ss_;               // the terminal's cursor style sequence (with %p1), or empty
    std::string high_line_chars_;  // line-drawing characters the terminal sends above 127 (a PC console's)

    CellBuffer last_{};            // the screen as the program last presented it
    bool have_last_ = false;
    ShownCells shown_;             // outside UTF-8: what curses shows now
    std::optional<CellWriter> writer_;   // in UTF-8: what the terminal shows, and the bytes to change it
    int cursor_state_ = -1;        // 0 hidden, 1 insert, 2 overwrite; -1 unknown
    int black_pair_ = 0;           // the colour pair of black on black

    ClockPort& clock_;
    InputQueue input_;
};

}  // namespace plat::term
