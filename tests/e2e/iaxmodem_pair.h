// Two iaxmodems that call each other on loopback, with no telephone server:
// the caller's device is the program's modem, the callee's the test's own
// telephone line, driven with AT commands and read for its RINGs.
//
// What the modems are known to do (iaxmodem 1.2.0): a modem sends its calls
// to its "server" (host:port); the called modem takes any call and shows RING
// every 5 s. A complete call needs both in fax class (AT+FCLASS=1, which
// survives ATZ and a close of the device); the callee's ATA then gives the
// caller CONNECT about 3 s later. The caller is then online: a byte it is
// sent ends its frame reception (DLE ETX, OK), but an ATH0 that comes with
// it is lost; "+++" with a guard time of silence after it, then ATH0 (OK),
// ends the call, and the callee reports NO CARRIER. The callee's ATH0 while
// ringing gives the caller BUSY. For 5 s after the callee's ATZ or ATH, while it is off-hook
// (ATH1), in a call or still ringing from an earlier call, a new call gets
// NO DIALTONE at once. A caller that gives up without ATH0 leaves the callee
// ringing.
//
// Each pair, or lone modem, lives in a directory of its own,
// /tmp/telvix-iax-XXXXXX, which holds the configuration files, the device
// links and the logs (and the program's working and lock directories), so
// tests running side by side never meet: every modem has its own UDP port
// too. iaxmodem reads its configuration only below /etc/iaxmodem, by the
// name it is given; the name given leads from there back up to the modem's
// directory, so nothing is written outside it. Whatever way a test ends, its
// modems are ended and the directory removed; a directory that a killed test
// left behind is cleared (its modems ended) by the next one made.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/workdir.h"

namespace iax {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline const char* const CONFIG_ROOT = "/etc/iaxmodem";
inline const char* const DIR_PREFIX = "telvix-iax-";

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// Why a modem cannot run here, or "" when it can.
inline std::string unavailable() {
    if (!on_path("iaxmodem")) return "iaxmodem is not on PATH";
    if (::geteuid() != 0) return "iaxmodem runs only as root";
    std::error_code ec;
    if (!fs::is_directory(CONFIG_ROOT, ec))
        return std::string(CONFIG_ROOT) + " does not exist: iaxmodem finds its configuration only below it";
    return "";
}

// A UDP port nobody uses right now: the one the system picks for port 0.
inline int free_udp_port() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int port = -1;
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// A process that is there and has not ended (a zombie has).
inline bool alive(pid_t pid) {
    if (pid <= 0) return false;
    const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

inline std::string cmdline(pid_t pid) {
    std::string s = slurp("/proc/" + std::to_string(pid) + "/cmdline");
    for (char& c : s)
        if (c == '\0') c = ' ';
    return s;
}

// The modems' directories whose test has gone (killed before it could clean
// up): their modems, found by the configuration they were started with, are
// ended, and the directory removed.
inline void clear_stale_dirs() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/tmp", ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(DIR_PREFIX, 0) != 0) continue;
        const std::string dir = e.path().string();
        const pid_t owner = static_cast<pid_t>(std::atol(slurp(dir + "/owner").c_str()));
        if (alive(owner)) continue;
        std::istringstream pids(slurp(dir + "/modems"));
        pid_t pid;
        while (pids >> pid)
            if (alive(pid) && cmdline(pid).find(dir + "/") != std::string::npos) ::kill(pid, SIGKILL);
        std::error_code ec2;
        fs::remove_all(dir, ec2);
    }
}

