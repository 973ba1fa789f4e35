// Terminfo capabilities carry the delays old terminals needed as padding
// marks, "$<5>" or "$<2*/>" (milliseconds, optionally per line affected and
// mandatory). The program writes capabilities itself rather than through
// the terminal library's output call, and nothing it runs on needs the
// delays, so the marks are taken out: left in, they show as text.
#pragma once

#include <string>
#include <string_view>

namespace plat::term {

// s without its padding marks; anything else (a "$<" that is not one) stays.
std::string without_padding(std::string_view s);

}  // namespace plat::term
