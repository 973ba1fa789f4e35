// Turns terminal mouse reports into what the toolkit asks of a mouse: the
// buttons held now, and where the pointer is in the screen's cells, where
// the last press was, whether it moved and the wheel turns, all since the
// last look. The terminal reports absolute cells, so the pointer and what
// the program does with it never drift apart.
//
// A press is reported at least once even when its release came with it (a
// quick click between two looks at the buttons): the button state is what
// the program polls, and a click must not get lost between polls. Wheel
// turns are handed out one a look, so that each moves one line.
//
// Clicks the program did not wait for are dropped (drop_clicks): what was
// latched, the wheel turns, and a button still held from then, which counts
// again only once it has been let go.
#pragma once

#include "platform/ports.h"
#include "platform/terminal/key_decoder.h"

namespace plat::term {

class MouseTracker {
public:
    void report(const MouseReport& r);

    int buttons();                                 // bit 0 left, bit 1 right
    MousePointer pointer();                        // and starts a new look
    void release_all();                            // e.g. after the terminal was handed away
    void drop_clicks();                            // presses and turns nobody waited for

private:
    int held_ = 0;
    int latched_ = 0;      // pressed since the last look, perhaps released already
    int stale_ = 0;        // held since before drop_clicks: not reported until released
    int wheel_ = 0;        // turns not handed out yet: negative up, positive down
    bool moved_ = false;
    int row_ = 0, col_ = 0;
    int press_row_ = 0, press_col_ = 0;
};

}  // namespace plat::term
