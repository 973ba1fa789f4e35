// A terminal that does not take what the program writes: one that stops
// reading (Ctrl-S, a stalled link) and one whose open file is in
// non-blocking mode. Signals, Ctrl-C, Ctrl-\ and Ctrl-Z still act, in the
// TYPE listing and on the main screen; nothing written to a non-blocking
// terminal is lost.
#include "e2e/faults_support.h"

namespace {

using faults::Dir;

const std::vector<faults::Entry> ONE{{"Adams", "the first", "555-0001"}};

e2e::Options in(const Dir& dir) {
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(ONE));
    e2e::Options o;
    o.cwd = dir.path;
    o.env = {{"TELVIX_COM1", dir.at("no-such-device")}};
    return o;
}

// A call log of n numbered records of 79 characters.
std::string log_of(int n) {
    std::string log;
    log.reserve(static_cast<size_t>(n) * 81);
    char line[96];
    for (int i = 1; i <= n; ++i) {
        std::snprintf(line, sizeof line, " Record %06d%-66s\r\n", i, " of the call log");
        log += line;
    }
    return log;
}

// The program's state letter in /proc ('T' stopped), "" once it is gone.
std::string state_of(pid_t pid) { return faults::proc_stat_field(pid, 3); }

// Waits, reading nothing, until cond holds; false after timeout_ms.
bool holds_within(const std::function<bool()>& cond, int timeout_ms = 10000) {
    const int64_t end = faults::now_ms() + timeout_ms;
    while (!cond()) {
        if (faults::now_ms() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The TYPE listing of a log far longer than the terminal holds, to a
// terminal that stops reading as it begins: the program is blocked on it.
// Every way to end it still ends it (a generous limit; the point is that
// it ends at all, with the listing cut short), and the terminal is back in
// line mode; Ctrl-Z stops it, and once continued the rest of the listing
// comes and the pause after it.
TEST(FaultsTerminalE2E, AListingToATerminalThatStopsReadingGivesWayToSignals) {
    const std::string log = log_of(200000);   // 16 MB
    struct Case {
        const char* what;
        int sig;           // sent with kill(), or 0
        const char* key;   // typed, or null
        int status;
    } cases[] = {
        {"SIGTERM", SIGTERM, nullptr, 128 + SIGTERM}, {"SIGHUP", SIGHUP, nullptr, 128 + SIGHUP},
        {"Ctrl-C", 0, "\x03", 128 + SIGINT},          {"Ctrl-\\", 0, "\x1c", 128 + SIGQUIT},
        {"SIGINT", SIGINT, nullptr, 128 + SIGINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dir dir;
        dir.write("telvix.log", log);
        e2e::Session s(e2e::binary("telvix"), in(dir));
        ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
        ASSERT_TRUE(faults::pick_menu_item(s, 6));
        s.reading(false);
        s.pump(500);   // the listing begins and fills the terminal
        if (c.sig) s.signal(c.sig);
        if (c.key) s.type(c.key);
        EXPECT_EQ(s.wait_exit(), c.status);
        s.reading(true);
        s.pump(100);
        EXPECT_TRUE(s.line_mode());
        EXPECT_LT(s.bytes_read(), log.size()) << "the listing went on to its end";
        EXPECT_FALSE(faults::on_screen(s, "Press any key"));
    }
}

// Under a shell, as job control needs: a stop stops the stalled listing,
// and after fg the rest of it comes and the pause after it.
TEST(FaultsTerminalE2E, CtrlZStopsAStalledListingAndItGoesOnAfterFg) {
    const std::string log = log_of(200000);
    Dir dir;
    dir.write("telvix.log", log);
    e2e::Options o = in(dir);
    o.args = {"--norc", "--noprofile", "-i"};
    o.env.push_back({"PS1", "$ "});
    o.env.push_back({"HISTFILE", "/dev/null"});
    e2e::Session sh("/bin/bash", o);
    ASSERT_TRUE(sh.wait_text(1, "$"));
    const std::set<pid_t> before = faults::children_named("telvix", sh.pid());
    sh.type(e2e::binary("telvix") + "\r");
    ASSERT_TRUE(sh.wait_text(10, faults::MAIN_SCREEN));
    pid_t prog = -1;
    ASSERT_TRUE(holds_within([&] {
        for (pid_t p : faults::children_named("telvix", sh.pid()))
            if (!before.count(p)) prog = p;
        return prog > 0;
    }));
    ASSERT_TRUE(faults::pick_menu_item(sh, 6));
    sh.reading(false);
    sh.pump(500);   // the listing begins and fills the terminal
    // As a stop that is not typed comes (Ctrl-Z typed throws away what the
    // terminal holds, which lets a blocked write go on for a while).
    ::kill(prog, SIGTSTP);
    EXPECT_TRUE(holds_within([&] { return state_of(prog) == "T"; })) << "not stopped: " << state_of(prog);
    EXPECT_LT(sh.bytes_read(), log.size()) << "the listing was over before the stop";
    sh.reading(true);
    ASSERT_TRUE(sh.wait_until([&] { return faults::on_screen(sh, "Stopped"); }, "the shell's Stopped", 60000));
    sh.type("fg\r");
    ASSERT_TRUE(sh.wait_until([&] { return faults::on_screen(sh, "Press any key"); }, "the pause after the listing",
                              60000));
    EXPECT_NE(sh.output().find(" Record 200000"), std::string::npos);
    sh.type(" ");
    ASSERT_TRUE(sh.wait_text(10, faults::MAIN_SCREEN));
    sh.type(e2e::keys::Esc);
    EXPECT_TRUE(faults::ends_within(prog, 10000)) << "still there: " << state_of(prog);
    sh.type("exit\r");
    sh.wait_exit();
}

// On the main screen, resizes while nothing reads the terminal fill it with
// redraws; SIGTERM and SIGHUP still end the program.
TEST(FaultsTerminalE2E, RedrawsToATerminalThatStopsReadingDoNotHoldTheProgram) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        Dir dir;
        e2e::Session s(e2e::binary("telvix"), in(dir));
        ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
        s.reading(false);
        for (int i = 0; i < 40; ++i) {
            s.resize(i % 2 ? 25 : 30, i % 2 ? 80 : 100);
            s.pump(10);
        }
        s.signal(sig);
        EXPECT_EQ(s.wait_exit(), 128 + sig);
        s.reading(true);
        s.pump(100);
        EXPECT_TRUE(s.line_mode());
    }
}

// A terminal left in non-blocking mode: every record of a long listing
// arrives, the pause after it shows, and so does every screen after it.
TEST(FaultsTerminalE2E, ANonBlockingTerminalIsWrittenWhole) {
    const int records = 20000;
    Dir dir;
    dir.write("telvix.log", log_of(records));
    e2e::Options o = in(dir);
    o.nonblocking_terminal = true;
    e2e::Session s(e2e::binary("telvix"), o);
    ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
    ASSERT_TRUE(s.wait_text(12, "Adams", 4));
    ASSERT_TRUE(faults::pick_menu_item(s, 6));
    ASSERT_TRUE(s.wait_until([&] { return faults::on_screen(s, "Press any key"); }, "the pause", 60000));
    size_t at = 0;
    char want[32];
    for (int i = 1; i <= records; ++i) {
        std::snprintf(want, sizeof want, " Record %06d", i);
        at = s.output().find(want, at);
        ASSERT_NE(at, std::string::npos) << "record " << i << " never came";
    }
    s.type(" ");
    ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
    ASSERT_TRUE(s.wait_text(12, "Adams", 4));
    EXPECT_TRUE(e2e::esc_ends(s));
    EXPECT_TRUE(s.line_mode());
}

}  // namespace
