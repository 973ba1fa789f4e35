// The machine as the toolkit and the application see it: a handful of small
// interfaces, one instance of each registered at start-up. The real ones talk
// to the terminal, the serial device and the file system; the headless ones
// (src/platform/headless) let the whole program run inside a test.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A failure of a file, the serial line, a command or memory. The application's
// step loop catches it and continues with the step of the error trap in force.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
    Failure(const std::string& what, bool no_room_) : std::runtime_error(what), no_room(no_room_) {}
    // A write that found no room: a full disk, a quota or a file size limit.
    bool no_room = false;
};

// Thrown by the headless platform's end_program() so that a test regains
// control when the program ends (the real platform exits the process).
struct ProgramEnded {
    int status;
};

// ---------------------------------------------------------------- screen cells

// A cell holds one character: a Unicode code point, with one combining mark
// joined to it (0 for none). The control codes 1-31 and 127 stand for the
// pictures the PC screen shows for them, 0 for a blank. A wide (East Asian)
// character takes its cell and the next, which holds RIGHT_HALF.
inline constexpr char32_t RIGHT_HALF = 0x110000;

struct Cell {
    char32_t ch = ' ';
    uint8_t attr = 7;   // foreground 0-15 + 16 x background 0-7 + 128 blink
    char32_t mark = 0;
    bool operator==(const Cell&) const = default;
};

enum class CursorShape { Insert, Overwrite };   // underline-like and block

// The 80x25 text screen with its hardware cursor. Rows and columns are 1-based
// in at(); cells[] is laid out row after row, as PC screen memory is.
struct CellBuffer {
    static constexpr int ROWS = 25;
    static constexpr int COLS = 80;
    std::array<Cell, ROWS * COLS> cells{};
    int cursor_row = 1;
    int cursor_col = 1;
    bool cursor_visible = true;
    CursorShape cursor_shape = CursorShape::Insert;

    Cell& at(int row, int col) { return cells[(row - 1) * COLS + (col - 1)]; }
    const Cell& at(int row, int col) const { return cells[(row - 1) * COLS + (col - 1)]; }
};

// ---------------------------------------------------------------- key codes

// Key codes of a PC keyboard: a character code, or scan code x 256 for the
// keys without one. A typed character beyond ASCII is CHAR_KEY plus its code
// point; codes 128-255 are taken as code page 437 characters.
namespace keys {
inline constexpr int CHAR_KEY = 0x1000000;
enum Key : int {
    K_BACKSPACE = 8, K_TAB = 9, K_ENTER = 13, K_ESC = 27, K_SPACE = 32,
    K_SHIFT_TAB = 3840,
    K_F1 = 15104, K_F2 = 15360, K_F3 = 15616, K_F4 = 15872, K_F5 = 16128,
    K_F6 = 16384, K_F7 = 16640, K_F8 = 16896, K_F9 = 17152, K_F10 = 17408,
    K_HOME = 18176, K_UP = 18432, K_PGUP = 18688, K_LEFT = 19200, K_RIGHT = 19712,
    K_END = 20224, K_DOWN = 20480, K_PGDN = 20736, K_INS = 20992, K_DEL = 21248,
    K_CTRL_LEFT = 29440, K_CTRL_RIGHT = 29696, K_CTRL_END = 29952, K_CTRL_PGDN = 30208,
    K_CTRL_HOME = 30464, K_CTRL_PGUP = 33792,
    K_F11 = 34048, K_F12 = 34304,
};
// The character a key code types (32 and up, code page 437 for 128-255),
// 0 for a key that types none.
char32_t typed_char(int key);
inline int key_of_char(char32_t cp) { return cp < 0x80 ? static_cast<int>(cp) : CHAR_KEY + static_cast<int>(cp); }
}  // namespace keys

// ---------------------------------------------------------------- ports

// What the mouse did since the last look, in the screen's cells (1-based,
// as the terminal reports them: absolute, never relative steps).
struct MousePointer {
    int row = 0, col = 0;               // where the pointer is; 0 while not known
    int press_row = 0, press_col = 0;   // where a button last went down; 0 when none has
    bool moved = false;                 // it went to another cell since the last look
    int wheel = 0;                      // one wheel turn: -1 up, 1 down; more turns come at later looks
};

