// A temporary directory for a test, removed with everything in it at the
// end, and the reading and writing of its files.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace testfiles {

class TempDir {
public:
    std::string path;   // empty when it could not be made
    // /tmp/telvix-<tag>-XXXXXX
    explicit TempDir(const std::string& tag = "test") {
        std::string tmpl = "/tmp/telvix-" + tag + "-XXXXXX";
        if (char* p = ::mkdtemp(tmpl.data())) path = p;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string at(const std::string& name) const { return path + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(at(name), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(at(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool has(const std::string& name) const {
        std::error_code ec;
        return std::filesystem::exists(at(name), ec);
    }
    // The names in the directory, sorted.
    std::set<std::string> names() const {
        std::set<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(path, ec)) out.insert(e.path().filename().string());
        return out;
    }
    std::string make_subdir(const std::string& name) const {
        std::filesystem::create_directories(at(name));
        return at(name);
    }
};

}  // namespace testfiles
