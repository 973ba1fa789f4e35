// Numbers as exports write them, made into the dial strings of the list.
#include <cstdint>
#include <string>

#include "app/contacts/contacts.h"
#include "app/contacts/text.h"

namespace contacts {

namespace {

// Plain range tests rather than the <cctype> calls: they do not depend on the locale, and a
// negative char (a byte of a UTF-8 sequence) is simply neither digit nor letter.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The keypad's digit of a letter.
char keypad_digit(char c) {
    // Indexed by letter from A to Z, so the caller must have checked is_letter first; any other
    // character would index outside the table.
    static constexpr char KEYPAD[] = "22233344455566677778889999";
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return KEYPAD[c - 'A'];
}

// Blanks and dashes other than ASCII's, as phones and office programs write
// them, in their ASCII forms; every other character is left as it is.
std::string ascii_separators(std::string_view s) {
    struct Alias {
        std::string_view utf8;
        char ascii;
    };
    static constexpr Alias ALIASES[] = {
        {"\u00A0", ' '}, {"\u2007", ' '}, {"\u2009", ' '}, {"\u202F", ' '}, {"\u2002", ' '}, {"\u2003", ' '},
        {"\u2010", '-'}, {"\u2011", '-'}, {"\u2012", '-'}, {"\u2013", '-'}, {"\u2014", '-'}, {"\u2212", '-'},
    };
    std::string out;
    for (size_t i = 0; i < s.size();) {
        bool replaced = false;
        for (const Alias& a : ALIASES) {
            // Near the end of the text substr gives fewer bytes, so a sequence that is broken off
            // compares unequal and is copied byte by byte.
            if (s.substr(i, a.utf8.size()) == a.utf8) {
                out += a.ascii;
                i += a.utf8.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += s[i++];
    }
    return out;
}

// Decodes in one pass, so "%2B49" gives "+49" (2 * 16 + 11 = 43, a plus). A "%" without two hex
// digits after it stays, and dial_string then refuses it.
std::string percent_decoded(std::string_view s) {
    const auto hex = [](char c) -> int {
        if (is_digit(c)) return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            const int h = hex(s[i + 1]), l = hex(s[i + 2]);
            if (h >= 0 && l >= 0) {
                out += static_cast<char>(h * 16 + l);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// An extension written after the number: "x123", "ext. 123", "ext 123",
// "extension 123". Splits it off `main` and returns its digits; "" when
// there is none.
std::string split_extension(std::string& main) {
    // Works backwards from the end. In "555-0100 ext. 12" the digits begin at 14, the marker ends
    // at 12 and begins at 9, which leaves "555-0100" and returns "12".
    size_t end = main.size();
    while (end > 0 && main[end - 1] == ' ') --end;
    size_t digits = end;
    while (digits > 0 && is_digit(main[digits - 1])) --digits;
    if (digits == end) return {};
    size_t marker_end = digits;
    while (marker_end > 0 && (main[marker_end - 1] == ' ' || main[marker_end - 1] == '.' || main[marker_end - 1] == ':'))
        --marker_end;
    size_t marker = marker_end;
    while (marker > 0 && is_letter(main[marker - 1])) --marker;
    const std::string word = text::lower_ascii(std::string_view(main).substr(marker, marker_end - marker));
    // The whole run of letters must match. "555 0100" gives an empty word and "5550100p12" gives
    // "p"; both return here with main unchanged.
    if (word != "x" && word != "ext" && word != "extn" && word != "extension") return {};
    // The marker begins a word of its own, after the number itself.
    if (marker == 0) return {};
    // Copied before the erase, which removes everything from the marker on.
    std::string ext = main.substr(digits, end - digits);
    main.erase(marker);
    while (!main.empty() && (main.back() == ' ' || main.back() == ',')) main.pop_back();
    return ext;
}

}  // namespace

bool valid_international_prefix(std::string_view prefix) {
    if (prefix.empty() || prefix.size() > 8 || !is_digit(prefix[0])) return false;
    for (char c : prefix)
        if (!is_digit(c) && c != '~') return false;
    return true;
}

// The order matters: separators become ASCII, the extension is taken off, the rest is mapped
// character by character, and only then are the prefix and the extension joined on and the length
// checked.
Number dial_string(std::string_view written, std::string_view international_prefix) {
    Number result;
    // Clears digits, since entries_of takes empty digits as the sign of a refusal. Fields set
    // earlier, such as international, are kept.
    const auto refuse = [&](std::string why) {
        result.digits.clear();
        result.problem = std::move(why);
        return result;
    };
    std::string main = ascii_separators(text::trim(written));
    std::string extension;
    if (text::istarts_with(main, "tel:")) {
        // tel:+1-555-0100;ext=7;phone-context=...: the number, then parameters.
        std::string uri = main.substr(4);
        const size_t semi = uri.find(';');
        std::string params = semi == std::string::npos ? "" : uri.substr(semi + 1);
        // Decoded only after the split at ";", so an escaped semicolon cannot begin a parameter.
        main = percent_decoded(uri.substr(0, semi));
        size_t at = 0;
        // With "ext=7;" the last round starts at the very end, where substr still gives an empty
        // text. If ext= is repeated, the last one counts.
        while (at <= params.size() && !params.empty()) {
            const size_t next = params.find(';', at);
            const std::string param = params.substr(at, next == std::string::npos ? std::string::npos : next - at);
            if (text::istarts_with(param, "ext=")) extension = percent_decoded(param.substr(4));
            if (next == std::string::npos) break;
            at = next + 1;
        }
        for (char c : extension)
            if (!is_digit(c) && c != '-' && c != '.' && c != '(' && c != ')')
                return refuse("an extension that is not digits");
        std::string only_digits;
        for (char c : extension)
            if (is_digit(c)) only_digits += c;
        extension = only_digits;
    } else {
        // Must come before the loop below, which would turn the letters of "ext" into the digits
        // 398.
        extension = split_extension(main);
    }

    std::string out;
    bool seen_digit = false;
    bool international = false;
    for (size_t i = 0; i < main.size(); ++i) {
        const char c = main[i];
        if (is_digit(c)) {
            out += c;
            seen_digit = true;
        } else if (c == ' ' || c == '-' || c == '(' || c == ')' || c == '~') {
            out += c;
        } else if (c == '.' || c == '/') {
            out += '-';
        } else if (c == ',') {
            out += '~';
        } else if (c == '+' && !international && text::trim(out).empty()) {
            // Reached only while out holds nothing but blanks, so a second plus or one after a
            // digit or bracket is refused. The prefix waits until a digit has been found.
            international = true;
            out.clear();
        } else if (is_letter(c) && seen_digit) {
            // A lone p or w between digits is a pause as phones export it
            // (5550100p123); other letters are a vanity number's.
            const bool lone = (i + 1 == main.size() || !is_letter(main[i + 1])) && !is_letter(main[i - 1]);
            // "5550100p123" becomes "5550100~123", while the W of "1-800-FLOWERS" has letters
            // beside it and becomes 9, giving "1-800-3569377". Reading main[i - 1] is in range
            // because a digit came before.
            const bool pause = lone && (c == 'p' || c == 'P' || c == 'w' || c == 'W') && is_digit(main[i - 1]);
            out += pause ? '~' : keypad_digit(c);
        } else {
            std::string shown;
            // A byte from 0x80 up is only part of a UTF-8 character; quoting it alone would make
            // the message invalid UTF-8.
            if (static_cast<uint8_t>(c) < 0x80) {
                shown = std::string("'") + c + "'";
            } else {
                shown = "a character that is not dialed";
            }
            return refuse("holds " + shown);
        }
    }
    // Tested before the prefix and extension are added, so their digits cannot make a lone "+"
    // pass as a number.
    if (!seen_digit) return refuse("holds no digit");
    if (international) {
        if (international_prefix.empty()) {
            result.international = true;
            return refuse("an international number: give the prefix to dial, --international-prefix 00 (or 011)");
        }
        // With the prefix "00", "+49 30 1234" becomes "0049 30 1234"; the trim closes the gap in
        // "+ 49".
        out = std::string(international_prefix) + std::string(text::trim(out));
    }
    std::string number(text::trim(out));
    if (!extension.empty()) number += "~" + extension;
    // Counts separators, prefix and extension too; exactly NUMBER_WIDTH characters still pass. A
    // longer number is refused whole, because a shortened one would dial something else.
    if (number.size() > NUMBER_WIDTH)
        return refuse("longer than the number field (" + std::to_string(NUMBER_WIDTH) + " characters)");
    result.digits = number;
    return result;
}

}  // namespace contacts
