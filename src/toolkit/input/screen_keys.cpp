/*
 * Turns the code a field ended with into a move by field number, wrapping at both ends, and
 * separately decides whether the screen goes on.
 */
#include "toolkit/input/screen_keys.h"

namespace tk::input {

namespace {

std::optional<FieldMove> move_for(const ScreenPlace& p, int code) {
    if (code >= ends::ESC_AS_EXIT) return std::nullopt;
    switch (code) {
    case ends::CLICKED: return FieldMove{p.clicked, true};
    case ends::ENTER:
    case ends::DOWN: return FieldMove{p.current >= p.count ? 1 : p.current + 1, true};
    case ends::UP: return FieldMove{p.current <= 1 ? p.count : p.current - 1, false};
    case ends::FIRST: return FieldMove{1, true};
    // Backward, so that a display-only last field leads to the one before it instead of wrapping
    // to the first.
    case ends::LAST: return FieldMove{p.count, false};
    case ends::ON_BY_POSITION: return FieldMove{p.on_by_position, true};
    case ends::BACK_BY_POSITION: return FieldMove{p.back_by_position, true};
    default: return FieldMove{p.current, true};
    }
}

}  // namespace

ScreenStep after_field(const ScreenPlace& p, int code) {
    int move = code;
    if (p.up_down) {
        if (move == ends::ON_BY_POSITION) move = ends::DOWN;
        else if (move == ends::BACK_BY_POSITION) move = ends::UP;
    }
    // Codes below ENTER, such as F1 or PGDN, end the screen.
    return {move_for(p, move), code >= ends::ENTER && code != ends::ESC};
}

}  // namespace tk::input
