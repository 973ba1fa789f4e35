/*
 * Puts a fallback behind a single file name: TITLE_IMAGE is looked for in the working directory
 * and then at the paths in places_, while the other names go straight to dir_. No result is kept
 * between calls, so an image that turns up in the working directory later takes over from the next
 * call on. With no image to be found, exists() just answers false, but read_all() and
 * open_reader() throw plat::Failure.
 */
#include "cli/title_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "cli/workdir.h"
#include "platform/posix/posix_files.h"

namespace cli {

namespace {

bool present(const std::string& path) {
    // stat() follows links, so one whose target is gone counts as absent.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Serves the failure message alone; if getcwd() fails, the path stays relative.
std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf)) return path;
    return std::string(buf) + "/" + path;
}

}  // namespace

TitleFiles::TitleFiles(plat::FilePort& dir, std::vector<std::string> places)
    : dir_(dir), places_(std::move(places)) {}

std::string TitleFiles::first_place() const {
    for (const std::string& p : places_)
        if (present(p)) return p;
    return "";
}

std::string TitleFiles::title_path() {
    if (dir_.exists(TITLE_IMAGE)) return dir_.path_of(TITLE_IMAGE);
    return first_place();
}

bool TitleFiles::exists(const std::string& name) {
    if (name == TITLE_IMAGE) return !title_path().empty();
    return dir_.exists(name);
}

std::string TitleFiles::title_elsewhere() {
    if (std::string p = first_place(); !p.empty()) return p;
    std::string tried = absolute(dir_.path_of(TITLE_IMAGE));
    for (const std::string& p : places_) tried += ", " + p;
    throw plat::Failure(std::string(TITLE_IMAGE) + ": not found (tried " + tried + ")");
}

std::string TitleFiles::read_all(const std::string& name) {
    if (name != TITLE_IMAGE || dir_.exists(name)) return dir_.read_all(name);
    return plat::PosixFiles("").read_all(title_elsewhere());
}

// The list and the log are read piece by piece, as far as they are used:
// never whole, however large they have grown.
std::unique_ptr<plat::FilePort::Reader> TitleFiles::open_reader(const std::string& name) {
    if (name != TITLE_IMAGE || dir_.exists(name)) return dir_.open_reader(name);
    return plat::PosixFiles("").open_reader(title_elsewhere());
}

}  // namespace cli
