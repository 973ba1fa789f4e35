// The one place where the real machine is put under the program: the
// terminal (input, display, waiter), the system clock, the files of the
// working directory, the serial line, the command runner and the end of the
// program. Nothing else constructs them.
#pragma once

#include <string>
#include <vector>

namespace plat::wiring {

// Registers every real platform object in plat::platform(). The files are
// those of the working directory, the title image also looked for at
// title_places (cli/title_files.h) when there are any. The end of the
// program releases the serial line, restores the terminal (keeping the last
// screen's text readable after a problem) and exits with the status. False
// with a reason when there is no usable terminal; then nothing is
// registered.
bool install(std::string& error, std::vector<std::string> title_places = {});

}  // namespace plat::wiring
