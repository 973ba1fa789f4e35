// Peers' lock files and what else may be found at a lock file's path in the
// world-writable lock directory: the program respects the one, refuses the
// other without waiting on it, and never takes the device.
#include <sys/stat.h>

#include <csignal>

#include "e2e/faults_support.h"

namespace {

using faults::CallSetup;
using faults::back_to_main;

const std::vector<std::string> SILENT = {"--script", "SILENT", "--delay-ms", "200"};

std::string lock_path_of(const CallSetup& c) {
    const std::string device = c.modem->path();   // /dev/pts/N
    std::string name = device.substr(5);
    for (char& ch : name)
        if (ch == '/') ch = '_';
    return c.lockdir + "/LCK.." + name;
}

// The program asked to dial: the modem message at once, the reason on row
// 24, nothing sent to the modem and the device not held.
::testing::AssertionResult dial_is_refused(e2e::Session& s, const CallSetup& c, pid_t pid,
                                           const std::string& reason) {
    if (auto r = s.wait_text(10, faults::MAIN_SCREEN); !r) return r;
    s.type(e2e::keys::Enter);
    if (auto r = s.wait_text(25, faults::MODEM_MESSAGE, 1, 5000); !r) return r;
    if (auto r = s.wait_text(24, reason); !r) return r;
    if (!c.received().empty()) return ::testing::AssertionFailure() << "the modem got " << c.received();
    if (faults::holds(pid, c.modem->path())) return ::testing::AssertionFailure() << "the device is held";
    return ::testing::AssertionSuccess();
}

// A live program's lock in the text form with its name and user after the
// id, as several peers write it: the lock stays byte for byte, row 24 names
// the holder, and the modem hears nothing.
TEST(FaultsLocksE2E, ALivePeersLockWithTrailingTextIsRespected) {
    CallSetup c(SILENT);
    const std::string lock = lock_path_of(c);
    const std::string peer = std::to_string(::getpid());   // alive, and not the program
    const std::string content = "     " + peer + " othertool root\n";
    c.dir.write("peer.lock", content);
    std::filesystem::copy_file(c.dir.at("peer.lock"), lock);

    e2e::Session s(e2e::binary("telvix"), c.options());
    const pid_t pid = faults::started_since("telvix", {});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(dial_is_refused(s, c, pid, "in use by process " + peer + " (othertool root)"));
    EXPECT_EQ(faults::slurp(lock), content);
    s.type(e2e::keys::Enter);
    ASSERT_TRUE(back_to_main(s));
    EXPECT_EQ(faults::slurp(lock), content);
    EXPECT_EQ(c.locks().size(), 1u);
    EXPECT_TRUE(e2e::esc_ends(s));
    EXPECT_TRUE(s.line_mode());
}

// A FIFO at the lock path, which any local user can make in the lock
// directory: opening it to read would wait for a writer for ever. It is
// refused at once and left alone, and the program still answers ENTER and
// ESC, SIGTERM and SIGHUP with the terminal restored.
TEST(FaultsLocksE2E, AFifoAtTheLockPathIsRefusedAtOnceAndNothingHangs) {
    struct Way {
        const char* what;
        int sig;   // 0: ENTER back to the list, then ESC
    } ways[] = {{"ENTER and ESC", 0}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    CallSetup c(SILENT);
    const std::string lock = lock_path_of(c);
    ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0);
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        const std::set<pid_t> before = faults::children_named("telvix");
        e2e::Session s(e2e::binary("telvix"), c.options());
        const pid_t pid = faults::started_since("telvix", before);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(dial_is_refused(s, c, pid, ": refused: its lock file is a FIFO (" + c.lockdir));
        if (w.sig == 0) {
            s.type(e2e::keys::Enter);
            ASSERT_TRUE(back_to_main(s));
            EXPECT_TRUE(e2e::esc_ends(s));
        } else {
            s.signal(w.sig);
            EXPECT_EQ(s.wait_exit(), 128 + w.sig);
        }
        EXPECT_TRUE(s.line_mode()) << "the terminal is left in raw mode";
        EXPECT_TRUE(s.screen_modes_restored());
        struct stat st {};
        ASSERT_EQ(::lstat(lock.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        EXPECT_EQ(c.locks().size(), 1u) << "a lock file was left";
    }
}

}  // namespace
