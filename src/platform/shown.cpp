/*
 * Copies text through, replacing control characters with visible escapes; the one-argument form
 * asks the locale whether the bytes are UTF-8. The escapes are themselves printable ASCII, so a
 * second pass changes nothing.
 */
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
        // b is unsigned, so b >> 4 stays within 0 to 15: 0x9b gives 9 and b, written \x9b.
        out += HEX[b >> 4];
        out += HEX[b & 0xf];
    }
}

bool is_c0_or_del(unsigned char b) { return b < 0x20 || b == 0x7f; }
bool is_c1_byte(unsigned char b) { return b >= 0x80 && b <= 0x9f; }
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
        char32_t cp = 0;
        const size_t n = decode_utf8(text, i, cp);
        // Only one byte is used up here, so decoding starts afresh at the next one and a good
        // character after a stray byte survives.
        if (n == 0) {
            // Not a character: harmless unless a terminal could take it as C1.
            if (is_c1_byte(b))
                escape_byte(out, b);
            else
                out += static_cast<char>(b);
            ++i;
        } else if (cp >= 0x80 && cp <= 0x9f) {   // a C1 control code
            // U+0080 to U+009F take two bytes in UTF-8, so text[i + 1] exists: U+009B, C2 9B,
            // becomes \xc2\x9b.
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
