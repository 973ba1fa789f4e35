// The sorted save: the whole entry table written to telvix.dat in the order
// of the names, with the previous list kept as telvix.bak.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

// The key line of entry index: the name blank-filled or cut to 99
// characters, a blank, then the index in decimal digits.
std::string sort_key(const std::string& name, int index);

// Order of two key lines: letters compare without regard to case; lines
// that agree so are ordered by their bytes (capitals first).
bool key_before(std::string_view a, std::string_view b);

// Indices 1 to ENTRY in the order of their key lines.
std::vector<int> name_order();

// The bytes of telvix.dat holding the entries at these indices, in this
// order: name, note and number, each line ended by CR LF.
std::string list_file_text(const std::vector<int>& order);

// Shows the wait message in the current window, keeps the old list as
// telvix.bak and replaces telvix.dat with the sorted list. A failure on the
// way (trap DISKFULL) leaves telvix.dat as it was. Leaves the trap at BADPGM.
void SORT();

}  // namespace app
