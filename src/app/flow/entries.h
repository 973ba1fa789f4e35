// Adding, editing and deleting phone list entries.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/toolkit.h"

namespace app {

// Registers ADD, EDIT, DEL, DEL_1 and DEL_2 with the step engine.
void register_entry_steps();

// The add/edit input screen: its definition numbers and, at indices 1 to 3,
// the allowed characters while it is defined and the field values (name,
// note, number) while it runs.
inline tk::IntArray INPT(201);
inline tk::StrArray INPT_S(201);

// Reads the add/edit screen's definition lines into INPT and INPT_S, defines
// input screen 2 from them, then clears both arrays. Sets the trap NOMEMORY.
void SETUP_MULTI();

// Loads the entry table from the bytes of a phone list file as the delete
// screen reads it back: up to MAXENTRY entries, a short last entry is a
// failure, the texts in the encoding LIST_ENCODING says the file was just
// written in. Leaves the trap as it is.
void read_back_entries(std::string_view data);

}  // namespace app
