#include "platform/serial/posix_serial.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/serial/device_hold.h"
#include "platform/serial/line_description.h"
#include "platform/serial/serial_devices.h"
#include "platform/serial/uucp_lock.h"
#include "platform/shown.h"

namespace plat::serial {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point after_ms(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

// Sleeps ms, or less when a signal comes; one that ends the program ends
// the wait with a failure (unless it is a wait while letting go of the
// device), so that no wait on the modem outlasts it.
void nap(int ms, bool interruptible = true) {
    const Platform& p = platform();
    pollfd wake{p.signal_fd, POLLIN, 0};
    if (::poll(&wake, p.signal_fd >= 0 ? 1 : 0, ms) > 0 && (wake.revents & POLLIN)) {
        // The pipe only wakes; what arrived is kept apart from it.
        char buf[64];
        while (::read(p.signal_fd, buf, sizeof buf) > 0) {
        }
    }
    if (interruptible && p.ending_signal && p.ending_signal() != 0)
        throw Failure("serial line: interrupted by a signal");
}

std::string errno_text(int err) { return std::strerror(err); }

// The settings agree, the data bits and the parity aside.
bool same_but_character_size(const termios& a, const termios& b) {
    const tcflag_t format = CSIZE | PARENB | PARODD | CMSPAR;
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           (a.c_cflag & ~format) == (b.c_cflag & ~format) && ::cfgetispeed(&a) == ::cfgetispeed(&b) &&
           ::cfgetospeed(&a) == ::cfgetospeed(&b) && a.c_cc[VMIN] == b.c_cc[VMIN] &&
           a.c_cc[VTIME] == b.c_cc[VTIME];
}

// A pseudo-terminal and other devices without modem-control lines refuse the
// ioctls with one of these.
bool no_lines_error(int err) { return err == ENOTTY || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP; }

struct TerminalLines : ModemLines {
    std::optional<int> get(int fd) override {
        int bits = 0;
        if (::ioctl(fd, TIOCMGET, &bits) == 0) return bits;
        int err = errno;
        if (no_lines_error(err)) return std::nullopt;
        throw Failure("serial line: cannot read the modem lines: " + errno_text(err));
    }
    void raise(int fd, int bits) override { ::ioctl(fd, TIOCMBIS, &bits); }
    void drop(int fd, int bits) override { ::ioctl(fd, TIOCMBIC, &bits); }
};

// Who has the device open: the first other process with a descriptor on
// it (as far as /proc lets this user see), 0 when none is found.
long holder_of_device(const std::string& device) {
    char* real = ::realpath(device.c_str(), nullptr);
    if (!real) return 0;
    const std::string target = real;
    std::free(real);
    DIR* proc = ::opendir("/proc");
    if (!proc) return 0;
    long found = 0;
    while (dirent* e = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end || pid == static_cast<long>(::getpid())) continue;
        const std::string fds = std::string("/proc/") + e->d_name + "/fd";
        DIR* d = ::opendir(fds.c_str());
        if (!d) continue;
        while (dirent* f = ::readdir(d)) {
            char link[PATH_MAX];
            const ssize_t n = ::readlinkat(::dirfd(d), f->d_name, link, sizeof link - 1);
            if (n > 0 && target.compare(0, std::string::npos, link, static_cast<size_t>(n)) == 0) {
                found = pid;
                break;
            }
        }
        ::closedir(d);
        if (found) break;
    }
    ::closedir(proc);
    return found;
}

std::string in_use(const std::string& device) {
    const long pid = holder_of_device(device);
    return pid ? "in use by process " + std::to_string(pid) : "in use by another program";
}

// Serial devices belong to a group whose members may use them (dialout on
// Debian); a user refused one is most likely not in it.
std::string group_hint(const std::string& device) {
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0 || st.st_gid == 0) return "";
    const group* g = ::getgrgid(st.st_gid);
    if (!g || !g->gr_name) return "";
    return std::string(" (is your user in the ") + g->gr_name + " group?)";
}

}  // namespace

ModemLines& terminal_modem_lines() {
    static TerminalLines lines;
    return lines;
}

// DTR and RTS, raised at the open and dropped when the holder goes.
class RaisedLines {
public:
    RaisedLines() = default;
    RaisedLines(const RaisedLines&) = delete;
    RaisedLines& operator=(const RaisedLines&) = delete;
    ~RaisedLines() { reset(); }

    void raise(ModemLines& lines, int fd) {
        reset();
        lines_ = &lines;
        fd_ = fd;
        lines.raise(fd, kBits);
    }
    void reset() noexcept {
        if (!lines_) return;
        try {
            lines_->drop(fd_, kBits);
        } catch (...) {
            // Letting go of the device goes on whatever the lines say.
        }
        lines_ = nullptr;
    }

private:
    static constexpr int kBits = TIOCM_DTR | TIOCM_RTS;
    ModemLines* lines_ = nullptr;
    int fd_ = -1;
};

