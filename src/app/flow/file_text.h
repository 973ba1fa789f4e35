// The encodings of the program's text files. Every text in the program is
// UTF-8 in its composed form (NFC). A file is read as UTF-8 when it is
// valid UTF-8 (a byte-order mark at its start skipped), else as code page
// 437, the DOS program's; it is written back as it was read, unless it now
// holds a character code page 437 lacks: then it becomes UTF-8, and row 24
// of the main screen says so once. A file the program makes is UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/codec.h"

namespace app {

// How telvix.dat and telvix.cnf were last read.
inline text::FileEncoding LIST_ENCODING;
inline text::FileEncoding SETTINGS_ENCODING;

// The texts of a file's lines in memory: the encoding found for them as a
// whole, each line decoded and composed.
text::FileEncoding decode_lines(std::vector<std::string*> lines);

// The bytes of a file's text (UTF-8) written back in enc, which becomes
// UTF-8 when the text does not fit code page 437 (the notice for file is
// then kept for the main screen).
std::string file_bytes(std::string_view utf8, text::FileEncoding& enc, const char* file);

// The notice of a file that became UTF-8, once: empty when there is none
// or it has been taken.
std::string take_encoding_notice();

// The encoding of the call log, told by its first bytes: code page 437
// when they are not UTF-8. Unless head is the whole log, a character cut
// off by its end is not held against it.
text::Encoding log_encoding(std::string_view head, bool whole);

// One record (or header) of the call log in the log's encoding: code page
// 437 for such a log while the record fits it, else UTF-8.
std::string log_bytes(std::string_view utf8, text::Encoding log);

}  // namespace app
