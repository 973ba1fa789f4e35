// The phone list file telvix.dat: three lines per entry (name, note, number),
// no header, loaded into NME/DESC/PHONE at 1 to ENTRY.
#pragma once

#include <string>

#include "app/flow/file_names.h"

namespace app {

class LineReader;

// Fills the entry table from 1 on with the entries in, three lines each, up
// to MAXENTRY (set to 300); ENTRY ends as the number of entries. An entry
// cut short by the end of the lines throws Failure. after_each, when given,
// runs after each entry. True when the lines ended before the table was
// full.
// The entries are decoded as file_text.h says (LIST_ENCODING is how).
bool load_entries(LineReader& in, void (*after_each)() = nullptr);
// The same, the entries left as their bytes are in the file.
bool load_raw_entries(LineReader& in, void (*after_each)() = nullptr);

// The entry shown when there is no phone list yet. Name and note are
// blank-filled to their field widths (36 and 44), the number is not.
std::string default_name();
std::string default_note();
std::string default_number();

}  // namespace app
