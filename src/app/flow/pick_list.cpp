/*
 * Runs the toolkit's scrolling list, resetting KY and RTRN to 1 beforehand and the SETSCRL
 * settings to zeros afterwards.
 */
#include "app/flow/pick_list.h"

#include "app/flow/state.h"

namespace app {

void pick_from(const tk::StrArray& items, const tk::StrArray& infos, int count, const std::string& exit_keys) {
    RTRN = 1;
    KY = 1;
    tk::SETSCRL(1, 0, 0);
    if (!exit_keys.empty()) tk::B4SCRL(exit_keys, "");
    std::string options;
    tk::SCRLWIND(items, infos, "", count, options, KY, LI, FC, RTRN, 0);
    tk::SETSCRL(0, 0, 0);
}

}  // namespace app
