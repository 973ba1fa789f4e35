// The serial line to the modem over a POSIX terminal device: COM1 and COM2
// are /dev/ttyS0 and /dev/ttyS1 unless TELVIX_COM1 / TELVIX_COM2 name another
// device (a USB modem's /dev/ttyACM0, a software modem's pseudo-terminal).
//
// The line runs at the speed asked for with 7 data bits, even parity and one
// stop bit, raw: no translation, no echo, no line editing. Carrier detect is
// ignored. DTR and RTS are raised at the open and dropped at the close. The
// open waits for DSR; every byte sent waits for CTS and DSR. A device without
// modem-control lines (a pseudo-terminal) counts as having them all up.
//
// While it is open the device is this program's alone: exclusive mode on the
// terminal, an flock on the device and a UUCP lock file in the lock
// directory. A device another program holds fails the open at once.
//
// A failure to open the line, and a hang-up, say why in the form the user
// is shown: the device, a colon and the reason (reason()), with the control
// characters of names from outside escaped.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ports.h"

namespace plat::serial {

// How the line's modem-control lines are read and set. The real one uses the
// terminal ioctls; tests put in one of their own.
struct ModemLines {
    virtual ~ModemLines() = default;
    // The TIOCM_* bits now, or nothing when the device has no such lines.
    // Throws Failure when the device cannot be asked (it has hung up).
    virtual std::optional<int> get(int fd) = 0;
    virtual void raise(int fd, int bits) = 0;   // errors ignored
    virtual void drop(int fd, int bits) = 0;    // errors ignored
};

ModemLines& terminal_modem_lines();

struct SerialTimings {
    int dsr_wait_ms = 10000;   // the open waits this long for DSR
    int send_wait_ms = 1000;   // each byte waits this long for CTS and DSR
    int drain_wait_ms = 3000;  // the close waits this long for the output to go
    int poll_step_ms = 10;     // the pace of those waits
};

class PosixSerial : public SerialPort {
public:
    explicit PosixSerial(SerialTimings timings = {}, ModemLines* lines = nullptr);
    ~PosixSerial() override;
    PosixSerial(const PosixSerial&) = delete;
    PosixSerial& operator=(const PosixSerial&) = delete;

    // Closes the line first if it is open.
    void open(const std::string& description) override;
    // Returns once every byte is in the output queue.
    void write(std::string_view bytes) override;
    // Received bytes waiting, at most 512 (the rest wait in the driver).
    // Once the line has hung up, what had come can still be taken; after
    // that every call fails.
    int available() override;
    // Takes up to count waiting bytes; never waits for more.
    std::string read(int count) override;
    void close() override;
    bool is_open() const override { return device_held_ != nullptr; }
    // The descriptor to poll for input; -1 when closed, and once the line has
    // hung up (it would report ready for ever).
    int poll_fd() const override { return hung_up_ ? -1 : fd(); }
    std::string reason() const override { return reason_; }
    // Without a lock file other programs that look only for one may open the
    // device too (this program still holds it with flock and TIOCEXCL).
    std::string caution() const override;
    PortGuide guide() const override;

    const std::string& device() const { return device_; }   // the path opened
    std::string device_path() const override { return device_; }

    static constexpr size_t kQueueSize = 512;

private:
    struct Held;   // what is held of the device while the line is open

    int fd() const;   // -1 when closed
    void release() noexcept;
    void open_line(const std::string& description);
    void fill_queue();
    void take_input();
    [[noreturn]] void hang_up(const char* how);
    bool lines_up(int fd, int wanted);   // true when the wanted TIOCM bits are all set
    void drain() noexcept;

    SerialTimings timings_;
    ModemLines* lines_;
    std::unique_ptr<Held> device_held_;
    int speed_ = 0;
    bool hung_up_ = false;
    bool has_lines_ = true;
    std::string device_;
    std::string rx_;
    std::string reason_;
};

}  // namespace plat::serial
