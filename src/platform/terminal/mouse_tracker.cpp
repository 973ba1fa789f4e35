#include "platform/terminal/mouse_tracker.h"

namespace plat::term {
namespace {

constexpr int WHEEL_MAX = 64;   // turns kept at most, each way

int bit_of(int button) { return button == 0 ? 1 : button == 2 ? 2 : 0; }   // middle: none

}  // namespace

void MouseTracker::report(const MouseReport& r) {
    if (r.wheel) {
        // Wheel up is button 0 (64), down is button 1 (65); 66/67 go sideways.
        if (!r.release) {
            if (r.button == 0 && wheel_ > -WHEEL_MAX) --wheel_;
            if (r.button == 1 && wheel_ < WHEEL_MAX) ++wheel_;
        }
        return;
    }
    if (r.row != row_ || r.col != col_) moved_ = true;
    row_ = r.row;
    col_ = r.col;
    if (r.motion) return;   // moving, perhaps with a button held: the buttons stay as they are
    if (r.release) {
        // The X10 form does not say which button went up: then all did.
        const int up = r.button == 3 ? 3 : bit_of(r.button);
        held_ &= ~up;
        stale_ &= ~up;
    } else if (bit_of(r.button) != 0) {
        held_ |= bit_of(r.button);
        stale_ &= ~bit_of(r.button);
        latched_ |= bit_of(r.button);
        press_row_ = r.row;
        press_col_ = r.col;
    }
}

int MouseTracker::buttons() {
    int b = (held_ & ~stale_) | latched_;
    latched_ = 0;
    return b;
}

MousePointer MouseTracker::pointer() {
    MousePointer p;
    p.row = row_;
    p.col = col_;
    p.press_row = press_row_;
    p.press_col = press_col_;
    p.moved = moved_;
    moved_ = false;
    if (wheel_ < 0) {
        p.wheel = -1;
        ++wheel_;
    } else if (wheel_ > 0) {
        p.wheel = 1;
        --wheel_;
    }
    return p;
}

void MouseTracker::drop_clicks() {
    latched_ = 0;
    wheel_ = 0;
    stale_ = held_;
}

void MouseTracker::release_all() {
    held_ = latched_ = stale_ = 0;
    wheel_ = 0;
    moved_ = false;
}

}  // namespace plat::term
