// Text files line by line. Every file is written with CR LF line ends; on
// reading a line ends at CR LF, at a lone LF (files edited on Linux) or at a
// lone CR. A last line without a line end still counts; an empty piece after
// the last line end does not. End-of-file bytes (26) at the very end, as DOS
// editors leave them, are not part of the text; anywhere else the byte is
// an ordinary character (it can be typed into a field).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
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

// Reads a file's lines one after another, as split_lines would cut them;
// reading past the last line is a failure, as reading past the end of a
// file is. Over a file it reads only as far as the lines taken (and the
// look past the last of them that at_end needs), a piece at a time.
class LineReader {
public:
    explicit LineReader(std::string_view data) : buf_(data), eof_(true) {}
    explicit LineReader(std::unique_ptr<plat::FilePort::Reader> file) : file_(std::move(file)) {}

    bool at_end() { return ahead_.empty() && stream_at_end(); }

    std::string next() {
        if (ahead_.empty()) return read_line();
        std::string line = std::move(ahead_.front());
        ahead_.pop_front();
        ++taken_;
        return line;
    }

    // How many lines are left, counted up to `up_to` (reading that far ahead).
    size_t remaining(size_t up_to) {
        while (ahead_.size() < up_to && !stream_at_end()) {
            ahead_.push_back(read_line());
            --taken_;
        }
        return ahead_.size();
    }
    // The lines of the file: exact once remaining() has found fewer left
    // than it was asked for.
    size_t count() { return taken_ + remaining(SIZE_MAX); }

private:
    bool stream_at_end() {
        // Only end-of-file bytes up to the end of the file: no line is left.
        for (size_t at = 0;; ++at) {
            while (pos_ + at == buf_.size())
                if (!fill()) return true;
            if (buf_[pos_ + at] != '\x1a') return false;
        }
    }

    std::string read_line() {
        ++taken_;
        for (size_t at = 0;;) {   // at: how far past pos_ has been looked at
            if (pos_ + at == buf_.size()) {
                if (fill()) continue;
                // The last piece, without a line end: its end-of-file bytes go.
                size_t end = buf_.size();
                while (end > pos_ && buf_[end - 1] == '\x1a') --end;
                if (end == pos_) throw plat::Failure("input past end of file");
                std::string line = buf_.substr(pos_, end - pos_);
                pos_ = buf_.size();
                return line;
            }
            const char c = buf_[pos_ + at];
            if (c != '\r' && c != '\n') {
                ++at;
                continue;
            }
            // Whether a line feed follows a carriage return may be in the next piece.
            if (c == '\r' && pos_ + at + 1 == buf_.size() && fill()) continue;
            std::string line = buf_.substr(pos_, at);
            pos_ += at + 1;
            if (c == '\r' && pos_ < buf_.size() && buf_[pos_] == '\n') ++pos_;
            return line;
        }
    }

    // Appends the next piece of the file, dropping what has been taken.
    // False at the end of the file.
    bool fill() {
        if (eof_ || !file_) {
            eof_ = true;
            return false;
        }
        buf_.erase(0, pos_);
        pos_ = 0;
        char piece[PIECE];
        const size_t n = file_->read(piece, sizeof piece);
        if (n == 0) {
            eof_ = true;
            return false;
        }
        buf_.append(piece, n);
        return true;
    }

    static constexpr size_t PIECE = 16384;
    std::unique_ptr<plat::FilePort::Reader> file_;
    std::string buf_;
    size_t pos_ = 0;
    bool eof_ = false;
    std::deque<std::string> ahead_;   // lines read ahead by remaining(), not yet taken
    size_t taken_ = 0;
};

}  // namespace app
