// The pick list's settings: SETSCRL's display options stay in force until
// the next SETSCRL; B4SCRL's exit keys and initial marks serve the next
// SCRLWIND only, which empties them when it returns.
#include "toolkit/scrlwind/picklist.h"

namespace tk {

namespace scrl {

Settings& settings() {
    static Settings s;
    return s;
}

namespace {

[[maybe_unused]] const bool cleared_by_reset = on_reset([] { settings() = Settings{}; });

}  // namespace

}  // namespace scrl

void SETSCRL(int showpos, int inversehot, int markcolour) {
    scrl::Settings& s = scrl::settings();
    s.position_mark = showpos != 0 ? 1 : 0;
    s.inverse_hot = inversehot == 1 ? 1 : 0;
    s.mark_colour = markcolour;
}

void B4SCRL(const std::string& exitkeys, const std::string& marks) {
    scrl::Settings& s = scrl::settings();
    s.exit_keys = exitkeys;
    s.marks = marks;
}

}  // namespace tk
