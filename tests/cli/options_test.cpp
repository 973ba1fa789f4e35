// The command line as a table: each argv gives one action, the values taken
// and, for a usage error, the message.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "cli/options.h"

namespace {

using Action = cli::Options::Action;

// The words are copied into strings because parse_options takes writable char pointers, as main
// has them. The program name goes in front, since argument reading starts at argv[1];
// parse({"-h"}) therefore passes a count of 2. The strings are gone when this returns, so what a
// test reads from the Options must not point into them.
cli::Options parse(std::initializer_list<const char*> words) {
    std::vector<std::string> kept{"telvix"};
    kept.insert(kept.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // Pointers are taken after the last insert. Growing the vector later would move the strings
    // and leave argv pointing at freed memory.
    for (std::string& w : kept) argv.push_back(w.data());
    // The count passed on leaves this null out, so argv[argc] is null just as the language
    // promises for main.
    argv.push_back(nullptr);
    return cli::parse_options(static_cast<int>(kept.size()), argv.data());
}

// The initializer_list does not own its words. Their arrays live as long as the cases array
// because the rows are braced straight into it; a row copied into a longer-lived container, or a
// std::vector<Case> filled from braces, would be left with a dangling argv.
struct Case {
    std::initializer_list<const char*> argv;
    Action action;
    // Compared for Run rows only, so the other rows leave them empty even where their argv names a
    // device.
    std::string device, dir;
    bool demo;
    std::string error;   // part of the message, for Usage
};

TEST(Options, EachCommandLineGivesItsActionAndValues) {
    // A long option may be shortened while one name fits: --he can only be --help, but --de fits
    // both --device and --demo. In a cluster of short options, one that takes a value takes the
    // rest of the word, so -d/dev/ttyACM0 is a device, while -D takes none and the x of -Dx is
    // read as a further option.
    const Case cases[] = {
        {{}, Action::Run, "", "", false, ""},
        {{"-h"}, Action::Help, "", "", false, ""},
        {{"--help"}, Action::Help, "", "", false, ""},
        {{"--he"}, Action::Help, "", "", false, ""},   // an unambiguous prefix
        {{"-V"}, Action::Version, "", "", false, ""},
        {{"--version"}, Action::Version, "", "", false, ""},
        // help wins wherever it stands, over the others and over conflicts
        {{"-d", "/dev/x", "--help"}, Action::Help, "", "", false, ""},
        {{"-D", "-d", "/dev/x", "-V"}, Action::Version, "", "", false, ""},
        {{"-d", "/dev/ttyACM0"}, Action::Run, "/dev/ttyACM0", "", false, ""},
        {{"-d/dev/ttyACM0"}, Action::Run, "/dev/ttyACM0", "", false, ""},
        {{"--device", "/tmp/modem"}, Action::Run, "/tmp/modem", "", false, ""},
        {{"--device=/tmp/modem"}, Action::Run, "/tmp/modem", "", false, ""},
        {{"-C", "phones"}, Action::Run, "", "phones", false, ""},
        {{"--dir=/srv/phones", "-d", "/dev/ttyS1"}, Action::Run, "/dev/ttyS1", "/srv/phones", false, ""},
        {{"-D"}, Action::Run, "", "", true, ""},
        {{"--demo"}, Action::Run, "", "", true, ""},
        // the last of a repeated option counts
        {{"-d", "/dev/a", "-d", "/dev/b"}, Action::Run, "/dev/b", "", false, ""},
        // a device or directory that looks like an option is still one
        {{"-d", "-V"}, Action::Run, "-V", "", false, ""},

        {{"-x"}, Action::Usage, "", "", false, "invalid option -- 'x'"},
        {{"-Dx"}, Action::Usage, "", "", false, "invalid option -- 'x'"},
        {{"--frobnicate"}, Action::Usage, "", "", false, "unrecognized option '--frobnicate'"},
        {{"--de"}, Action::Usage, "", "", false, "option '--de' is ambiguous"},
        {{"--demo=yes"}, Action::Usage, "", "", false, "option '--demo' doesn't allow an argument"},
        {{"-d"}, Action::Usage, "", "", false, "option requires an argument -- 'd'"},
        {{"--device"}, Action::Usage, "", "", false, "option '--device' requires an argument"},
        {{"--dir"}, Action::Usage, "", "", false, "option '--dir' requires an argument"},
        {{"--device="}, Action::Usage, "", "", false, "the device may not be empty"},
        {{"-C", ""}, Action::Usage, "", "", false, "the directory may not be empty"},
        {{"phones.dat"}, Action::Usage, "", "", false, "unexpected argument 'phones.dat'"},
        {{"-D", "extra"}, Action::Usage, "", "", false, "unexpected argument 'extra'"},
        // -- ends the options; what follows is a stray word all the same
        {{"--", "-h"}, Action::Usage, "", "", false, "unexpected argument '-h'"},
        {{"--demo", "-d", "/dev/ttyS0"}, Action::Usage, "", "", false, "takes no --device"},
        {{"-C", "/tmp", "-D"}, Action::Usage, "", "", false, "takes no --dir"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* w : c.argv) line += std::string(" ") + w;
        // The trace is printed with each failure up to the end of this turn of the loop, so a
        // failing row shows as the command line it stands for, such as "telvix -d /dev/a -d
        // /dev/b".
        SCOPED_TRACE("telvix" + line);
        const cli::Options o = parse(c.argv);
        EXPECT_EQ(o.action, c.action);
        if (c.action == Action::Usage) {
            // Part of the message is enough, which leaves its surrounding wording free. A Usage
            // row must give some text here, since an empty string is found in any message and
            // would check nothing.
            EXPECT_NE(o.error.find(c.error), std::string::npos) << o.error;
            continue;
        }
        // Reached by Help and Version too: a conflict that they override, as in -D -d /dev/x -V,
        // must leave no message behind.
        EXPECT_EQ(o.error, "");
        // What the options before --help or --version left in the values is not laid down.
        if (c.action != Action::Run) continue;
        EXPECT_EQ(o.device, c.device);
        EXPECT_EQ(o.dir, c.dir);
        EXPECT_EQ(o.demo, c.demo);
    }
}

TEST(Options, ImportAndExportTakeTheirFileAndOnlyTheOptionsThatGoWithThem) {
    // A table of its own, since these rows look at other members of Options than the ones above.
    // The same rule on the lifetime of argv holds.
    struct Contacts {
        std::initializer_list<const char*> argv;
        Action action;
        // An empty string stands for an option not given: an import row expects no export file,
        // and the other way round.
        std::string import_file, export_file, prefix;
        bool dry_run;
        std::string error;
    };
    // A lone - is accepted as the file to import. The ending of an export file is compared without
    // regard to case, so out.VCF passes, but .csv with nothing before it is refused. --i is
    // ambiguous because --import and --international-prefix both begin with it.
    const Contacts cases[] = {
        {{"--import", "phone.vcf"}, Action::Import, "phone.vcf", "", "", false, ""},
        {{"--import=-", "--dry-run", "-C", "x"}, Action::Import, "-", "", "", true, ""},
        {{"--import", "a.csv", "--international-prefix", "011"}, Action::Import, "a.csv", "", "011", false, ""},
        {{"--export", "out.VCF"}, Action::Export, "", "out.VCF", "", false, ""},
        {{"--export", "out.csv"}, Action::Export, "", "out.csv", "", false, ""},
        {{"--import", "a.vcf", "--help"}, Action::Help, "", "", "", false, ""},
        {{"--import", ""}, Action::Usage, "", "", "", false, "the file to import may not be empty"},
        {{"--import"}, Action::Usage, "", "", "", false, "option '--import' requires an argument"},
        {{"--export", "out.txt"}, Action::Usage, "", "", "", false, "must end in .vcf or .csv"},
        {{"--export", ".csv"}, Action::Usage, "", "", "", false, "must end in .vcf or .csv"},
        {{"--import", "a", "--export", "b.csv"}, Action::Usage, "", "", "", false, "one at a time"},
        {{"--import", "a", "--demo"}, Action::Usage, "", "", "", false, "--demo has a list of its own"},
        {{"--export", "b.vcf", "-d", "/dev/ttyS0"}, Action::Usage, "", "", "", false, "take no --device"},
        {{"--dry-run"}, Action::Usage, "", "", "", false, "--dry-run goes with --import"},
        {{"--export", "b.vcf", "--dry-run"}, Action::Usage, "", "", "", false, "--dry-run goes with --import"},
        {{"--international-prefix", "00"}, Action::Usage, "", "", "", false, "goes with --import"},
        {{"--import", "a", "--international-prefix", "+"}, Action::Usage, "", "", "", false,
         "the international prefix must be digits"},
        {{"--import", "a", "--international-prefix="}, Action::Usage, "", "", "", false,
         "the international prefix must be digits"},
        {{"--i", "a"}, Action::Usage, "", "", "", false, "ambiguous"},
    };
    for (const Contacts& c : cases) {
        std::string line;
        for (const char* w : c.argv) line += std::string(" ") + w;
        SCOPED_TRACE("telvix" + line);
        const cli::Options o = parse(c.argv);
        EXPECT_EQ(o.action, c.action);
        if (c.action == Action::Usage) {
            // As above, a row for a usage error needs a text that is not empty.
            EXPECT_NE(o.error.find(c.error), std::string::npos) << o.error;
            continue;
        }
        // The Help row does name a file to import, yet expects an empty one; leaving here keeps
        // the values unchecked when help wins.
        if (c.action == Action::Help) continue;
        EXPECT_EQ(o.import_file, c.import_file);
        EXPECT_EQ(o.export_file, c.export_file);
        // The prefix stays text, so that leading zeros and the difference between "011" and "11"
        // are kept.
        EXPECT_EQ(o.international_prefix, c.prefix);
        EXPECT_EQ(o.dry_run, c.dry_run);
    }
}

TEST(Options, TheTextsNameTheProgramItsVersionAndTheDemo) {
    const std::string version = cli::version_line();
    EXPECT_NE(version.find("telvix"), std::string::npos);
    EXPECT_NE(version.find("2.1"), std::string::npos);
    // The first newline must also be the last character. A text without a newline fails, and so
    // does one with a second line.
    EXPECT_EQ(version.find('\n'), version.size() - 1) << "one line";
    const std::string usage = cli::usage_text();
    // The entries with a space in them are whole example commands, so the usage text must show
    // these uses as well as name the options.
    for (const char* o : {"--device", "--dir", "--demo", "--help", "--version", "telvix --demo", "--import",
                          "--export", "--dry-run", "--international-prefix", "telvix --import contacts.vcf"})
        EXPECT_NE(usage.find(o), std::string::npos) << o;
}

}  // namespace

namespace {

// --help says what the ports are on this machine, which serial devices it
// has, and how to use another device once and for good, with a USB modem's
// stable name in the examples when there is one.
TEST(Options, HelpNamesThePortsTheDevicesAndHowToUseAnother) {
    plat::PortGuide vm;
    // The third member gives what the device is in use for and the fourth what is wrong with it.
    // No devices are set, which is what the "none" line of the help comes from.
    vm.ports = {plat::PortGuide::Port{"/dev/ttyS0", "", "the system console", ""},
                plat::PortGuide::Port{"/dev/ttyS1", "", "", "not found"}};
    plat::PortGuide usb = vm;
    // The braces replace the whole port, so the system console's text goes with the old device.
    // Port 2 is still the copied /dev/ttyS1.
    usb.ports[0] = {"/dev/ttyACM0", "TELVIX_COM1", "", ""};
    // Each device is a path and its stable name, empty where it has none. The second one's name is
    // expected in both example commands in place of /dev/ttyACM0.
    usb.devices = {{"/dev/ttyS0", ""}, {"/dev/ttyACM0", "/dev/serial/by-id/usb-Acme_56K-if00"}};
    struct Case {
        const char* what;
        plat::PortGuide guide;
        // Pieces to be found anywhere in the help. One that spans two lines also fixes that they
        // follow each other directly.
        std::vector<std::string> lines;
    } cases[] = {
        {"a virtual machine without a modem", vm,
         {"  port 1  /dev/ttyS0: the system console, never taken as the modem\n",
          "  port 2  /dev/ttyS1: not found\n",
          "Serial devices found here (a USB modem is ttyACM or ttyUSB):\n  none\n",
          "Another device for one run:   telvix --device /dev/ttyACM0\n",
          "For good, in ~/.profile:      export TELVIX_COM1=/dev/ttyACM0\n"}},
        {"a USB modem", usb,
         {"  port 1  /dev/ttyACM0 (from TELVIX_COM1)\n",
          "  /dev/ttyS0\n  /dev/ttyACM0  /dev/serial/by-id/usb-Acme_56K-if00\n",
          "telvix --device /dev/serial/by-id/usb-Acme_56K-if00\n",
          "export TELVIX_COM1=/dev/serial/by-id/usb-Acme_56K-if00\n"}},
    };
    for (const Case& c : cases) {
        const std::string help = cli::help_text(c.guide);
        // 43 is the length of the closing text, its two newlines included, and has to change with
        // it. A help text shorter than that makes the subtraction wrap and substr throw, which
        // fails the test.
        EXPECT_EQ(help.substr(help.size() - 43), "\nTo try it without a modem:  telvix --demo\n") << c.what;
        for (const std::string& line : c.lines) EXPECT_NE(help.find(line), std::string::npos) << c.what << ": " << line;
    }
}

}  // namespace
