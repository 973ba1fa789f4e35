// Writing a whole buffer to a descriptor, as every file and device writer of
// the program needs it.
#pragma once

#include <sys/types.h>

#include <string_view>

namespace plat {

// Writes every byte of data to fd: at the descriptor's offset when at is
// negative, else from offset at (pwrite). Interrupted writes are taken up
// again. False with errno set on a failure; a write that takes nothing is
// ENOSPC.
bool write_all(int fd, std::string_view data, off_t at = -1);

}  // namespace plat
