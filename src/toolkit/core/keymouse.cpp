// The toolkit's key wait: one key press or one mouse event as one key code,
// without type-ahead, and the limit sound.
#include "toolkit/core/internal.h"

namespace tk {

namespace {

// The wait sleeps until the terminal sends something (a key, a mouse
// report) or a signal comes: a screen that only waits for a key costs
// nothing while nobody touches it.
constexpr int UNTIL_INPUT = -1;

}  // namespace

int KEYMOUSE() {
    State& s = S();
    plat::InputPort* in = plat::platform().input;
    s.mouse_event = 0;
    if (!in) return K_ESC;   // nothing to read keys from: give up the wait

    // A button that was down when the last code was returned must be let go
    // first, so that one click never counts twice.
    if (s.mouse_present && s.button_held) {
        while (in->mouse_buttons() != 0) idle(UNTIL_INPUT);
    }
    s.button_held = 0;
    int sum_dy = 0, sum_dx = 0;
    if (!s.mouse_reset_done) {
        s.mouse_reset_done = 1;
        s.mouse_present = in->mouse_present() ? 1 : 0;
    }

    for (;;) {
        if (in->key_waiting()) {
            const int code = in->take_key();
            in->flush_keys();   // no type-ahead: what came after it is dropped
            s.mouse_event = 0;
            if (code != 0) return code;
        }
        if (s.mouse_present && s.mouse_mode != 0) {
            s.mouse_event = 1;
            int dy = 0, dx = 0;
            in->mouse_motion(dy, dx);
            sum_dy += dy;
            sum_dx += dx;
            const int buttons = in->mouse_buttons();
            if (buttons & 1) {
                s.button_held = 1;
                return s.left_key;
            }
            if (buttons & 2) {
                s.button_held = 1;
                return s.right_key;
            }
            if (s.mouse_mode != 2) {
                if (sum_dy < -17) return K_UP;
                if (sum_dy > 17) return K_DOWN;
                if (sum_dx < -34) return K_LEFT;
                if (sum_dx > 34) return K_RIGHT;
            }
            s.mouse_event = 0;
        }
        idle(UNTIL_INPUT);
    }
}

void DOSOUND() {
    const int sound = S().sound;
    plat::DisplayPort* d = plat::platform().display;
    // A terminal has no speaker tone: the click rings the bell as well.
    if ((sound == 1 || sound == 2) && d) d->bell();
}

}  // namespace tk
