/*
 * Brings imported bytes in other character sets to UTF-8 and supplies the ASCII-only string
 * helpers the readers use. Text with a declared set enters at to_utf8, which picks a built-in
 * conversion or hands the name to iconv; text with none goes through as_utf8, and UTF-16 has its
 * own decoder. Conversions that can fail return false and leave the output string as it was. No
 * state is kept between calls.
 */
#include "app/contacts/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace contacts::text {

namespace {

// Windows-1252's 0x80-0x9F; 0 where it defines nothing.
constexpr char16_t CP1252_HIGH[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};


// Bounds what reaches iconv_open. A slash is not accepted, so a suffix such as //IGNORE cannot
// make iconv drop bytes where this code counts on it to fail.
bool charset_name_is_sane(std::string_view name) {
    if (name.empty() || name.size() > 40) return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.' || c == ':';
        if (!ok) return false;
    }
    return true;
}

bool iconv_to_utf8(const std::string& charset, std::string_view bytes, std::string& out) {
    iconv_t cd = ::iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // iconv wants a pointer to non-const input, hence the copy.
    std::string in(bytes);
    char* inp = in.data();
    size_t inleft = in.size();
    std::string result;
    char buf[1024];
    bool ok = true;
    while (inleft > 0) {
        char* outp = buf;
        size_t outleft = sizeof buf;
        const size_t r = ::iconv(cd, &inp, &inleft, &outp, &outleft);
        result.append(buf, static_cast<size_t>(outp - buf));
        // E2BIG only means buf is full: inp and inleft have moved on, so the next round continues
        // from there. Any other error, such as an invalid sequence or one cut off at the end,
        // fails the whole text.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    if (ok) {   // a stateful set's shift back
        char* outp = buf;
        size_t outleft = sizeof buf;
        ::iconv(cd, nullptr, nullptr, &outp, &outleft);
        result.append(buf, static_cast<size_t>(outp - buf));
    }
    ::iconv_close(cd);
    if (!ok || !valid_utf8(result)) return false;
    out = std::move(result);
    return true;
}

}  // namespace

std::string latin1_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) append_utf8(out, static_cast<uint8_t>(c));
    return out;
}

std::string windows1252_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        // Zero marks an undefined byte, which then stands for itself: 0x80 gives U+20AC, 0x81
        // stays U+0081.
        const char16_t high = b >= 0x80 && b <= 0x9F ? CP1252_HIGH[b - 0x80] : 0;
        append_utf8(out, high ? high : b);
    }
    return out;
}

std::string as_utf8(std::string_view bytes) {
    return valid_utf8(bytes) ? std::string(bytes) : windows1252_to_utf8(bytes);
}

bool to_utf8(std::string_view charset, std::string_view bytes, std::string& out) {
    const std::string name = lower_ascii(trim(charset));
    // A property without CHARSET arrives here as an empty name. This branch cannot fail, since
    // as_utf8 falls back to Windows-1252.
    if (name.empty() || name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii") {
        out = as_utf8(bytes);
        return true;
    }
    if (name == "iso-8859-1" || name == "iso8859-1" || name == "latin1" || name == "latin-1") {
        out = latin1_to_utf8(bytes);
        return true;
    }
    if (name == "windows-1252" || name == "cp1252") {
        out = windows1252_to_utf8(bytes);
        return true;
    }
    if (!charset_name_is_sane(name)) return false;
    return iconv_to_utf8(name, bytes, out);
}

bool utf16_to_utf8(std::string_view bytes, std::string& out) {
    if (bytes.size() < 2 || bytes.size() % 2 != 0) return false;
    const auto b0 = static_cast<uint8_t>(bytes[0]), b1 = static_cast<uint8_t>(bytes[1]);
    bool little;
    if (b0 == 0xFF && b1 == 0xFE) {
        little = true;
    } else if (b0 == 0xFE && b1 == 0xFF) {
        little = false;
    } else {
        return false;
    }
    // Reads the two bytes at i in the order the mark gave; the even length checked above keeps i +
    // 1 in range.
    const auto unit = [&](size_t i) -> char32_t {
        const auto lo = static_cast<uint8_t>(bytes[i + (little ? 0 : 1)]);
        const auto hi = static_cast<uint8_t>(bytes[i + (little ? 1 : 0)]);
        return static_cast<char32_t>(hi << 8 | lo);
    };
    std::string result;
    result.reserve(bytes.size() / 2);
    // Starts at 2 to leave out the mark, so a text of the mark alone succeeds and is empty.
    for (size_t i = 2; i < bytes.size(); i += 2) {
        char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 2 >= bytes.size()) return false;
            const char32_t v = unit(i + 2);
            if (v < 0xDC00 || v > 0xDFFF) return false;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra step of i skips the second half, which alone would be refused.
            u = 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00);
            i += 2;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        }
        append_utf8(result, u);
    }
    out = std::move(result);
    return true;
}

std::string clean(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp;
        size_t n = ::text::decode_utf8(utf8, i, cp);
        if (n == 0) {   // not expected of valid text; kept out all the same
            cp = 0xFFFD;
            n = 1;
        }
        // Each control becomes its own blank, so CR LF inside the text leaves two; runs are not
        // collapsed.
        const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
        if (control) {
            out += ' ';
        } else {
            append_utf8(out, cp);
        }
        i += n;
    }
    // Trimming comes last so that blanks made from line ends at either end go too.
    return std::string(trim(out));
}

// With equal sizes the prefix test covers the whole string.
bool iequals(std::string_view a, std::string_view b) { return a.size() == b.size() && istarts_with(a, b); }

// Folds only A-Z, whatever the locale; bytes of multi-byte characters must match exactly.
bool istarts_with(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char x = s[i], y = prefix[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Line ends are kept. The result points into the caller's storage and must not outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace contacts::text
