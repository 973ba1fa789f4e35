#include "platform/serial/uucp_lock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ports.h"
#include "platform/shown.h"
#include "platform/write_all.h"

namespace plat::serial {

namespace {

// Lock files this process holds. A lock file naming this process that is not
// in here is a leftover of an earlier process that had the same id (process
// ids come round again, in containers very soon) and counts as stale.
std::mutex held_mutex;
std::set<std::string> held;

// What keeps dir from holding lock files; empty when nothing does.
std::string unusable_because(const std::string& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "missing";
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return "not writable";
    return "";
}

// The places for lock files, in the order they are tried.
std::vector<std::string> lock_directory_candidates() {
    if (const char* v = std::getenv("TELVIX_LOCKDIR"); v && *v) return {v};
    return {"/var/lock", "/run/lock"};
}

std::string content_for(pid_t pid) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%10ld\n", static_cast<long>(pid));
    return buf;
}

// What is found at a lock file's path.
struct FoundLock {
    enum Kind { Gone, Text, Refused } kind = Gone;
    LockText text;         // Text: what it says
    std::string refusal;   // Refused: why it is not read ("is a FIFO", "cannot be read: ...")
};

const char* file_kind(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Reads the lock file at path without ever waiting: anything there but a
// regular file is refused from its lstat, before it is opened (opening a
// FIFO for reading waits for a writer; opening a device may act on it), and
// the open itself does not wait or follow a link, so that a FIFO put there
// in between is found out by its fstat. A symbolic link names no process:
// it is no peer's lock, and removing it harms nothing.
FoundLock read_lock(const std::string& path) {
    FoundLock found;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT) return found;
        found.kind = FoundLock::Refused;
        found.refusal = std::string("cannot be read: ") + std::strerror(err);
        return found;
    }
    found.kind = FoundLock::Text;
    if (S_ISLNK(st.st_mode)) return found;
    if (!S_ISREG(st.st_mode)) {
        found.kind = FoundLock::Refused;
        found.refusal = std::string("is ") + file_kind(st.st_mode);
        return found;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) found.kind = FoundLock::Gone;
        if (err == ENOENT || err == ELOOP) return found;
        found.kind = FoundLock::Refused;
        found.refusal = std::string("cannot be read: ") + std::strerror(err);
        return found;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        found.kind = FoundLock::Refused;
        found.refusal = std::string("is ") + file_kind(st.st_mode);
        return found;
    }
    char buf[128];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    if (n > 0) found.text = parse_lock_text(std::string_view(buf, static_cast<size_t>(n)));
    return found;
}

bool process_alive(long pid) {
    if (pid == static_cast<long>(::getpid())) return false;   // decided by the caller
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Writes the lock file in one step: a private file is filled first and then
// linked under the lock's name, so nobody ever sees it half written.
// Returns 0, or the errno of the failure (EEXIST when the lock exists).
int create_lock(const std::string& dir, const std::string& path, const std::string& content) {
    std::string tmp = dir + "/LTMP." + std::to_string(::getpid());
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
        bool ok = write_all(fd, content);
        ::fchmod(fd, 0644);   // readable by all, whatever the umask
        ::close(fd);
        if (!ok) {
            ::unlink(tmp.c_str());
            return EIO;
        }
        int rc = ::link(tmp.c_str(), path.c_str());
        int err = rc == 0 ? 0 : errno;
        ::unlink(tmp.c_str());
        if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP) return err;
        // A file system without hard links: create the lock directly.
    }
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return errno;
    bool ok = write_all(fd, content);
    ::fchmod(fd, 0644);
    ::close(fd);
    if (!ok) {
        ::unlink(path.c_str());
        return EIO;
    }
    return 0;
}

}  // namespace

