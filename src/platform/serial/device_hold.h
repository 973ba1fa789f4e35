// What the serial line holds of its device while it is open, each piece an
// owner that gives back what it took when it goes. Held together in the
// order they are taken, they are given back in the reverse order, on a
// close and on an open that fails half way alike.
#pragma once

#include <utility>

namespace plat::serial {

// An open descriptor, closed when its owner goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept {
        if (this != &o) {
            reset();
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    void reset() noexcept;

private:
    int fd_ = -1;
};

// A state put on an open descriptor (a lock, a mode), taken off again by
// Undo when the holder goes. The descriptor itself belongs to a UniqueFd
// that outlives the hold.
template <void (*Undo)(int) noexcept>
class FdHold {
public:
    FdHold() = default;
    FdHold(const FdHold&) = delete;
    FdHold& operator=(const FdHold&) = delete;
    ~FdHold() { reset(); }

    void hold(int fd) {
        reset();
        fd_ = fd;
    }
    bool held() const { return fd_ >= 0; }
    void reset() noexcept {
        if (fd_ >= 0) Undo(std::exchange(fd_, -1));
    }

private:
    int fd_ = -1;
};

void unlock_device(int fd) noexcept;      // flock LOCK_UN
void leave_exclusive(int fd) noexcept;    // TIOCNXCL

using HeldFlock = FdHold<unlock_device>;
using ExclusiveMode = FdHold<leave_exclusive>;

}  // namespace plat::serial
