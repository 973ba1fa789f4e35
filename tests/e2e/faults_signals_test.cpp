// Signals and job control: Ctrl-C, Ctrl-\ and Ctrl-Z at the main list and
// inside a viewer, termination signals in every pause and while a viewer
// runs, fatal signals. Each shows the terminal given back as the shell had
// it and no process left behind.
#include <sys/stat.h>

#include "e2e/faults_support.h"

namespace {

using faults::Dir;

const std::vector<faults::Entry> ONE{{"Adams", "the first", "555-0001"}};

e2e::Options in(const Dir& dir, const std::string& viewer = "TYPE") {
    faults::lay_out(dir, faults::settings("1", "2400", viewer, "T"), faults::list_text(ONE));
    e2e::Options o;
    o.cwd = dir.path;
    o.env = {{"TELVIX_COM1", dir.at("no-such-device")}, {"PATH", dir.path + ":" + std::getenv("PATH")}};
    return o;
}

// A viewer of the test's own in the working directory: it shows a line,
// then waits for a line typed to it; with ignore set it ignores SIGTERM,
// SIGHUP, SIGINT and SIGQUIT.
void viewer_script(const Dir& dir, const std::string& name, bool ignore) {
    std::string s = "#!/bin/sh\n";
    if (ignore) s += "trap '' TERM HUP INT QUIT\n";
    s += "printf 'VIEWER SHOWS THE LOG\\n'\nread answer\n";
    dir.write(name, s);
    ::chmod(dir.at(name).c_str(), 0755);
}

// After the program has ended: the terminal back in line mode and out of
// the modes the program turned on, and none of its screen printed after.
void check_restored(e2e::Session& s) {
    EXPECT_TRUE(s.line_mode());
    EXPECT_TRUE(s.screen_modes_restored());
    const std::string& out = s.output();
    size_t left = out.rfind("\x1b[?1049l");
    if (left != std::string::npos) {
        EXPECT_EQ(out.find(faults::MAIN_SCREEN, left), std::string::npos) << "the screen printed after a signal";
    }
}

// Ctrl-C and Ctrl-\ at the main list end the program as SIGINT and SIGQUIT.
TEST(FaultsSignalsE2E, InterruptAndQuitKeysEndTheProgram) {
    for (auto [key, status] : {std::pair<const char*, int>{"\x03", 128 + SIGINT}, {"\x1c", 128 + SIGQUIT}}) {
        SCOPED_TRACE(status);
        Dir dir;
        e2e::Session s(e2e::binary("telvix"), in(dir));
        ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
        s.type(key);
        EXPECT_EQ(s.wait_exit(), status);
        check_restored(s);
    }
}

// Fatal signals: the terminal is given back, the program dies of the signal.
TEST(FaultsSignalsE2E, FatalSignalsRestoreTheTerminal) {
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        SCOPED_TRACE(strsignal(sig));
        Dir dir;
        e2e::Session s(e2e::binary("telvix"), in(dir));
        ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
        s.signal(sig);
        EXPECT_EQ(s.wait_exit(), 128 + sig);
        EXPECT_TRUE(s.line_mode());
        EXPECT_TRUE(s.screen_modes_restored());
    }
}

// SIGTERM and SIGHUP end the program in each state where it waits on
// something else than its own keys: the TYPE listing's pause, the "Cannot
// start" pause, a viewer that runs, a viewer that ignores the signal.
TEST(FaultsSignalsE2E, TerminationSignalsEndEveryPauseAndViewer) {
    struct Case {
        const char* what;
        std::string viewer;
        std::string shown;   // on the screen once the state is reached
    };
    for (const Case& c : {Case{"TYPE pause", "TYPE", "Press any key"},
                          Case{"cannot start", "NOSUCHVIEWER", "Cannot start"},
                          Case{"viewer", "LOOKER", "VIEWER SHOWS THE LOG"},
                          Case{"stubborn viewer", "STUBBORN", "VIEWER SHOWS THE LOG"}}) {
        for (int sig : {SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(c.what) + " " + strsignal(sig));
            Dir dir;
            e2e::Options o = in(dir, c.viewer);
            viewer_script(dir, "looker", false);
            viewer_script(dir, "stubborn", true);
            dir.write("telvix.log", " Name\r\n");
            e2e::Session s(e2e::binary("telvix"), o);
            ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
            ASSERT_TRUE(faults::pick_menu_item(s, 6));
            ASSERT_TRUE(s.wait_until([&] { return faults::on_screen(s, c.shown); }, c.shown));
            const pid_t prog = faults::started_since("telvix", {});
            ASSERT_GT(prog, 0);
            const std::vector<pid_t> viewers = faults::children_of(prog);
            s.signal(sig);
            EXPECT_EQ(s.wait_exit(), 128 + sig);
            check_restored(s);
            for (pid_t v : viewers) {
                EXPECT_TRUE(s.wait_until([&] { return !faults::alive(v); }, "the viewer gone")) << v;
            }
        }
    }
}

