// Code page 437: the character set of the 80x25 screen and of the program's
// texts. Every byte has a glyph, including the control range (1-31, 127),
// which the PC screen shows as pictures; byte 0 shows as a blank.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The Unicode code point shown for a byte (0 -> U+0020).
char32_t cp437_to_unicode(uint8_t byte);

// The same as a NUL-terminated UTF-8 string of 1-3 bytes.
const char* cp437_to_utf8(uint8_t byte);

// A whole cp437 string as UTF-8.
std::string cp437_string_to_utf8(std::string_view cp437);

// The byte whose glyph is the code point, or -1 when code page 437 has none.
// Printable ASCII maps to itself; so do the control codes 0-31 and 127 (they
// stay keys and controls, not pictures). The pictures (U+263A ...) and U+2302
// map back to their bytes 1-31 and 127, so screen text reads back unchanged.
int unicode_to_cp437(char32_t cp);

// Decodes UTF-8 text to cp437, dropping characters that have no byte and
// malformed sequences.
std::string utf8_to_cp437(std::string_view utf8);

// The UTF-8 character at s[i]: its length in bytes, with its code point in
// cp; 0 when none begins there (a stray or cut-off byte, an overlong form,
// a surrogate, anything past U+10FFFF).
size_t decode_utf8(std::string_view s, size_t i, char32_t& cp);

// Appends one code point as UTF-8 (nothing for one that is not a
// character: a surrogate, or past U+10FFFF).
void append_utf8(std::string& out, char32_t cp);

// ---- terminals whose character set is not UTF-8: nothing above byte 127
// goes out. Lines and corners are drawn with the terminal's line-drawing
// set, everything else with an ASCII stand-in.

// Whether the character set of the locale in force (LC_CTYPE) is UTF-8.
bool utf8_charset();

// The line-drawing glyph a box-drawing byte is shown as: double and mixed
// lines become the single lines of the terminal's set.
enum class LineGlyph : uint8_t {
    None, HLine, VLine, UpperLeft, UpperRight, LowerLeft, LowerRight,
    LeftTee, RightTee, TopTee, BottomTee, Cross,
};
LineGlyph cp437_line(uint8_t byte);

// A printable ASCII character (32-126) for every byte: the byte itself for
// printable ASCII, a base letter for an accented one, '#', ':' and '.' for
// blocks and shades, '-', '|' and '+' for lines and corners, and so on.
char cp437_to_ascii(uint8_t byte);
std::string cp437_string_to_ascii(std::string_view cp437);

}  // namespace plat
