/*
 * Turns the command line into an Options value and builds the usage, help and version texts.
 * parse_options first collects what was given, then checks the combinations once the loop is over,
 * so the order of the options does not matter to those checks. Nothing is printed here: a mistake
 * comes back as an Options with the Usage action and a message. As getopt's own messages are
 * switched off, long_option_trouble works out again why a long option was refused.
 */
#include "cli/options.h"

#include <getopt.h>

#include <string>

#include "app/contacts/contacts.h"
#include "app/contacts/text.h"

namespace cli {

namespace {

// Shared by usage_text and help_text. The closing blank line is needed because another section
// follows directly in both: the contacts examples in one, the ports in the other.
const char* const USAGE_HEAD =
    "Usage: telvix [OPTION]...\n"
    "The Telvix: a full-screen telephone dialer for a text terminal. It keeps a\n"
    "phone list, dials through a Hayes modem on a serial line, redials busy\n"
    "lines, times the call and keeps a call log.\n"
    "\n"
    "  -d, --device PATH   use the modem on PATH for this run, whatever the\n"
    "                      settings and TELVIX_COM1/TELVIX_COM2 say\n"
    "  -C, --dir DIR       keep the phone list, settings and log in DIR\n"
    "  -D, --demo          try every screen without a modem: a simulated modem\n"
    "                      answers busy, no answer, no dial tone, then the call,\n"
    "                      with a sample list of its own (your own list, settings\n"
    "                      and log are not touched)\n"
    "      --import FILE   add the contacts of FILE (vCard or CSV, as phones and\n"
    "                      mail programs export them; - for standard input) to\n"
    "                      the phone list, and say what became of them\n"
    "      --dry-run       with --import: say the same, write nothing\n"
    "      --international-prefix DIGITS\n"
    "                      with --import: dial numbers written +49 ... with\n"
    "                      DIGITS first (00 in most countries, 011 from North\n"
    "                      America); without it they are left out\n"
    "      --export FILE   write the phone list to FILE, as vCard (.vcf) or CSV\n"
    "                      (.csv)\n"
    "  -h, --help          show this text and end\n"
    "  -V, --version       show the version and end\n"
    "\n"
    "Files: telvix.cnf (settings), telvix.dat (phone list), telvix.log (call\n"
    "log), TELVIX21.BSV (title image). They are used in the current directory\n"
    "when it holds any of them, else in $XDG_DATA_HOME/telvix\n"
    "(~/.local/share/telvix), which is made at the first start; the demo uses\n"
    "its demo/ subdirectory.\n"
    "\n";

const char* const DEMO_LINE = "To try it without a modem:  telvix --demo\n";

const char* const CONTACTS_LINES =
    "To bring the contacts of your phone (exported from its contacts app as a\n"
    "\"contacts.vcf\" file and copied over):\n"
    "  telvix --import contacts.vcf --international-prefix 00 --dry-run\n"
    "  telvix --import contacts.vcf --international-prefix 00\n"
    "  telvix\n"
    "\n";

const char* const VERSION = "telvix (The Telvix) 2.1\n";

// The long options without a short form.
enum LongOnly { IMPORT = 1000, EXPORT, DRY_RUN, PREFIX };

// The last field is what getopt_long returns. The values from IMPORT on start at 1000, beyond the
// range of a character, so they cannot clash with a short letter. The row of nulls ends the table
// for getopt_long and for the loop in long_option_trouble.
const option LONG_OPTIONS[] = {
    {"device", required_argument, nullptr, 'd'},
    {"dir", required_argument, nullptr, 'C'},
    {"demo", no_argument, nullptr, 'D'},
    {"import", required_argument, nullptr, IMPORT},
    {"export", required_argument, nullptr, EXPORT},
    {"dry-run", no_argument, nullptr, DRY_RUN},
    {"international-prefix", required_argument, nullptr, PREFIX},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// Starts from a fresh Options, so whatever was parsed before the mistake is dropped.
Options usage(std::string why) {
    Options o;
    o.action = Options::Action::Usage;
    o.error = std::move(why);
    return o;
}

bool is_long(const std::string& written) { return written.rfind("--", 0) == 0; }

// Why getopt_long refused a long option: unknown, ambiguous, or given an
// argument it does not take.
std::string long_option_trouble(const std::string& written) {
    // written must begin with "--". For "--dry-run=1" the equals sign is at 9, so the name is the
    // 7 characters from position 2, "dry-run".
    const size_t eq = written.find('=');
    const std::string name = written.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    int matches = 0;
    const option* match = nullptr;
    for (const option* o = LONG_OPTIONS; o->name; ++o) {
        // getopt_long accepts shortened names, so the matching goes by prefix here too: "--d" fits
        // device, dir, demo and dry-run and is ambiguous, while "--ex" fits export alone.
        if (std::string(o->name).rfind(name, 0) != 0) continue;
        // A name written in full settles the matter, whatever prefix matches were counted before
        // it.
        if (name == o->name) {
            matches = 1;
            match = o;
            break;
        }
        ++matches;
        match = o;
    }
    if (matches > 1) return "option '--" + name + "' is ambiguous";
    // The message gives the full name even for a shortened one: "--dem=1" is reported as '--demo'.
    if (matches == 1 && eq != std::string::npos && match->has_arg == no_argument)
        return std::string("option '--") + match->name + "' doesn't allow an argument";
    return "unrecognized option '" + written + "'";
}

}  // namespace

std::optional<ExportFormat> export_format_of(const std::string& path) {
    const auto ends = [&](const char* ext) {
        const std::string e(ext);
        // The path must be longer than the ending, which also keeps the subtraction from wrapping
        // below zero. ".vcf" alone has no format; "a.VCF" has one, as case is ignored.
        return path.size() > e.size() && contacts::text::iequals(std::string_view(path).substr(path.size() - e.size()), e);
    };
    if (ends(".vcf") || ends(".vcard")) return ExportFormat::VCard;
    if (ends(".csv")) return ExportFormat::Csv;
    return std::nullopt;
}

const char* usage_text() {
    // Static, so that the pointer handed out stays valid after the return; the text is put
    // together at the first call.
    static const std::string text = std::string(USAGE_HEAD) + CONTACTS_LINES + DEMO_LINE;
    return text.c_str();
}

std::string help_text(const plat::PortGuide& guide) {
    std::string text = USAGE_HEAD;
    text += "Ports 1 and 2 of the settings are, on this machine:\n";
    // The guide counts ports from 0 and the settings from 1. The bracket and the remarks appear
    // when their text is not empty, as in "port 1  /dev/ttyUSB0 (from TELVIX_COM1)".
    for (size_t i = 0; i < 2; ++i) {
        const plat::PortGuide::Port& p = guide.ports[i];
        text += "  port " + std::to_string(i + 1) + "  " + p.device;
        if (!p.named_by.empty()) text += " (from " + p.named_by + ")";
        if (!p.refused.empty()) text += ": " + p.refused + ", never taken as the modem";
        if (!p.absent.empty()) text += ": " + p.absent;
        text += "\n";
    }
    text += "Serial devices found here (a USB modem is ttyACM or ttyUSB):\n";
    // The name to show in the examples: a USB modem's stable name first.
    std::string example;
    for (const plat::PortGuide::Device& d : guide.devices) {
        text += "  " + d.path;
        if (!d.by_id.empty()) text += "  " + d.by_id;
        text += "\n";
        // The first USB device supplies the example. Others, such as /dev/ttyS0, are listed but
        // not suggested; without a USB device the example falls back to /dev/ttyACM0.
        const bool usb = d.path.find("/ttyACM") != std::string::npos || d.path.find("/ttyUSB") != std::string::npos;
        if (example.empty() && usb) example = d.by_id.empty() ? d.path : d.by_id;
    }
    if (guide.devices.empty()) text += "  none\n";
    if (example.empty()) example = "/dev/ttyACM0";
    text += "Another device for one run:   telvix --device " + example + "\n";
    text += "For good, in ~/.profile:      export TELVIX_COM1=" + example + "\n";
    text += "\n";
    text += CONTACTS_LINES;
    text += DEMO_LINE;
    return text;
}
const char* version_line() { return VERSION; }

Options parse_options(int argc, char* const argv[]) {
    Options o;
    // Help and version are noted and acted on after the loop, so a mistake in a later option is
    // still reported. prefix_given tells an empty prefix from none, so that an empty one also
    // reaches the validity check.
    bool help = false, version = false, prefix_given = false;
    // getopt keeps its place in globals: 0 starts it afresh (a test parses
    // many command lines), ":" first reports a missing argument as ':', and
    // opterr 0 keeps its own messages off standard error.
    optind = 0;
    opterr = 0;
    // "+": the options end at the first word that is not one.
    const char* const SHORT = "+:d:C:DhV";
    for (;;) {
        int long_index = -1;
        const int c = getopt_long(argc, argv, SHORT, LONG_OPTIONS, &long_index);
        if (c == -1) break;
        // The option as it was written, for the messages.
        const std::string written = optind > 0 && optind <= argc ? argv[optind - 1] : "";
        switch (c) {
        case 'd':
            // An empty value is refused for the device, the directory and both files, because the
            // checks after the loop take an empty string to mean that the option was not given.
            if (!*optarg) return usage("the device may not be empty");
            o.device = optarg;
            break;
        case 'C':
            if (!*optarg) return usage("the directory may not be empty");
            o.dir = optarg;
            break;
        case 'D': o.demo = true; break;
        case IMPORT:
            if (!*optarg) return usage("the file to import may not be empty");
            o.import_file = optarg;
            break;
        case EXPORT:
            if (!*optarg) return usage("the file to export to may not be empty");
            o.export_file = optarg;
            break;
        case DRY_RUN: o.dry_run = true; break;
        case PREFIX:
            o.international_prefix = optarg;
            prefix_given = true;
            break;
        case 'h': help = true; break;
        case 'V': version = true; break;
        case ':':
            if (is_long(written)) return usage("option '" + written + "' requires an argument");
            return usage(std::string("option requires an argument -- '") + static_cast<char>(optopt) + "'");
        // getopt_long returns '?' for an option it refuses, and that ends up here. For a short
        // option the letter is in optopt.
        default:
            if (!is_long(written)) return usage(std::string("invalid option -- '") + static_cast<char>(optopt) + "'");
            return usage(long_option_trouble(written));
        }
    }
    // Parsing stopped at the first word that is not an option, so "telvix list --help" complains
    // about 'list' and does not show the help.
    if (optind < argc) return usage(std::string("unexpected argument '") + argv[optind] + "'");
    // Comes before the combination checks, so --help still works next to options that do not go
    // together. With both given, help wins over version in either order.
    if (help) {
        o.action = Options::Action::Help;
        return o;
    }
    if (version) {
        o.action = Options::Action::Version;
        return o;
    }
    if (o.demo && !o.device.empty()) return usage("--demo brings its own modem: it takes no --device");
    if (o.demo && !o.dir.empty()) return usage("--demo works in a directory of its own: it takes no --dir");
    const bool importing = !o.import_file.empty(), exporting = !o.export_file.empty();
    if (importing && exporting) return usage("--import and --export go one at a time");
    if ((importing || exporting) && o.demo) return usage("--demo has a list of its own: it takes no --import or --export");
    if ((importing || exporting) && !o.device.empty())
        return usage("--import and --export dial nothing: they take no --device");
    if (o.dry_run && !importing) return usage("--dry-run goes with --import");
    if (prefix_given && !importing) return usage("--international-prefix goes with --import");
    if (prefix_given && !contacts::valid_international_prefix(o.international_prefix))
        return usage("the international prefix must be digits (with ~ for a pause), such as 00 or 011, not '" +
                     o.international_prefix + "'");
    // Checked here so that a bad ending is reported before any directory is entered. export_list
    // asks again, with the absolute path, to choose the writer.
    if (exporting && !export_format_of(o.export_file))
        return usage("the file to export to must end in .vcf or .csv, which says its format");
    // One of the two at most is true by now. With neither, the action keeps the default that
    // Options gives it.
    if (importing) o.action = Options::Action::Import;
    if (exporting) o.action = Options::Action::Export;
    return o;
}

}  // namespace cli
