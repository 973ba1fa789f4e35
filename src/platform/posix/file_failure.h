// The Failure of a file operation, as the POSIX file code throws it: what
// was being done, the path, and the system's reason.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/ports.h"

namespace plat {

// The errors that mean the data found no room: a full disk, a quota or a
// file size limit.
inline bool is_no_room(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

[[noreturn]] inline void fail_with(int err, const std::string& what, const std::string& path) {
    throw Failure(what + " " + path + ": " + std::strerror(err), is_no_room(err));
}

// The same for the error in errno.
[[noreturn]] inline void fail(const std::string& what, const std::string& path) { fail_with(errno, what, path); }

}  // namespace plat
