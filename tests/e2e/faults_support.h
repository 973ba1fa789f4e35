// Helpers of the fault tests: a scratch working directory with the program's
// files, the software modem as a child process, and what /proc tells about
// the program (its descriptors, its processor time).
#pragma once

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "e2e/workdir.h"
#include "support/child.h"

namespace faults {

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A working directory of the program's own, removed at the end.
using Dir = e2e::WorkDir;

inline std::string settings(const std::string& port, const std::string& baud, const std::string& viewer,
                            const std::string& tone) {
    return port + "\r\n" + baud + "\r\n" + viewer + "\r\n" + tone + "\r\n";
}

struct Entry {
    std::string name, note, number;
    bool operator==(const Entry&) const = default;
};

inline std::string list_text(const std::vector<Entry>& list) {
    std::string s;
    for (const auto& e : list) s += e.name + "\r\n" + e.note + "\r\n" + e.number + "\r\n";
    return s;
}

// A phone list file as the program writes it: whole entries of three lines,
// each ended by CR LF, nothing else. Nothing when the bytes are not that.
inline std::optional<std::vector<Entry>> parse_list(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t cr = bytes.find("\r\n", pos);
        if (cr == std::string::npos) return std::nullopt;   // a line without its end
        lines.push_back(bytes.substr(pos, cr - pos));
        pos = cr + 2;
    }
    if (lines.size() % 3 != 0) return std::nullopt;
    std::vector<Entry> out;
    for (size_t i = 0; i < lines.size(); i += 3) out.push_back({lines[i], lines[i + 1], lines[i + 2]});
    return out;
}

// Puts the title image, the settings and the phone list into dir.
inline void lay_out(const Dir& dir, const std::string& cnf, const std::string& dat) {
    dir.write("TELVIX21.BSV", slurp(std::string(TELVIX_SOURCE_DIR) + "/data/TELVIX21.BSV"));
    dir.write("telvix.cnf", cnf);
    dir.write("telvix.dat", dat);
}

inline const char* const MAIN_SCREEN = "ENTER=dial  F1=options  ESC=done";
inline const char* const MODEM_MESSAGE =
    " Modem doesn't respond to any commands. Fix and press ENTER to restart program.";
inline const char* const LIFT_PHONE = " Lift phone & press ENTER upon answer.";

// The software modem on a pseudo-terminal, as a child process: path() is
// the terminal it names on the first line of its output.
class ModemSim : public vt::Child {
public:
    explicit ModemSim(const std::vector<std::string>& args) : vt::Child(e2e::binary("telvix-modemsim"), args, 10000) {
        if (!error().empty()) ADD_FAILURE() << "telvix-modemsim named no terminal: " << error();
    }
    const std::string& path() const { return first_line(); }
};

inline std::string proc_stat_field(pid_t pid, int field) {
    // Fields after the command name, which may hold blanks, counted from 3.
    std::string s = slurp("/proc/" + std::to_string(pid) + "/stat");
    size_t close = s.rfind(')');
    if (close == std::string::npos) return "";
    std::istringstream in(s.substr(close + 2));
    std::string f;
    for (int i = 3; i <= field && (in >> f); ++i) {
    }
    return f;
}

// A process that is there and has not ended (a zombie has; it waits only
// for its parent's wait).
inline bool alive(pid_t pid) {
    const std::string st = proc_stat_field(pid, 3);
    return !st.empty() && st != "Z";
}

