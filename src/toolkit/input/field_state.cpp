// The single instances of the input fields' state.
#include "toolkit/input/field_state.h"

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
    return tables[(n >= 1 && n <= 10) ? n : 0];
}

InputWindowGeometry& input_window() {
    static InputWindowGeometry g;
    return g;
}

}  // namespace tk::input
