// Adding, editing and deleting phone list entries.
#pragma once

namespace app {

// Registers ADD, EDIT, DEL, DEL_1 and DEL_2 with the step engine.
void register_entry_steps();

}  // namespace app
