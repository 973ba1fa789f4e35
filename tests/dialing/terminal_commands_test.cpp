// The terminal commands over pipes: the listing's conversion, the key wait,
// and programs run without a shell.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <string>

#include "platform/commands/terminal_commands.h"

namespace {

// Owns both ends of a pipe that stands in for the terminal. An end at -1 is not open, either
// because pipe() failed or because it was closed early, and the destructor leaves it alone.
struct Pipe {
    int r = -1, w = -1;
    Pipe() {
        int fds[2];
        if (::pipe(fds) == 0) {
            r = fds[0];
            w = fds[1];
        }
    }
    ~Pipe() {
        if (r >= 0) ::close(r);
        if (w >= 0) ::close(w);
    }
    void close_write() {
        ::close(w);
        // Forgetting the number keeps the destructor from closing it again, when it may already
        // belong to another open file.
        w = -1;
    }
    std::string drain() {
        // The read below returns 0 only once no write end is open; with this one open the loop
        // would wait forever. A drained pipe therefore takes no more output.
        close_write();
        std::string out;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(r, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
        return out;
    }
};

TEST(TerminalCommands, ListingShowsCodePage437AsUtf8) {
    // Strings, not character pointers: the case with a zero byte has to keep all its three bytes.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain\r\n", "plain\r\n"},
        {" \xCD\xCD\r\n", " \u2550\u2550\r\n"},
        {"Caf\x82 \xB3 \xB0", "Caf\u00E9 \u2502 \u2591"},
        {"tab\there", "tab\there"},
        {"\x1b[2J", "\u2190[2J"},                 // no control sequence reaches the terminal
        {"\x07\x08", "\u2022\u25D8"},
        {"before\x1a" "after", "before"},           // the end-of-file byte ends the listing
        {std::string("a\0b", 3), "a b"},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::TerminalCommands::listing(c.in), c.out) << c.in;
}

TEST(TerminalCommands, ListingInAsciiForOtherCharacterSets) {
    EXPECT_EQ(plat::TerminalCommands::listing(" Name\r\n\xCD\xCD\xCD\r\nCaf\x82\x1b\x1a!", false),
              " Name\r\n---\r\nCafe<");
}

TEST(TerminalCommands, ClearScreenAndListWriteToTheTerminalInItsCharacterSet) {
    // The list follows the locale's character set.
    const std::string keep = std::setlocale(LC_CTYPE, nullptr);
    const std::pair<const char*, const char*> cases[] = {{"C.UTF-8", " \u2550\r\n"}, {"C", " -\r\n"}};
    for (const auto& [locale, shown] : cases) {
        ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr) << locale;
        Pipe out;
        plat::TerminalCommands cmd(0, out.w);
        cmd.clear_screen();
        cmd.list_text(" \xCD\r\n");
        // The escape sequences of clear_screen reach the terminal raw, cursor home first and then
        // the erase; only listed text is converted.
        EXPECT_EQ(out.drain(), std::string("\x1b[H\x1b[2J") + shown) << locale;
    }
    // The locale belongs to the whole process, so later tests would otherwise run in the last one
    // set here.
    std::setlocale(LC_CTYPE, keep.c_str());
}

TEST(TerminalCommands, PauseShowsThePromptAndTakesOneKey) {
    Pipe in, out;
    // Two keys are waiting, so a pause that reads ahead would swallow the second.
    ASSERT_EQ(::write(in.w, "xy", 2), 2);
    plat::TerminalCommands cmd(in.r, out.w);
    cmd.pause("Press any key to continue");
    EXPECT_EQ(out.drain(), "Press any key to continue\r\n");
    char c = 0;
    EXPECT_EQ(::read(in.r, &c, 1), 1);   // only one key was taken
    EXPECT_EQ(c, 'y');
}

TEST(TerminalCommands, PauseAtTheEndOfInputReturns) {
    Pipe in, out;
    // With no writer left, a read reports the end of input at once instead of blocking.
    in.close_write();
    plat::TerminalCommands cmd(in.r, out.w);
    cmd.pause("wait");
    EXPECT_EQ(out.drain(), "wait\r\n");
}

// printf uses its format again for each further argument, so each pair of brackets shows one
// argument as the program got it. A shell would have split at the semicolon, run pwd and expanded
// the star.
TEST(TerminalCommands, RunPassesArgumentsWithoutAShell) {
    Pipe in, out;
    plat::TerminalCommands cmd(in.r, out.w);
    std::string reason;
    ASSERT_TRUE(cmd.run("printf", {"[%s]", "a;b", "$(pwd)", "'x y'", "*", "> f"}, reason)) << reason;
    EXPECT_EQ(out.drain(), "[a;b][$(pwd)]['x y'][*][> f]");
}

// The return value says whether the program started, not how it ended: "false" exits with a
// failure and still gives true.
TEST(TerminalCommands, RunWaitsForTheProgramAndIgnoresItsResult) {
    Pipe in, out;
    plat::TerminalCommands cmd(in.r, out.w);
    std::string reason;
    // A writable array, because mkdtemp puts the name it chose over the X's.
    char dir[] = "/tmp/telvix-run-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string made = std::string(dir) + "/made";
    EXPECT_TRUE(cmd.run("false", {}, reason));
    EXPECT_TRUE(cmd.run("touch", {made}, reason));
    EXPECT_EQ(::access(made.c_str(), F_OK), 0);   // the program had finished
    EXPECT_TRUE(cmd.run("echo", {"done"}, reason));
    EXPECT_EQ(out.drain(), "done\n");
    ::unlink(made.c_str());
    ::rmdir(dir);
}

// The reason is the system's text for the failed start. /dev/null exists but is not executable, so
// it gives another reason than a name that is not found.
TEST(TerminalCommands, ProgramThatCannotStartGivesTheReason) {
    Pipe in, out;
    plat::TerminalCommands cmd(in.r, out.w);
    struct Case {
        std::string program;
        std::string reason;
    } cases[] = {
        {"telvix-no-such-viewer", "No such file or directory"},
        {"", "No such file or directory"},
        {"/dev/null", "Permission denied"},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_FALSE(cmd.run(c.program, {"telvix.log"}, reason)) << c.program;
        EXPECT_EQ(reason, c.reason) << c.program;
    }
    // The reason goes to the caller alone; nothing of it is written to the terminal.
    EXPECT_EQ(out.drain(), "");
}

}  // namespace
