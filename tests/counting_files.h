// A file port over the test directory that counts the bytes read from each
// file, by read_all or piece by piece: the loaders are to read what they
// use, not what the file holds.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/ports.h"

namespace testfiles {

class CountingFiles : public plat::FilePort {
public:
    explicit CountingFiles(plat::FilePort& real) : real_(real) {}
    std::map<std::string, size_t> bytes_read;

    std::string read_all(const std::string& n) override {
        std::string all = real_.read_all(n);
        bytes_read[n] += all.size();
        return all;
    }
    std::unique_ptr<Reader> open_reader(const std::string& n) override {
        struct Counted : Reader {
            std::unique_ptr<Reader> inner;
            size_t* count;
            size_t read(char* buf, size_t len) override {
                const size_t got = inner->read(buf, len);
                *count += got;
                return got;
            }
        };
        auto r = std::make_unique<Counted>();
        r->inner = real_.open_reader(n);
        r->count = &bytes_read[n];
        return r;
    }
    bool exists(const std::string& n) override { return real_.exists(n); }
    void replace(const std::string& n, std::string_view d) override { real_.replace(n, d); }
    void append(const std::string& n, std::string_view d) override { real_.append(n, d); }
    void remove(const std::string& n) override { real_.remove(n); }
    std::string path_of(const std::string& n) override { return real_.path_of(n); }

private:
    plat::FilePort& real_;
};

}  // namespace testfiles
