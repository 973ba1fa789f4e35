// The command line: what the user asked for, read with getopt_long and
// nothing else done. main() acts on it.
#pragma once

#include <string>

#include "platform/ports.h"

namespace cli {

struct Options {
    enum class Action { Run, Help, Version, Usage } action = Action::Run;
    std::string device;   // -d/--device: the modem device for this run
    std::string dir;      // -C/--dir: the working directory
    bool demo = false;    // -D/--demo: a simulated modem in a directory of its own
    std::string error;    // Usage: what was wrong, for standard error
};

// Reads argv (argv[0] is the program's name). Messages are not printed:
// an unknown option, a missing argument, a stray word or options that do not
// go together give Action::Usage with the message in error.
Options parse_options(int argc, char* const argv[]);

// The usage text, and the one line of --version.
const char* usage_text();

// What --help prints: the usage text with what the ports stand for on this
// machine, the serial devices it has and how to use another device, once
// (--device) or for good (TELVIX_COM1 in the shell's profile).
std::string help_text(const plat::PortGuide& guide);
const char* version_line();

// The exit status of a usage error (EX_USAGE).
constexpr int EXIT_USAGE = 64;

}  // namespace cli
