// The program as a command: --help and --version without a terminal, a
// usage error, the working directory chosen when started elsewhere, the
// title image from the sources for the program of the build tree, and
// --device.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "e2e/plain_run.h"
#include "e2e/workdir.h"

namespace fs = std::filesystem;
using e2e::Ran;
using e2e::run_plain;

namespace {

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

// Binary mode keeps the CR LF line ends as they are in the file. A file that cannot be opened
// gives an empty string, so the comparison fails instead of throwing.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CommandLine, HelpAndVersionWithoutATerminalWriteNoFile) {
    // One directory to start in and one as HOME, both empty; the names() checks at the end show
    // that no run wrote to either.
    e2e::WorkDir start, home;
    const std::vector<std::string> env{"HOME=" + home.path, "TELVIX_COM1=/dev/ttyACM7"};
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> says;
    };
    // The first case takes port 1 from the environment, and the second shows --device overriding
    // it, for both ports. The expected lines say "not found", so neither device may exist on the
    // machine running the test.
    const Case cases[] = {
        {{"--help"},
         {"Usage: telvix", "--device", "--dir", "--demo", "telvix --demo", "  port 1  /dev/ttyACM7 (from TELVIX_COM1): not found\n",
          "Serial devices found here", "Another device for one run:   telvix --device ",
          "For good, in ~/.profile:      export TELVIX_COM1="}},
        {{"--device", "/dev/ttyUSB9", "--help"}, {"  port 1  /dev/ttyUSB9 (from --device): not found\n",
                                                  "  port 2  /dev/ttyUSB9 (from --device): not found\n"}},
        {{"-h"}, {"Usage: telvix"}},
        {{"--version"}, {"telvix", "2.1"}},
        {{"-V"}, {"telvix", "2.1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Ran r = run_plain(c.args, start.path, env);
        EXPECT_EQ(r.status, 0) << r.err;
        for (const std::string& s : c.says) EXPECT_TRUE(contains(r.out, s)) << s << "\n" << r.out;
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(contains(r.out, "\x1b")) << "no terminal control";
        if (c.args[0] == "-V") {
            // The first newline must also be the last byte. Empty output would pass this too, as
            // size() - 1 then wraps to npos, but the strings looked for above rule that out.
            EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line";
        }
    }
    EXPECT_TRUE(start.names().empty());
    EXPECT_TRUE(home.names().empty());
}

TEST(CommandLine, AUsageErrorSaysWhatAndEndsWith64) {
    e2e::WorkDir start, home;
    const std::vector<std::string> env{"HOME=" + home.path, "TERM=xterm-256color"};
    // In turn: an unknown long option, an unknown short one, an option without its value, an
    // argument that is no option, and two options that do not go together.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--frobnicate"}, {"-x"}, {"--device"}, {"stray"}, {"--demo", "--dir", "/tmp"}}) {
        SCOPED_TRACE(args[0]);
        const Ran r = run_plain(args, start.path, env);
        // 64 is EX_USAGE in sysexits.h.
        EXPECT_EQ(r.status, 64);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(contains(r.err, "telvix: ")) << r.err;
        EXPECT_TRUE(contains(r.err, "Try 'telvix --help'")) << r.err;
        if (args[0] == "--frobnicate") {
            EXPECT_TRUE(contains(r.err, "'--frobnicate'")) << r.err;
        }
    }
    EXPECT_TRUE(start.names().empty());
    EXPECT_TRUE(home.names().empty());
}

