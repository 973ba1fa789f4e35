// The toolkit's key wait: one key press or one mouse event as one key code,
// and the limit sound. Keys that arrive together are handed out one after
// the other; keys that came while the program was busy are dropped when the
// wait begins.
#include "toolkit/core/internal.h"

namespace tk {

namespace {

// The wait sleeps until the terminal sends something (a key, a mouse
// report) or a signal comes: a screen that only waits for a key costs
// nothing while nobody touches it.
constexpr int UNTIL_INPUT = -1;

int wait_for_code(State& s, plat::InputPort* in) {
    // A button that was down when the last code was returned must be let go
    // first, so that one click never counts twice.
    if (s.mouse_present && s.button_held) {
        while (in->mouse_buttons() != 0) idle(UNTIL_INPUT);
    }
    s.button_held = 0;
    if (!s.mouse_reset_done) {
        s.mouse_reset_done = 1;
        s.mouse_present = in->mouse_present() ? 1 : 0;
    }

    for (;;) {
        if (in->key_waiting()) {
            const int code = in->take_key();
            s.mouse_event = 0;
            if (code != 0) return code;
        }
        if (s.mouse_present && s.mouse_mode != 0) {
            const int buttons = in->mouse_buttons();
            const plat::MousePointer p = in->mouse_pointer();
            if (buttons & 3) {
                s.mouse_event = 1;
                s.button_held = 1;
                s.mouse_row = p.press_row;
                s.mouse_col = p.press_col;
                return (buttons & 1) ? s.left_key : s.right_key;
            }
            if (s.mouse_mode != 2) {
                if (p.wheel != 0) {
                    // One line a turn.
                    s.mouse_event = 1;
                    s.mouse_row = p.row;
                    s.mouse_col = p.col;
                    return p.wheel < 0 ? K_UP : K_DOWN;
                }
                if (p.moved && s.pointer_wanted && p.row > 0) {
                    s.mouse_event = 1;
                    s.mouse_row = p.row;
                    s.mouse_col = p.col;
                    return POINTER_MOVED;
                }
            }
        }
        idle(UNTIL_INPUT);
    }
}

}  // namespace

int KEYMOUSE() {
    State& s = S();
    plat::InputPort* in = plat::platform().input;
    s.mouse_event = 0;
    if (!in) return K_ESC;   // nothing to read keys from: give up the wait

    in->begin_key_wait();
    const int code = wait_for_code(s, in);
    in->end_key_wait();
    return code;
}

void DOSOUND() {
    const int sound = S().sound;
    plat::DisplayPort* d = plat::platform().display;
    // A terminal has no speaker tone: the click rings the bell as well.
    if ((sound == 1 || sound == 2) && d) d->bell();
}

}  // namespace tk