// Keyboard and mouse. Key codes are those of a PC keyboard: a character code
// 1-127, CHAR_KEY plus the code point of any other character, or scan code x
// 256 for keys without one (F1 15104, Up 18432, ...).
//
// Keys are kept in the order they came. The toolkit's key wait opens with
// begin_key_wait() and closes with end_key_wait() when it has its code: keys
// that came while no key wait was open (the program was busy with other
// work) are dropped when the next one opens; keys that came during a key
// wait stay until they are taken, so keys that arrive together are all typed.
struct InputPort {
    virtual ~InputPort() = default;
    virtual bool key_waiting() = 0;            // a key is in the buffer (not taken)
    virtual int take_key() = 0;                // the next key, 0 when none is waiting
    virtual void begin_key_wait() = 0;         // drops the keys that came while nobody waited
    virtual void end_key_wait() = 0;           // keys coming from now on find the program busy
    virtual bool mouse_present() = 0;
    virtual int mouse_buttons() = 0;           // held now, or pressed since the last look: bit 0 left, bit 1 right
    virtual MousePointer mouse_pointer() = 0;  // since the last look, and starts a new one
};

struct DisplayPort {
    virtual ~DisplayPort() = default;
    virtual bool has_colour() = 0;
    virtual void present(const CellBuffer& screen) = 0;  // show it; sends only changes
    virtual void bell() = 0;
    virtual void suspend() = 0;   // hand the terminal to another program
    virtual void resume() = 0;    // take it back and redraw everything
    // Give the terminal back for good. With keep_text the last screen's text
    // stays readable on the restored terminal (problem screens, error box).
    virtual void shutdown(bool keep_text) = 0;
};

struct LocalTime {
    int year = 1993, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int millis = 0;
    double seconds_since_midnight() const {
        return hour * 3600.0 + minute * 60.0 + second + millis / 1000.0;
    }
};

struct ClockPort {
    virtual ~ClockPort() = default;
    virtual LocalTime now() = 0;          // wall clock, local time
    virtual int64_t monotonic_ms() = 0;   // for waits: never jumps, no midnight
};

// Blocks until a key, a mouse event, serial data or a signal may be there, or
// until timeout_ms has passed; a negative timeout_ms has no end of its own.
// Every wait of the program goes through here, so an idle program sleeps.
struct WaitPort {
    virtual ~WaitPort() = default;
    virtual void wait(int timeout_ms) = 0;
    // Whether serial data ends a wait. Only the wait for the modem's reply
    // reads the line; elsewhere unread replies must not wake the program
    // over and over.
    bool watch_serial = false;
};

// What the two ports of the settings stand for on this machine, and the
// serial devices it has: shown where the user chooses a port.
struct PortGuide {
    struct Port {
        std::string device;     // what the port opens ("/dev/ttyS0")
        std::string named_by;   // what put it there ("--device", "TELVIX_COM1"); "" for the port's own
        std::string refused;    // why it is never taken as the modem ("the system console"); "" when it may be
        std::string absent;     // why there is no port ("not found"); "" when there is one
    };
    std::array<Port, 2> ports;  // port 1 and port 2
    struct Device {
        std::string path;       // "/dev/ttyACM0"
        std::string by_id;      // its name in /dev/serial/by-id, the whole path; "" when it has none
    };
    std::vector<Device> devices;   // in name order
};

// The serial line to the modem. Every operation that fails throws Failure.
struct SerialPort {
    virtual ~SerialPort() = default;
    // description as the program builds it: "COM1:2400,E,7"
    virtual void open(const std::string& description) = 0;
    virtual void write(std::string_view bytes) = 0;
    virtual int available() = 0;                 // received bytes waiting
    virtual std::string read(int count) = 0;     // take that many
    virtual void close() = 0;                    // drains, drops DTR/RTS; harmless when closed
    virtual bool is_open() const = 0;
    virtual int poll_fd() const { return -1; }   // for the real waiter
    // Why the line could not be opened or went away, for the user: the
    // device and the system's reason ("/dev/ttyS1: in use by process 1234").
    // Empty when no reason is known, and after an open that worked.
    virtual std::string reason() const { return {}; }
    // What the user should know of a line that did open, shown while the call
    // is set up ("no lock file (/var/lock missing)"). Empty when
    // all is as it should be, and while the line is closed.
    virtual std::string caution() const { return {}; }
    // What the ports stand for and which serial devices there are; nothing
    // known by default.
    virtual PortGuide guide() const { return {}; }
    // The device of the open line as it was named ("/dev/ttyS0"), for the
    // user; empty while the line is closed or where there is no device.
    virtual std::string device_path() const { return {}; }
    // A word about the line shown while a call is set up, for a line that is
    // not what it seems (a simulated modem says so); usually empty.
    std::string notice;
};

