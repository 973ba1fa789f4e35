// The pick list as the main list, the options menu and the delete list run
// it: the bar on the first item, the position mark shown, the keys that end
// it given for this run.
#pragma once

#include <string>

#include "toolkit/toolkit.h"

namespace app {

// Runs SCRLWIND over items 1 to count (infos on the info line) in the current
// window, after B4SCRL(exit_keys) unless exit_keys is empty. The item picked
// comes back in KY, the key that ended the list in RTRN; LI and FC keep the
// list's line and first column.
void pick_from(const tk::StrArray& items, const tk::StrArray& infos, int count, const std::string& exit_keys);

}  // namespace app
