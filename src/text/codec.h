// The program's two encodings of text files: UTF-8, and code page 437 for
// the files of the DOS program it grew from. Inside the program every text
// is UTF-8; a file is decoded when read and encoded again when written.
// Pure: no I/O.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

enum class Encoding : uint8_t { Utf8, Cp437 };

// How a file was read, so that it can be written back the same way. A file
// not read yet (a new one) is UTF-8 without a byte-order mark.
struct FileEncoding {
    Encoding kind = Encoding::Utf8;
    bool bom = false;   // UTF-8 that began with a byte-order mark
    bool operator==(const FileEncoding&) const = default;
};

inline constexpr std::string_view BOM = "\xEF\xBB\xBF";

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool valid_utf8(std::string_view bytes);
// The UTF-8 character at s[i], strictly as above: its length in bytes, with
// its code point in cp; 0 when none begins there.
size_t decode_utf8(std::string_view s, size_t i, char32_t& cp);

// Code page 437 to UTF-8. Bytes 0-127 are ASCII (the control codes stay
// control codes); 128-255 are the accented letters, lines and signs.
std::string cp437_to_utf8(std::string_view cp437);

// The byte of a character in code page 437: itself for ASCII, 128-255 for
// the upper half; -1 when code page 437 has none.
int cp437_byte(char32_t cp);

// Whether every character of the UTF-8 text has a byte in code page 437.
bool fits_cp437(std::string_view utf8);

// UTF-8 to code page 437; characters without a byte become '?'.
std::string utf8_to_cp437(std::string_view utf8);

// The character a screen cell holds for a byte of PC screen memory (the
// title image): the byte itself below 128 (the control codes stand for
// their pictures), the Unicode character of the upper half.
char32_t cp437_cell(uint8_t byte);
// The byte of PC screen memory for a cell's character; '?' for one that code
// page 437 lacks.
uint8_t cell_cp437(char32_t ch);

// The text of bytes read in enc: UTF-8 as it is, code page 437 decoded.
std::string decode(std::string_view bytes, Encoding enc);
// The bytes of a UTF-8 text written in enc.
std::string encode(std::string_view utf8, Encoding enc);

// One line of a file that may hold both encodings (a log appended to by
// programs of either kind): UTF-8 when it is valid UTF-8, else code page 437.
std::string decode_line(std::string_view line);

// Decodes a text given a piece at a time, line by line as decode_line does,
// however the pieces cut it; what is kept back is at most one line.
class LineDecoder {
public:
    std::string feed(std::string_view piece);   // the decoded lines ended so far, with their ends
    std::string finish();                       // the last line without an end
    // Whether a line so far was not UTF-8 and was read as code page 437.
    bool cp437_seen() const { return cp437_seen_; }

private:
    static constexpr size_t MAX_HELD = 65536;
    std::string decoded(std::string_view line);
    std::string held_;
    bool cp437_seen_ = false;
};

}  // namespace text
