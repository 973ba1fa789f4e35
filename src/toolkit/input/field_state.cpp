// The single instances of the input fields' state.
#include "toolkit/input/field_state.h"

#include "toolkit/core/state.h"

namespace tk::input {

FieldState& F() {
    static FieldState f;
    return f;
}

RunState& R() {
    static RunState r;
    return r;
}

ScreenTable& screen_table(int n) {
    static ScreenTable tables[11];
    // Numbers outside 1 to 10 share slot 0, so 11 does not index past the array.
    return tables[(n >= 1 && n <= 10) ? n : 0];
}

InputWindowGeometry& input_window() {
    static InputWindowGeometry g;
    return g;
}

namespace {

[[maybe_unused]] const bool cleared_by_reset = on_reset([] {
    // Assigns over the instances in place, so references already taken from F() stay valid.
    F() = FieldState{};
    R() = RunState{};
    // Starts at 0 to empty the out-of-range slot too.
    for (int n = 0; n <= 10; ++n) screen_table(n) = ScreenTable{};
    input_window() = InputWindowGeometry{};
});

}  // namespace

}  // namespace tk::input