// The line settings found at the open, put back when the holder goes.
class SavedModes {
public:
    SavedModes() = default;
    SavedModes(const SavedModes&) = delete;
    SavedModes& operator=(const SavedModes&) = delete;
    ~SavedModes() { reset(); }

    void save(int fd, const termios& t) {
        fd_ = fd;
        saved_ = t;
    }
    void reset() noexcept {
        if (fd_ < 0) return;
        ::tcsetattr(fd_, TCSANOW, &saved_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    termios saved_{};
};

// In the order taken; members go in the reverse order.
struct PosixSerial::Held {
    UucpLock lock_file;
    UniqueFd fd;
    HeldFlock flock;
    ExclusiveMode exclusive;
    SavedModes modes;
    RaisedLines lines;
};

PosixSerial::PosixSerial(SerialTimings timings, ModemLines* lines)
    : timings_(timings), lines_(lines ? lines : &terminal_modem_lines()) {
    if (timings_.poll_step_ms < 1) timings_.poll_step_ms = 1;
}

PosixSerial::~PosixSerial() { release(); }

int PosixSerial::fd() const { return device_held_ ? device_held_->fd.get() : -1; }

void PosixSerial::open(const std::string& description) {
    close();
    reason_.clear();
    try {
        open_line(description);
    } catch (const Failure& f) {
        // It names the device and perhaps a lock file: names from outside.
        reason_ = shown(f.what());
        throw Failure(reason_);
    }
}

void PosixSerial::open_line(const std::string& description) {
    LineDescription line = parse_line_description(description);
    std::string device = device_for_port(line.port);
    // Every failure names the device, as the user is shown it.
    auto fail = [&](const std::string& why) { throw Failure(device + ": " + why); };

    // Whatever is taken here is given back by its holder when the open fails.
    // Before the device is ours nothing may touch its lines or its modes:
    // they may be another program's.
    if (std::string why = refused_device(device); !why.empty()) fail(why);
    auto held = std::make_unique<Held>();
    held->lock_file.acquire(device);

    // O_NONBLOCK: neither the open nor any read or write may wait for the
    // modem; the waits below are our own and bounded.
    held->fd = UniqueFd(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    const int fd = held->fd.get();
    if (fd < 0) {
        int err = errno;
        if (err == EBUSY) fail(in_use(device));
        if (err == EACCES || err == EPERM) fail(errno_text(err) + group_hint(device));
        fail(errno_text(err));
    }
    if (!::isatty(fd)) fail("not a serial device");
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        held->flock.hold(fd);
    } else {
        int err = errno;
        if (err == EWOULDBLOCK) fail(in_use(device));
        if (err != ENOLCK && err != EINVAL) fail("cannot lock: " + errno_text(err));
    }
    // Further opens of the terminal fail with EBUSY (except for root).
    if (::ioctl(fd, TIOCEXCL) == 0) held->exclusive.hold(fd);

    termios t{};
    if (::tcgetattr(fd, &t) != 0) fail("cannot read the line settings: " + errno_text(errno));
    // The settings found are put back when the device is given back.
    held->modes.save(fd, t);
    ::cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP);
    t.c_iflag |= IGNBRK;
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARODD | CRTSCTS);
    t.c_cflag |= CS7 | PARENB | CREAD | CLOCAL | HUPCL;
    // With at least one byte asked for, a read that finds nothing gives
    // EAGAIN and a read of 0 bytes means the line has hung up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    speed_t code = speed_code(line.speed);
    ::cfsetispeed(&t, code);
    ::cfsetospeed(&t, code);
    // A pseudo-terminal keeps 8 bits without parity whatever is asked. That is
    // no failure; but when nothing else changes, the C library reports the
    // request as refused (EINVAL), so then what is in force decides.
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        int err = errno;
        termios now{};
        if (err != EINVAL || ::tcgetattr(fd, &now) != 0 || !same_but_character_size(now, t))
            fail("cannot set the line: " + errno_text(err));
    }
    ::tcflush(fd, TCIOFLUSH);

    hung_up_ = false;
    has_lines_ = true;
    rx_.clear();
    held->lines.raise(*lines_, fd);
    auto deadline = after_ms(timings_.dsr_wait_ms);
    while (!lines_up(fd, TIOCM_DSR)) {
        if (Clock::now() >= deadline) fail("the modem does not answer (no DSR)");
        nap(timings_.poll_step_ms);
    }

    device_held_ = std::move(held);
    speed_ = line.speed;
    device_ = device;
}

PortGuide PosixSerial::guide() const { return port_guide(); }

std::string PosixSerial::caution() const {
    if (!device_held_ || device_held_->lock_file.unlocked_because().empty()) return {};
    return shown("no lock file (" + device_held_->lock_file.unlocked_because() + ")");
}


bool PosixSerial::lines_up(int fd, int wanted) {
    if (!has_lines_) return true;
    std::optional<int> bits = lines_->get(fd);
    if (!bits) {
        has_lines_ = false;
        return true;
    }
    return (*bits & wanted) == wanted;
}

