// The demonstration end to end: telvix --demo started in an empty directory
// with HOME at a temporary directory shows the sample list; a dial goes
// through every answer of the simulated modem to the call timer; the call's
// record goes to the demo's own log; nothing is written anywhere else; the
// simulator ends with the program whatever way the program ends.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "e2e/faults_support.h"
#include "e2e/harness.h"
#include "e2e/workdir.h"

namespace fs = std::filesystem;

namespace {

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

// Every file and directory below root, as paths relative to it.
std::set<std::string> tree(const std::string& root) {
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        out.insert(fs::relative(it->path(), root).string());
    return out;
}

// The simulator the program started: a telvix-modemsim whose parent it is.
pid_t simulator_of(pid_t program) {
    for (int i = 0; i < 250; ++i) {
        const std::set<pid_t> sims = faults::children_named("telvix-modemsim", program);
        if (!sims.empty()) return *sims.begin();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

struct Demo {
    e2e::WorkDir start, home, locks;
    e2e::Options opts;
    Demo() {
        opts.cwd = start.path;
        opts.args = {"--demo"};
        opts.env = {{"HOME", home.path}, {"XDG_DATA_HOME", ""}, {"TELVIX_LOCKDIR", locks.path},
                    {"TELVIX_COM1", start.at("no-modem")}};
    }
    std::string demo_dir() const { return home.path + "/.local/share/telvix/demo"; }
};

TEST(Demo, EveryAnswerOfTheSimulatedModemThenTheCallAndItsRecord) {
    Demo d;
    const std::set<pid_t> before = faults::children_named("telvix");
    e2e::Session s(e2e::binary("telvix"), d.opts);
    ASSERT_TRUE(s.wait_text(22, " Total entries: 12 ")) << s.dump();
    EXPECT_EQ(s.text(12, 4, 14), "Alvarez, Marta") << s.dump();
    const pid_t program = faults::started_since("telvix", before);
    const pid_t sim = simulator_of(program);
    ASSERT_GT(sim, 0) << "no simulator under the program";

    s.type(e2e::keys::Enter);
    ASSERT_TRUE(s.wait_text(25, "Preparing your modem...", 2));
    EXPECT_TRUE(contains(s.row_text(24), "Dentist - cleaning every March")) << s.dump();
    EXPECT_TRUE(contains(s.row_text(24), "Demo: the modem is simulated")) << s.dump();

    struct Answer {
        const char* message;
        const char* next_try;
    };
    for (Answer a : {Answer{"Busy!  I'll try again.", "Try #2"}, Answer{"No answer...  I'll try again.", "Try #3"},
                     Answer{"No dial tone...  I'll try again.", "Try #4"}}) {
        ASSERT_TRUE(s.wait_text(25, a.message, 2, 30000));
        ASSERT_TRUE(s.wait_until([&] { return contains(s.text(20, 54, 21), a.next_try); }, a.next_try, 15000));
        EXPECT_TRUE(contains(s.row_text(24), "Demo: the modem is simulated")) << s.dump();
    }
    ASSERT_TRUE(s.wait_text(25, "Call timer: OO:OO:O", 2, 30000));
    ASSERT_TRUE(s.wait_until([&] { return s.text(25, 14, 8) != "OO:OO:OO"; }, "the timer counting", 10000));
    s.type("q");
    ASSERT_TRUE(s.wait_until([&] { return !contains(s.row_text(25), "Call timer"); }, "the end of the call"));
    ASSERT_TRUE(s.wait_text(10, "ENTER=dial  F1=options  ESC=done", 0, 10000));

    const std::string log = faults::slurp(d.demo_dir() + "/telvix.log");
    EXPECT_TRUE(contains(log, "\r\n Alvarez, Marta ")) << log;
    EXPECT_TRUE(e2e::esc_ends(s));
    EXPECT_TRUE(faults::ends_within(sim, 5000)) << "the simulator outlived the program";

    // Written: the demo directory and nothing else.
    EXPECT_TRUE(d.start.names().empty());
    EXPECT_EQ(tree(d.home.path), (std::set<std::string>{".local", ".local/share", ".local/share/telvix",
                                                       ".local/share/telvix/demo",
                                                       ".local/share/telvix/demo/TELVIX21.BSV",
                                                       ".local/share/telvix/demo/telvix.cnf",
                                                       ".local/share/telvix/demo/telvix.dat",
                                                       ".local/share/telvix/demo/telvix.log"}));
    EXPECT_TRUE(d.locks.names().empty()) << "the lock file goes with the line";
}

// The user's own files stay as they are: a demo started in a phone-list
// directory, and with a data directory of the user's, touches neither; a
// demo directory already there keeps its list.
TEST(Demo, TheUsersOwnFilesAreNotTouched) {
    Demo d;
    d.start.write("telvix.dat", "Mine\r\nmy note\r\n555-0000\r\n");
    d.start.write("telvix.cnf", "2\r\n9600\r\nLESS\r\nP\r\n");
    const std::string data = d.home.path + "/.local/share/telvix";
    fs::create_directories(data);
    { std::ofstream(data + "/telvix.dat", std::ios::binary) << "Also mine\r\nn\r\n555-0001\r\n"; }
    const auto start_before = d.start.names();
    {
        e2e::Session s(e2e::binary("telvix"), d.opts);
        ASSERT_TRUE(s.wait_text(22, " Total entries: 12 ")) << s.dump();
        EXPECT_TRUE(e2e::esc_ends(s));
    }
    EXPECT_EQ(d.start.names(), start_before);
    EXPECT_EQ(d.start.read("telvix.dat"), "Mine\r\nmy note\r\n555-0000\r\n");
    EXPECT_EQ(faults::slurp(data + "/telvix.dat"), "Also mine\r\nn\r\n555-0001\r\n");

    // A list the demo's user has changed stays.
    { std::ofstream(d.demo_dir() + "/telvix.dat", std::ios::binary) << "Edited\r\nnote\r\n555-0150\r\n"; }
    e2e::Session s(e2e::binary("telvix"), d.opts);
    ASSERT_TRUE(s.wait_text(22, " Total entries: 1 ")) << s.dump();
    EXPECT_EQ(s.text(12, 4, 6), "Edited");
    EXPECT_TRUE(e2e::esc_ends(s));
}

// The simulator ends with the program: at a signal the program handles, and
// when the program is killed outright.
TEST(Demo, TheSimulatorEndsWithTheProgramAtASignalAndAKill) {
    for (int sig : {SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(strsignal(sig));
        Demo d;
        const std::set<pid_t> before = faults::children_named("telvix");
        e2e::Session s(e2e::binary("telvix"), d.opts);
        ASSERT_TRUE(s.wait_text(22, " Total entries: 12 ")) << s.dump();
        const pid_t program = faults::started_since("telvix", before);
        const pid_t sim = simulator_of(program);
        ASSERT_GT(sim, 0);
        s.signal(sig);
        EXPECT_EQ(s.wait_exit(), 128 + sig);
        EXPECT_TRUE(faults::ends_within(sim, 5000)) << "the simulator outlived the program";
    }
}

}  // namespace