// Files by their bare names in the working directory.
struct FilePort {
    virtual ~FilePort() = default;
    virtual std::string read_all(const std::string& name) = 0;   // throws when it cannot
    virtual bool exists(const std::string& name) = 0;
    // Replaces the file whole: written to a new file in the same directory,
    // flushed to disk, then renamed over the old one. Throws on any failure,
    // and the old file is then untouched. A file the user may not write is
    // refused; the new file keeps the old one's mode, owner and group; a
    // name that is a symbolic link has the file it names replaced.
    virtual void replace(const std::string& name, std::string_view data) = 0;
    // Replaces `to` with data, made as open as the file `like` is (a backup
    // of it).
    virtual void keep_copy(const std::string& like, const std::string& to, std::string_view data) {
        (void)like;
        replace(to, data);
    }
    // Appends the data whole or not at all; creates the file if missing.
    virtual void append(const std::string& name, std::string_view data) = 0;
    virtual void remove(const std::string& name) = 0;   // throws when it exists and cannot go
    virtual std::string path_of(const std::string& name) = 0;   // for external programs
    // Between these another instance of the program saves nothing, so a
    // list read and replaced in between loses no change of theirs. Nested
    // calls are counted. lock_saves throws when the lock cannot be had.
    virtual void lock_saves() {}
    virtual void unlock_saves() {}

    // Whether bytes are what the named file holds: "" when they are, else
    // what it should hold ("a phone list"). A symbolic link under one of the
    // program's names is written through only to a file that passes it.
    using KindCheck = std::string (*)(const std::string& name, std::string_view bytes);
    virtual void set_kind_check(KindCheck check) { (void)check; }
    // Puts back the files among names whose in-place write a kill cut
    // short (their old contents are kept beside them until the write is
    // done); one line for the user about each file put back.
    virtual std::vector<std::string> recover_interrupted(const std::vector<std::string>& names) {
        (void)names;
        return {};
    }

    // A file read piece by piece, so that the work and the memory follow
    // what is used of it, not its size. read() gives up to n bytes, 0 at
    // the end, and throws when the file cannot be read.
    struct Reader {
        virtual ~Reader() = default;
        virtual size_t read(char* buf, size_t n) = 0;
    };
    // Opens the file for reading; throws as read_all does when it cannot.
    // The plain version reads it whole first.
    virtual std::unique_ptr<Reader> open_reader(const std::string& name);

    // A file of the user's alone, outside the working directory, for
    // another program to read (the log converted for a viewer). It is made
    // new under the given bare name in a directory of its own that nobody
    // else may enter, and goes when the object does, or when the program
    // ends. write() throws Failure.
    struct PrivateCopy {
        virtual ~PrivateCopy() = default;
        virtual void write(std::string_view bytes) = 0;
        virtual std::string path() const = 0;
    };
    // Throws when none can be made; the plain version never can.
    virtual std::unique_ptr<PrivateCopy> private_copy(const std::string& name) {
        (void)name;
        throw Failure("no place for a private copy");
    }
};

// Running other programs on the terminal (the display is suspended by the
// caller around these).
struct CommandPort {
    virtual ~CommandPort() = default;
    virtual void clear_screen() = 0;                        // "cls"
    virtual void list_text(std::string_view utf8) = 0;      // the built-in TYPE
    virtual void pause(std::string_view prompt) = 0;        // prompt, then wait for a key
    // Runs program with args, no shell, waits for it. False with a reason
    // when it cannot be started.
    virtual bool run(const std::string& program, const std::vector<std::string>& args,
                     std::string& reason) = 0;
    // Whether programs run here read text as UTF-8 (the locale's character
    // set is), as a modern terminal's programs do.
    virtual bool runs_in_utf8() { return true; }
};

struct Platform {
    InputPort* input = nullptr;
    DisplayPort* display = nullptr;
    ClockPort* clock = nullptr;
    WaitPort* waiter = nullptr;
    SerialPort* serial = nullptr;
    FilePort* files = nullptr;
    CommandPort* commands = nullptr;
    // Puts a modem that has dialed back on-hook at once, without waiting for
    // its replies; set by the application while it has the line open.
    // end_program() runs it before the serial line is released, and closing
    // the line for good runs it too.
    std::function<void()> hang_up;
    // Ends the program. The real platform restores the terminal, releases the
    // serial device and exits; the headless one throws ProgramEnded.
    std::function<void(int status)> end_program;
    // The real platform's signals: a descriptor that becomes readable when
    // one arrives (-1 for none), and the signal that asks the program to end
    // (0 while none has), so that waits of their own can end on it.
    int signal_fd = -1;
    std::function<int()> ending_signal;
    // Takes one line of the step trace (TELVIX_TRACE=FILE), without its line
    // end: the step about to run, the trap in force and the last failure.
    // Empty while nobody asked for a trace.
    std::function<void(std::string_view line)> trace;
};

Platform& platform();

// Ends the program with status; a non-zero status keeps the last screen's
// text readable on the restored terminal.
[[noreturn]] void end_program(int status);
// The same, and once the terminal is restored "telvix: " and why go to
// standard error.
[[noreturn]] void end_program(int status, const std::string& why);

}  // namespace plat
