// Faults of the log viewer setting: shell metacharacters in it, and what the
// viewer inherits from the program.
#include <sys/stat.h>

#include <cctype>
#include <iostream>

#include "e2e/faults_support.h"

namespace {

using faults::CallSetup;
using faults::Dir;

std::string log_text() {
    return " Name" + std::string(41, ' ') + "Date           Time       Length\r\n " + std::string(78, '\xCD') +
           "\r\n";
}

// The log viewer is the sixth item of the options menu.
::testing::AssertionResult view_log(e2e::Session& s) { return faults::pick_menu_item(s, 6); }

// Viewer settings that a shell would take apart. The program runs the first
// word as a program, without a shell: none of them names one, so it says it
// cannot start it, waits for a key and comes back; no command in them runs.
class ViewerMetacharacters : public ::testing::TestWithParam<const char*> {};

TEST_P(ViewerMetacharacters, RunNoShell) {
    const std::string viewer = GetParam();
    Dir dir;
    // Written by hand: the configuration screen keeps the viewer to 8 characters.
    faults::lay_out(dir, faults::settings("1", "2400", viewer, "T"),
                    faults::list_text({{"Adams", "the first", "555-0001"}}));
    dir.write("telvix.log", log_text());
    const std::set<std::string> before = dir.names();

    e2e::Options opts;
    opts.cwd = dir.path;
    e2e::Session s(e2e::binary("telvix"), opts);
    ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
    ASSERT_TRUE(view_log(s));
    ASSERT_TRUE(s.wait_until([&] { return s.output().find("Press any key to continue") != std::string::npos; },
                             "the note that the viewer cannot be started"));
    EXPECT_NE(s.output().find("Cannot start"), std::string::npos);
    s.type("x");
    ASSERT_TRUE(faults::back_to_main(s));
    s.type(e2e::keys::Esc);
    EXPECT_EQ(s.wait_exit(), 0);

    EXPECT_EQ(dir.names(), before) << "a file was made or removed";
    EXPECT_EQ(dir.read("telvix.log"), log_text());
}

INSTANTIATE_TEST_SUITE_P(FaultsViewerE2E, ViewerMetacharacters,
                         ::testing::Values("X;touch Q", "X$(touch Q)", "X`touch Q`", "X|touch Q", "X&&touch Q",
                                           "X>Q", "X\ntouch Q", "'X' \"Q\"", "X||touch Q;", "$(touch Q)"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             return "Case" + std::to_string(i.index);
                         });

// A program of the user's own as the viewer, on PATH. Its arguments arrive as
// written, word by word, with nothing expanded or run; the serial line of a
// call given up during the busy message is no longer held, nor its lock; and
// the viewer inherits no descriptor but the terminal's.
TEST(FaultsViewerE2E, ViewerGetsItsWordsAndNoDescriptorOfTheLine) {
    CallSetup c({"--script", "BUSY", "--delay-ms", "100"});
    const std::string bin = c.dir.make_subdir("bin");
    const std::string out = c.dir.make_subdir("out");
    c.dir.write("bin/fdlist",
                "#!/bin/sh\n"
                "printf '%s\\n' \"$@\" > \"$FAULTS_OUT/args\"\n"
                "ls -A \"$TELVIX_LOCKDIR\" > \"$FAULTS_OUT/locks\"\n"
                "exec ls -l /proc/self/fd > \"$FAULTS_OUT/fds\"\n");
    ::chmod(c.dir.at("bin/fdlist").c_str(), 0755);
    c.dir.write("telvix.cnf", faults::settings("1", "2400", "FDLIST $(touch Q) ;rm -rf x 'a b'", "T"));
    c.dir.write("telvix.log", log_text());

    e2e::Options opts = c.options();
    const char* path = std::getenv("PATH");
    opts.env.push_back({"PATH", bin + ":" + (path ? path : "/usr/bin:/bin")});
    opts.env.push_back({"FAULTS_OUT", out});
    // What the program is given by whoever starts it (here: this test) it
    // passes on as it came; the terminal takes the place of 0, 1 and 2.
    std::map<int, std::string> inherited = faults::descriptors(::getpid());
    e2e::Session s(e2e::binary("telvix"), opts);
    const pid_t pid = faults::started_since("telvix", {});
    ASSERT_GT(pid, 0);

    ASSERT_TRUE(faults::dial(s, c));
    ASSERT_TRUE(s.wait_text(25, "Busy!  I'll try again.", 2));
    s.type(e2e::keys::Esc);
    ASSERT_TRUE(faults::back_to_main(s));
    ASSERT_TRUE(s.wait_until([&] { return !faults::holds(pid, c.modem->path()); }, "the line given up"));
    ASSERT_EQ(c.locks().size(), 0u);

    ASSERT_TRUE(view_log(s));
    ASSERT_TRUE(s.wait_until([&] { return c.dir.has("out/fds") && !c.dir.read("out/fds").empty(); },
                             "the viewer's report"));
    ASSERT_TRUE(faults::back_to_main(s));
    s.type(e2e::keys::Esc);
    EXPECT_EQ(s.wait_exit(), 0);

    EXPECT_EQ(c.dir.read("out/args"), "$(touch\nQ)\n;rm\n-rf\nx\n'a\nb'\ntelvix.log\n");
    EXPECT_FALSE(c.dir.has("Q"));
    EXPECT_EQ(c.dir.read("out/locks"), "") << "the lock is still held while the viewer runs";

    // "lrwx------ 1 root root 64 <date> 0 -> /dev/pts/3", one a descriptor.
    const std::string fds = c.dir.read("out/fds");
    std::istringstream lines(fds);
    std::string line;
    std::map<int, std::string> seen;
    while (std::getline(lines, line)) {
        size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        size_t num = line.rfind(' ', arrow - 1);
        seen[std::stoi(line.substr(num + 1, arrow - num - 1))] = line.substr(arrow + 4);
    }
    ASSERT_TRUE(seen.count(0) && seen.count(1) && seen.count(2)) << fds;
    EXPECT_EQ(seen[0], seen[2]) << "standard input and error are the terminal";
    for (const auto& [fd, target] : seen) {
        EXPECT_NE(target, c.modem->path()) << "descriptor " << fd << " is the serial line\n" << fds;
        if (fd <= 2) continue;
        if (inherited.count(fd) && inherited[fd] == target) continue;
        // Else only the listing's own look at its descriptors may be there.
        EXPECT_EQ(target.rfind("/proc/", 0), 0u) << "descriptor " << fd << " leaked: " << target << "\n" << fds;
    }
}

}  // namespace
