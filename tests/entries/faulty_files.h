// A file layer for tests that runs out of room: it passes everything to the
// real files of the test directory until a budget of written bytes is used
// up, then fails the write that crosses it. A failing replace leaves the old
// file as it was (that is what replace promises); a failing append leaves the
// bytes that still fitted, as a full disk does. Every write is logged.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/posix/posix_files.h"

namespace testing_files {

class FaultyFiles : public plat::FilePort {
public:
    explicit FaultyFiles(plat::FilePort& real) : real_(real) {}

    // Writes of up to bytes succeed in all; the one that would cross fails.
    void fail_after(int64_t bytes) { budget_ = bytes; }
    void fail_at_once() { budget_ = 0; }
    void never_fail() { budget_ = std::numeric_limits<int64_t>::max(); }

    std::vector<std::string> log;   // "replace:NAME", "append:NAME", "remove:NAME", "failed:..."

    std::string read_all(const std::string& name) override { return real_.read_all(name); }
    bool exists(const std::string& name) override { return real_.exists(name); }

    void replace(const std::string& name, std::string_view data) override {
        if (static_cast<int64_t>(data.size()) > budget_) {
            log.push_back("failed:replace:" + name);
            budget_ = 0;
            throw plat::Failure("cannot write " + name + ": No space left on device", true);
        }
        budget_ -= static_cast<int64_t>(data.size());
        log.push_back("replace:" + name);
        real_.replace(name, data);
    }

    void append(const std::string& name, std::string_view data) override {
        if (static_cast<int64_t>(data.size()) > budget_) {
            real_.append(name, data.substr(0, static_cast<size_t>(budget_)));
            budget_ = 0;
            log.push_back("failed:append:" + name);
            throw plat::Failure("cannot write " + name + ": No space left on device", true);
        }
        budget_ -= static_cast<int64_t>(data.size());
        log.push_back("append:" + name);
        real_.append(name, data);
    }

    void remove(const std::string& name) override {
        log.push_back("remove:" + name);
        real_.remove(name);
    }

    std::string path_of(const std::string& name) override { return real_.path_of(name); }

private:
    plat::FilePort& real_;
    int64_t budget_ = std::numeric_limits<int64_t>::max();
};

}  // namespace testing_files
