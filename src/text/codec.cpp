#include "text/codec.h"

#include "platform/cp437.h"
#include "text/unicode.h"

namespace text {

size_t decode_utf8(std::string_view s, size_t i, char32_t& cp) { return plat::decode_utf8(s, i, cp); }

bool valid_utf8(std::string_view bytes) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        // Runs of ASCII eight bytes at a time: a long log is mostly ASCII.
        while (i + 8 <= n) {
            uint64_t w = 0;
            for (int k = 0; k < 8; ++k) w |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[i + k])) << (8 * k);
            if (w & 0x8080808080808080ULL) break;
            i += 8;
        }
        if (i >= n) break;
        char32_t cp = 0;
        const size_t len = plat::decode_utf8(bytes, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string cp437_to_utf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size() + cp437.size() / 4);
    for (char c : cp437) {
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x80) out += c;
        else out += plat::cp437_to_utf8(b);
    }
    return out;
}

int cp437_byte(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    const int b = plat::unicode_to_cp437(cp);
    // The pictures of the control codes are not the codes themselves.
    return b >= 0x80 ? b : -1;
}

bool fits_cp437(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
        if (static_cast<uint8_t>(utf8[i]) < 0x80) { ++i; continue; }
        if (cp437_byte(next_char(utf8, i)) < 0) return false;
    }
    return true;
}

std::string utf8_to_cp437(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<uint8_t>(utf8[i]);
        if (b < 0x80) { out += utf8[i++]; continue; }
        const int c = cp437_byte(next_char(utf8, i));
        out += c < 0 ? '?' : static_cast<char>(c);
    }
    return out;
}

char32_t cp437_cell(uint8_t byte) { return byte < 0x80 ? byte : plat::cp437_to_unicode(byte); }

uint8_t cell_cp437(char32_t ch) {
    if (ch < 0x80) return static_cast<uint8_t>(ch);
    const int b = plat::unicode_to_cp437(ch);
    return b < 0 ? '?' : static_cast<uint8_t>(b);
}

std::string decode(std::string_view bytes, Encoding enc) {
    return enc == Encoding::Utf8 ? std::string(bytes) : cp437_to_utf8(bytes);
}

std::string encode(std::string_view utf8, Encoding enc) {
    return enc == Encoding::Utf8 ? std::string(utf8) : utf8_to_cp437(utf8);
}

std::string decode_line(std::string_view line) {
    return valid_utf8(line) ? std::string(line) : cp437_to_utf8(line);
}

std::string LineDecoder::decoded(std::string_view line) {
    if (valid_utf8(line)) return std::string(line);
    cp437_seen_ = true;
    return cp437_to_utf8(line);
}

std::string LineDecoder::feed(std::string_view piece) {
    std::string out;
    size_t start = 0;
    // A line begun in the last piece ends first.
    if (!held_.empty()) {
        const size_t end = piece.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            held_.append(piece);
            start = piece.size();
        } else {
            held_.append(piece.substr(0, end + 1));
            out += decoded(held_);
            held_.clear();
            start = end + 1;
        }
    }
    // Whole lines that are all UTF-8 (as a log of this program's is) go as
    // they are, without a look at each line.
    const size_t last = piece.find_last_of("\r\n");
    if (last != std::string_view::npos && last >= start && valid_utf8(piece.substr(start, last + 1 - start))) {
        out.append(piece.substr(start, last + 1 - start));
        start = last + 1;
    }
    for (size_t i = start; i < piece.size(); ++i) {
        if (piece[i] != '\n' && piece[i] != '\r') continue;
        out += decoded(piece.substr(start, i + 1 - start));
        start = i + 1;
    }
    held_.append(piece.substr(start));
    // A line longer than anything the program writes is decoded in parts,
    // so memory stays bounded; a UTF-8 sequence begun at the end waits for
    // the rest of it.
    if (held_.size() > MAX_HELD) {
        size_t cut = held_.size();
        for (size_t back = 1; back <= 3 && back <= held_.size(); ++back) {
            const auto b = static_cast<uint8_t>(held_[held_.size() - back]);
            if ((b & 0xC0) == 0x80) continue;   // a continuation byte: look further back
            const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (len > back) cut = held_.size() - back;
            break;
        }
        out += decoded(std::string_view(held_).substr(0, cut));
        held_.erase(0, cut);
    }
    return out;
}

std::string LineDecoder::finish() {
    std::string out = decoded(held_);
    held_.clear();
    return out;
}

}  // namespace text
