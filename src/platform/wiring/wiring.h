// The one place where the real machine is put under the program: the
// terminal (input, display, waiter), the system clock, the files of the
// working directory, the serial line, the command runner and the end of the
// program. Nothing else constructs them.
#pragma once

#include <string>

namespace plat::wiring {

// Registers every real platform object in plat::platform(). The files are
// those of the working directory (a caller that looks for some of them
// elsewhere wraps platform().files afterwards). The end of the program
// releases the serial line, restores the terminal (keeping the last screen's
// text readable after a problem) and exits with the status. False with a
// reason when there is no usable terminal; then nothing is registered.
bool install(std::string& error);

// Sends the step trace (Platform::trace) to the file at path; false with the
// reason when it cannot be written there.
bool trace_to(const std::string& path, std::string& error);

}  // namespace plat::wiring