// The children of a process, from /proc.
inline std::vector<pid_t> children_of(pid_t pid) {
    std::vector<pid_t> out;
    std::istringstream in(slurp("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
    pid_t c;
    while (in >> c) out.push_back(c);
    return out;
}

// Until the process has ended, for up to timeout_ms; whether it has.
inline bool ends_within(pid_t pid, int timeout_ms) {
    for (int waited = 0; alive(pid); waited += 20) {
        if (waited >= timeout_ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The processes under the given name that parent (by default this test)
// has started.
inline std::set<pid_t> children_named(const std::string& comm, pid_t parent = ::getpid()) {
    std::set<pid_t> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string n = e.path().filename().string();
        if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(n));
        std::string c = slurp("/proc/" + n + "/comm");
        while (!c.empty() && c.back() == '\n') c.pop_back();
        if (c != comm) continue;
        if (proc_stat_field(pid, 4) == std::to_string(parent)) out.insert(pid);
    }
    return out;
}

// The one program of that name started since before was taken; -1 if none.
inline pid_t started_since(const std::string& comm, const std::set<pid_t>& before) {
    for (int i = 0; i < 250; ++i) {
        for (pid_t p : children_named(comm))
            if (!before.count(p)) return p;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// Processor time used so far, in clock ticks.
inline long cpu_ticks(pid_t pid) {
    std::string u = proc_stat_field(pid, 14), s = proc_stat_field(pid, 15);
    if (u.empty() || s.empty()) return -1;
    return std::stol(u) + std::stol(s);
}

// The open descriptors of a process and what each names.
inline std::map<int, std::string> descriptors(pid_t pid) {
    std::map<int, std::string> out;
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        std::error_code ec2;
        auto target = std::filesystem::read_symlink(e.path(), ec2);
        out[std::stoi(e.path().filename().string())] = ec2 ? "?" : target.string();
    }
    return out;
}

inline bool holds(pid_t pid, const std::string& device) {
    for (const auto& [fd, target] : descriptors(pid))
        if (target == device) return true;
    return false;
}

// The lock files in a lock directory.
inline std::vector<std::string> lock_files(const std::string& lockdir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(lockdir, ec)) {
        std::string n = e.path().filename().string();
        if (n.rfind("LCK..", 0) == 0) out.push_back(n);
    }
    return out;
}

// The process a lock file names (its ten-character text form).
inline long lock_holder(const std::string& path) {
    std::string s = slurp(path);
    return s.empty() ? -1 : std::strtol(s.c_str(), nullptr, 10);
}

}  // namespace faults

namespace faults {

// Whether any row of the screen holds the text.
inline bool on_screen(e2e::Session& s, const std::string& text) {
    for (int r = 1; r <= 25; ++r)
        if (s.row_text(r).find(text) != std::string::npos) return true;
    return false;
}

// Types text into a field one key at a time, each answered before the next.
inline ::testing::AssertionResult type_into(e2e::Session& s, int row, int col, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        s.type(std::string(1, text[i]));
        if (auto r = s.wait_text(row, text.substr(0, i + 1), col); !r) return r;
    }
    return ::testing::AssertionSuccess();
}

// On the configuration screen: its four questions, each answered with
// ENTER as offered and taken before the next.
inline ::testing::AssertionResult take_the_offered_settings(e2e::Session& s) {
    for (int row : {13, 15, 17, 20}) {
        if (auto r = s.wait_until([&] { return s.cursor_row() == row; }, "the question on row " + std::to_string(row));
            !r)
            return r;
        s.type(e2e::keys::Enter);
        if (auto r = s.wait_until([&] { return s.cursor_row() != row; }, "the answer taken"); !r) return r;
    }
    return ::testing::AssertionSuccess();
}

// Opens the options menu with F1 and picks item n (1 to 6) with the arrow
// keys and ENTER, each key answered before the next.
inline ::testing::AssertionResult pick_menu_item(e2e::Session& s, int n) {
    s.type(e2e::keys::F1);
    auto bar_on = [&](int item) { return s.attr(17 + item, 52) == 113; };
    if (auto r = s.wait_until([&] { return bar_on(1); }, "the options menu"); !r) return r;
    for (int i = 2; i <= n; ++i) {
        s.type(e2e::keys::Down);
        if (auto r = s.wait_until([&] { return bar_on(i); }, "the bar on item " + std::to_string(i)); !r)
            return r;
    }
    s.type(e2e::keys::Enter);
    return ::testing::AssertionSuccess();
}

// The list of three most save tests start from, and the problem screens a
// save can end on.
inline const std::vector<Entry> THREE{{"Adams", "a", "1"}, {"Baker", "b", "2"}, {"Clark", "c", "3"}};
inline const char* const NOT_WRITTEN = "PROBLEM!  A file could not be written.";
inline const char* const WRONG_DIRECTORY = "PROBLEM!  You are either in the wrong";

// Whether another user may run this program: a build tree inside a private
// directory cannot be reached by it at all.
inline bool runnable_by(int uid, const std::string& path) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(static_cast<gid_t>(uid)) != 0 || ::setuid(static_cast<uid_t>(uid)) != 0) ::_exit(2);
        ::_exit(::access(path.c_str(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program in dir, its modem a device that is not there.
inline e2e::Options in_dir(const Dir& dir) {
    e2e::Options o;
    o.cwd = dir.path;
    o.env = {{"TELVIX_COM1", dir.at("no-such-device")}};
    return o;
}

inline ::testing::AssertionResult shows(e2e::Session& s, const std::string& text) {
    return s.wait_until([&] { return on_screen(s, text); }, "\"" + text + "\" on the screen");
}

inline ::testing::AssertionResult count_is(e2e::Session& s, size_t n) {
    return s.wait_text(22, " Total entries: " + std::to_string(n) + " ");
}

// From the main screen: the add screen, a name, F1.
inline ::testing::AssertionResult add_entry(e2e::Session& s, const std::string& name) {
    if (auto r = pick_menu_item(s, 2); !r) return r;
    if (auto r = s.wait_text(17, "Name:", 4); !r) return r;
    if (auto r = type_into(s, 17, 9, name); !r) return r;
    s.type(e2e::keys::F1);
    return ::testing::AssertionSuccess();
}

inline const char* const CALL_TIMER = "Call timer: ";

// A working directory with one entry, a lock directory of its own and the
// software modem; the program on a terminal in between.
struct CallSetup {
    Dir dir;
    std::string lockdir = dir.make_subdir("lock");
    std::unique_ptr<faults::ModemSim> modem;

    explicit CallSetup(std::vector<std::string> modem_args) {
        faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"),
                        faults::list_text({{"Adams", "the first", "555-0001"}}));
        modem_args.push_back("--record");
        modem_args.push_back(dir.at("modem.rec"));
        modem = std::make_unique<faults::ModemSim>(modem_args);
    }
    e2e::Options options(const std::string& cwd = "") const {
        e2e::Options o;
        o.cwd = cwd.empty() ? dir.path : cwd;
        o.env = {{"TELVIX_COM1", modem->path()}, {"TELVIX_LOCKDIR", lockdir}};
        return o;
    }
    std::string received() const { return dir.read("modem.rec"); }
    std::vector<std::string> locks() const { return faults::lock_files(lockdir); }
};

inline size_t count_of(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
}

// The main screen drawn anew after a call: the list's window shows through
// the dialing window, so what tells is that the dialing window is gone and
// row 25 holds the entry's note again.
inline ::testing::AssertionResult back_to_main(e2e::Session& s, const std::string& note = "the first") {
    return s.wait_until(
        [&] {
            return s.row_text(10).find(faults::MAIN_SCREEN) != std::string::npos &&
                   s.row_text(18).find("Dialing") == std::string::npos && s.text(25, 1, static_cast<int>(note.size())) == note;
        },
        "the main screen");
}

// From the main screen: ENTER on the entry, then the wait for the answer
// with the link open. ENTER cuts short each pause after a command the modem
// has received; as there are more pauses than such keys before the result
// wait, none of them is left over to answer the call.
inline ::testing::AssertionResult dial(e2e::Session& s, const CallSetup& c) {
    if (auto r = s.wait_text(10, faults::MAIN_SCREEN); !r) return r;
    size_t seen = c.received().size();
    s.type(e2e::keys::Enter);
    for (const char* command : {"ATZ\r", "ATH0\r\r", "AT S8=2 S7=45 X4 M1 V1 Q0\r", "ATD"}) {
        size_t at = std::string::npos;
        if (auto r = s.wait_until([&] { return (at = c.received().find(command, seen)) != std::string::npos; },
                                  std::string("the modem to receive ") + command);
            !r)
            return r;
        seen = at + 1;
        s.type(e2e::keys::Enter);
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult dial_to_result_wait(e2e::Session& s, const CallSetup& c) {
    if (auto r = dial(s, c); !r) return r;
    return s.wait_text(25, faults::LIFT_PHONE, 1);
}

}  // namespace faults
