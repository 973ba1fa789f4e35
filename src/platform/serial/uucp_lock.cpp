#include "platform/serial/uucp_lock.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ports.h"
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

// The process id a lock file names: the ten-character text form, or the old
// binary form of four bytes. 0 when it names none.
long holder_of(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT ? -1 : 0;
    char buf[64];
    ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return 0;
    buf[n] = '\0';
    char* end = nullptr;
    long pid = std::strtol(buf, &end, 10);
    while (end != buf && (*end == ' ' || *end == '\n' || *end == '\r')) ++end;
    if (end == buf + n) return pid > 0 && pid < INT_MAX ? pid : 0;
    if (n == 4) {
        int32_t bin = 0;
        std::memcpy(&bin, buf, 4);
        if (bin > 0) return bin;
    }
    return 0;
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
        long pid = holder_of(path);
        if (pid == -1) continue;   // it went away meanwhile
        if (pid > 0 && process_alive(pid))
            throw Failure(device_path + ": in use by process " + std::to_string(pid) + " (lock file " + path +
                          ")");
        // Stale: its process has gone, or it names none. Take it over.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            throw Failure("cannot remove the stale lock file " + path + ": " + std::strerror(errno));
    }
    throw Failure("cannot take the lock file " + path);
}

void UucpLock::release() noexcept {
    for (const std::string& path : paths_) {
        // Leave a lock file alone that someone else has taken over meanwhile.
        if (holder_of(path) == static_cast<long>(::getpid())) ::unlink(path.c_str());
        std::lock_guard<std::mutex> guard(held_mutex);
        held.erase(path);
    }
    paths_.clear();
    unlocked_because_.clear();
}

}  // namespace plat::serial
