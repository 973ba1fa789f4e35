/*
 * Decides which directory holds the program's files and gets it ready. choose_workdir() works from
 * the options and a Surroundings and creates nothing itself; its make flag tells the caller to run
 * make_directories() on the path. foreign_directory() then judges an owner and mode that the
 * caller has looked up. The places of the title image are worked out separately, from the
 * executable's path.
 */
#include "cli/workdir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace cli {

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string joined(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// The same directory by its written path, or by the file system's (one of
// them reached through a symbolic link).
bool same_directory(const std::filesystem::path& a, const std::filesystem::path& b) {
    // Appending "" ends both paths in a slash, so /a/b and /a/./b/ compare equal.
    if ((a / "").lexically_normal() == (b / "").lexically_normal()) return true;
    std::error_code ec;
    // With ec passed, a path that does not exist gives false instead of an exception.
    return std::filesystem::equivalent(a, b, ec);
}

}  // namespace

Surroundings real_surroundings() {
    Surroundings s;
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf)) s.cwd = buf;
    s.exists = [](const std::string& path) {
        struct stat st {};
        // lstat() looks at the link itself, so a link with a missing target still counts as
        // something there.
        return ::lstat(path.c_str(), &st) == 0;
    };
    s.xdg_data_home = env("XDG_DATA_HOME");
    s.home = env("HOME");
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) s.account_home = pw->pw_dir;
    return s;
}

std::string data_directory(const Surroundings& s) {
    if (!s.xdg_data_home.empty() && s.xdg_data_home[0] == '/') return joined(s.xdg_data_home, "telvix");
    const std::string home = !s.home.empty() ? s.home : s.account_home;
    if (home.empty()) return "";
    return joined(home, ".local/share/telvix");
}

WorkDirChoice choose_workdir(const Options& o, const Surroundings& s) {
    WorkDirChoice c;
    // Tested before o.dir, which has no say when both are set.
    if (o.demo) {
        const std::string data = data_directory(s);
        if (data.empty()) {
            c.error = "no home directory for the demo's files (set HOME or XDG_DATA_HOME)";
            return c;
        }
        c.path = joined(data, "demo");
        c.make = true;
        return c;
    }
    if (!o.dir.empty()) {
        c.path = o.dir;
        c.named = true;
        return c;
    }
    for (const std::string& name : OWN_FILES) {
        if (s.exists(joined(s.cwd, name))) {
            c.path = s.cwd;
            return c;
        }
    }
    c.path = data_directory(s);
    if (c.path.empty()) {
        c.error = "no home directory for the program's files (set HOME or XDG_DATA_HOME, or use --dir)";
        return c;
    }
    c.make = true;
    return c;
}

bool make_directories(const std::string& path, std::string& error) {
    std::string done;
    size_t pos = 0;
    // Makes one level per turn: "/a/b" gives "" (skipped), "/a", then "/a/b", after which pos is
    // 5, past the size of 4, and the loop ends.
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        done = path.substr(0, slash);
        pos = slash + 1;
        if (done.empty()) continue;   // the root
        if (::mkdir(done.c_str(), 0700) == 0) continue;
        // Saved at once, because the stat() below may overwrite errno.
        const int err = errno;
        struct stat st {};
        if (err == EEXIST && ::stat(done.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        // EEXIST here means that something other than a directory is in the way, so the reason
        // given is ENOTDIR.
        error = done + ": " + (err == EEXIST ? std::strerror(ENOTDIR) : std::strerror(err));
        return false;
    }
    struct stat st {};
    // Another user's directory is left as it is and still gives true; the mask 07777 means that
    // 02700 is reset to 0700 as well.
    if (::stat(path.c_str(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0700 &&
        ::chmod(path.c_str(), 0700) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string foreign_directory(unsigned owner, unsigned mode, unsigned me, const std::string& owner_name) {
    if (owner != me) return "belongs to " + owner_name;
    // For a directory of one's own, mode 0777 gives this reason and 1777 does not.
    if ((mode & S_IWOTH) && !(mode & S_ISVTX)) return "may be written to by every user";
    return "";
}

std::string user_name(unsigned uid) {
    if (const passwd* pw = ::getpwuid(static_cast<uid_t>(uid)); pw && pw->pw_name) return pw->pw_name;
    return "user " + std::to_string(uid);
}

std::vector<std::string> title_image_places(const std::string& executable, const std::string& datadir_env,
                                            const std::string& build_dir, const std::string& source_data) {
    namespace fs = std::filesystem;
    if (!datadir_env.empty()) return {joined(datadir_env, TITLE_IMAGE)};
    std::vector<std::string> out;
    if (executable.empty()) return out;
    const fs::path bin = fs::path(executable).parent_path();
    // /usr/bin/telvix leads to /usr/share/telvix; the ".." is resolved in the text alone, without
    // looking at the disk.
    out.push_back((bin / ".." / "share" / "telvix" / TITLE_IMAGE).lexically_normal().string());
    if (!build_dir.empty() && !source_data.empty() && same_directory(bin, build_dir))
        out.push_back(joined(source_data, TITLE_IMAGE));
    return out;
}

std::string executable_path() {
    char buf[PATH_MAX];
    // readlink() writes no terminating null, so the string is built from the count it returns.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    return std::string(buf, static_cast<size_t>(n));
}

}  // namespace cli
