#include "text/codec.h"

#include "platform/cp437.h"
#include "text/unicode.h"

namespace text {

namespace {

// Length of the valid UTF-8 sequence at s[i], 0 when there is none.
size_t sequence_at(std::string_view s, size_t i) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (b < 0x80) return 1;
    size_t len;
    char32_t min;
    if (b >= 0xC2 && b <= 0xDF) { len = 2; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { len = 3; min = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { len = 4; min = 0x10000; }
    else return 0;
    if (i + len > s.size()) return 0;
    char32_t cp = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < len; ++k) {
        const auto c = static_cast<uint8_t>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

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
        const size_t len = sequence_at(bytes, i);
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
