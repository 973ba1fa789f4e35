/*
 * Cuts blanks from both ends of a text or from its right end alone; tabs and line ends stay, and
 * an all-blank text becomes empty.
 */
#include "toolkit/toolkit.h"

namespace tk {

std::string trim_blanks(const std::string& text) {
    const size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    const size_t b = text.find_last_not_of(' ');
    return text.substr(a, b - a + 1);
}

std::string trim_trailing_blanks(std::string text) {
    const size_t b = text.find_last_not_of(' ');
    text.erase(b == std::string::npos ? 0 : b + 1);
    return text;
}

}  // namespace tk
