/*
 * Opens a file, checks through the descriptor that it is a regular one, empties it and returns a
 * function that writes each line with its line feed. That function shares ownership of the
 * descriptor, so the file stays open until its last copy is gone.
 */
#include "platform/posix/trace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/write_all.h"

namespace plat {

namespace {

struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

}  // namespace

std::function<void(std::string_view line)> open_trace_file(const std::string& path, std::string& error) {
    // O_NONBLOCK: a FIFO is refused below instead of waiting for a reader.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return {};
    }
    std::shared_ptr<Descriptor> file(new Descriptor{fd});   // closes it on every way out
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        return {};
    }
    // Emptied only after the type check, not with O_TRUNC at the open.
    if (::ftruncate(fd, 0) != 0) {
        error = path + ": " + std::strerror(errno);
        return {};
    }
    return [file](std::string_view line) {
        std::string out(line);
        out += '\n';
        (void)write_all(file->fd, out);
    };
}

}  // namespace plat
