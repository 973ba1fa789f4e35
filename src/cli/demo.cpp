/*
 * Prepares the demonstration directory and runs the modem simulator as a child process.
 * fill_directory looks for each file and creates the ones that are absent. Simulator::start ends
 * any earlier child, forks a new one and reads the path of its terminal through a pipe; pid_ then
 * links it to stop(), which ends and reaps the child. A start that yields no path calls stop()
 * itself, so no child is left behind.
 */
#include "cli/demo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/workdir.h"
#include "platform/write_all.h"

namespace cli::demo {

namespace {

const char* const SETTINGS = "1\r\n2400\r\nTYPE\r\nT\r\n";

// Fictional people and places; the numbers are in the 555-0100 to 555-0199
// range, which no telephone answers.
const char* const SAMPLE_LIST =
    "Alvarez, Marta\r\nDentist - cleaning every March\r\n(312) 555-0143\r\n"
    "Bakery on Elm Street\r\nOrder the cake two days ahead\r\n555-0187\r\n"
    "Brooks, Daniel\r\nCollege friend, calls after 8 pm\r\n(617) 555-0119\r\n"
    "City Library\r\nRenewals: have the card number ready\r\n555-0102\r\n"
    "Dr. Okafor's office\r\nPediatrician, closed Wednesdays\r\n(415) 555-0176\r\n"
    "Garage - Hillside Motors\r\nAsk for Pete about the brakes\r\n555-0131\r\n"
    "Grandma Rose\r\nSunday afternoons are best\r\n(503) 555-0164\r\n"
    "Kim, Soo-ah\r\nPiano lessons, Tuesdays 4 pm\r\n555-0158\r\n"
    "Northside Pizza\r\nLarge, half mushroom, half olive\r\n555-0125\r\n"
    "Pet clinic\r\nRex's shots are due in May\r\n(702) 555-0190\r\n"
    "School office\r\nReport an absence before 9 am\r\n555-0111\r\n"
    "Weather line\r\nRecorded forecast, updated hourly\r\n555-0100\r\n";

bool write_new(const std::string& path, const std::string& bytes, std::string& why) {
    // O_EXCL: a file that has appeared meanwhile is not overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        // The file appeared after fill_directory looked for it. It is kept, and this counts as
        // success.
        if (errno == EEXIST) return true;
        why = path + ": " + std::strerror(errno);
        return false;
    }
    // A partly written file is removed again, since the next fill_directory would find it present
    // and leave it as it is.
    if (!plat::write_all(fd, bytes)) {
        why = path + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        why = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// lstat does not follow links, so a link whose target is gone still counts as present and is left
// alone.
bool present(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

const char* settings_text() { return SETTINGS; }
const char* sample_list_text() { return SAMPLE_LIST; }

bool fill_directory(const std::string& dir, const std::string& title_source, std::string& why) {
    const std::string settings = dir + "/" + app::SETTINGS_FILE;
    const std::string list = dir + "/" + app::PHONE_LIST_FILE;
    const std::string title = dir + "/" + TITLE_IMAGE;
    if (!present(settings) && !write_new(settings, SETTINGS, why)) return false;
    if (!present(list) && !write_new(list, SAMPLE_LIST, why)) return false;
    if (!present(title) && !title_source.empty()) {
        std::ifstream in(title_source, std::ios::binary);
        if (!in) {
            why = title_source + ": " + std::strerror(errno);
            return false;
        }
        const std::string image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!write_new(title, image, why)) return false;
    }
    return true;
}

// "/usr/bin/telvix" gives "/usr/bin/telvix-modemsim"; an empty path gives the bare name.
std::string simulator_beside(const std::string& executable) {
    if (executable.empty()) return "telvix-modemsim";
    return (std::filesystem::path(executable).parent_path() / "telvix-modemsim").string();
}

std::string Simulator::start(const std::string& program, std::string& why) {
    // One child at a time: pid_ is overwritten below, and an earlier child could then no longer be
    // ended or reaped.
    stop();
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        why = std::string("cannot start the modem simulator: ") + std::strerror(errno);
        return "";
    }
    // Taken before the fork for the child to compare with. The death signal covers a parent that
    // dies after prctl; one that died before it shows as a changed getppid.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        why = std::string("cannot start the modem simulator: ") + std::strerror(errno);
        ::close(out[0]);
        ::close(out[1]);
        return "";
    }
    if (pid == 0) {
        // Its own process group: keys typed at the terminal (Ctrl-C while
        // another program has it) are not for the simulator. It goes when
        // the program goes, even when the program is killed.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) _exit(1);
        // A blocked signal stays blocked across fork and exec. With SIGTERM blocked, stop() would
        // have to wait out its second and kill the child.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 2);
        }
        ::dup2(out[1], 1);
        const char* argv[] = {program.c_str(), "--script", SCRIPT, "--script-end", "restart",
                              "--delay-ms", ANSWER_DELAY_MS, nullptr};
        ::execv(program.c_str(), const_cast<char* const*>(argv));
        // _exit skips the exit handlers and stdio buffers copied from the parent. The parent sees
        // the pipe close with no line on it.
        _exit(127);
    }
    // Set before the path is read, so that the failure branch can stop the child. The parent's
    // write end is closed next, or a child that died would not show as end of file.
    pid_ = pid;
    ::close(out[1]);

    // Its first line is the path of its terminal.
    std::string line;
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        // The five seconds run anew for each byte, and a timeout ends the loop as an error does.
        const int r = ::poll(&p, 1, 5000);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        char c;
        const ssize_t n = ::read(out[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        line.push_back(c);
    }
    ::close(out[0]);
    if (line.empty() || line[0] != '/') {
        why = "the modem simulator " + program + " did not start";
        if (::access(program.c_str(), X_OK) != 0) why += std::string(": ") + std::strerror(errno);
        stop();
        return "";
    }
    return line;
}

void Simulator::stop() noexcept {
    // The guard matters beyond repeated calls: kill with -1 would signal every process the user
    // may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // The loop makes 100 rounds of 10 ms. A waitpid error other than EINTR means there is no child
    // left to wait for, so it ends the wait too.
    int status = 0;
    // It ends at once on SIGTERM; one that does not within a second is killed.
    for (int i = 0; i < 100; ++i) {
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_ || (r < 0 && errno != EINTR)) {
            pid_ = -1;
            return;
        }
        ::poll(nullptr, 0, 10);
    }
    ::kill(pid_, SIGKILL);
    // SIGKILL cannot be caught or blocked, so a blocking wait is enough to reap the child.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

}  // namespace cli::demo
