// Values of fields: blanks, case, number formatting (TRUNCATE) and the date
// check.
#include <cmath>

#include "text/unicode.h"
#include "toolkit/input/field_state.h"
#include "toolkit/toolkit.h"

namespace tk::input {

std::string clean_value(const std::string& s) {
    std::string v = trim_blanks(s);
    if (v.find_first_not_of('\0') == std::string::npos) v.clear();
    return v;
}

// Case folding knows the four accented pairs of code page 437 besides A-Z:
// ü Ü, ö Ö, ä Ä, ñ Ñ.
char32_t fold_upper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    switch (c) {
        case U'ü': return U'Ü';
        case U'ö': return U'Ö';
        case U'ä': return U'Ä';
        case U'ñ': return U'Ñ';
        default: return c;
    }
}

char32_t fold_lower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    switch (c) {
        case U'Ü': return U'ü';
        case U'Ö': return U'ö';
        case U'Ä': return U'ä';
        case U'Ñ': return U'ñ';
        default: return c;
    }
}

std::string fold_case(const std::string& s, int casemode) {
    if (casemode == 0) return s;
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const char32_t c = text::next_char(s, i);
        text::append_utf8(r, casemode > 0 ? fold_upper(c) : fold_lower(c));
    }
    return r;
}

char date_separator() {
    static const char seps[] = "-/-/.";
    int fmt = S().date_format;
    if (fmt < 1 || fmt > 5) fmt = 1;
    return seps[fmt - 1];
}

namespace {

// The number at the start of a text as the number conversion reads it:
// blanks are skipped, an optional sign, digits, an optional point and more
// digits; reading stops at the first other character.
double leading_number(const std::string& s) {
    size_t i = 0;
    auto skip = [&] {
        while (i < s.size() && s[i] == ' ') ++i;
    };
    skip();
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        neg = s[i] == '-';
        ++i;
    }
    double v = 0;
    for (skip(); i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, skip()) v = v * 10 + (s[i] - '0');
    if (i < s.size() && s[i] == '.') {
        ++i;
        double scale = 0.1;
        for (skip(); i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, skip()) {
            v += (s[i] - '0') * scale;
            scale /= 10;
        }
    }
    return neg ? -v : v;
}

std::string mid(const std::string& s, size_t pos1, size_t n) {
    if (pos1 - 1 >= s.size()) return "";
    return s.substr(pos1 - 1, n);
}

}  // namespace

bool date_valid(const std::string& value) {
    static const std::string days =
        "*01*02*03*04*05*06*07*08*09*10*11*12*13*14*15*16*17*18*19*20*21*22*23*24*25*26*27*28*29*30*31*";
    const int fmt = S().date_format;
    const size_t month_pos = (fmt >= 3 && fmt <= 5) ? 4 : 1;
    const size_t day_pos = (fmt >= 3 && fmt <= 5) ? 1 : 4;

    const std::string mm = mid(value, month_pos, 2);
    if (days.substr(0, 37).find("*" + mm + "*") == std::string::npos) return false;

    double y = std::nearbyint(leading_number(mid(value, 7, 4)));   // halves to even
    if (F().width == 8 && y >= 1 && y <= 99) y += 1900;
    if (y < 1901 || y > 2099) return false;
    const int year = static_cast<int>(y);

    const int month = (mm[0] - '0') * 10 + (mm[1] - '0');
    int in_month = 31;
    if (month == 2) in_month = (year % 4 == 0) ? 29 : 28;
    else if (month == 4 || month == 6 || month == 9 || month == 11) in_month = 30;
    const std::string dd = mid(value, day_pos, 2);
    if (days.substr(0, 3 * in_month + 1).find("*" + dd + "*") == std::string::npos) return false;

    const char sep = date_separator();
    return value.size() >= 6 && value[2] == sep && value[5] == sep;
}

}  // namespace tk::input

namespace tk {

// Formats a number text with the decimals of the field and the decimal
// character: decimals beyond the field's are cut off, missing ones become
// zeros, a lone zero before the point goes, zero-fill pads to the width.
void TRUNCATE(std::string& value, int width, int zerofill) {
    if (value.empty()) return;
    const int d = input::F().decimals;
    const char c = static_cast<char>(S().decimal_char);

    int sign = 0;
    std::string v = value;
    if (v[0] == '-') {
        v.erase(0, 1);
        sign = 1;
    }
    const std::string zeros = std::string(15, '0') + c + std::string(14, '0');
    if (zeros.find(v) != std::string::npos) {
        v = "0";
        sign = 0;
    }
    size_t p = v.find(c);
    if (p == std::string::npos) {
        v += c;
        p = v.size();
    } else {
        p += 1;   // 1-based position
    }
    if (d == 0) p -= 1;
    v = (v + "000000").substr(0, p + d);
    if (v != "0") {
        size_t nz = v.find_first_not_of('0');
        v.erase(0, nz == std::string::npos ? v.size() : nz);
    }
    if (zerofill == 1 && static_cast<int>(v.size()) < width) {
        int pad = width - static_cast<int>(v.size()) - sign;
        if (pad > 0) v.insert(0, static_cast<size_t>(pad), '0');
    }
    if (sign == 1) v.insert(0, 1, '-');
    value = v;
}

}  // namespace tk
