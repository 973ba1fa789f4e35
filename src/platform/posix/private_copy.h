// Private copies of files for other programs to read: a file in a directory
// of its own (mode 0700, the file 0600), made new where the user's own
// temporary files go, removed when it is done with and when the program
// ends. One left by a process that was killed is removed by the next copy.
#pragma once

#include <memory>
#include <string>

#include "platform/ports.h"

namespace plat {

// Where private copies go: $XDG_RUNTIME_DIR when it is a directory of the
// user's that nobody else may enter, else $TMPDIR when it names a
// directory, else /tmp.
std::string private_copy_base();

// A new private copy named name (a bare file name) under base; throws
// Failure when it cannot be made.
std::unique_ptr<FilePort::PrivateCopy> make_private_copy(const std::string& base, const std::string& name);

// The directory name of a private copy made by process pid starts so.
std::string private_copy_prefix(long pid);

}  // namespace plat
