// What each of the program's files holds, told from its bytes: so that a
// symbolic link under one of their names is written through only to a file
// of that kind, never to one the link was planted to reach.
#pragma once

#include <string>
#include <string_view>

namespace app {

// "" when bytes are what the named file of the program holds, else what it
// should hold ("settings", "a phone list", "a call log"):
// - telvix.cnf: at most four lines, the port and the speed digits alone;
// - telvix.dat, telvix.bak: whole entries of three lines, every number made
//   only of what is dialed (digits, blanks, capital letters, - ( ) + . , / * # ~),
//   at least one of them with a digit;
// - telvix.log: the log's header line first.
// Any other name holds nothing the program knows.
std::string file_kind_mismatch(const std::string& name, std::string_view bytes);

}  // namespace app
