// UTF-8 and the other character sets that exports come in.
#pragma once

#include <string>
#include <string_view>

#include "text/codec.h"
#include "text/unicode.h"

namespace contacts::text {

// Strict UTF-8 and one code point written as UTF-8: the program's own.
using ::text::append_utf8;
using ::text::valid_utf8;

// Bytes of a single-byte set as UTF-8: ISO-8859-1 maps each byte to the
// code point of its value; Windows-1252 differs in 0x80-0x9F (the bytes it
// leaves undefined keep their ISO-8859-1 meaning, control codes).
std::string latin1_to_utf8(std::string_view bytes);
std::string windows1252_to_utf8(std::string_view bytes);

// Bytes in the named character set (as a 2.1 card's CHARSET= names it) as
// UTF-8. UTF-8, US-ASCII, ISO-8859-1 and Windows-1252 are read here, other
// names through iconv. Text that is not valid in UTF-8 or US-ASCII is read
// as Windows-1252, as exporters that say UTF-8 and write their system's
// code page do. False for a set not known, or bytes it does not hold.
bool to_utf8(std::string_view charset, std::string_view bytes, std::string& out);

// Text as it is when it is valid UTF-8, else read as Windows-1252.
std::string as_utf8(std::string_view bytes);

// UTF-16 with its byte-order mark as UTF-8; false when it is not whole.
bool utf16_to_utf8(std::string_view bytes, std::string& out);

// Control characters (C0, DEL, C1) and line and paragraph separators as
// blanks, blanks at both ends removed. Valid UTF-8 in and out.
std::string clean(std::string_view utf8);

bool iequals(std::string_view a, std::string_view b);
bool istarts_with(std::string_view s, std::string_view prefix);
std::string lower_ascii(std::string_view s);
std::string_view trim(std::string_view s);

}  // namespace contacts::text
