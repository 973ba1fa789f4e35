// Files by bare name, resolved against one directory (the working directory
// of the real program, a temporary directory in tests).
#pragma once

#include <ctime>

#include "platform/ports.h"

namespace plat {

class PosixFiles : public FilePort {
public:
    explicit PosixFiles(std::string dir = ".");
    std::string read_all(const std::string& name) override;
    bool exists(const std::string& name) override;
    void replace(const std::string& name, std::string_view data) override;
    void append(const std::string& name, std::string_view data) override;
    void remove(const std::string& name) override;
    std::string path_of(const std::string& name) override;

private:
    std::string dir_;
};

// The broken-down time of the C library as the program's LocalTime.
LocalTime local_time_of(const struct tm& tm, int millis);

class SystemClock : public ClockPort {
public:
    LocalTime now() override;
    int64_t monotonic_ms() override;
};

}  // namespace plat
