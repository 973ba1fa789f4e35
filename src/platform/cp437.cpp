#include "platform/cp437.h"

#include <array>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <unordered_map>

namespace plat {
namespace {

// The glyph of every byte.
constexpr char32_t TABLE[256] = {
    // 0x00 - 0x1F: blank, then the pictures of the control range
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 0x20 - 0x7F: ASCII, with the house for 0x7F
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 0x80 - 0xAF: accented letters, currency, punctuation
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 0xB0 - 0xDF: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0 - 0xFF: Greek and mathematics
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// ASCII stand-ins, by byte; printable ASCII stands for itself.
constexpr char ASCII_LOW[33] =   // 0x00 - 0x1F
    " oo*****" "*oo*****"  // blank, faces, suits, bullet, circles, signs, notes, sun
    "><*!PS-|^v><L-^v";    // pointers, arrows, pilcrow, section, bar
// Sixteen characters to a row, so a row begins at the byte noted beside it and the index is the
// byte less 0x80. Byte 0x9B is entry 11 of the 0x90 row, 'c' for the cent sign. A character added
// or lost would shift everything after it.
constexpr char ASCII_HIGH[129] =
    "CueaaaaceeeiiiAA"     // 0x80
    "EaAooouuyOUcLYPf"     // 0x90
    "aiounNao?--%%!<>"     // 0xA0
    ".:#|++++++|+++++"     // 0xB0 shades and lines
    "++++-++++++++-++"     // 0xC0
    "+++++++++++#_||\""   // 0xD0 blocks
    "aBGpSsutOOOd8oen"     // 0xE0 Greek and mathematics
    "=+><||/~o..vn2# ";    // 0xF0

// The UTF-8 form of each glyph in a cell of four chars. The cells start zeroed and at most three
// bytes are copied in, so the last one remains the terminating NUL. Three are enough because no
// glyph in the table lies above U+FFFF: 0x2588 becomes E2 96 88.
struct Utf8Table {
    std::array<std::array<char, 4>, 256> s{};
    Utf8Table() {
        for (int b = 0; b < 256; ++b) {
            std::string u;
            append_utf8(u, TABLE[b]);
            for (size_t i = 0; i < u.size() && i < 3; ++i) s[b][i] = u[i];
        }
    }
};

// A local static is built once, at the first call, and its cells never move, so pointers into it
// stay good.
const Utf8Table& utf8_table() {
    static const Utf8Table t;
    return t;
}

const std::unordered_map<char32_t, uint8_t>& reverse_table() {
    static const std::unordered_map<char32_t, uint8_t> m = [] {
        std::unordered_map<char32_t, uint8_t> r;
        // Byte 0 is left out because its glyph is the same blank as that of byte 0x20.
        for (int b = 1; b < 256; ++b) r.emplace(TABLE[b], static_cast<uint8_t>(b));
        // Alternative forms terminals and keyboards produce for a few glyphs.
        r.emplace(0x03B2, 0xE1);   // Greek beta for the sharp s
        r.emplace(0x2211, 0xE4);   // n-ary sum for Sigma
        r.emplace(0x2126, 0xEA);   // ohm sign for Omega
        r.emplace(0x220A, 0xEE);   // small element of for epsilon
        r.emplace(0x2208, 0xEE);
        return r;
    }();
    return m;
}

}  // namespace

char32_t cp437_to_unicode(uint8_t byte) { return TABLE[byte]; }

// The pointer leads into the shared table, so the caller neither frees nor changes it.
const char* cp437_to_utf8(uint8_t byte) { return utf8_table().s[byte].data(); }

// The reserve is an estimate: box-drawing characters take three bytes each, and the string then
// grows. Byte 0 comes out as a space, so the result holds no NUL.
std::string cp437_string_to_utf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size() * 2);
    for (char c : cp437) out += cp437_to_utf8(static_cast<uint8_t>(c));
    return out;
}