// One iaxmodem, from its start to its end.
class Modem {
public:
    Modem(const std::string& dir, const std::string& name, int port, int peer_port) {
        device_ = dir + "/" + name;
        log_ = dir + "/" + name + ".log";
        const std::string config = dir + "/" + name + ".cfg";
        const passwd* pw = ::getpwuid(::geteuid());
        const group* gr = ::getgrgid(::getegid());
        std::ofstream cfg(config);
        cfg << "device\t\t" << device_ << "\n"
            << "owner\t\t" << (pw ? pw->pw_name : "root") << ":" << (gr ? gr->gr_name : "root") << "\n"
            << "mode\t\t660\n"
            << "port\t\t" << port << "\n"
            << "refresh\t\t0\n"
            << "server\t\t127.0.0.1:" << peer_port << "\n"
            << "peername\tiaxmodem\n"
            << "secret\t\tpassword\n"
            << "cidname\t\tTelvix\n"
            << "cidnumber\t5551212\n"
            << "codec\t\tslinear\n";
        cfg.close();
        if (!cfg) return;
        // iaxmodem opens /etc/iaxmodem/<name>: a name that climbs back to the
        // root leads it to the file here.
        const std::string config_name = "../.." + config;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            int out = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
            ::execlp("iaxmodem", "iaxmodem", config_name.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid_ > 0) {
            ::setpgid(pid_, pid_);
            std::ofstream(dir + "/modems", std::ios::app) << pid_ << "\n";
        }
    }

    ~Modem() { stop(); }
    Modem(const Modem&) = delete;
    Modem& operator=(const Modem&) = delete;

    void stop() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGTERM);
        for (int i = 0; i < 150; ++i) {
            int st;
            pid_t r = ::waitpid(pid_, &st, WNOHANG);
            if (r == pid_ || (r < 0 && errno == ECHILD)) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            int st;
            while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
        }
    }

    const std::string& device() const { return device_; }
    std::string log() const { return slurp(log_); }
    bool running() {
        int st;
        if (pid_ > 0 && ::waitpid(pid_, &st, WNOHANG) == pid_) pid_ = -1;
        return pid_ > 0;
    }

    // Until the device link leads to a terminal.
    ::testing::AssertionResult wait_ready(int timeout_ms = 15000) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            std::error_code ec;
            if (fs::is_symlink(fs::symlink_status(device_, ec)) && fs::exists(device_, ec))
                return ::testing::AssertionSuccess();
            if (!running())
                return ::testing::AssertionFailure() << "iaxmodem ended before making " << device_ << ":\n"
                                                     << log();
            if (Clock::now() >= end)
                return ::testing::AssertionFailure() << "no " << device_ << " from iaxmodem:\n" << log();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    std::string device_, log_;
    pid_t pid_ = -1;
};

// The test's side of a modem's device: AT commands in, everything the modem
// says kept with the time of each RING.
class Line {
public:
    explicit Line(const std::string& device) {
        fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return;
        termios t{};
        if (::tcgetattr(fd_, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(fd_, TCSANOW, &t);
        }
    }
    ~Line() {
        if (fd_ >= 0) ::close(fd_);
    }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    bool is_open() const { return fd_ >= 0; }
    const std::string& heard() const { return heard_; }
    const std::vector<Clock::time_point>& rings() const { return rings_; }

    // Takes in what the modem has said, for up to ms.
    void pump(int ms = 0) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        do {
            char buf[512];
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) {
                heard_.append(buf, static_cast<size_t>(n));
                size_t at;
                while ((at = heard_.find("RING", ring_scan_)) != std::string::npos) {
                    rings_.push_back(Clock::now());
                    ring_scan_ = at + 4;
                }
                continue;
            }
            if (Clock::now() >= end) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (true);
    }

    // Until what the modem says from the mark on holds text.
    ::testing::AssertionResult wait_for(const std::string& text, size_t from, int timeout_ms) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            pump();
            if (heard_.find(text, from) != std::string::npos) return ::testing::AssertionSuccess();
            if (Clock::now() >= end)
                return ::testing::AssertionFailure() << "no " << text << " from the modem; it said: " << heard_;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    size_t mark() {
        pump();
        return heard_.size();
    }

    // Sends the command and waits for its OK.
    ::testing::AssertionResult command(const std::string& cmd, int timeout_ms = 5000) {
        const size_t from = mark();
        const std::string bytes = cmd + "\r";
        if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            return ::testing::AssertionFailure() << "cannot send " << cmd << ": " << std::strerror(errno);
        return wait_for("OK", from, timeout_ms);
    }
    // Sends the command and waits for nothing.
    void send(const std::string& cmd) {
        const std::string bytes = cmd + "\r";
        (void)!::write(fd_, bytes.data(), bytes.size());
    }

private:
    int fd_ = -1;
    std::string heard_;
    size_t ring_scan_ = 0;
    std::vector<Clock::time_point> rings_;
};

