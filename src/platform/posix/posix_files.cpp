#include "platform/posix/posix_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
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

#include "platform/posix/file_failure.h"
#include "platform/posix/private_copy.h"
#include "platform/write_all.h"

namespace plat {

namespace {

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
// The old contents of a file being written in place are kept under the same
// form with ".old" until the write is done; the next start puts them back.
constexpr const char* UNDO_MARK = ".old";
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
long work_file_pid(const std::string& name, const std::string& base, const char* mark = WORK_MARK) {
    const std::string prefix = base + mark;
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
int create_work_file(const std::string& target, std::string& work, const char* mark = WORK_MARK) {
    for (int tries = 0; tries < 20; ++tries) {
        work = target + mark + std::to_string(::getpid()) + "." + random_letters();
        int fd = ::open(work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        if (errno != EEXIST) fail("cannot create", work);
    }
    fail_with(EEXIST, "cannot create", work);
}

// The program's files hold the user's numbers and calls: a file it creates
// is the user's alone, whatever the umask.
constexpr mode_t CREATION_MODE = 0600;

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

// The undo file of an in-place write: a header line naming the file (its
// device and inode) and the length of its old contents, then those
// contents. One that is shorter than its header says was cut short itself,
// before the file was touched.
constexpr const char* UNDO_HEADER = "telvix in-place write";

std::string undo_header(const struct stat& st) {
    return std::string(UNDO_HEADER) + " " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
           std::to_string(st.st_size) + "\n";
}

bool read_whole(int fd, std::string& out, size_t size) {
    out.resize(size);
    for (size_t got = 0; got < size;) {
        ssize_t n = ::pread(fd, out.data() + got, size - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Writes data over the file itself, for a file whose other names (hard
// links) or owner a new file could not keep. The old contents are first
// kept in an undo file beside it, flushed to disk, so that a kill at any
// moment of the write leaves what the next start needs to put the old
// file back (recover_interrupted); a failure puts them back at once.
void write_in_place(const std::string& path, const struct stat& was, std::string_view data) {
    Fd fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.ok()) fail("cannot open", path);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) fail("cannot read", path);
    if (st.st_dev != was.st_dev || st.st_ino != was.st_ino || !S_ISREG(st.st_mode))
        fail_with(EAGAIN, "changed while saving:", path);
    std::string old;
    if (!read_whole(fd.get(), old, static_cast<size_t>(st.st_size))) fail("cannot read", path);
    std::string undo;
    {
        Fd w(create_work_file(path, undo, UNDO_MARK));
        if (!write_all(w.get(), undo_header(st)) || !write_all(w.get(), old) || ::fsync(w.get()) != 0 ||
            w.close_now() != 0) {
            int e = errno;
            ::unlink(undo.c_str());
            fail_with(e, "cannot write", undo);
        }
        sync_dir(dir_of(path));   // the undo file is there before the file changes
    }
    // Room for the new contents first, so a full disk fails before a byte
    // of the file changes.
    if (data.size() > old.size()) {
        int r = ::posix_fallocate(fd.get(), 0, static_cast<off_t>(data.size()));
        if (r != 0 && r != EOPNOTSUPP && r != EINVAL) {
            ::unlink(undo.c_str());
            fail_with(r, "cannot write", path);
        }
    }
    if (!write_all(fd.get(), data, 0) || ::ftruncate(fd.get(), static_cast<off_t>(data.size())) != 0 ||
        ::fsync(fd.get()) != 0) {
        int e = errno;
        if (write_all(fd.get(), old, 0) && ::ftruncate(fd.get(), static_cast<off_t>(old.size())) == 0 &&
            ::fsync(fd.get()) == 0)
            ::unlink(undo.c_str());
        fail_with(e, "cannot write", path);
    }
    if (fd.close_now() != 0) fail("cannot write", path);
    ::unlink(undo.c_str());
}

// Puts back the old contents an undo file holds into the file at path,
// when its writer has ended. Says what it did for the user, "" for
// nothing to tell (an undo file cut short itself, the file untouched).
std::string put_back(const std::string& path, int dirfd, const std::string& undo_name, const std::string& shown) {
    Fd u(::openat(dirfd, undo_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat ust {};
    if (!u.ok() || ::fstat(u.get(), &ust) != 0 || !S_ISREG(ust.st_mode) || ust.st_uid != ::geteuid()) return "";
    std::string bytes;
    if (!read_whole(u.get(), bytes, static_cast<size_t>(ust.st_size))) return "";
    u.reset();
    const size_t nl = bytes.find('\n');
    unsigned long long dev = 0, ino = 0, size = 0;
    const std::string header = nl == std::string::npos ? "" : bytes.substr(0, nl);
    const std::string prefix = std::string(UNDO_HEADER) + " ";
    const bool whole = header.rfind(prefix, 0) == 0 &&
                       std::sscanf(header.c_str() + prefix.size(), "%llu %llu %llu", &dev, &ino, &size) == 3 &&
                       bytes.size() - nl - 1 == size;
    if (!whole) {
        // Cut short before the file was touched: nothing to put back.
        ::unlinkat(dirfd, undo_name.c_str(), 0);
        return "";
    }
    const std::string_view old = std::string_view(bytes).substr(nl + 1);
    Fd fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.ok() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != dev || st.st_ino != ino) {
        // The file has been replaced since: the old contents belong to
        // nothing that is there now.
        ::unlinkat(dirfd, undo_name.c_str(), 0);
        return "";
    }
    std::string now;
    if (read_whole(fd.get(), now, static_cast<size_t>(st.st_size)) && now == old) {
        ::unlinkat(dirfd, undo_name.c_str(), 0);
        return "";
    }
    if (!write_all(fd.get(), old, 0) || ::ftruncate(fd.get(), static_cast<off_t>(old.size())) != 0 ||
        ::fsync(fd.get()) != 0)
        return shown + ": a save cut short could not be undone: " + std::strerror(errno);
    ::unlinkat(dirfd, undo_name.c_str(), 0);
    return shown + ": a save cut short was undone; it holds what it held before that save";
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

void PosixFiles::keep_copy(const std::string& like, const std::string& to, std::string_view data) {
    struct stat model {};
    if (::stat(resolve_links(path_of(like)).c_str(), &model) != 0) fail("cannot read", path_of(like));
    replace_as(to, data, &model);
}

// A symbolic link under one of the program's names is written through only
// when the user made it for that file: every link on the way and the file
// at its end are this user's, that file is a regular file, and it already
// holds the file's own kind of contents (settings, a phone list, a call
// log). Anything else was put there for another purpose, or by somebody
// else: nothing is written through it, and the failure says which link
// and why.
void PosixFiles::check_link(const std::string& name) {
    const std::string start = path_of(name);
    std::string path = start;
    struct stat st {};
    int hops = 0;
    auto refuse = [&](const std::string& why) {
        throw Failure(name + " is a link to " + path + ", which " + why + ": nothing was written through it");
    };
    for (;; ++hops) {
        if (::lstat(path.c_str(), &st) != 0) {
            if (hops == 0) return;   // no file yet, and no link
            refuse("is not there");
        }
        if (!S_ISLNK(st.st_mode)) break;
        if (hops >= 40) fail_with(ELOOP, "cannot follow", start);
        if (st.st_uid != ::geteuid())
            throw Failure(hops == 0 ? name + " is a link that another user made: nothing was written through it"
                                    : name + " leads through the link " + path +
                                          ", which another user made: nothing was written through it");
        char buf[PATH_MAX];
        ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
        if (n <= 0) fail("cannot follow", path);
        std::string target(buf, static_cast<size_t>(n));
        path = target[0] == '/' ? target : dir_of(path) + "/" + target;
    }
    if (hops == 0) return;
    if (!S_ISREG(st.st_mode)) refuse("is not a plain file");
    if (st.st_uid != ::geteuid()) refuse("is another user's file");
    // Enough of it to tell its kind; a longer one is judged by its whole
    // lines within that.
    constexpr size_t LOOK = 1u << 20;
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    std::string head;
    if (!fd.ok() || !read_whole(fd.get(), head, std::min(LOOK, static_cast<size_t>(st.st_size))))
        refuse(std::string("cannot be read (") + std::strerror(errno) + ")");
    if (head.size() == LOOK) {
        const size_t end = head.find_last_of("\r\n");
        head.resize(end == std::string::npos ? 0 : end + 1);
    }
    const std::string kind = kind_check_ ? kind_check_(name, head) : std::string("is not known to the program");
    if (!kind.empty()) refuse("does not hold " + kind);
}

std::vector<std::string> PosixFiles::recover_interrupted(const std::vector<std::string>& names) {
    std::vector<std::string> told;
    try {
        lock_saves();
    } catch (const Failure&) {
        return told;   // a directory that cannot even be opened: the load says so
    }
    for (const std::string& name : names) {
        std::string path;
        try {
            path = resolve_links(path_of(name));
        } catch (const Failure&) {
            continue;
        }
        const std::string base = base_of(path);
        DIR* d = ::opendir(dir_of(path).c_str());
        if (!d) continue;
        std::vector<std::string> undos;
        while (dirent* e = ::readdir(d)) {
            const long pid = work_file_pid(e->d_name, base, UNDO_MARK);
            if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
            if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;   // still at work
            undos.push_back(e->d_name);
        }
        for (const std::string& u : undos) {
            std::string said = put_back(path, ::dirfd(d), u, name);
            if (!said.empty()) told.push_back(said);
        }
        ::closedir(d);
    }
    unlock_saves();
    return told;
}

void PosixFiles::replace_as(const std::string& name, std::string_view data, const struct stat* model) {
    check_link(name);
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
    const mode_t mode = like ? (like->st_mode & 07777) : CREATION_MODE;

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
    check_link(name);
    constexpr int FLAGS = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Fd fd(::open(path.c_str(), FLAGS));
    if (!fd.ok() && errno == ENOENT) {
        // Made now: the user's alone, whatever the umask took off.
        fd.reset(::open(path.c_str(), FLAGS | O_CREAT | O_EXCL | O_NOFOLLOW, CREATION_MODE));
        if (fd.ok()) (void)::fchmod(fd.get(), CREATION_MODE);
    }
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

std::unique_ptr<FilePort::PrivateCopy> PosixFiles::private_copy(const std::string& name) {
    return make_private_copy(copy_base_.empty() ? private_copy_base() : copy_base_, name);
}

}  // namespace plat
