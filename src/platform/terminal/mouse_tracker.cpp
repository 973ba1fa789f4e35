#include "platform/terminal/mouse_tracker.h"

#include <climits>

namespace plat::term {
namespace {

int clamp_add(int a, int b) {
    long long s = static_cast<long long>(a) + b;
    if (s > INT_MAX / 2) return INT_MAX / 2;
    if (s < -INT_MAX / 2) return -INT_MAX / 2;
    return static_cast<int>(s);
}

int bit_of(int button) { return button == 0 ? 1 : button == 2 ? 2 : 0; }   // middle: none

}  // namespace

void MouseTracker::report(const MouseReport& r) {
    if (r.wheel) {
        // Wheel up is button 0 (64), down is button 1 (65); 66/67 go sideways.
        if (!r.release) {
            if (r.button == 0) dy_ = clamp_add(dy_, -MICKEYS_PER_WHEEL);
            if (r.button == 1) dy_ = clamp_add(dy_, MICKEYS_PER_WHEEL);
        }
        return;
    }
    if (known_) {
        dx_ = clamp_add(dx_, (r.col - col_) * MICKEYS_PER_COL);
        dy_ = clamp_add(dy_, (r.row - row_) * MICKEYS_PER_ROW);
    }
    known_ = true;
    row_ = r.row;
    col_ = r.col;
    if (r.motion) return;   // moving, perhaps with a button held: the buttons stay as they are
    if (r.release) {
        // The X10 form does not say which button went up: then all did.
        if (r.button == 3) held_ = 0;
        else held_ &= ~bit_of(r.button);
    } else {
        held_ |= bit_of(r.button);
        latched_ |= bit_of(r.button);
    }
}

int MouseTracker::buttons() {
    int b = held_ | latched_;
    latched_ = 0;
    return b;
}

void MouseTracker::take_motion(int& dy, int& dx) {
    dy = dy_;
    dx = dx_;
    dy_ = dx_ = 0;
}

}  // namespace plat::term
