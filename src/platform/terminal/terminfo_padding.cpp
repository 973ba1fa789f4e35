#include "platform/terminal/terminfo_padding.h"

#include <cctype>

namespace plat::term {
namespace {

// The length of the padding mark at s[at] ("$<" digits, at most one "."
// and digit after it, then "*" and "/" in any order, then ">"), 0 when
// there is none.
size_t mark_length(std::string_view s, size_t at) {
    if (s.compare(at, 2, "$<") != 0) return 0;
    size_t i = at + 2;
    const auto digit = [&](size_t k) { return k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])); };
    if (!digit(i)) return 0;
    while (digit(i)) ++i;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (digit(i)) ++i;
    }
    for (int n = 0; n < 2 && i < s.size() && (s[i] == '*' || s[i] == '/'); ++n) ++i;
    if (i >= s.size() || s[i] != '>') return 0;
    return i + 1 - at;
}

}  // namespace

std::string without_padding(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (const size_t n = mark_length(s, i); n > 0) {
            i += n;
        } else {
            out += s[i++];
        }
    }
    return out;
}

}  // namespace plat::term
