/*
 * Gives back descriptors and their states; UniqueFd stores -1 before closing, so a repeated reset
 * does nothing.
 */
#include "platform/serial/device_hold.h"

#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace plat::serial {

void UniqueFd::reset() noexcept {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

void unlock_device(int fd) noexcept { ::flock(fd, LOCK_UN); }

void leave_exclusive(int fd) noexcept { ::ioctl(fd, TIOCNXCL); }

}  // namespace plat::serial