// nl_langinfo answers for the locale now in force. Until the program calls setlocale that is the
// "C" locale, whatever the user's environment says.
bool utf8_charset() {
    const char* cs = nl_langinfo(CODESET);
    return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0 || std::strcmp(cs, "UTF8") == 0);
}

LineGlyph cp437_line(uint8_t byte) {
    using L = LineGlyph;
    // Indexed by the byte less 0xB3, for 40 entries. Single 0xC4 (entry 17) and double 0xCD (entry
    // 26) both give HLine.
    static constexpr L BOX[0xDA - 0xB3 + 1] = {
        L::VLine,      L::RightTee,   L::RightTee,   L::RightTee,   L::UpperRight, L::UpperRight,  // B3-B8
        L::RightTee,   L::VLine,      L::UpperRight, L::LowerRight, L::LowerRight, L::LowerRight,  // B9-BE
        L::UpperRight, L::LowerLeft,  L::BottomTee,  L::TopTee,     L::LeftTee,    L::HLine,       // BF-C4
        L::Cross,      L::LeftTee,    L::LeftTee,    L::LowerLeft,  L::UpperLeft,  L::BottomTee,   // C5-CA
        L::TopTee,     L::LeftTee,    L::HLine,      L::Cross,      L::BottomTee,  L::BottomTee,   // CB-D0
        L::TopTee,     L::TopTee,     L::LowerLeft,  L::LowerLeft,  L::UpperLeft,  L::UpperLeft,   // D1-D6
        L::Cross,      L::Cross,      L::LowerRight, L::UpperLeft,                                 // D7-DA
    };
    // The shades below this range and the blocks above it are not lines. The test has to come
    // before the lookup, which has no entries for them.
    if (byte < 0xB3 || byte > 0xDA) return L::None;
    return BOX[byte - 0xB3];
}

// Each test rules out a range before the next index is formed. 0x41 returns itself, and 0x82 reads
// ASCII_HIGH[2], the 'e' that stands for its accented letter.
char cp437_to_ascii(uint8_t byte) {
    if (byte < 0x20) return ASCII_LOW[byte];
    if (byte < 0x7F) return static_cast<char>(byte);
    if (byte == 0x7F) return '^';
    return ASCII_HIGH[byte - 0x80];
}

// One character out for each byte in, so columns keep their places.
std::string cp437_string_to_ascii(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (char c : cp437) out += cp437_to_ascii(static_cast<uint8_t>(c));
    return out;
}

// The early return means the map is searched only from 0x80 up. Code 7 and the bullet U+2022
// therefore both give byte 7.
int unicode_to_cp437(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);   // ASCII and controls stay themselves
    const auto& m = reverse_table();
    auto it = m.find(cp);
    return it == m.end() ? -1 : it->second;
}

// The size of the code point decides the number of bytes; each one after the first carries six
// bits. U+00E9 becomes C3 A9.
void append_utf8(std::string& s, char32_t cp) {
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        if (cp >= 0xD800 && cp <= 0xDFFF) return;
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The caller makes sure that i is below s.size(), as the first byte is read unchecked. On a return
// of 0, cp may hold a partial value and must not be used.
size_t decode_utf8(std::string_view s, size_t i, char32_t& cp) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    size_t len;
    char32_t min;
    // C0 and C1 could only begin overlong forms, and F5 and up would pass U+10FFFF, so neither is
    // accepted as a first byte. min is the smallest code point that needs the given length.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2, cp = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, cp = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, cp = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto c = static_cast<uint8_t>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // The bytes E0 80 AF add up to 0x2F, which is below the minimum of 0x800 for three bytes, so
    // they are refused.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

std::string utf8_to_cp437(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const size_t len = decode_utf8(utf8, i, cp);
        // Only one byte is skipped, so a good character right after a broken one survives: C3 41
        // yields "A".
        if (len == 0) {   // malformed: not a character
            ++i;
            continue;
        }
        i += len;
        const int byte = unicode_to_cp437(cp);
        if (byte >= 0) out += static_cast<char>(byte);
    }
    return out;
}

}  // namespace plat
