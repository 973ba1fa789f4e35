// Turns terminal mouse reports into what a PC mouse driver tells: the
// buttons held now and the motion counted in mickeys since the last read.
//
// The conversion: one column of motion is 8 mickeys, one row is 16. The
// toolkit takes 18 vertical or 35 horizontal mickeys as an arrow key, so a
// move of one row is not yet an arrow but two rows are, and five columns
// are (four are not). A wheel turn counts as 18 mickeys up or down, one
// arrow key each.
//
// A press is reported at least once even when its release came with it (a
// quick click between two looks at the buttons): the driver's button state
// is what the program polls, and a click must not get lost between polls.
#pragma once

#include "platform/terminal/key_decoder.h"

namespace plat::term {

class MouseTracker {
public:
    static constexpr int MICKEYS_PER_COL = 8;
    static constexpr int MICKEYS_PER_ROW = 16;
    static constexpr int MICKEYS_PER_WHEEL = 18;

    void report(const MouseReport& r);

    int buttons();                                 // bit 0 left, bit 1 right
    void take_motion(int& dy, int& dx);            // and reset the counters
    void release_all() { held_ = latched_ = 0; }   // e.g. after the terminal was handed away

private:
    int held_ = 0;
    int latched_ = 0;      // pressed since the last look, perhaps released already
    int dy_ = 0, dx_ = 0;
    bool known_ = false;   // a position has been seen
    int row_ = 0, col_ = 0;
};

}  // namespace plat::term