void PosixSerial::hang_up(const char* how) {
    hung_up_ = true;
    reason_ = shown(device_ + ": " + how);
    throw Failure("serial line " + reason_);
}

void PosixSerial::fill_queue() {
    if (fd() < 0) throw Failure("serial line is not open");
    // What came before a hang-up can still be taken; then the line fails.
    if (hung_up_) {
        if (rx_.empty()) throw Failure("serial line " + device_ + ": the line has hung up");
        return;
    }
    try {
        take_input();
    } catch (const Failure&) {
        if (hung_up_ && !rx_.empty()) return;
        throw;
    }
}

void PosixSerial::take_input() {
    char buf[kQueueSize];
    while (rx_.size() < kQueueSize) {
        ssize_t n = ::read(fd(), buf, kQueueSize - rx_.size());
        if (n > 0) {
            rx_.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) hang_up("the line has hung up");
        int err = errno;
        if (err == EINTR) continue;
        if (err == EAGAIN || err == EWOULDBLOCK) break;
        if (err == EIO) hang_up("the line has hung up");
        throw Failure("serial line " + device_ + ": cannot read: " + errno_text(err));
    }
    pollfd p{fd(), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLIN))
        hang_up("the line has hung up");
}

int PosixSerial::available() {
    fill_queue();
    return static_cast<int>(rx_.size());
}

std::string PosixSerial::read(int count) {
    fill_queue();
    if (count <= 0) return {};
    size_t n = std::min(rx_.size(), static_cast<size_t>(count));
    std::string out = rx_.substr(0, n);
    rx_.erase(0, n);
    return out;
}

void PosixSerial::write(std::string_view bytes) {
    if (fd() < 0) throw Failure("serial line is not open");
    if (hung_up_) throw Failure("serial line " + device_ + ": the line has hung up");
    // Time for a full output queue to go out at this speed (10 bits a byte),
    // on top of the byte's own wait.
    const int queue_ms = static_cast<int>(kQueueSize * 10 * 1000 / static_cast<size_t>(speed_));
    size_t done = 0;
    while (done < bytes.size()) {
        auto line_deadline = after_ms(timings_.send_wait_ms);
        while (!lines_up(fd(), TIOCM_CTS | TIOCM_DSR)) {
            if (Clock::now() >= line_deadline)
                throw Failure("serial line " + device_ + ": the modem does not take data (CTS or DSR low)");
            nap(timings_.poll_step_ms);
        }
        // With modem-control lines every byte waits for them on its own;
        // without them, all that fits goes at once.
        size_t chunk = has_lines_ ? 1 : bytes.size() - done;
        int queued = 0;
        if (::ioctl(fd(), TIOCOUTQ, &queued) == 0 && queued >= 0) {
            size_t room = queued >= static_cast<int>(kQueueSize) ? 0 : kQueueSize - static_cast<size_t>(queued);
            chunk = std::min(chunk, std::max<size_t>(room, 1));
            if (room == 0) chunk = 0;
        }
        ssize_t n = chunk == 0 ? -1 : ::write(fd(), bytes.data() + done, chunk);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        int err = chunk == 0 ? EAGAIN : errno;
        if (n == 0 || err == EINTR) continue;
        if (err == EIO) hang_up("the line has hung up");
        if (err != EAGAIN && err != EWOULDBLOCK)
            throw Failure("serial line " + device_ + ": cannot send: " + errno_text(err));
        // The queue is full: wait for room, but not for ever.
        auto room_deadline = after_ms(timings_.send_wait_ms + queue_ms);
        for (;;) {
            pollfd p{fd(), POLLOUT, 0};
            int r = ::poll(&p, 1, timings_.poll_step_ms);
            if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) hang_up("the line has hung up");
            int q = 0;
            bool roomy = ::ioctl(fd(), TIOCOUTQ, &q) != 0 || q < static_cast<int>(kQueueSize);
            if (r > 0 && (p.revents & POLLOUT) && roomy) break;
            if (Clock::now() >= room_deadline)
                throw Failure("serial line " + device_ + ": the output does not go out");
            // The driver has room but our queue is full: wait for it to drain.
            if (r > 0) nap(timings_.poll_step_ms);
        }
    }
}

void PosixSerial::drain() noexcept {
    if (hung_up_) return;
    auto deadline = after_ms(timings_.drain_wait_ms);
    for (;;) {
        int q = 0;
        if (::ioctl(fd(), TIOCOUTQ, &q) != 0) break;
        if (q <= 0) {
            // Only the byte in the transmitter is left; that takes no time.
            ::tcdrain(fd());
            return;
        }
        if (Clock::now() >= deadline) break;
        nap(timings_.poll_step_ms, false);
    }
    ::tcflush(fd(), TCOFLUSH);
}

void PosixSerial::close() { release(); }

void PosixSerial::release() noexcept {
    if (!device_held_) return;
    drain();
    device_held_.reset();
    hung_up_ = false;
    has_lines_ = true;
    rx_.clear();
    device_.clear();
}

}  // namespace plat::serial
