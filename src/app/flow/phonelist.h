// The phone list file telvix.dat: three lines per entry (name, note, number),
// no header, loaded into NME/DESC/PHONE at 1 to ENTRY.
#pragma once

#include <string>

namespace app {

inline const char* const PHONE_LIST_FILE = "telvix.dat";

// The entry shown when there is no phone list yet. Name and note are
// blank-filled to their field widths (36 and 44), the number is not.
std::string default_name();
std::string default_note();
std::string default_number();

}  // namespace app
