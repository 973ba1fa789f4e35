// Text files line by line. Every file is written with CR LF line ends; on
// reading a line ends at CR LF, at a lone LF (files edited on Linux) or at a
// lone CR. A last line without a line end still counts; an empty piece after
// the last line end does not. End-of-file bytes (26) at the very end, as DOS
// editors leave them, are not part of the text; anywhere else the byte is
// an ordinary character (it can be typed into a field).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ports.h"

namespace app {

inline std::vector<std::string> split_lines(std::string_view data) {
    while (!data.empty() && data.back() == '\x1a') data.remove_suffix(1);
    std::vector<std::string> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < data.size()) {
        char c = data[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(data.substr(start, i - start));
            if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
            ++i;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < data.size()) lines.emplace_back(data.substr(start));
    return lines;
}

inline void add_line(std::string& out, std::string_view line) {
    out.append(line);
    out.append("\r\n");
}

// Reads a file's lines one after another; reading past the last line is a
// failure, as reading past the end of a file is.
class LineReader {
public:
    explicit LineReader(std::string_view data) : lines_(split_lines(data)) {}
    bool at_end() const { return pos_ >= lines_.size(); }
    size_t remaining() const { return lines_.size() - pos_; }
    size_t count() const { return lines_.size(); }
    std::string next() {
        if (at_end()) throw plat::Failure("input past end of file");
        return lines_[pos_++];
    }

private:
    std::vector<std::string> lines_;
    size_t pos_ = 0;
};

}  // namespace app
