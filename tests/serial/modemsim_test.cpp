// telvix-modemsim driven through the serial line, as the dialer drives it:
// the echo and OK of the preparation, the scripted dial results, the record
// of what it received, its hang-ups and its end.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/serial/posix_serial.h"
#include "serial/serial_fixture.h"

extern char** environ;

using plat::Failure;
using plat::serial::PosixSerial;
using plat::serial::SerialTimings;
using namespace serial_test;

namespace {

const std::string kSim = std::string(TELVIX_BINARY_DIR) + "/telvix-modemsim";

// One run of the simulator; killed at the end if it still runs.
class Sim {
public:
    explicit Sim(std::vector<std::string> args, bool want_path = true) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        std::vector<char*> argv;
        args.insert(args.begin(), kSim);
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, kSim.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        out_ = out[0];
        if (want_path && pid_ > 0) {
            std::string line = read_stdout_line();
            if (!line.empty()) path_ = line;
        }
    }
    ~Sim() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            int st = 0;
            ::waitpid(pid_, &st, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    bool started() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    pid_t pid() const { return pid_; }

    // The exit status once it has ended (within the generous limit).
    std::optional<int> wait_exit() {
        if (!status_) {
            eventually([&] {
                int st = 0;
                if (::waitpid(pid_, &st, WNOHANG) == pid_) status_ = st;
                return status_.has_value();
            });
        }
        if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
        return WEXITSTATUS(*status_);
    }
    std::optional<int> stop() {
        ::kill(pid_, SIGTERM);
        return wait_exit();
    }
    bool running() {
        int st = 0;
        if (!status_ && ::waitpid(pid_, &st, WNOHANG) == pid_) status_ = st;
        return !status_;
    }
    std::string read_stdout_all() {
        std::string s;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(out_, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
        return s;
    }

private:
    std::string read_stdout_line() {
        std::string line;
        pollfd p{out_, POLLIN, 0};
        char c;
        while (::poll(&p, 1, 10000) > 0 && ::read(out_, &c, 1) == 1) {
            if (c == '\n') return line;
            line += c;
        }
        return "";
    }
    pid_t pid_ = -1;
    int out_ = -1;
    std::string path_;
    std::optional<int> status_;
};

// The dialer's end of the simulator's line.
class Dialer {
public:
    explicit Dialer(const Sim& sim) {
        ::setenv("TELVIX_COM1", sim.path().c_str(), 1);
        line.open("COM1:2400,E,7");
    }
    ~Dialer() { ::unsetenv("TELVIX_COM1"); }
    // Sends bytes and collects the reply until it ends with `until`.
    std::string exchange(const std::string& bytes, const std::string& until) {
        line.write(bytes);
        return collect(until);
    }
    std::string collect(const std::string& until) {
        std::string got;
        eventually([&] {
            got += line.read(line.available());
            return got.size() >= until.size() && got.compare(got.size() - until.size(), until.size(), until) == 0;
        });
        return got;
    }
    PosixSerial line{quick(50, 200, 200)};
};

class ModemSim : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::access(kSim.c_str(), X_OK), 0) << kSim << " is missing: build the target telvix-modemsim";
    }
    LockDir locks;
};

const std::string kDial = "ATDT5551234\r\r";
const std::string kDialEcho = "ATDT5551234\r";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The guard time the tests give the simulator, and a pause longer than it.
const std::string kGuard = "50";
void guard_time() { ::usleep(120 * 1000); }

// From the online state of a connected call: the escape sequence between
// two guard times (OK), then ATH0 (OK).
void hang_up_online(Dialer& d) {
    guard_time();
    d.line.write("+++");
    EXPECT_EQ(d.collect("OK\r\n"), "\r\nOK\r\n");
    EXPECT_EQ(d.exchange("ATH0\r", "OK\r\n"), "ATH0\r\r\nOK\r\n");
}

}  // namespace

