// The step trace in a file the user names (TELVIX_TRACE=FILE): each line goes
// out with its LF at once, unbuffered, so that the trace of a program that
// was killed or crashed ends with the step it was in.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace plat {

// A writer of trace lines for Platform::trace, into path: a regular file,
// emptied first, or made with mode 0600. A name that is a symbolic link, a
// FIFO or a device is refused without waiting on it. An empty function, with
// the path and the system's reason in error, when the file cannot be had. A
// line that cannot be written is lost; the trace never stops the program.
std::function<void(std::string_view line)> open_trace_file(const std::string& path, std::string& error);

}  // namespace plat
