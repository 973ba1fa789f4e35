// Files by bare name, resolved against one directory (the working directory
// of the real program, a temporary directory in tests).
#pragma once

#include <ctime>
#include <sys/stat.h>

#include "platform/ports.h"

namespace plat {

class PosixFiles : public FilePort {
public:
    explicit PosixFiles(std::string dir = ".");
    ~PosixFiles() override;
    PosixFiles(const PosixFiles&) = delete;
    PosixFiles& operator=(const PosixFiles&) = delete;
    std::string read_all(const std::string& name) override;
    bool exists(const std::string& name) override;
    void replace(const std::string& name, std::string_view data) override;
    void keep_copy(const std::string& like, const std::string& to, std::string_view data) override;
    void set_kind_check(KindCheck check) override { kind_check_ = check; }
    std::vector<std::string> recover_interrupted(const std::vector<std::string>& names) override;
    void append(const std::string& name, std::string_view data) override;
    void remove(const std::string& name) override;
    std::string path_of(const std::string& name) override;
    void lock_saves() override;
    void unlock_saves() override;
    std::unique_ptr<Reader> open_reader(const std::string& name) override;
    std::unique_ptr<PrivateCopy> private_copy(const std::string& name) override;
    // Where private copies go; private_copy_base() while none is set.
    void set_copy_base(std::string base) { copy_base_ = std::move(base); }

private:
    // model: the file whose mode, owner and group the new file takes (the
    // replaced file's own when null).
    void replace_as(const std::string& name, std::string_view data, const struct stat* model);
    // Throws when name is a symbolic link that may not be written through.
    void check_link(const std::string& name);

    std::string dir_;
    int lock_fd_ = -1;
    int lock_depth_ = 0;
    KindCheck kind_check_ = nullptr;
    std::string copy_base_;
};

// The broken-down time of the C library as the program's LocalTime.
LocalTime local_time_of(const struct tm& tm, int millis);

class SystemClock : public ClockPort {
public:
    LocalTime now() override;
    int64_t monotonic_ms() override;
};

}  // namespace plat