// The directory of a test's modems, made after clearing those that killed
// tests left behind, and removed with everything in it at the end. Its owner
// ends the modems in it before it goes.
class ModemDir {
public:
    ModemDir() {
        clear_stale_dirs();
        char tmpl[64];
        std::snprintf(tmpl, sizeof tmpl, "/tmp/%sXXXXXX", DIR_PREFIX);
        if (const char* d = ::mkdtemp(tmpl)) path_ = d;
        if (!path_.empty()) std::ofstream(path_ + "/owner") << ::getpid() << "\n";
    }
    ~ModemDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    ModemDir(const ModemDir&) = delete;
    ModemDir& operator=(const ModemDir&) = delete;

    // Empty when it could not be made.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The program's side of a test: its working directory, dir/work, with the
// settings of the first port at 2400 baud, this phone list and the title
// image; its lock directory, dir/locks; and the options that start it there
// with device as its modem.
struct ProgramDir {
    std::string work, locks;
    e2e::Options options;
};

inline ProgramDir program_dir(const std::string& dir, const std::string& device, const std::string& list) {
    ProgramDir p{dir + "/work", dir + "/locks", {}};
    fs::create_directory(p.work);
    fs::create_directory(p.locks);
    std::ofstream(p.work + "/telvix.cnf", std::ios::binary) << "1\r\n2400\r\nTYPE\r\nT\r\n";
    std::ofstream(p.work + "/telvix.dat", std::ios::binary) << list;
    fs::copy_file(std::string(TELVIX_SOURCE_DIR) + "/data/TELVIX21.BSV", p.work + "/TELVIX21.BSV");
    p.options.cwd = p.work;
    p.options.env = {{"TELVIX_COM1", device}, {"TELVIX_LOCKDIR", p.locks}};
    return p;
}

// Two modems that call each other, in a directory of their own.
class Pair {
public:
    Pair() {
        if (dir_.path().empty()) return;
        const int caller_port = free_udp_port();
        int callee_port = free_udp_port();
        while (callee_port == caller_port) callee_port = free_udp_port();
        if (caller_port <= 0 || callee_port <= 0) return;
        caller_ = std::make_unique<Modem>(dir_.path(), "caller", caller_port, callee_port);
        callee_ = std::make_unique<Modem>(dir_.path(), "callee", callee_port, caller_port);
    }
    ~Pair() {
        caller_.reset();
        callee_.reset();
    }
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;

    // Both modems up and in fax class, the class in which a call is
    // completed; the callee's line open for the test.
    ::testing::AssertionResult start() {
        if (!caller_ || !callee_)
            return ::testing::AssertionFailure() << "could not set up the modems in " << dir_.path();
        if (auto r = caller_->wait_ready(); !r) return r;
        if (auto r = callee_->wait_ready(); !r) return r;
        {
            Line caller_line(caller_->device());
            if (!caller_line.is_open()) return ::testing::AssertionFailure() << "cannot open " << caller_->device();
            if (auto r = caller_line.command("AT+FCLASS=1"); !r) return r;
        }
        callee_line_ = std::make_unique<Line>(callee_->device());
        if (!callee_line_->is_open()) return ::testing::AssertionFailure() << "cannot open " << callee_->device();
        return callee_line_->command("AT+FCLASS=1");
    }

    const std::string& dir() const { return dir_.path(); }
    Modem& caller() { return *caller_; }
    Modem& callee_modem() { return *callee_; }
    Line& callee() { return *callee_line_; }
    std::string logs() const {
        return "caller:\n" + slurp(dir_.path() + "/caller.log") + "callee:\n" + slurp(dir_.path() + "/callee.log");
    }

private:
    ModemDir dir_;
    std::unique_ptr<Modem> caller_, callee_;
    std::unique_ptr<Line> callee_line_;
};

// Another program's view of a device: it can open it and take an exclusive
// flock on it.
inline bool device_free(const std::string& device) {
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return ok;
}

}  // namespace iax
