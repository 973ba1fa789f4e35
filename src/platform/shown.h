// Text from outside the program (a path, a file or device name, the text of
// a peer's lock file, a system error text) made safe to print: on standard
// error it would otherwise reach the user's terminal raw, where ESC, a C1
// control or a bare CR can retitle, clear or overwrite it.
//
// Every control character is shown as a visible escape, as `ls -b` does:
//   ESC     -> \e
//   TAB, LF, CR -> \t \n \r
//   any other C0 byte (0x00-0x1f) and DEL (0x7f) -> \xHH (two small hex digits)
//   a C1 control (U+0080-U+009F) -> \xHH for each of its bytes
// A C1 control is a code point written as C2 80..C2 9F in UTF-8, and a lone
// byte 0x80-0x9f that is no part of a well-formed UTF-8 character; where the
// character set is not UTF-8 every byte 0x80-0x9f is one (an 8-bit terminal
// takes 0x9b as CSI). Everything else, well-formed UTF-8 and other bytes
// above 0x9f included, is kept as it is.
//
// A backslash is kept as it is, so that what is shown once shows the same
// again: text may pass through shown() at more than one layer.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// In the character set of the locale in force (LC_CTYPE).
std::string shown(std::string_view text);

// In UTF-8 (utf8) or in a character set of single bytes.
std::string shown(std::string_view text, bool utf8);

}  // namespace plat