// Keys typed while a viewer runs are its own: Ctrl-C ends the viewer, not
// the program, which shows its main screen again.
TEST(FaultsSignalsE2E, InterruptKeyInsideTheViewerIsTheViewers) {
    Dir dir;
    e2e::Options o = in(dir, "LOOKER");
    viewer_script(dir, "looker", false);
    dir.write("telvix.log", " Name\r\n");
    e2e::Session s(e2e::binary("telvix"), o);
    ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
    ASSERT_TRUE(faults::pick_menu_item(s, 6));
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(1).find("VIEWER SHOWS THE LOG") != std::string::npos ||
                                          s.row_text(2).find("VIEWER SHOWS THE LOG") != std::string::npos; },
                             "the viewer"));
    s.type("\x03");
    ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
    EXPECT_TRUE(e2e::esc_ends(s));
}

// Job control from a shell: Ctrl-Z at the main list shows the shell's
// "Stopped" with the terminal as the shell expects it, fg the whole screen
// again; Ctrl-Z inside a viewer stops the viewer and the program, and fg
// gives the screen back to the viewer, not to the main list.
TEST(FaultsSignalsE2E, CtrlZStopsAndFgRedraws) {
    Dir dir;
    e2e::Options o = in(dir, "LOOKER");
    viewer_script(dir, "looker", false);
    dir.write("telvix.log", " Name\r\n");
    o.args = {"--norc", "--noprofile", "-i"};
    o.env.push_back({"PS1", "$ "});
    o.env.push_back({"HISTFILE", "/dev/null"});
    e2e::Session sh("/bin/bash", o);
    ASSERT_TRUE(sh.wait_text(1, "$"));
    sh.type(e2e::binary("telvix") + "\r");
    ASSERT_TRUE(sh.wait_text(10, faults::MAIN_SCREEN));

    auto on_screen = [&](const std::string& text) { return faults::on_screen(sh, text); };
    sh.type("\x1a");
    ASSERT_TRUE(sh.wait_until([&] { return on_screen("Stopped"); }, "the shell's Stopped"));
    EXPECT_FALSE(on_screen(faults::MAIN_SCREEN));
    // (The shell's line editor has the terminal in its own mode by now.)
    EXPECT_TRUE(sh.screen_modes_restored());
    sh.type("fg\r");
    ASSERT_TRUE(sh.wait_text(10, faults::MAIN_SCREEN));
    ASSERT_TRUE(sh.wait_text(12, "Adams", 4));

    // Into the viewer, Ctrl-Z there, fg: the viewer's screen stays.
    ASSERT_TRUE(faults::pick_menu_item(sh, 6));
    ASSERT_TRUE(sh.wait_until([&] { return on_screen("VIEWER SHOWS THE LOG"); }, "the viewer"));
    sh.type("\x1a");
    ASSERT_TRUE(sh.wait_until([&] { return faults::count_of(sh.output(), "Stopped") >= 2; },
                              "the shell's second Stopped"));
    sh.type("clear; fg\r");
    ASSERT_TRUE(sh.wait_until([&] { return on_screen("telvix"); }, "fg naming the job"));
    sh.settle(300);
    EXPECT_FALSE(on_screen(faults::MAIN_SCREEN)) << sh.dump();
    sh.type("done\r");   // the viewer's line: it ends, the main screen comes back
    ASSERT_TRUE(sh.wait_text(10, faults::MAIN_SCREEN));

    // Ctrl-C now ends the program with 130, and the shell says so.
    sh.type("\x03");
    ASSERT_TRUE(sh.wait_until([&] { return on_screen("$"); }, "the prompt"));
    sh.type("echo status $?\r");
    ASSERT_TRUE(sh.wait_until([&] { return on_screen("status 130"); }, "status 130"));
    sh.type("exit\r");
    sh.wait_exit();
}

}  // namespace
