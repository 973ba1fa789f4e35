#include "platform/posix/posix_files.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/write_all.h"

namespace plat {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw Failure(what + " " + path + ": " + std::strerror(errno));
}

[[noreturn]] void fail_with(int err, const std::string& what, const std::string& path) {
    errno = err;
    fail(what, path);
}

// A descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Hands the descriptor on; it is no longer closed here.
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes it now, reporting the close's own failure (a delayed write error).
    int close_now() {
        int fd = fd_;
        fd_ = -1;
        return fd >= 0 ? ::close(fd) : 0;
    }

private:
    int fd_;
};

std::string dir_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a name finally stands for, following symbolic links (a link may
// point at a link). A name that is no link, or a link to nothing yet, is
// taken as it is: the replacement then creates the file the link names.
std::string resolve_links(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char buf[PATH_MAX];
        ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
        if (n <= 0) return path;
        std::string target(buf, static_cast<size_t>(n));
        path = target[0] == '/' ? target : dir_of(path) + "/" + target;
    }
    fail_with(ELOOP, "cannot follow", path);
}

// Work files are the file's name, ".new", the writer's process id, a dot and
// six random letters or digits: nobody can guess one in advance, and a name
// of this exact form is the program's own.
constexpr const char* WORK_MARK = ".new";
constexpr size_t RANDOM_LEN = 6;

std::string random_letters() {
    static const char ALNUM[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char raw[RANDOM_LEN];
    size_t got = 0;
    while (got < RANDOM_LEN) {
        ssize_t n = ::getrandom(raw + got, RANDOM_LEN - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // No random source: the clock and the address space layout.
            struct timespec ts {};
            ::clock_gettime(CLOCK_MONOTONIC, &ts);
            uint64_t x = static_cast<uint64_t>(ts.tv_nsec) ^ reinterpret_cast<uintptr_t>(&ts) ^
                         (static_cast<uint64_t>(ts.tv_sec) << 20);
            for (size_t i = got; i < RANDOM_LEN; ++i, x >>= 6) raw[i] = static_cast<unsigned char>(x);
            break;
        }
        got += static_cast<size_t>(n);
    }
    std::string out;
    for (unsigned char c : raw) out += ALNUM[c % (sizeof ALNUM - 1)];
    return out;
}

// The process id of one of the program's work files for base, or 0 when the
// name is anything else.
long work_file_pid(const std::string& name, const std::string& base) {
    const std::string prefix = base + WORK_MARK;
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    const size_t digits = prefix.size();
    const size_t dot = name.find('.', digits);
    if (dot == std::string::npos || dot == digits || dot - digits > 9) return 0;
    if (name.find_first_not_of("0123456789", digits) != dot) return 0;
    if (name.size() != dot + 1 + RANDOM_LEN) return 0;
    for (size_t i = dot + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return 0;
    return std::stol(name.substr(digits, dot - digits));
}

// A work file whose process has gone (killed in the middle of a save) is of
// no use to anybody: it goes before the next replacement. Only regular files
// of the exact form, owned by this user, are touched.
void remove_stale_work_files(const std::string& dir, const std::string& base) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        const long pid = work_file_pid(n, base);
        if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;   // still at work
        struct stat st {};
        if (::fstatat(::dirfd(d), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        ::unlinkat(::dirfd(d), n.c_str(), 0);
    }
    ::closedir(d);
}

// Creates a fresh work file beside target, never through an existing name.
int create_work_file(const std::string& target, std::string& work) {
    for (int tries = 0; tries < 20; ++tries) {
        work = target + WORK_MARK + std::to_string(::getpid()) + "." + random_letters();
        int fd = ::open(work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        if (errno != EEXIST) fail("cannot create", work);
    }
    fail_with(EEXIST, "cannot create", work);
}

mode_t creation_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void sync_dir(const std::string& dir) {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// An existing file that the program may replace: a regular file this user
// may write. The rename of a replacement needs only the directory's
// permission, so a write-protected file must be refused here.
void check_replaceable(const std::string& path, const struct stat& st) {
    if (!S_ISREG(st.st_mode)) fail_with(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "not a regular file:", path);
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) fail("cannot write", path);
}

// Writes data over the file itself, for a file whose other names (hard
// links) or owner a new file could not keep. The old contents are first
// copied to a work file, so a kill in the middle leaves them beside it; a
// failure puts them back.
void write_in_place(const std::string& path, const struct stat& was, std::string_view data) {
    Fd fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.ok()) fail("cannot open", path);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) fail("cannot read", path);
    if (st.st_dev != was.st_dev || st.st_ino != was.st_ino || !S_ISREG(st.st_mode))
        fail_with(EAGAIN, "changed while saving:", path);
    std::string old;
    old.resize(static_cast<size_t>(st.st_size));
    for (size_t got = 0; got < old.size();) {
        ssize_t n = ::pread(fd.get(), old.data() + got, old.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("cannot read", path);
        got += static_cast<size_t>(n);
    }
    std::string work;
    {
        Fd w(create_work_file(path, work));
        if (!write_all(w.get(), old) || ::fsync(w.get()) != 0 || w.close_now() != 0) {
            int e = errno;
            ::unlink(work.c_str());
            fail_with(e, "cannot write", work);
        }
    }
    // Room for the new contents first, so a full disk fails before a byte
    // of the file changes.
    if (data.size() > old.size()) {
        int r = ::posix_fallocate(fd.get(), 0, static_cast<off_t>(data.size()));
        if (r != 0 && r != EOPNOTSUPP && r != EINVAL) {
            ::unlink(work.c_str());
            fail_with(r, "cannot write", path);
        }
    }
    if (!write_all(fd.get(), data, 0) || ::ftruncate(fd.get(), static_cast<off_t>(data.size())) != 0 ||
        ::fsync(fd.get()) != 0) {
        int e = errno;
        if (write_all(fd.get(), old, 0) && ::ftruncate(fd.get(), static_cast<off_t>(old.size())) == 0 &&
            ::fsync(fd.get()) == 0)
            ::unlink(work.c_str());
        fail_with(e, "cannot write", path);
    }
    if (fd.close_now() != 0) fail("cannot write", path);
    ::unlink(work.c_str());
}

}  // namespace

PosixFiles::PosixFiles(std::string dir) : dir_(std::move(dir)) {}

PosixFiles::~PosixFiles() {
    if (lock_fd_ >= 0) ::close(lock_fd_);
}

std::string PosixFiles::path_of(const std::string& name) {
    if (dir_.empty() || dir_ == ".") return name;
    return dir_ + "/" + name;
}

namespace {

// Opens path for reading without blocking: a FIFO or a device under the
// name must not hang the program in open() or read(); only a regular file
// is read. st gets what fstat says of it.
Fd open_regular(const std::string& path, struct stat& st) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.ok()) fail("cannot open", path);
    if (::fstat(fd.get(), &st) != 0) fail("cannot read", path);
    if (!S_ISREG(st.st_mode)) fail_with(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "not a regular file:", path);
    return fd;
}

}  // namespace

