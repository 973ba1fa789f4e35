// An in-memory modem on the serial port for tests. It records every byte the
// program sends and every open and close, answers each AT command line with
// OK, and answers each dial command with the next scripted reply: result
// words (BUSY, NO CARRIER, NO ANSWER, CONNECT ...) in pieces that arrive at
// set times on the clock, or silence. Replies only arrive as the clock
// advances, so under the headless platform they come while the program waits.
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
    std::string caution() const override { return open_ ? warning : std::string(); }
    PortGuide machine;            // what the ports stand for, and the devices there are
    PortGuide guide() const override { return machine; }
    // The line drops: DSR falls, every later write (and byte count) fails.
    void hang_up_now() { hung_up_ = true; }

    // What happened on the line.
    std::string written;                  // every byte sent, in order
    std::vector<std::string> opens;       // the description of every open
    int closes = 0;                       // closes of an open line
    std::vector<size_t> closed_after;     // for each close: the bytes sent before it (written.size())
    std::vector<int64_t> close_ms;        // for each close: the clock's monotonic time
    std::vector<std::string> commands;    // every command line (up to its CR)
    std::vector<int64_t> command_ms;      // the clock's monotonic time at each of them
    size_t dials() const;                 // dial commands received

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

    ClockPort& clock_;
    bool open_ = false;
    bool hung_up_ = false;
    std::string line_;                    // the command line being received
    std::deque<Reply> dial_replies_;
    std::vector<Pending> pending_;
    std::string rx_;                      // received bytes not yet read
};

}  // namespace plat::headless
