#include "platform/posix/private_copy.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/file_failure.h"
#include "platform/write_all.h"

namespace plat {

namespace {

constexpr const char* PREFIX = "telvix-view-";

bool private_dir(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

bool a_dir(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Removes a copy's directory, given by its path, with the copy in it: the
// file named, or, where the name is not known (a copy of an ended process),
// every regular file in it. A directory that is not the user's, or a link
// in the directory's place, is left alone.
void remove_copy_dir(const std::string& dir, const std::string& file) {
    const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (d < 0) return;
    struct stat st {};
    const bool own = ::fstat(d, &st) == 0 && st.st_uid == ::geteuid();
    if (own && !file.empty()) {
        ::unlinkat(d, file.c_str(), 0);
    } else if (own) {
        if (DIR* listing = ::fdopendir(::dup(d))) {
            while (const dirent* e = ::readdir(listing)) {
                struct stat f {};
                if (::fstatat(d, e->d_name, &f, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(f.st_mode))
                    ::unlinkat(d, e->d_name, 0);
            }
            ::closedir(listing);
        }
    }
    ::close(d);
    if (own) ::rmdir(dir.c_str());
}

// The copies alive now, by directory and file, for the program's end.
using Live = std::set<std::pair<std::string, std::string>>;
Live& live() {
    static Live* l = new Live;   // outlives every static destructor
    return *l;
}

void remove_live_copies() {
    for (const auto& [dir, file] : live()) remove_copy_dir(dir, file);
    live().clear();
}

// Copies whose process is gone (killed before it could remove them).
void sweep_ended(const std::string& base) {
    DIR* d = ::opendir(base.c_str());
    if (!d) return;
    const std::string prefix = PREFIX;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n.compare(0, prefix.size(), prefix) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(n.c_str() + prefix.size(), &end, 10);
        if (pid <= 0 || *end != '-') continue;
        if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        remove_copy_dir(base + "/" + n, "");
    }
    ::closedir(d);
}

class Copy : public FilePort::PrivateCopy {
public:
    Copy(std::string dir, std::string name, int fd) : dir_(std::move(dir)), name_(std::move(name)), fd_(fd) {}
    ~Copy() override {
        if (fd_ >= 0) ::close(fd_);
        live().erase({dir_, name_});
        remove_copy_dir(dir_, name_);
    }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    void write(std::string_view bytes) override {
        if (!write_all(fd_, bytes)) fail("cannot write", path());
    }
    std::string path() const override { return dir_ + "/" + name_; }

private:
    std::string dir_, name_;
    int fd_;
};

}  // namespace

std::string private_copy_base() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && private_dir(runtime)) return runtime;
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && tmp[0] == '/' && a_dir(tmp)) return tmp;
    return "/tmp";
}

std::string private_copy_prefix(long pid) { return PREFIX + std::to_string(pid) + "-"; }

std::unique_ptr<FilePort::PrivateCopy> make_private_copy(const std::string& base, const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        throw Failure("not a file name: " + name);
    static const bool at_end = std::atexit(remove_live_copies) == 0;
    (void)at_end;
    sweep_ended(base);
    // mkdtemp makes the directory new, with mode 0700: nothing planted in
    // it beforehand, nobody else in it afterwards.
    std::string dir = base + "/" + private_copy_prefix(::getpid()) + "XXXXXX";
    if (!::mkdtemp(dir.data())) fail("cannot make a directory in", base);
    const int fd = ::open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        ::rmdir(dir.c_str());
        fail_with(err, "cannot create", dir + "/" + name);
    }
    live().insert({dir, name});
    return std::make_unique<Copy>(dir, name, fd);
}

}  // namespace plat