// Started in an empty directory: the first-start configuration, its file in
// the data directory below HOME, private to the user, and nothing in the
// directory it was started from. The next start from elsewhere finds it.
TEST(CommandLine, StartedAnywhereItWorksInTheDataDirectory) {
    // The first run starts in start and the second in other; home is shared, so it is the only way
    // the configuration can pass from one to the other.
    e2e::WorkDir start, home, other;
    e2e::Options opts;
    opts.cwd = start.path;
    opts.env = {{"HOME", home.path}, {"XDG_DATA_HOME", ""}};
    {
        // This session lives in its own block, so it is over before its file is read and the
        // second one starts.
        e2e::Session s(e2e::binary("telvix"), opts);
        ASSERT_TRUE(s.wait_text(10, "Configure The Telvix"));
        EXPECT_EQ(s.text(7, 77, 4), "(TM)") << "the title image of the sources\n" << s.dump();
        // Row and column where the cursor rests at each stop. Waiting for it there before each
        // Enter keeps a key from arriving while the previous field is still active. Nothing else
        // is typed, so the file checked below holds the values the screen offered.
        for (const auto& field : {std::pair{13, 58}, {15, 56}, {17, 59}, {20, 44}}) {
            const int row = field.first, col = field.second;
            ASSERT_TRUE(s.wait_until([&s, row = row, col = col] { return s.cursor_row() == row && s.cursor_col() == col; }, "a field"));
            s.type(e2e::keys::Enter);
        }
        ASSERT_TRUE(s.wait_text(22, " Total entries: 1 "));
        EXPECT_TRUE(e2e::esc_ends(s));
    }
    const std::string data = home.path + "/.local/share/telvix";
    EXPECT_EQ(slurp(data + "/telvix.cnf"), "1\r\n300\r\nTYPE\r\nT\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(data.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions: all
    // for the owner, none for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(start.names().empty());

    // Only the starting directory changes; HOME stays. Reaching the entry count without answering
    // the configuration screen shows that the saved file was found.
    opts.cwd = other.path;
    e2e::Session s(e2e::binary("telvix"), opts);
    ASSERT_TRUE(s.wait_text(22, " Total entries: 1 ")) << "no configuration the second time";
    EXPECT_TRUE(e2e::esc_ends(s));
    EXPECT_TRUE(other.names().empty());
}

// --dir names the directory, made by nobody; a missing one ends at once.
TEST(CommandLine, DirOptionNamesTheWorkingDirectory) {
    e2e::WorkDir start, home, phones;
    phones.write("telvix.cnf", "1\r\n2400\r\nTYPE\r\nT\r\n");
    // An entry is three lines: name, note and number. Seeing "Zed" on the screen proves that this
    // file was read.
    phones.write("telvix.dat", "Zed\r\nnote\r\n555-0199\r\n");
    e2e::Options opts;
    opts.cwd = start.path;
    // The short form of --dir; the long form is used for the missing directory below.
    opts.args = {"-C", phones.path};
    opts.env = {{"HOME", home.path}};
    {
        e2e::Session s(e2e::binary("telvix"), opts);
        ASSERT_TRUE(s.wait_text(12, "Zed", 4));
        EXPECT_TRUE(e2e::esc_ends(s));
    }
    EXPECT_TRUE(start.names().empty());
    // Naming a directory also keeps the default data directory from being made below HOME.
    EXPECT_TRUE(home.names().empty());

    const Ran r = run_plain({"--dir", start.at("missing")}, start.path, {"HOME=" + home.path, "TERM=xterm"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, start.at("missing") + ": No such file or directory")) << r.err;
    // The missing directory must not be created by the failed start.
    EXPECT_TRUE(start.names().empty());
}

// No title image anywhere: the wrong-directory screen, and on standard
// error every path that was tried.
TEST(CommandLine, NoTitleImageAnywhereNamesThePathsTried) {
    e2e::WorkDir start, home;
    e2e::Options opts;
    opts.cwd = start.path;
    // TELVIX_DATADIR names a directory that does not exist. It must still appear among the paths
    // tried, next to the data directory below HOME.
    opts.env = {{"HOME", home.path}, {"TELVIX_DATADIR", start.at("no-data")}};
    e2e::Session s(e2e::binary("telvix"), opts);
    EXPECT_EQ(s.wait_exit(), 2) << s.dump();
    EXPECT_TRUE(contains(s.output(), "PROBLEM!  You are either in the wrong"));
    const std::string data = home.path + "/.local/share/telvix";
    const std::string& out = s.output();
    const size_t note = out.find("telvix: TELVIX21.BSV: not found");
    ASSERT_NE(note, std::string::npos) << out;
    // Cuts out the one line that starts with the note, so both paths must stand on that line and
    // not just somewhere in the output. If no newline follows, substr takes the rest.
    const std::string line = out.substr(note, out.find('\n', note) - note);
    EXPECT_TRUE(contains(line, data + "/TELVIX21.BSV")) << line;
    EXPECT_TRUE(contains(line, start.at("no-data") + "/TELVIX21.BSV")) << line;
    EXPECT_TRUE(start.names().empty());
}

// A problem screen that ends the program leaves one line naming the file
// and the cause.
TEST(CommandLine, AProblemScreenSaysTheFileAndTheCauseOnStandardError) {
    e2e::WorkDir work;
    work.write("telvix.cnf", "1\r\n2400\r\nTYPE\r\nT\r\n");
    // Adams fills three lines and Baker has only a name: 3 + 1 = 4 lines, which is not a multiple
    // of three.
    work.write("telvix.dat", "Adams\r\na\r\n555-1\r\nBaker\r\n");
    // With the image in place, the start cannot end with status 2 for a missing title image before
    // the phone file is read.
    fs::copy_file(std::string(TELVIX_SOURCE_DIR) + "/data/TELVIX21.BSV", work.at("TELVIX21.BSV"));
    e2e::Options opts;
    // No --dir is given: the program works in the directory it is started in, which holds its
    // files, and the note is expected to name it.
    opts.cwd = work.path;
    e2e::Session s(e2e::binary("telvix"), opts);
    EXPECT_EQ(s.wait_exit(), 3) << s.dump();
    EXPECT_TRUE(contains(s.output(), "telvix: telvix.dat: 4 lines, not a whole number of entries (in " + work.path +
                                         ")\r\n"))
        << s.output().substr(s.output().size() > 300 ? s.output().size() - 300 : 0);
}

// A working directory whose name holds an OSC title sequence and a screen
// clear: the note on standard error names it with its controls escaped, and
// no byte of them reaches the terminal raw.
TEST(CommandLine, AProblemExitShowsTheDirectorysControlCharactersEscaped) {
    e2e::WorkDir top;
    const std::string name = "x\x1b]0;owned\x07\x1b[2Jy";
    const std::string work = top.at(name);
    fs::create_directory(work);
    const auto put = [&](const std::string& file, const std::string& bytes) {
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before the program starts.
        std::ofstream(work + "/" + file, std::ios::binary) << bytes;
    };
    put("telvix.cnf", "1\r\n2400\r\nTYPE\r\nT\r\n");
    put("telvix.dat", "Adams\r\na\r\n555-1\r\nBaker\r\n");
    fs::copy_file(std::string(TELVIX_SOURCE_DIR) + "/data/TELVIX21.BSV", work + "/TELVIX21.BSV");
    e2e::Options opts;
    opts.cwd = work;
    e2e::Session s(e2e::binary("telvix"), opts);
    EXPECT_EQ(s.wait_exit(), 3) << s.dump();
    const std::string& out = s.output();
    const size_t note = out.find("telvix: telvix.dat: 4 lines");
    ASSERT_NE(note, std::string::npos) << out;
    // Taken up to CR LF, so the comparison below covers the whole line and nothing can follow the
    // closing bracket unnoticed.
    const std::string line = out.substr(note, out.find("\r\n", note) - note);
    // ESC is shown as \e and BEL as \x07, while the printable characters around them stay as they
    // are.
    EXPECT_EQ(line, "telvix: telvix.dat: 4 lines, not a whole number of entries (in " + top.path +
                        "/x\\e]0;owned\\x07\\e[2Jy)");
    // The first "]0;owned" must be the one inside the escaped text, two characters after its
    // backslash. A raw copy sent earlier would be found first and give a smaller position.
    EXPECT_EQ(out.find("]0;owned"), out.find("\\e]0;owned") + 2) << "the title sequence went out raw";
    // The trailing y ties this to the directory's name; a screen clear of the program's own does
    // not count unless a y follows it.
    EXPECT_EQ(out.find("\x1b[2Jy"), std::string::npos);
}

// --device: the call goes through the device named, over the settings'
// port and TELVIX_COM1.
TEST(CommandLine, DeviceOptionDialsThroughThatDevice) {
    e2e::WorkDir dir, work;
    fs::create_directory(dir.at("locks"));
    const std::string link = dir.at("modem");
    e2e::ModemSim sim(link, dir.at("received"), "CONNECT", 200);
    // The program is started only once the simulator is ready, as it dials through the simulator's
    // link.
    ASSERT_TRUE(sim.wait_ready());
    work.write("telvix.cnf", "1\r\n2400\r\nTYPE\r\nT\r\n");
    work.write("telvix.dat", "Test line\r\nthe simulator\r\n555-0123\r\n");
    e2e::Options opts;
    opts.cwd = work.path;
    opts.args = {"--device", link};
    // TELVIX_COM1 names a path where there is no device, so the call can connect only if --device
    // wins over it.
    opts.env = {{"TELVIX_COM1", dir.at("not-this-one")}, {"TELVIX_LOCKDIR", dir.at("locks")}};
    e2e::Session s(e2e::binary("telvix"), opts);
    ASSERT_TRUE(s.wait_text(10, "ENTER=dial  F1=options  ESC=done"));
    s.type(e2e::keys::Enter);
    // Dialing and connecting take time, hence the limit of 20 seconds.
    ASSERT_TRUE(s.wait_text(25, "Call timer: ", 2, 20000));
    s.type(e2e::keys::Esc);
    // Back at the list the call is over, so what the simulator received is read only now.
    ASSERT_TRUE(s.wait_text(10, "ENTER=dial  F1=options  ESC=done", 0, 10000));
    const std::string received = dir.read("received");
    // The dial command and the last digits are looked for separately, so the test does not fix how
    // the rest of 555-0123 is sent.
    EXPECT_TRUE(contains(received, "ATDT") && contains(received, "0123")) << received;
    EXPECT_TRUE(e2e::esc_ends(s));
}

}  // namespace
