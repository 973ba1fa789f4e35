// Characters of UTF-8 text as the screen has them: their code points, how
// many cells each takes, combining marks joined to their base, the
// composed form (NFC), case folding for the sorted list, and the ASCII
// look-alikes for terminals that show only ASCII. The character data
// (widths, compositions, case folding) comes from utf8proc.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// The code point at s[i], i moved past it. A byte that begins no valid
// UTF-8 sequence is taken as the code page 437 character of that byte, so
// that text from anywhere still shows as something readable.
char32_t next_char(std::string_view s, size_t& i);

// One code point as UTF-8 (nothing for one that is not a character).
std::string utf8_of(char32_t cp);
void append_utf8(std::string& out, char32_t cp);

// Cells a code point takes: 0 for a combining mark or another character
// without width of its own (it joins the character before it), 2 for a
// wide (East Asian) character, 1 for every other. The control codes are
// 1: the screen shows their pictures.
int char_width(char32_t cp);

// A character as one screen place: its code point, one combining mark
// joined to it (0 for none; further ones are not shown), and its cells.
struct Glyph {
    char32_t ch = ' ';
    char32_t mark = 0;
    int width = 1;
    size_t from = 0, to = 0;   // its bytes in the text
};

// The glyph starting at s[i]; i moved past it and its marks. A mark with
// no character before it stands on its own, one cell wide.
Glyph next_glyph(std::string_view s, size_t& i);

// The cells a text takes.
int width(std::string_view s);

// The text cut to whole characters that fit in cells (a wide character
// that would take the last cell and one more is left out).
std::string cut_to_width(std::string_view s, int cells);

// Exactly `cells` cells of the text from its cell `skip` on (0-based):
// blanks after its end, and a blank for each half of a wide character cut
// by either edge.
std::string cells_of(std::string_view s, int skip, int cells);

// The composed normal form (NFC). Bytes that are not UTF-8 are first taken
// as code page 437 characters, as next_char takes them.
std::string nfc(std::string_view s);

// Whether a character may be typed into a text field: a letter, mark,
// number, punctuation, symbol or space; not a control, format, private or
// unassigned code point.
bool printable(char32_t cp);

// The same letter in capitals, for the pick list's first-letter jump.
char32_t upper(char32_t cp);

// The text as the sorted list compares it: Unicode case folding, then the
// small ASCII letters as capitals, so that ASCII orders exactly as the
// capitals-for-small-letters comparison always has.
std::string sort_fold(std::string_view s);

// An ASCII stand-in for a character an ASCII-only terminal cannot show:
// its base letter ("u" for "ü"), or '?' when it has none.
char look_alike(char32_t cp);

}  // namespace text