TEST_F(ModemSim, EchoesThePreparationAndAnswersOk) {
    Sim sim({"--delay-ms", "10"});
    ASSERT_TRUE(sim.started());
    EXPECT_EQ(sim.path().rfind("/dev/pts/", 0), 0u) << sim.path();
    Dialer d(sim);
    EXPECT_EQ(d.exchange("ATZ\r", "OK\r\n"), "ATZ\r\r\nOK\r\n");
    // The second CR is echoed after the OK, as a real modem does.
    EXPECT_EQ(d.exchange("ATH0\r\r", "OK\r\n\r"), "ATH0\r\r\nOK\r\n\r");
    EXPECT_EQ(d.exchange("AT S8=2 S7=45 X4 M1 V1 Q0\r", "OK\r\n"), "AT S8=2 S7=45 X4 M1 V1 Q0\r\r\nOK\r\n");
}

TEST_F(ModemSim, WithoutEchoOnlyTheReplyComes) {
    Sim sim({"--no-echo", "--delay-ms", "10", "--script", "NO DIALTONE"});
    ASSERT_TRUE(sim.started());
    Dialer d(sim);
    EXPECT_EQ(d.exchange("ATZ\r", "OK\r\n"), "\r\nOK\r\n");
    EXPECT_EQ(d.exchange(kDial, "NO DIALTONE\r\n"), "\r\nNO DIALTONE\r\n");
}

