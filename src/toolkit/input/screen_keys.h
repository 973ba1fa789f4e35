// Where an input screen goes when a field ends, decided without touching
// the screen: the code the field ended with (input::ends) and the field's
// place in, the next field and the direction to step over display-only
// fields out, and whether the screen goes on.
#pragma once

#include <optional>

namespace tk::input {

// The codes a field ends with (FILLFLD's key code, INPTWIND's key). F1 to
// F10 are 1 to 10.
namespace ends {
inline constexpr int PGUP = 11;
inline constexpr int PGDN = 12;
inline constexpr int ENTER = 13;
inline constexpr int BACK_BY_POSITION = 14;    // Shift-TAB, Left on the first cell
inline constexpr int ON_BY_POSITION = 15;      // TAB, Right past the text
inline constexpr int UP = 16;                  // the previous field
inline constexpr int FIRST = 17;               // Ctrl-Home
inline constexpr int LAST = 18;                // Ctrl-End
inline constexpr int DOWN = 19;                // the next field
inline constexpr int ADVANCED = 20;            // a full auto-advance field left the screen
inline constexpr int CLICKED = 21;             // a click on another field of the screen
inline constexpr int ESC = 27;
inline constexpr int ESC_AS_EXIT = 28;         // ESC among the exit keys
inline constexpr int VIEW_SPACE = 32;          // SPACE in a view-only field
}  // namespace ends

// The current field and what the moves may lead to.
struct ScreenPlace {
    int current = 1;
    int count = 1;
    int clicked = 0;             // the field a click went to
    int on_by_position = 1;      // the nearest field after this one on the screen
    int back_by_position = 1;    // and before it
    bool up_down = false;        // mode "U": TAB and Shift-TAB go down and up the list
};

struct FieldMove {
    int current = 1;
    bool forward = true;         // display-only fields are passed over this way
};

struct ScreenStep {
    std::optional<FieldMove> move;   // empty: the current field stays
    bool goes_on = false;            // false: the screen ends with the field's code
};

ScreenStep after_field(const ScreenPlace& p, int code);

}  // namespace tk::input
