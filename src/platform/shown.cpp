#include "platform/shown.h"

#include "platform/cp437.h"

namespace plat {

namespace {

void escape_byte(std::string& out, unsigned char b) {
    static constexpr char HEX[] = "0123456789abcdef";
    switch (b) {
    case 0x1b: out += "\\e"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    default:
        out += "\\x";
        out += HEX[b >> 4];
        out += HEX[b & 0xf];
    }
}

bool is_c0_or_del(unsigned char b) { return b < 0x20 || b == 0x7f; }
bool is_c1_byte(unsigned char b) { return b >= 0x80 && b <= 0x9f; }
bool continuation(unsigned char b) { return (b & 0xc0) == 0x80; }

// The length of the well-formed UTF-8 character at the start of s (no
// overlong form, no surrogate, nothing above U+10FFFF), 0 when there is none.
size_t utf8_length(std::string_view s) {
    const auto at = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = at(0);
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xbf;   // the range of the second byte
    if (b >= 0xc2 && b <= 0xdf) {
        n = 2;
    } else if (b >= 0xe0 && b <= 0xef) {
        n = 3;
        if (b == 0xe0) lo = 0xa0;
        if (b == 0xed) hi = 0x9f;
    } else if (b >= 0xf0 && b <= 0xf4) {
        n = 4;
        if (b == 0xf0) lo = 0x90;
        if (b == 0xf4) hi = 0x8f;
    } else {
        return 0;
    }
    if (s.size() < n || at(1) < lo || at(1) > hi) return 0;
    for (size_t i = 2; i < n; ++i)
        if (!continuation(at(i))) return 0;
    return n;
}

}  // namespace

std::string shown(std::string_view text, bool utf8) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            if (is_c0_or_del(b))
                escape_byte(out, b);
            else
                out += static_cast<char>(b);
            ++i;
            continue;
        }
        if (!utf8) {
            if (is_c1_byte(b))
                escape_byte(out, b);
            else
                out += static_cast<char>(b);
            ++i;
            continue;
        }
        const size_t n = utf8_length(text.substr(i));
        if (n == 0) {
            // Not a character: harmless unless a terminal could take it as C1.
            if (is_c1_byte(b))
                escape_byte(out, b);
            else
                out += static_cast<char>(b);
            ++i;
        } else if (n == 2 && b == 0xc2 && is_c1_byte(static_cast<unsigned char>(text[i + 1]))) {
            escape_byte(out, b);
            escape_byte(out, static_cast<unsigned char>(text[i + 1]));
            i += 2;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string shown(std::string_view text) { return shown(text, utf8_charset()); }

}  // namespace plat