TEST_F(ModemSim, CommandsItDoesNotKnow) {
    Sim sim({"--delay-ms", "10"});
    ASSERT_TRUE(sim.started());
    Dialer d(sim);
    struct Case {
        std::string sent, reply;
    } cases[] = {
        {"AT\r", "AT\r\r\nOK\r\n"},
        {"at e1 &f\r", "at e1 &f\r\r\nOK\r\n"},
        {"AT S8\r", "AT S8\r\r\nERROR\r\n"},
        {"AT#Z\r", "AT#Z\r\r\nERROR\r\n"},
        // Not a command: echoed and otherwise ignored.
        {"HELLO\rAT\r", "HELLO\rAT\r\r\nOK\r\n"},
        // Quiet mode says nothing; verbose off gives numbers.
        {"ATQ1\rATQ0\r", "ATQ1\rATQ0\r\r\nOK\r\n"},
        {"ATV0\r", "ATV0\r0\r"},
        {"ATV1\r", "ATV1\r\r\nOK\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        EXPECT_EQ(d.exchange(c.sent, c.reply.substr(c.reply.size() - 3)), c.reply);
    }
}

TEST_F(ModemSim, DialsAreAnsweredFromTheScript) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> results;
    } cases[] = {
        {{"--script", "BUSY,NO CARRIER,NO ANSWER,NO DIALTONE,CONNECT"},
         {"BUSY", "NO CARRIER", "NO ANSWER", "NO DIALTONE", "CONNECT", "CONNECT"}},
        {{"--script", "error,delayed,blacklisted,blacklist full,no dial tone"},
         {"ERROR", "DELAYED", "BLACKLISTED", "BLACKLIST FULL", "NO DIAL TONE"}},
        {{"--script", "busy, connect 2400", "--script-end", "restart"},
         {"BUSY", "CONNECT 2400", "BUSY", "CONNECT 2400", "BUSY"}},
        {{"--script=NO CARRIER", "--script-end=repeat"}, {"NO CARRIER", "NO CARRIER", "NO CARRIER"}},
        {{}, {"BUSY", "CONNECT", "CONNECT"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--delay-ms", "10", "--guard-ms", kGuard});
        Sim sim(args);
        ASSERT_TRUE(sim.started());
        Dialer d(sim);
        for (size_t i = 0; i < c.results.size(); ++i) {
            SCOPED_TRACE(c.args.empty() ? "default script" : c.args[0] + " dial " + std::to_string(i + 1));
            const std::string word = "\r\n" + c.results[i] + "\r\n";
            EXPECT_EQ(d.exchange(kDial, word), kDialEcho + word);
            if (c.results[i].rfind("CONNECT", 0) == 0) hang_up_online(d);
        }
    }
}

TEST_F(ModemSim, ASilentDialIsEndedByTheNextCommand) {
    Sim sim({"--delay-ms", "10", "--guard-ms", kGuard, "--script", "BUSY,SILENT,CONNECT", "--script-end", "silent"});
    ASSERT_TRUE(sim.started());
    Dialer d(sim);
    EXPECT_EQ(d.exchange(kDial, "BUSY\r\n"), kDialEcho + "\r\nBUSY\r\n");
    d.line.write(kDial);
    // No result comes; the next command ends the call and is answered.
    EXPECT_EQ(d.exchange("ATH0\r", "OK\r\n"), kDialEcho + "\r\nOK\r\n");
    EXPECT_EQ(d.exchange(kDial, "CONNECT\r\n"), kDialEcho + "\r\nCONNECT\r\n");
    hang_up_online(d);
    // After the script: silent, and the modem still takes commands.
    d.line.write(kDial);
    EXPECT_EQ(d.exchange("ATZ\r", "OK\r\n"), kDialEcho + "\r\nOK\r\n");
}

// With V0 the results are numbers, the CONNECT with a speed its own code;
// after the set-up string's V1 they are words again.
TEST_F(ModemSim, NumericResultsAfterV0) {
    Sim sim({"--delay-ms", "10", "--guard-ms", kGuard, "--script", "BUSY,ERROR,NO DIAL TONE,CONNECT 2400,NO ANSWER"});
    ASSERT_TRUE(sim.started());
    Dialer d(sim);
    EXPECT_EQ(d.exchange("ATV0\r", "0\r"), "ATV0\r0\r");
    // (A number whose echo ends in none of the codes.)
    for (const char* code : {"7", "4", "6", "10"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(d.exchange("ATDT5553\r\r", std::string(code) + "\r"), "ATDT5553\r" + std::string(code) + "\r");
    }
    guard_time();
    d.line.write("+++");
    EXPECT_EQ(d.collect("0\r"), "0\r");
    EXPECT_EQ(d.exchange("ATV1\r", "OK\r\n"), "ATV1\r\r\nOK\r\n");
    EXPECT_EQ(d.exchange(kDial, "NO ANSWER\r\n"), kDialEcho + "\r\nNO ANSWER\r\n");
}

// A connected modem takes everything as data, ATH0 and an escape sequence
// without its guard times included; only "+++" between two guard times
// brings back its command state, where ATH0 ends the call. The events file
// tells each step.
TEST_F(ModemSim, OnlineAfterConnectUntilTheEscapeSequence) {
    const std::string events = locks.file("events");
    Sim sim({"--delay-ms", "10", "--guard-ms", kGuard, "--script", "CONNECT", "--events", events});
    ASSERT_TRUE(sim.started());
    Dialer d(sim);
    EXPECT_EQ(d.exchange(kDial, "CONNECT\r\n"), kDialEcho + "\r\nCONNECT\r\n");
    d.line.write("\rATH0\r");
    guard_time();
    d.line.write("x+++");   // no silence before it
    guard_time();
    d.line.write("+++a");   // no silence after it
    guard_time();
    EXPECT_EQ(d.line.read(d.line.available()), "") << "a connected modem answered data";
    hang_up_online(d);
    std::string got;
    eventually([&] {
        got = read_file(events);
        return got.find("on-hook") != std::string::npos;
    });
    EXPECT_EQ(got,
              "dial\nresult CONNECT\nonline\ndata \\rATH0\\r\ndata x+++\ndata +++a\n"
              "command state\non-hook\n");
}

// --mute: a modem that is not there says nothing to anything.
TEST_F(ModemSim, MuteAnswersNothing) {
    Sim sim({"--mute", "--delay-ms", "10"});
    ASSERT_TRUE(sim.started());
    Dialer d(sim);
    d.line.write("ATZ\r");
    d.line.write(kDial);
    ::usleep(200 * 1000);
    EXPECT_EQ(d.line.read(d.line.available()), "");
}

TEST_F(ModemSim, RecordsEveryByteItReceives) {
    std::string record = locks.file("received.bin");
    Sim sim({"--delay-ms", "10", "--record", record, "--script", "BUSY"});
    ASSERT_TRUE(sim.started());
    const std::string sent = std::string("ATZ\r") + "ATH0\r\r" + "AT S8=2 S7=45 X4 M1 V1 Q0\r" + "ATDP(555) 12-34,,9\r\r";
    {
        Dialer d(sim);
        d.line.write(sent);
        d.collect("BUSY\r\n");
    }
    // Written as it came, before any reply went out.
    EXPECT_EQ(slurp(record), sent);
    // A second session is added to the same record.
    Dialer again(sim);
    again.exchange("ATH0\r", "OK\r\n");
    EXPECT_EQ(slurp(record), sent + "ATH0\r");
}

TEST_F(ModemSim, OutlivesTheLineUnlessToldToEndWithIt) {
    {
        Sim sim({"--delay-ms", "10"});
        ASSERT_TRUE(sim.started());
        { Dialer d(sim); d.exchange("ATZ\r", "OK\r\n"); }
        // The dialer closed the line and opens it again for the next call.
        Dialer d(sim);
        EXPECT_EQ(d.exchange("ATZ\r", "OK\r\n"), "ATZ\r\r\nOK\r\n");
        EXPECT_TRUE(sim.running());
        EXPECT_EQ(sim.stop(), 0);
    }
    {
        Sim sim({"--exit-on-close"});
        ASSERT_TRUE(sim.started());
        EXPECT_TRUE(sim.running()) << "ended before the line was ever opened";
        { Dialer d(sim); d.exchange("ATZ\r", "OK\r\n"); }
        EXPECT_EQ(sim.wait_exit(), 0);
    }
}

TEST_F(ModemSim, ALinkNamesTheTerminalUntilTheEnd) {
    std::string link = locks.file("modem");
    Sim sim({"--link", link});
    ASSERT_TRUE(sim.started());
    char buf[256] = {};
    ASSERT_GT(::readlink(link.c_str(), buf, sizeof buf - 1), 0);
    EXPECT_EQ(std::string(buf), sim.path());
    {
        // The dialer can be given the link instead of the path.
        ::setenv("TELVIX_COM2", link.c_str(), 1);
        PosixSerial line(quick(50, 200, 200));
        line.open("COM2:2400,E,7");
        line.write("ATZ\r");
        std::string got;
        eventually([&] { return (got += line.read(line.available())).find("OK") != std::string::npos; });
        EXPECT_EQ(got, "ATZ\r\r\nOK\r\n");
        ::unsetenv("TELVIX_COM2");
    }
    EXPECT_EQ(sim.stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

TEST_F(ModemSim, HangingUpFailsTheDialersLine) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int dials;   // dial commands sent before the hang-up is expected
    } cases[] = {
        {"after the second dial", {"--hangup-after-dials", "2"}, 2},
        {"after a time", {"--hangup-after-ms", "20"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--delay-ms", "10", "--script", "BUSY"});
        Sim sim(args);
        ASSERT_TRUE(sim.started());
        Dialer d(sim);
        for (int i = 1; i < c.dials; ++i) d.exchange(kDial, "BUSY\r\n");
        if (c.dials > 0) d.line.write(kDial);
        bool failed = false;
        eventually([&] {
            try {
                d.line.read(d.line.available());
            } catch (const Failure&) {
                failed = true;
            }
            return failed;
        });
        EXPECT_TRUE(failed) << "the hang-up did not reach the line";
        EXPECT_EQ(d.line.poll_fd(), -1);
        EXPECT_EQ(sim.wait_exit(), 0);
        d.line.close();
    }
}

TEST_F(ModemSim, RefusesBadUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {"--script", "BUSY,RINGING"}, {"--script", ""},          {"--delay-ms", "-1"},
        {"--delay-ms", "soon"},       {"--delay-ms"},            {"--hangup-after-dials", "0"},
        {"--script-end", "sometimes"}, {"--frobnicate"},         {"extra"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        Sim sim(args, false);
        EXPECT_EQ(sim.wait_exit(), 2);
        EXPECT_EQ(sim.read_stdout_all(), "") << "printed a terminal though it refused to run";
    }
}

TEST_F(ModemSim, HelpDescribesEveryOption) {
    Sim sim({"--help"}, false);
    EXPECT_EQ(sim.wait_exit(), 0);
    std::string help = sim.read_stdout_all();
    for (const char* opt : {"--link", "--record", "--script", "--script-end", "--delay-ms", "--no-echo",
                            "--hangup-after-dials", "--hangup-after-ms", "--exit-on-close", "--close-grace-ms",
                            "--verbose", "--mute", "--numeric", "--events", "--guard-ms", "SILENT", "NO ANSWER", "ERROR",
                            "DELAYED", "BLACKLISTED", "BLACKLIST FULL", "NO DIAL TONE", "ATV0", "+++",
                            "TELVIX_COM1"})
        EXPECT_NE(help.find(opt), std::string::npos) << opt;
}
