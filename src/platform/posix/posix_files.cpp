#include "platform/posix/posix_files.h"

#include <cerrno>
#include <cstring>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw Failure(what + " " + path + ": " + std::strerror(errno));
}

void write_fully(int fd, std::string_view data, const std::string& path) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            errno = e;
            fail("cannot write", path);
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
}

// A replacement's new file is the file's name, ".new" and the id of the
// process writing it. One whose process has gone (killed in the middle of a
// save) is of no use to anybody: it goes before the next replacement.
void remove_stale_new_files(const std::string& dir, const std::string& name) {
    const std::string prefix = name + ".new";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n.size() <= prefix.size() || n.size() > prefix.size() + 9 || n.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (n.find_first_not_of("0123456789", prefix.size()) != std::string::npos) continue;
        const long pid = std::stol(n.substr(prefix.size()));
        if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;   // still at work
        ::unlinkat(::dirfd(d), n.c_str(), 0);
    }
    ::closedir(d);
}

}  // namespace

PosixFiles::PosixFiles(std::string dir) : dir_(std::move(dir)) {}

std::string PosixFiles::path_of(const std::string& name) {
    if (dir_.empty() || dir_ == ".") return name;
    return dir_ + "/" + name;
}

std::string PosixFiles::read_all(const std::string& name) {
    const std::string path = path_of(name);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("cannot open", path);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        fail("cannot read", path);
    }
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            errno = e;
            fail("cannot read", path);
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

bool PosixFiles::exists(const std::string& name) {
    struct stat st {};
    return ::stat(path_of(name).c_str(), &st) == 0;
}

void PosixFiles::replace(const std::string& name, std::string_view data) {
    const std::string path = path_of(name);
    const std::string tmp = path + ".new" + std::to_string(::getpid());
    if (name.find('/') == std::string::npos) remove_stale_new_files(dir_.empty() ? "." : dir_, name);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail("cannot create", tmp);
    try {
        write_fully(fd, data, tmp);
    } catch (...) {
        ::unlink(tmp.c_str());
        throw;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        errno = e;
        fail("cannot write", tmp);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        errno = e;
        fail("cannot replace", path);
    }
    // Make the rename itself durable.
    const std::string d = dir_.empty() ? std::string(".") : dir_;
    int dfd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

void PosixFiles::append(const std::string& name, std::string_view data) {
    const std::string path = path_of(name);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) fail("cannot open", path);
    write_fully(fd, data, path);
    if (::close(fd) != 0) fail("cannot close", path);
}

void PosixFiles::remove(const std::string& name) {
    const std::string path = path_of(name);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail("cannot delete", path);
}

LocalTime SystemClock::now() {
    struct timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    time_t t = ts.tv_sec;
    struct tm tm {};
    ::localtime_r(&t, &tm);
    return local_time_of(tm, static_cast<int>(ts.tv_nsec / 1000000));
}

LocalTime local_time_of(const struct tm& tm, int millis) {
    LocalTime lt;
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec;
    lt.millis = millis;
    return lt;
}

int64_t SystemClock::monotonic_ms() {
    struct timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace plat