LockText parse_lock_text(std::string_view bytes) {
    LockText out;
    // Four bytes with a NUL among them are the binary form (an id below
    // 2^24 has a zero high byte), never text: "1\n\0\0" is 2609, not 1.
    if (bytes.size() == 4 && bytes.find('\0') != std::string_view::npos) {
        int32_t bin = 0;
        std::memcpy(&bin, bytes.data(), 4);
        if (bin > 0) out.pid = bin;
        return out;
    }
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t i = 0;
    while (i < bytes.size() && blank(bytes[i])) ++i;
    const size_t digits_from = i;
    long pid = 0;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - digits_from < 10) {
        pid = pid * 10 + (bytes[i] - '0');
        ++i;
    }
    const bool ended = i == bytes.size() || blank(bytes[i]) || bytes[i] == '\n' || bytes[i] == '\r';
    if (i > digits_from && ended && pid > 0 && pid <= INT_MAX) {
        out.pid = pid;
        // The rest of the line: who holds it, in the holder's own words.
        const size_t eol = std::min(bytes.find_first_of("\r\n", i), bytes.size());
        std::string_view rest = bytes.substr(i, eol - i);
        while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
        while (!rest.empty() && blank(rest.back())) rest.remove_suffix(1);
        out.owner = std::string(rest.substr(0, 40));
    }
    return out;
}

std::string lock_directory() {
    for (const std::string& d : lock_directory_candidates())
        if (unusable_because(d).empty()) return d;
    return "";
}

std::string lock_directory_problem() {
    std::string problem;
    for (const std::string& d : lock_directory_candidates()) {
        std::string why = unusable_because(d);
        if (why.empty()) return "";
        problem += (problem.empty() ? "" : ", ") + d + " " + why;
    }
    return problem;
}

std::string lock_file_name(const std::string& device_path) {
    std::string name;
    if (device_path.rfind("/dev/", 0) == 0 && device_path.size() > 5) {
        name = device_path.substr(5);
        for (char& c : name)
            if (c == '/') c = '_';
    } else {
        size_t slash = device_path.find_last_of('/');
        name = slash == std::string::npos ? device_path : device_path.substr(slash + 1);
    }
    return "LCK.." + name;
}

void UucpLock::acquire(const std::string& device_path) {
    release();
    std::string dir = lock_directory();
    if (dir.empty()) {
        unlocked_because_ = lock_directory_problem();
        return;
    }
    // Under the name given and under the device's own name (symbolic links
    // resolved): another program sees the lock whichever name it uses.
    std::vector<std::string> names;
    names.push_back(lock_file_name(device_path));
    if (char* real = ::realpath(device_path.c_str(), nullptr)) {
        std::string resolved = lock_file_name(real);
        std::free(real);
        if (resolved != names.front()) names.push_back(resolved);
    }
    try {
        for (const std::string& name : names) take(dir, dir + "/" + name, device_path);
    } catch (...) {
        release();
        throw;
    }
}

void UucpLock::take(const std::string& dir, const std::string& path, const std::string& device_path) {
    std::string content = content_for(::getpid());

    std::lock_guard<std::mutex> guard(held_mutex);
    if (held.count(path)) throw Failure(device_path + ": in use by this program");
    for (int attempt = 0; attempt < 5; ++attempt) {
        int err = create_lock(dir, path, content);
        if (err == 0) {
            held.insert(path);
            paths_.push_back(path);
            return;
        }
        if (err != EEXIST)
            throw Failure("cannot create the lock file " + path + ": " + std::strerror(err));
        const FoundLock found = read_lock(path);
        if (found.kind == FoundLock::Gone) continue;   // it went away meanwhile
        if (found.kind == FoundLock::Refused)
            throw Failure(shown(device_path + ": refused: its lock file " + found.refusal + " (" + path + ")"));
        const long pid = found.text.pid;
        if (pid > 0 && process_alive(pid)) {
            const std::string& owner = found.text.owner;
            throw Failure(shown(device_path + ": in use by process " + std::to_string(pid) +
                                (owner.empty() ? "" : " (" + owner + ")") + ", lock file " + path));
        }
        // Stale: its process has gone, or it names none. Take it over.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            throw Failure("cannot remove the stale lock file " + path + ": " + std::strerror(errno));
    }
    throw Failure("cannot take the lock file " + path);
}

void UucpLock::release() noexcept {
    for (const std::string& path : paths_) {
        // Leave a lock file alone that someone else has taken over meanwhile.
        const FoundLock found = read_lock(path);
        if (found.kind == FoundLock::Text && found.text.pid == static_cast<long>(::getpid()))
            ::unlink(path.c_str());
        std::lock_guard<std::mutex> guard(held_mutex);
        held.erase(path);
    }
    paths_.clear();
    unlocked_because_.clear();
}

}  // namespace plat::serial
