#include "text/unicode.h"

#include <algorithm>
#include <cstdlib>
#include <utf8proc.h>

#include "platform/cp437.h"
#include "text/codec.h"

namespace text {

namespace {

bool all_ascii(std::string_view s) {
    for (char c : s)
        if (static_cast<uint8_t>(c) >= 0x80) return false;
    return true;
}

// Bytes that are not UTF-8 as their code page 437 characters.
std::string as_utf8(std::string_view s) {
    if (valid_utf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + s.size() / 2);
    for (size_t i = 0; i < s.size();) append_utf8(out, next_char(s, i));
    return out;
}

// s mapped by utf8proc with options; s itself when utf8proc refuses it.
std::string mapped(const std::string& s, int options) {
    utf8proc_uint8_t* out = nullptr;
    const utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                                            static_cast<utf8proc_ssize_t>(s.size()), &out,
                                            static_cast<utf8proc_option_t>(options));
    if (n < 0) {
        std::free(out);
        return s;
    }
    std::string r(reinterpret_cast<const char*>(out), static_cast<size_t>(n));
    std::free(out);
    return r;
}

bool is_mark(char32_t cp) {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_MN: case UTF8PROC_CATEGORY_MC: case UTF8PROC_CATEGORY_ME: return true;
    default: return false;
    }
}

}  // namespace

char32_t next_char(std::string_view s, size_t& i) {
    char32_t cp = 0;
    if (const size_t len = plat::decode_utf8(s, i, cp); len != 0) {
        i += len;
        return cp;
    }
    return plat::cp437_to_unicode(static_cast<uint8_t>(s[i++]));
}

void append_utf8(std::string& out, char32_t cp) { plat::append_utf8(out, cp); }

std::string utf8_of(char32_t cp) {
    std::string s;
    append_utf8(s, cp);
    return s;
}

int char_width(char32_t cp) {
    if (cp < 0x300) return 1;   // ASCII, the pictures of the controls, Latin
    // Arrows, lines, blocks and shades (the program's own frames and title
    // image) are narrow: no look-up in the tables for every frame cell.
    // (Among the technical signs between them, and from U+25FD on, some are
    // wide.)
    if ((cp >= 0x2190 && cp < 0x2300) || (cp >= 0x2400 && cp < 0x25FD)) return 1;
    const int w = utf8proc_charwidth(static_cast<utf8proc_int32_t>(cp));
    return w < 0 ? 1 : w > 2 ? 2 : w;
}

Glyph next_glyph(std::string_view s, size_t& i) {
    Glyph g;
    g.from = i;
    for (;;) {
        const char32_t cp = next_char(s, i);
        const int w = char_width(cp);
        if (w > 0 || is_mark(cp)) {
            g.ch = cp;
            g.width = w > 0 ? w : 1;   // a mark with nothing before it stands alone
            break;
        }
        // Format characters and the like (zero width, no mark) show nothing.
        if (i >= s.size()) {
            g.ch = ' ';
            g.width = 0;
            g.to = i;
            return g;
        }
    }
    int marks = 0;
    while (i < s.size()) {
        size_t j = i;
        const char32_t cp = next_char(s, j);
        if (static_cast<uint8_t>(s[i]) < 0x80 || char_width(cp) != 0) break;
        if (is_mark(cp)) {
            if (g.mark == 0) g.mark = cp;
            ++marks;
        }
        i = j;
    }
    g.to = i;
    if (marks > 1 || (marks == 1 && g.ch < 0x3000)) {
        // Composed where Unicode has a character for the letter and its
        // marks ("e" with circumflex and tilde is "ễ").
        const std::string composed = nfc(s.substr(g.from, g.to - g.from));
        size_t k = 0;
        g.ch = next_char(composed, k);
        g.mark = 0;
        while (k < composed.size() && g.mark == 0) {
            const char32_t cp = next_char(composed, k);
            if (is_mark(cp)) g.mark = cp;
        }
    }
    return g;
}

