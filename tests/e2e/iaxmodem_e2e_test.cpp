// Dialing through a real software modem: iaxmodem serves a Hayes modem on a
// pseudo-terminal without any telephone exchange behind it, so a dial is
// never taken and the modem gives up with NO ANSWER after about 45 seconds.
// The program must let the OKs of the preparation go by, take NO ANSWER for
// an unanswered call, redial, and come back to its list on ESC.
//
// Needs iaxmodem on PATH and a writable /etc/iaxmodem (in practice: root);
// skipped otherwise, and failed where every test must run. Slow: about a minute.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/harness.h"
#include "e2e/workdir.h"
#include "skip.h"

namespace fs = std::filesystem;

namespace {

const char* const MODEM_CONFIG_DIR = "/etc/iaxmodem";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        if (::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// A UDP port nobody uses right now: the one the system picks for port 0.
int free_udp_port() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = 0;
    int port = -1;
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        port = ntohs(a.sin_port);
    }
    ::close(fd);
    return port;
}

using TempDir = e2e::WorkDir;

// The configuration files a killed run left behind ("telvix-e2e-<pid>-<port>"
// of a process that is gone), removed before a new one is written.
void remove_stale_configs() {
    std::error_code ec;
    const std::string prefix = "telvix-e2e-";
    for (const auto& entry : fs::directory_iterator(MODEM_CONFIG_DIR, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove(entry.path(), ec);
    }
}

// One iaxmodem, from its configuration file to its end. Whatever way the test
// leaves (an assertion included), the modem's process group is ended, the
// configuration file removed and a device link it left behind deleted.
class IaxModem {
public:
    IaxModem(const std::string& name, const std::string& device, int port, const std::string& log)
        : config_(std::string(MODEM_CONFIG_DIR) + "/" + name), device_(device), log_(log) {
        remove_stale_configs();
        std::ofstream cfg(config_);
        cfg << "device\t\t" << device_ << "\n"
            << "owner\t\troot:root\n"
            << "mode\t\t660\n"
            << "port\t\t" << port << "\n"
            << "refresh\t\t0\n"
            << "server\t\t127.0.0.1\n"
            << "peername\tiaxmodem\n"
            << "secret\t\tpassword\n"
            << "cidname\t\tTelvix\n"
            << "cidnumber\t5551212\n"
            << "codec\t\tslinear\n";
        cfg.close();
        written_ = static_cast<bool>(cfg);
        if (!written_) return;

        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);   // its own group, so that every process of it can be ended at once
            int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
                ::close(out);
            }
            int in = ::open("/dev/null", O_RDONLY);
            if (in >= 0) {
                ::dup2(in, 0);
                ::close(in);
            }
            ::execlp("iaxmodem", "iaxmodem", name.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid_ > 0) ::setpgid(pid_, pid_);   // also from this side: no race with the kill below
    }

    ~IaxModem() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGTERM);
            if (!reaped_within(3000)) {
                ::kill(-pid_, SIGKILL);
                int st;
                while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
                }
            }
            // Anything else left in its group.
            ::kill(-pid_, SIGKILL);
        }
        std::error_code ec;
        if (written_ || fs::exists(config_, ec)) fs::remove(config_, ec);
        if (fs::is_symlink(fs::symlink_status(device_, ec))) fs::remove(device_, ec);
    }

    IaxModem(const IaxModem&) = delete;
    IaxModem& operator=(const IaxModem&) = delete;

    bool started() const { return written_ && pid_ > 0; }

    // Waits for the device link to lead to a terminal; fails when the modem
    // ends first or the time runs out.
    ::testing::AssertionResult wait_for_device(int timeout_ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            std::error_code ec;
            if (fs::is_symlink(fs::symlink_status(device_, ec)) && fs::exists(device_, ec))
                return ::testing::AssertionSuccess();
            int st;
            if (::waitpid(pid_, &st, WNOHANG) == pid_) {
                pid_ = -1;
                return ::testing::AssertionFailure() << "iaxmodem ended before making " << device_
                                                     << "; its output:\n" << read_file(log_);
            }
            if (std::chrono::steady_clock::now() >= end)
                return ::testing::AssertionFailure() << "no " << device_ << " from iaxmodem; its output:\n"
                                                     << read_file(log_);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    bool running() {
        int st;
        if (pid_ > 0 && ::waitpid(pid_, &st, WNOHANG) == pid_) pid_ = -1;
        return pid_ > 0;
    }

    std::string log() const { return read_file(log_); }

private:
    bool reaped_within(int ms) {
        for (int waited = 0; waited < ms; waited += 20) {
            int st;
            pid_t r = ::waitpid(pid_, &st, WNOHANG);
            if (r == pid_ || (r < 0 && errno == ECHILD)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::string config_, device_, log_;
    bool written_ = false;
    pid_t pid_ = -1;
};

// The lock file the program keeps for the device while the line is open.
std::string lock_name_for(const std::string& device) {
    std::error_code ec;
    fs::path real = fs::canonical(device, ec);
    std::string s = real.string();
    if (ec || s.rfind("/dev/", 0) != 0) return "";
    s = s.substr(5);
    for (char& c : s)
        if (c == '/') c = '_';
    return "LCK.." + s;
}

// The text inside the dialing window, on its row.
std::string window_line(e2e::Session& s, int row) { return s.text(row, 55, 19); }

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

TEST(IaxModem, SlowNoAnswerRedials) {
    if (!on_path("iaxmodem")) TELVIX_SKIP() << "iaxmodem is not on PATH";
    if (::access(MODEM_CONFIG_DIR, W_OK) != 0)
        TELVIX_SKIP() << MODEM_CONFIG_DIR << " is not writable (" << std::strerror(errno)
                     << "): iaxmodem takes its configuration only from there";
    const int port = free_udp_port();
    ASSERT_GT(port, 0) << "no free UDP port";

    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string name = "telvix-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(port);
    const std::string device = dir.path + "/ttyIAX";
    IaxModem modem(name, device, port, dir.path + "/iaxmodem.log");
    ASSERT_TRUE(modem.started()) << "could not write " << MODEM_CONFIG_DIR << "/" << name << " or start iaxmodem";
    ASSERT_TRUE(modem.wait_for_device(15000));
    const std::string lock = lock_name_for(device);
    ASSERT_FALSE(lock.empty()) << device << " does not lead to a terminal below /dev";

    const std::string work = dir.path + "/work";
    fs::create_directory(work);
    const std::string locks = dir.path + "/locks";
    fs::create_directory(locks);
    auto in_work = [&](const std::string& f, const std::string& bytes) {
        std::ofstream(work + "/" + f, std::ios::binary) << bytes;
    };
    in_work("telvix.cnf", "1\r\n2400\r\nTYPE\r\nT\r\n");
    in_work("telvix.dat",
            "Test line\r\niaxmodem\r\n5551234\r\n"
            "Zulu line\r\nnot this one\r\n5559876\r\n");
    fs::copy_file(std::string(TELVIX_SOURCE_DIR) + "/data/TELVIX21.BSV", work + "/TELVIX21.BSV");

    e2e::Options opts;
    opts.cwd = work;
    opts.env = {{"TELVIX_COM1", device}, {"TELVIX_LOCKDIR", locks}};
    e2e::Session s(e2e::binary("telvix"), opts);

    ASSERT_TRUE(s.wait_text(10, "ENTER=dial  F1=options  ESC=done"));
    ASSERT_TRUE(s.wait_text(22, " Total entries: 2 "));
    s.type(e2e::keys::Enter);

    // The dialing window for the first entry, its note below.
    ASSERT_TRUE(s.wait_until([&] { return contains(window_line(s, 20), "Try #1"); }, "the dialing window"));
    EXPECT_EQ(s.ch(17, 54), 218) << s.dump();
    EXPECT_EQ(s.ch(21, 74), 217) << s.dump();
    EXPECT_TRUE(contains(window_line(s, 18), "Dialing from list")) << s.dump();
    EXPECT_TRUE(contains(window_line(s, 19), "5551234")) << s.dump();
    EXPECT_EQ(s.text(24, 2, 8), "iaxmodem") << s.dump();

    // The modem is prepared (each command answered OK), the number dialed,
    // and the program waits for the call with the OKs taken for nothing.
    ASSERT_TRUE(s.wait_text(25, "Dialing...", 2));
    EXPECT_TRUE(fs::exists(locks + "/" + lock)) << "no lock file " << lock << " while dialing";
    ASSERT_TRUE(s.wait_text(25, " Lift phone & press ENTER upon answer.", 1));
    EXPECT_TRUE(contains(window_line(s, 20), "Try #1")) << s.dump();

    // Nobody answers: the modem gives up after about 45 seconds. The first
    // message of a redial (or a second try) must be the modem's NO ANSWER.
    ASSERT_TRUE(s.wait_until(
        [&] { return contains(s.row_text(25), "try again") || contains(window_line(s, 20), "Try #2"); },
        "the modem giving up on the call", 90000));
    EXPECT_EQ(s.text(25, 2, 29), "No answer...  I'll try again.") << s.dump();
    EXPECT_TRUE(contains(window_line(s, 20), "Try #1")) << "redialed before the modem gave up\n" << s.dump();

    // After the pause the modem is prepared again and the number redialed.
    ASSERT_TRUE(s.wait_until([&] { return contains(window_line(s, 20), "Try #2"); }, "the second try", 20000));
    ASSERT_TRUE(s.wait_text(25, "Dialing...", 2));
    EXPECT_TRUE(contains(window_line(s, 19), "5551234")) << s.dump();

    // ESC gives the call up: back to the list (drawn afresh, without the
    // dialing window that lay over it), the line closed and its lock gone.
    s.type(e2e::keys::Esc);
    ASSERT_TRUE(s.wait_until([&] { return !contains(window_line(s, 20), "Try #"); }, "the dialing window gone",
                             15000));
    ASSERT_TRUE(s.wait_text(10, "ENTER=dial  F1=options  ESC=done"));
    ASSERT_TRUE(s.wait_text(22, " Total entries: 2 "));
    EXPECT_TRUE(s.wait_until([&] { return !fs::exists(locks + "/" + lock); }, "the lock file " + lock + " removed"));
    EXPECT_TRUE(modem.running()) << "iaxmodem ended during the test; its output:\n" << modem.log();

    s.type(e2e::keys::Esc);
    EXPECT_EQ(s.wait_exit(), 0) << s.dump();
}

}  // namespace
