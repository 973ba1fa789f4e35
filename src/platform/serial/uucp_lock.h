// The UUCP lock file that serial programs on Linux leave in the lock
// directory while they use a device: "LCK..ttyS0" holding the owner's process
// id as ten characters, right-aligned, and a newline.
//
// Other programs write it in other forms, and each is read: the id in text
// after any number of blanks, alone or followed by a blank and more text
// ("     1234 othertool root\n": the program and the user), and the old
// binary form of exactly four bytes, the id as a native 32-bit integer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat::serial {

// What a lock file's bytes say of its holder: pid 0 when they name no
// process; owner the text after the id on its line, trimmed (empty when
// there is none).
struct LockText {
    long pid = 0;
    std::string owner;
};
LockText parse_lock_text(std::string_view bytes);

// The directory for lock files: TELVIX_LOCKDIR when it is set, else /var/lock,
// else /run/lock; the first of them that is a directory this process may
// write. Empty when there is none (the device is then used without a lock
// file; the lock on the device itself still keeps other programs out).
std::string lock_directory();

// Why there is no lock directory, for the user: each place looked at and what
// is wrong with it ("/var/lock missing, /run/lock not writable"). Empty when
// there is one.
std::string lock_directory_problem();

// "LCK.." and the device's name: its path below /dev with every "/" turned
// into "_" (ttyS0, ttyACM0, pts_3), or the base name for a device elsewhere.
std::string lock_file_name(const std::string& device_path);

class UucpLock {
public:
    UucpLock() = default;
    ~UucpLock() { release(); }
    UucpLock(const UucpLock&) = delete;
    UucpLock& operator=(const UucpLock&) = delete;

    // Takes the lock for device_path, under the name given and, when that is
    // a symbolic link, under the device's own name too, so that programs
    // using either name see it. A lock file whose process has gone, or that
    // names none, is taken over; one held by a live process, this one
    // included, throws Failure naming the process (and nothing stays taken).
    // So does a lock file that cannot be read, and anything at the lock's
    // path that is not a regular file (a FIFO, a directory, a device): it is
    // looked at without being opened and never waited on. Without a usable
    // lock directory nothing is taken, and unlocked_because() says why.
    void acquire(const std::string& device_path);

    // Removes the lock file if it is still this process's. Harmless when
    // nothing is held.
    void release() noexcept;

    // The first lock file held (the given name's); empty when none held.
    std::string path() const { return paths_.empty() ? std::string() : paths_.front(); }
    const std::vector<std::string>& paths() const { return paths_; }

    // After an acquire that found no lock directory: lock_directory_problem().
    const std::string& unlocked_because() const { return unlocked_because_; }

private:
    void take(const std::string& dir, const std::string& path, const std::string& device_path);
    std::vector<std::string> paths_;
    std::string unlocked_because_;
};

}  // namespace plat::serial
