// An in-memory modem on the serial port for tests. It records every byte the
// program sends and every open and close, answers each AT command line with
// OK, and answers each dial command with the next scripted reply: result
// words (BUSY, NO CARRIER, NO ANSWER, CONNECT ...) in pieces that arrive at
// set times on the clock, or silence. Replies only arrive as the clock
// advances, so under the headless platform they come while the program waits.
// Once a CONNECT has arrived the modem is online: what it is sent is data,
// until "+++" with a second of silence before and after it (OK) brings it
// back to its command state, where ATH0 ends the call.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports.h"

namespace plat::headless {

class FakeModem : public SerialPort {
public:
    // A piece of a reply: its bytes arrive this long after the command.
    struct Piece {
        int64_t after_ms = 0;
        std::string bytes;
    };
    using Reply = std::vector<Piece>;

    explicit FakeModem(ClockPort& clock) : clock_(clock) {}

    // The reply to the next dial command: "\r\n" + word + "\r\n" after
    // after_ms. An empty word is silence.
    void on_dial(const std::string& word, int64_t after_ms = 1000);
    // The reply to the next dial command, piece by piece.
    void on_dial_pieces(Reply pieces);
    // Bytes that arrive after_ms from now, whatever was sent.
    void arrive(const std::string& bytes, int64_t after_ms = 0);

    // Settings of the modem.
    bool dsr = true;              // false: the open fails (modem off)
    bool answer_ok = true;        // OK to every AT command line other than a dial
    bool echo = false;            // command characters echoed back
    int64_t ok_after_ms = 50;
    std::string why;              // the reason the line gives for a failure
    std::string reason() const override { return why; }
    std::string warning;          // what the open line gives as its caution
    std::string device = "/dev/ttyS0";   // the device the open line names
    std::string device_path() const override { return open_ ? device : std::string(); }
    std::string caution() const override { return open_ ? warning : std::string(); }
    PortGuide machine;            // what the ports stand for, and the devices there are
    PortGuide guide() const override { return machine; }
    // The line drops: DSR falls, every later write (and byte count) fails.
    void hang_up_now() { hung_up_ = true; }
    static constexpr int64_t GUARD_MS = 1000;   // the escape sequence's guard time

    // What happened on the line.
    std::string written;                  // every byte sent, in order
    std::vector<std::string> opens;       // the description of every open
    int closes = 0;                       // closes of an open line
    std::vector<size_t> closed_after;     // for each close: the bytes sent before it (written.size())
    std::vector<int64_t> close_ms;        // for each close: the clock's monotonic time
    std::vector<std::string> commands;    // every command line (up to its CR)
    std::vector<int64_t> command_ms;      // the clock's monotonic time at each of them
    size_t dials() const;                 // dial commands received
    bool online = false;                  // connected, and taking what it is sent as data
    std::string data;                     // the bytes it took as data
    int escapes = 0;                      // escape sequences that brought it back to command state
    int calls_ended = 0;                  // connected calls ended by ATH0

    // SerialPort
    void open(const std::string& description) override;
    void write(std::string_view bytes) override;
    int available() override;
    std::string read(int count) override;
    void close() override;
    bool is_open() const override { return open_; }

    // When the next bytes not yet received arrive (the waiter ends a wait
    // that watches the line then, as data on a real line does).
    std::optional<int64_t> next_arrival_ms() const;

private:
    struct Pending {
        int64_t at_ms;
        std::string bytes;
    };
    void command(const std::string& line);
    void deliver();   // moves due bytes into the receive queue
    void end_escape(int64_t now);   // back to command state once the escape's guard time is over
    void online_byte(char c, int64_t now);

    ClockPort& clock_;
    bool open_ = false;
    bool hung_up_ = false;
    std::string line_;                    // the command line being received
    std::deque<Reply> dial_replies_;
    std::vector<Pending> pending_;
    std::string rx_;                      // received bytes not yet read
    bool in_call_ = false;                // connected, online or not
    int64_t last_byte_ms_ = -1000000;     // when the program last sent a byte
    int pluses_ = 0;                      // "+" of an escape sequence so far
    int64_t escape_ms_ = -1;              // when its third "+" came; -1 when none stands
};

}  // namespace plat::headless