std::string PosixFiles::read_all(const std::string& name) {
    const std::string path = path_of(name);
    struct stat st {};
    Fd fd = open_regular(path, st);
    std::string out;
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot read", path);
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

namespace {

class FdReader : public FilePort::Reader {
public:
    FdReader(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~FdReader() override { ::close(fd_); }
    FdReader(const FdReader&) = delete;
    FdReader& operator=(const FdReader&) = delete;
    size_t read(char* buf, size_t n) override {
        for (;;) {
            ssize_t got = ::read(fd_, buf, n);
            if (got >= 0) return static_cast<size_t>(got);
            if (errno != EINTR) fail("cannot read", path_);
        }
    }

private:
    int fd_;
    std::string path_;
};

}  // namespace

std::unique_ptr<FilePort::Reader> PosixFiles::open_reader(const std::string& name) {
    const std::string path = path_of(name);
    struct stat st {};
    Fd fd = open_regular(path, st);
    auto reader = std::make_unique<FdReader>(fd.get(), path);
    (void)fd.release();
    return reader;
}

bool PosixFiles::exists(const std::string& name) {
    struct stat st {};
    return ::stat(path_of(name).c_str(), &st) == 0;
}

void PosixFiles::replace(const std::string& name, std::string_view data) { replace_as(name, data, nullptr); }

void PosixFiles::keep_copy(const std::string& from, const std::string& to) {
    const std::string text = read_all(from);
    struct stat model {};
    if (::stat(resolve_links(path_of(from)).c_str(), &model) != 0) fail("cannot read", path_of(from));
    replace_as(to, text, &model);
}

void PosixFiles::replace_as(const std::string& name, std::string_view data, const struct stat* model) {
    // Through a symbolic link the file it names is replaced; the link stays.
    const std::string path = resolve_links(path_of(name));
    const std::string dir = dir_of(path);
    struct stat st {};
    const bool had = ::stat(path.c_str(), &st) == 0;
    if (!had && errno != ENOENT) fail("cannot reach", path);
    if (had) check_replaceable(path, st);

    // The new file is made as open as the one it replaces, no more: its
    // mode, owner and group; a copy takes those of the file it copies.
    const struct stat* like = model ? model : had ? &st : nullptr;
    const mode_t mode = like ? (like->st_mode & 07777) : creation_mode();

    // A file with other names keeps them all only when written in place.
    if (had && st.st_nlink > 1) {
        write_in_place(path, st, data);
        if (model) ::fchmodat(AT_FDCWD, path.c_str(), mode & 0777, 0);
        return;
    }

    remove_stale_work_files(dir, base_of(path));
    std::string work;
    Fd fd(create_work_file(path, work));
    auto give_up = [&](const char* what) {
        int e = errno;
        fd.reset();
        ::unlink(work.c_str());
        fail_with(e, what, work);
    };
    if (like && (like->st_uid != ::geteuid() || like->st_gid != ::getegid())) {
        if (::fchown(fd.get(), like->st_uid, like->st_gid) != 0) {
            if (had && !model) {
                // Another owner's file that this user may write: a new file
                // would become this user's, so it is written in place.
                fd.reset();
                ::unlink(work.c_str());
                write_in_place(path, st, data);
                return;
            }
            // A copy keeps what it can: this user's own group otherwise.
            (void)::fchown(fd.get(), static_cast<uid_t>(-1), like->st_gid);
        }
    }
    if (!write_all(fd.get(), data)) give_up("cannot write");
    if (::fchmod(fd.get(), mode) != 0) give_up("cannot set the mode of");
    if (::fsync(fd.get()) != 0) give_up("cannot write");
    if (fd.close_now() != 0) {
        int e = errno;
        ::unlink(work.c_str());
        fail_with(e, "cannot write", work);
    }
    if (::rename(work.c_str(), path.c_str()) != 0) {
        int e = errno;
        ::unlink(work.c_str());
        fail_with(e, "cannot replace", path);
    }
    sync_dir(dir);   // the rename itself made durable
}

void PosixFiles::append(const std::string& name, std::string_view data) {
    const std::string path = path_of(name);
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (!fd.ok()) fail("cannot open", path);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) fail("cannot write", path);
    if (!S_ISREG(st.st_mode)) fail_with(EINVAL, "not a regular file:", path);
    // One write of the whole record; a record cut short (a full disk, a
    // size limit) is taken back off, so the next one starts on a line.
    const off_t before = st.st_size;
    ssize_t n;
    do {
        n = ::write(fd.get(), data.data(), data.size());
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(data.size())) {
        int e = n < 0 ? errno : ENOSPC;
        if (n > 0) (void)::ftruncate(fd.get(), before);
        fail_with(e, "cannot write", path);
    }
    if (fd.close_now() != 0) fail("cannot close", path);
}

void PosixFiles::remove(const std::string& name) {
    const std::string path = path_of(name);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail("cannot delete", path);
}

void PosixFiles::lock_saves() {
    if (lock_depth_++ > 0) return;
    // The directory itself carries the lock, so no file of its own is left
    // behind; another instance's save lasts milliseconds.
    const std::string dir = dir_.empty() ? "." : dir_;
    lock_fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_fd_ < 0) {
        lock_depth_ = 0;
        fail("cannot open", dir);
    }
    for (int i = 0; i < 500; ++i) {
        if (::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) return;
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        struct timespec ts {0, 10 * 1000 * 1000};
        ::nanosleep(&ts, nullptr);
    }
    int e = errno;
    ::close(lock_fd_);
    lock_fd_ = -1;
    lock_depth_ = 0;
    fail_with(e, "cannot lock", dir);
}

void PosixFiles::unlock_saves() {
    if (lock_depth_ == 0 || --lock_depth_ > 0) return;
    if (lock_fd_ >= 0) ::close(lock_fd_);
    lock_fd_ = -1;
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