int width(std::string_view s) {
    int w = 0;
    size_t i = 0;
    while (i < s.size()) {
        if (static_cast<uint8_t>(s[i]) < 0x80 && (i + 1 == s.size() || static_cast<uint8_t>(s[i + 1]) < 0x80)) {
            ++w;
            ++i;
            continue;
        }
        w += next_glyph(s, i).width;
    }
    return w;
}

std::string cut_to_width(std::string_view s, int cells) {
    int w = 0;
    size_t i = 0;
    while (i < s.size()) {
        size_t j = i;
        const Glyph g = next_glyph(s, j);
        if (w + g.width > cells) break;
        w += g.width;
        i = j;
    }
    return std::string(s.substr(0, i));
}

std::string cells_of(std::string_view s, int skip, int cells) {
    std::string out;
    int at = 0, taken = 0;
    for (size_t i = 0; i < s.size() && taken < cells;) {
        const Glyph g = next_glyph(s, i);
        if (g.width == 0) continue;
        const int end = at + g.width;
        if (end <= skip) {
            at = end;
            continue;
        }
        if (at < skip || taken + g.width > cells) {
            // Cut by an edge: the halves inside are blanks.
            for (int c = std::max(at, skip); c < end && taken < cells; ++c, ++taken) out += ' ';
        } else {
            out.append(s.substr(g.from, g.to - g.from));
            taken += g.width;
        }
        at = end;
    }
    if (taken < cells) out.append(static_cast<size_t>(cells - taken), ' ');
    return out;
}

std::string nfc(std::string_view s) {
    if (all_ascii(s)) return std::string(s);
    return mapped(as_utf8(s), UTF8PROC_STABLE | UTF8PROC_COMPOSE);
}

bool printable(char32_t cp) {
    if (cp < 0x20 || cp == 0x7F) return false;
    if (cp < 0x7F) return true;
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_CN: case UTF8PROC_CATEGORY_CC: case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS: case UTF8PROC_CATEGORY_CO:
    case UTF8PROC_CATEGORY_ZL: case UTF8PROC_CATEGORY_ZP:
        return false;
    default:
        return true;
    }
}

char32_t upper(char32_t cp) {
    if (cp < 0x80) return cp >= 'a' && cp <= 'z' ? cp - 'a' + 'A' : cp;
    return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(cp)));
}

std::string sort_fold(std::string_view s) {
    std::string out = all_ascii(s) ? std::string(s)
                                   : mapped(as_utf8(s), UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

char look_alike(char32_t cp) {
    if (cp < 0x7F) return cp < 0x20 ? plat::cp437_to_ascii(static_cast<uint8_t>(cp)) : static_cast<char>(cp);
    // What code page 437 holds has its stand-in already.
    if (const int b = plat::unicode_to_cp437(cp); b >= 0) return plat::cp437_to_ascii(static_cast<uint8_t>(b));
    // Letters with marks: the letter without them ("ą" as "a", "ş" as "s").
    utf8proc_int32_t parts[8];
    const utf8proc_ssize_t n = utf8proc_decompose_char(
        static_cast<utf8proc_int32_t>(cp), parts, 8,
        static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT | UTF8PROC_STRIPMARK), nullptr);
    if (n >= 1 && n <= 8 && parts[0] > 0x20 && parts[0] < 0x7F) return static_cast<char>(parts[0]);
    // Latin letters whose stroke is no mark of their own.
    static constexpr struct { char32_t cp; char ascii; } STROKED[] = {
        {0x0141, 'L'}, {0x0142, 'l'}, {0x0110, 'D'}, {0x0111, 'd'}, {0x00D8, 'O'}, {0x00F8, 'o'},
        {0x0131, 'i'}, {0x0126, 'H'}, {0x0127, 'h'}, {0x0152, 'O'}, {0x0153, 'o'}, {0x00D0, 'D'},
        {0x00F0, 'd'}, {0x00DE, 'T'}, {0x00FE, 't'}, {0x0167, 't'}, {0x0166, 'T'},
    };
    for (const auto& s : STROKED)
        if (s.cp == cp) return s.ascii;
    return '?';
}

}  // namespace text
