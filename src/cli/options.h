// The command line: what the user asked for, read with getopt_long and
// nothing else done. main() acts on it.
#pragma once

#include <optional>
#include <string>

#include "platform/ports.h"

namespace cli {

struct Options {
    enum class Action { Run, Help, Version, Usage, Import, Export } action = Action::Run;
    std::string device;   // -d/--device: the modem device for this run
    std::string dir;      // -C/--dir: the working directory
    bool demo = false;    // -D/--demo: a simulated modem in a directory of its own
    std::string import_file;            // --import: contacts into the list ("-": standard input)
    std::string export_file;            // --export: the list as .vcf or .csv
    bool dry_run = false;               // --dry-run: an import that writes nothing
    std::string international_prefix;   // --international-prefix: dialed for a leading "+"
    std::string error;    // Usage: what was wrong, for standard error
};

// Reads argv (argv[0] is the program's name). Messages are not printed:
// an unknown option, a missing argument, a stray word or options that do not
// go together give Action::Usage with the message in error.
Options parse_options(int argc, char* const argv[]);

// The format of an export by the file's name: .vcf (or .vcard) and .csv,
// in capitals or small letters.
enum class ExportFormat { VCard, Csv };
std::optional<ExportFormat> export_format_of(const std::string& path);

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
