// The helper programs' child process (tests/support/child.h), on small shell
// programs: the first line read within its limit, and the child gone at
// every way out, one that ignores SIGTERM and a parent that dies included.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/faults_support.h"
#include "support/child.h"

namespace {

// Passing line_ms is what makes Child read a first line; built without it, as in
// WithoutALineItsOutputGoesNowhere, it reports no error and an empty first_line().
vt::Child shell(const std::string& script, int line_ms = 5000) { return vt::Child("/bin/sh", {"-c", script}, line_ms); }

}  // namespace

TEST(ChildProcess, TheFirstLineIsReadAndTheChildEndsWithTheObject) {
    pid_t pid = -1;
    {
        // The exec replaces the shell, so pid() is the sleep itself and no grandchild can be left
        // over. The second echo shows that only one line is taken.
        vt::Child c = shell("echo /dev/pts/9; echo more; exec sleep 30");
        EXPECT_EQ(c.error(), "");
        EXPECT_EQ(c.first_line(), "/dev/pts/9");
        // Copied out because the object is gone when the process is checked below.
        pid = c.pid();
        ASSERT_GT(pid, 0);
        EXPECT_FALSE(c.ended());
    }
    EXPECT_FALSE(faults::alive(pid)) << "the child outlived its object";
}

TEST(ChildProcess, NoLineIsAnErrorAndTheChildIsStillEnded) {
    struct Case {
        const char* what;
        std::string program, script;
        int line_ms;
        const char* error;
    };
    const Case cases[] = {
        {"silent", "/bin/sh", "exec sleep 30", 100, "no line on its standard output within 100 ms"},
        {"an empty line", "/bin/sh", "echo; exec sleep 30", 5000, "its first line is empty"},
        {"a line without its end", "/bin/sh", "printf /dev/pts/9", 5000,
         "its standard output ended before a whole line"},
        {"no such program", "/nonexistent/telvix-modemsim", "", 5000, "its standard output ended before a whole line"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pid_t pid = -1;
        {
            vt::Child c(k.program, {"-c", k.script}, k.line_ms);
            EXPECT_EQ(c.error(), k.error);
            EXPECT_EQ(c.first_line(), "");
            pid = c.pid();
        }
        // Without a positive pid there is no process to ask about, for example once the child has
        // already been reaped.
        if (pid > 0) {
            EXPECT_FALSE(faults::alive(pid));
        }
    }
}

TEST(ChildProcess, WithoutALineItsOutputGoesNowhere) {
    vt::Child c("/bin/sh", {"-c", "echo hello; exec sleep 30"});
    EXPECT_EQ(c.error(), "");
    EXPECT_EQ(c.first_line(), "");
    EXPECT_GT(c.pid(), 0);
}

TEST(ChildProcess, StopReapsAndKillsWhatOutlastsTheGrace) {
    vt::Child plain = shell("echo ready; exec sleep 30");
    ASSERT_EQ(plain.first_line(), "ready");
    // Saved before stop(), which sets pid() to -1.
    const pid_t p1 = plain.pid();
    plain.stop(SIGKILL);
    EXPECT_EQ(plain.pid(), -1);
    EXPECT_TRUE(plain.ended());
    EXPECT_FALSE(faults::alive(p1));
    plain.stop(SIGTERM);   // harmless once ended

    // An ignored signal stays ignored through exec: sleep does not end on SIGTERM.
    vt::Child deaf = shell("trap '' TERM; echo ready; exec sleep 30");
    // The trap runs before the echo, so once "ready" is read SIGTERM is already ignored. A signal
    // sent earlier could end the shell and prove nothing.
    ASSERT_EQ(deaf.first_line(), "ready");
    const pid_t p2 = deaf.pid();
    // SIGTERM has no effect here, so after the 100 ms of grace only SIGKILL can end a sleep of 30
    // seconds.
    deaf.stop(SIGTERM, 100);
    EXPECT_EQ(deaf.pid(), -1);
    EXPECT_FALSE(faults::alive(p2)) << "SIGKILL did not follow";
}

TEST(ChildProcess, EndedSeesTheChildsOwnEnd) {
    vt::Child c = shell("echo ready");
    ASSERT_EQ(c.first_line(), "ready");
    bool ended = false;
    // Polls for up to 500 * 20 ms = 10 s, since the shell may still be running just after its line
    // is read.
    for (int i = 0; i < 500 && !(ended = c.ended()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(ended);
    EXPECT_EQ(c.pid(), -1);
}

// A process that dies without ending its child (a crash, a kill) takes the
// child along.
TEST(ChildProcess, TheChildEndsWhenItsParentDies) {
    // Carries the pid of the sleep from the forked process, its parent, back to the test.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t parent = ::fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        ::close(report[0]);
        // Never deleted, and _exit skips destructors, so the sleep can end early only through its
        // parent's death.
        auto* c = new vt::Child("/bin/sh", {"-c", "echo ready; exec sleep 30"}, 5000);
        const pid_t pid = c->first_line() == "ready" ? c->pid() : -1;
        if (::write(report[1], &pid, sizeof pid) != sizeof pid) _exit(1);
        _exit(0);   // no destructor runs
    }
    ::close(report[1]);
    pid_t child = -1;
    // The write end is closed here first, so a forked process that dies without reporting gives
    // end of file instead of blocking the read.
    const bool told = ::read(report[0], &child, sizeof child) == sizeof child;
    ::close(report[0]);
    int st = 0;
    ::waitpid(parent, &st, 0);
    // Checked only after the pipe is closed and the forked process reaped, so a failure leaves
    // neither behind.
    ASSERT_TRUE(told);
    ASSERT_GT(child, 0);
    const bool ended = faults::ends_within(child, 10000);
    // Keeps a failed run from leaving the sleep behind.
    if (!ended) ::kill(child, SIGKILL);
    EXPECT_TRUE(ended) << "the child outlived its parent";
}
