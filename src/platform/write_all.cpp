/*
 * Loops over write or pwrite, since one call may take only part of the buffer.
 */
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace plat {

bool write_all(int fd, std::string_view data, off_t at) {
    while (!data.empty()) {
        ssize_t n = at < 0 ? ::write(fd, data.data(), data.size()) : ::pwrite(fd, data.data(), data.size(), at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
        // With 10 bytes at 100 and 4 taken, the next pwrite puts 6 at 104.
        if (at >= 0) at += n;
    }
    return true;
}

}  // namespace plat
