// Rows 24 and 25 of the configuration screen while it is up: what ports 1
// and 2 stand for on this machine, the serial devices it has, how to use
// another device, and the demo for trying the program without a modem.
#pragma once

#include <array>
#include <string>

#include "platform/ports.h"

namespace app {

// The two rows, each at most 80 characters, starting with a blank.
std::array<std::string, 2> port_help_rows(const plat::PortGuide& guide);

}  // namespace app
