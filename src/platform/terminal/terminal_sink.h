// Bytes for the terminal, written so that the terminal never holds the
// program: a terminal that reads nothing (Ctrl-S, a stalled link) or whose
// open file was left in non-blocking mode by another program.
//
// Where it can, the sink writes through a file description of the terminal
// of its own, in non-blocking mode (the shell's description keeps its
// flags), and waits for room in poll() together with the signal pipe. A
// write is whole unless a signal asks the program to end or to stop: then
// it gives up at once and says so, and the caller handles the signal. What
// goes out on the way out (restoring the terminal) waits only briefly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plat::term {

class TerminalSink {
public:
    enum class Sent {
        All,        // every byte
        Signalled,  // given up: a signal asks to end or stop (some bytes may be out)
        Gone,       // the terminal has gone away
    };

    // For the terminal (or pipe, in tests) on fd; fd itself stays as it is.
    explicit TerminalSink(int fd);
    ~TerminalSink();
    TerminalSink(const TerminalSink&) = delete;
    TerminalSink& operator=(const TerminalSink&) = delete;

    // Waits for room as long as it takes, unless a signal comes; written
    // tells how many bytes went out.
    Sent write(std::string_view bytes, size_t& written);
    Sent write(std::string_view bytes) {
        size_t written = 0;
        return write(bytes, written);
    }

    // While leaving (the program ends or stops on a signal), writes take
    // what the terminal takes within LEAVING_MS of the start, signals or
    // not, and give up on the rest.
    void leaving(bool on);

    // The descriptor written to (for a fatal signal's last bytes too).
    int fd() const { return own_ >= 0 ? own_ : fd_; }

    static constexpr int LEAVING_MS = 300;

private:
    int fd_;
    int own_ = -1;   // the description of our own, or -1 when the terminal could not be opened again
    int64_t leave_by_ = -1;   // the monotonic time that leaving ends writes; -1 when not leaving
};

}  // namespace plat::term
