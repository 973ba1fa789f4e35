// Faults of the log viewer setting: shell metacharacters in it, what the
// viewer inherits from the program, and the UTF-8 copy of an old log that
// it reads.
#include <sys/stat.h>

#include <filesystem>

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

    const std::string tmp = c.dir.make_subdir("tmp");
    e2e::Options opts = c.options();
    const char* path = std::getenv("PATH");
    opts.env.push_back({"PATH", bin + ":" + (path ? path : "/usr/bin:/bin")});
    opts.env.push_back({"FAULTS_OUT", out});
    opts.env.push_back({"TMPDIR", tmp});
    opts.env.push_back({"XDG_RUNTIME_DIR", ""});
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

    // The log holds code page 437: the viewer reads a UTF-8 copy of it.
    const std::string args = c.dir.read("out/args");
    const std::string words = "$(touch\nQ)\n;rm\n-rf\nx\n'a\nb'\n";
    EXPECT_EQ(args.substr(0, words.size()), words);
    EXPECT_EQ(args.rfind(tmp + "/telvix-view-", 0 + words.size()), words.size()) << args;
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

// What a viewer of the test's own reports: its last argument, what that
// file holds and the modes of the file and of its directory; with wait set
// it then shows a line and waits for a line typed to it.
void reporter_script(const Dir& dir, const std::string& out, bool wait) {
    std::string s = "#!/bin/sh\n"
                    "for a; do last=$a; done\n"
                    "printf '%s' \"$last\" > '" + out + "/path'\n"
                    "cat \"$last\" > '" + out + "/content'\n"
                    "stat -c %a \"$last\" \"$(dirname \"$last\")\" > '" + out + "/modes'\n";
    if (wait) s += "printf 'VIEWER SHOWS THE LOG\\n'\nread answer\n";
    dir.write("reporter", s);
    ::chmod(dir.at("reporter").c_str(), 0755);
}

// An old log of the DOS program: its rule and a name in code page 437.
std::string old_log() { return log_text() + " Z\x81rich\r\n"; }
std::string old_log_in_utf8() {
    std::string rule;
    for (int i = 0; i < 78; ++i) rule += "\u2550";
    return " Name" + std::string(41, ' ') + "Date           Time       Length\r\n " + rule + "\r\n Z\u00fcrich\r\n";
}

struct ViewerRun {
    Dir dir;
    std::string tmp = dir.make_subdir("tmp");
    std::string out = dir.make_subdir("out");

    explicit ViewerRun(bool wait) {
        faults::lay_out(dir, faults::settings("1", "2400", "REPORTER", "T"),
                        faults::list_text({{"Adams", "the first", "555-0001"}}));
        dir.write("telvix.log", old_log());
        reporter_script(dir, out, wait);
    }
    e2e::Options options(const std::string& locale = "C.UTF-8") const {
        e2e::Options o;
        o.cwd = dir.path;
        const char* path = std::getenv("PATH");
        o.env = {{"PATH", dir.path + ":" + (path ? path : "/usr/bin:/bin")},
                 {"TMPDIR", tmp},
                 {"XDG_RUNTIME_DIR", ""},
                 {"LANG", locale},
                 {"LC_ALL", locale}};
        return o;
    }
    // Starts the program, views the log and leaves once the viewer has
    // reported what it was given.
    ::testing::AssertionResult view_once(const std::string& locale = "C.UTF-8") const {
        e2e::Session s(e2e::binary("telvix"), options(locale));
        if (auto a = s.wait_text(10, faults::MAIN_SCREEN); !a) return a;
        if (auto a = view_log(s); !a) return a;
        if (auto a = s.wait_until([&] { return dir.has("out/modes") && !dir.read("out/modes").empty(); },
                                  "the viewer's report");
            !a)
            return a;
        if (auto a = faults::back_to_main(s); !a) return a;
        s.type(e2e::keys::Esc);
        if (const int status = s.wait_exit(); status != 0)
            return ::testing::AssertionFailure() << "the program ended with " << status;
        return ::testing::AssertionSuccess();
    }
    std::set<std::string> in_tmp() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(tmp)) names.insert(e.path().filename().string());
        return names;
    }
};

// In a UTF-8 locale a viewer reads an old code page 437 log as UTF-8: it is
// given a copy that only the user may read, in a directory of its own,
// which is gone once the viewer is done; the log itself is untouched. In
// the C locale it is given the log.
TEST(FaultsViewerE2E, OldLogIsViewedAsAPrivateUtf8CopyThatGoesAfter) {
    for (const char* locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        ViewerRun r(false);
        ASSERT_TRUE(r.view_once(locale));

        EXPECT_EQ(r.dir.read("telvix.log"), old_log());
        if (std::string(locale) == "C") {
            EXPECT_EQ(r.dir.read("out/path"), "telvix.log");
            EXPECT_EQ(r.dir.read("out/content"), old_log());
            continue;
        }
        EXPECT_EQ(r.dir.read("out/path").rfind(r.tmp + "/telvix-view-", 0), 0u) << r.dir.read("out/path");
        EXPECT_EQ(r.dir.read("out/content"), old_log_in_utf8());
        EXPECT_EQ(r.dir.read("out/modes"), "600\n700\n");
        EXPECT_TRUE(r.in_tmp().empty()) << "the copy is left";
    }
}

// Ended by a signal while the viewer runs, the program takes the viewer
// and the copy with it. Killed outright it cannot: the copy, closed to
// others, stays until the program next makes one.
TEST(FaultsViewerE2E, EndedWhileTheViewerRunsLeavesNoCopy) {
    for (int sig : {SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(strsignal(sig));
        ViewerRun r(true);
        pid_t viewer = 0;
        {
            e2e::Session s(e2e::binary("telvix"), r.options());
            ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
            const pid_t prog = faults::started_since("telvix", {});
            ASSERT_GT(prog, 0);
            ASSERT_TRUE(view_log(s));
            ASSERT_TRUE(s.wait_until([&] { return faults::on_screen(s, "VIEWER SHOWS THE LOG"); }, "the viewer"));
            const std::vector<pid_t> children = faults::children_of(prog);
            ASSERT_FALSE(children.empty());
            viewer = children[0];
            s.signal(sig);
            EXPECT_EQ(s.wait_exit(), 128 + sig);
            if (sig != SIGKILL) {
                EXPECT_TRUE(s.wait_until([&] { return !faults::alive(viewer); }, "the viewer gone"));
                EXPECT_TRUE(r.in_tmp().empty()) << "the copy is left";
                continue;
            }
            // Killed: the viewer is an orphan now, and ends here.
            ::kill(viewer, SIGKILL);
            EXPECT_TRUE(s.wait_until([&] { return !faults::alive(viewer); }, "the viewer gone"));
        }
        ASSERT_EQ(r.in_tmp().size(), 1u);
        const std::string left = r.tmp + "/" + *r.in_tmp().begin();
        struct stat st {};
        ASSERT_EQ(::stat(left.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        // The next view clears what the killed program left.
        reporter_script(r.dir, r.out, false);
        std::filesystem::remove(r.dir.at("out/modes"));
        ASSERT_TRUE(r.view_once());
        EXPECT_TRUE(r.in_tmp().empty()) << "the killed program's copy is left";
        EXPECT_EQ(r.dir.read("telvix.log"), old_log());
    }
}

}  // namespace
