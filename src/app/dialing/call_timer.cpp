// The call timer: from the answer until ESC, Q or q, row 25 shows the
// length of the call beside the clock.
#include <cstdio>

#include "app/dialing/dial_state.h"
#include "app/dialing/dialing.h"
#include "toolkit/toolkit.h"

namespace app {

std::string elapsed_text(long long seconds) {
    if (seconds < 0) seconds = 0;
    long long h = seconds / 3600;
    int m = static_cast<int>(seconds % 3600 / 60);
    int s = static_cast<int>(seconds % 60);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02d:%02d", h, m, s);
    return buf;
}

Step TIMER_START() {
    tk::console::print_at(25, 1, tk::WHITE_ON_BLUE, std::string(38, ' '));
    tk::console::print_at(25, 2, tk::WHITE_ON_BLUE, "Call timer: OO:OO:OO │");
    tk::console::print_at(25, 24, tk::YELLOW_ON_BLUE, " ESC ");
    tk::console::print_at(25, 29, tk::WHITE_ON_BLUE, "when done ");
    plat::ClockPort& clock = *plat::platform().clock;
    plat::LocalTime lt = clock.now();
    START_MS = clock.monotonic_ms();
    START_MILLIS = lt.millis;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", lt.hour, lt.minute, lt.second);
    START_S = buf;
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", lt.month, lt.day, lt.year);
    STDATE = buf;
    return Step::MAINLOOP;
}

// The length of the call in whole seconds, counted as the clock's seconds
// tick over: the difference of the two times of day, but taken from the
// monotonic clock so that midnight (or a change of the wall clock) does not
// turn it negative.
void GET_TIME() {
    int64_t ms = START_MILLIS + (plat::platform().clock->monotonic_ms() - START_MS);
    if (ms < 0) ms = 0;
    TMER = ZERO2O(elapsed_text(ms / 1000));
    tk::console::print_at(25, 14, tk::WHITE_ON_BLUE, TMER);
    PR_DATE();
}

Step MAINLOOP() {
    PR_TIME();
    GET_TIME();
    int k = tk::console::inkey_or_stop_button();
    KY_S = (k > 0 && k < 256) ? std::string(1, static_cast<char>(k)) : std::string();
    if (k == tk::K_ESC || k == 'Q' || k == 'q') return Step::CALL_END;
    wait_pass(1000);
    return Step::MAINLOOP;
}

}  // namespace app
