// The modem link: the one serial line to the modem, the bytes sent on it,
// the modem's preparation before every dial, the timed waits with their key
// poll, the clock on row 25, and the two ways out of the preparation.
#include <algorithm>
#include <cstdio>
#include <new>

#include "app/dialing/dial_state.h"
#include "app/dialing/dialing.h"
#include "app/flow/state.h"
#include "app/flow/routines.h"
#include "toolkit/toolkit.h"

namespace app {

namespace {

const std::string BLANKS80(80, ' ');

plat::SerialPort& link() {
    plat::SerialPort* s = plat::platform().serial;
    if (!s) throw plat::Failure("no serial port");
    if (!s->is_open()) throw plat::Failure("the modem link is not open");
    return *s;
}

std::string two_digits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

const char* const MONTHS[12] = {"January", "February", "March",     "April",   "May",      "June",
                                "July",    "August",   "September", "October", "November", "December"};

}  // namespace

// ---------------------------------------------------------------- the link

std::string link_description() { return "COM" + PORT_S + ":" + BAUD_S + ",E,7"; }

void open_link() {
    close_all();
    set_trap(Trap::MODEMOFF);
    plat::Platform& p = plat::platform();
    if (!p.serial) throw plat::Failure("no serial port");
    p.serial->open(link_description());
    DIALED = false;
    ONLINE = false;
    p.hang_up = hang_up_now;
}

void send_line(std::string_view text) {
    std::string bytes(text);
    bytes.push_back('\r');
    link().write(bytes);
    SENT_MS = plat::platform().clock->monotonic_ms();
}

void send_text(std::string_view text) {
    if (text.empty()) return;
    link().write(text);
    SENT_MS = plat::platform().clock->monotonic_ms();
}

int bytes_waiting() { return link().available(); }

std::string read_waiting() {
    plat::SerialPort& s = link();
    int n = s.available();
    return n > 0 ? s.read(n) : std::string();
}

// ---------------------------------------------------------------- hanging up

namespace {

// The hang-up's bytes: the character ends a dial in progress (and is
// nothing to a modem already in command mode), ATH0 puts it on-hook.
const std::string HANG_UP_BYTES = std::string(1, DIAL_ABORT_CHAR) + "ATH0\r";

bool dialed_on_open_link() {
    plat::SerialPort* s = plat::platform().serial;
    const bool dialed = DIALED && s && s->is_open();
    DIALED = false;   // once, even when the line fails on the way
    return dialed;
}

}  // namespace

namespace {

// Reads the modem's replies until they hold want (never, when it is null)
// and not_before_ms has come, or until deadline_ms (monotonic). Keys typed
// meanwhile are left for the step that follows.
std::string replies_until(const char* want, int64_t not_before_ms, int64_t deadline_ms) {
    plat::Platform& p = plat::platform();
    std::string reply;
    for (;;) {
        reply += read_waiting();
        const int64_t now = p.clock->monotonic_ms();
        const bool found = want && reply.find(want) != std::string::npos;
        if (found && now >= not_before_ms) return reply;
        if (now >= deadline_ms) return reply;
        const int64_t until = found ? not_before_ms : deadline_ms;
        if (p.waiter) p.waiter->watch_serial = true;
        tk::idle(static_cast<int>(std::clamp<int64_t>(until - now, 1, 100)));
        if (p.waiter) p.waiter->watch_serial = false;
    }
}

// The modem of a call that has connected takes every byte as data for the
// other side; only the escape sequence, with a guard time of silence before
// and after it, brings it back to its command state, which it confirms
// with OK.
void escape_to_command_state() {
    plat::ClockPort& clock = *plat::platform().clock;
    replies_until(nullptr, 0, SENT_MS + ESCAPE_GUARD_MS);   // silence since the last byte sent
    send_text(ESCAPE_SEQUENCE);
    const int64_t sent = clock.monotonic_ms();
    replies_until("OK", sent + ESCAPE_GUARD_MS, sent + ESCAPE_GUARD_MS + ESCAPE_OK_WAIT_MS);
}

// A CONNECT that came before the hang-up but was not acted on yet (ENTER
// pressed in the same moment): the modem is online all the same.
bool connected_unread(const std::string& unread) {
    return find_result(BUFF + unread, !BUFF_CUT) == DialResult::CONNECT;
}

}  // namespace

void hang_up() {
    if (!dialed_on_open_link()) return;
    plat::Platform& p = plat::platform();
    try {
        // What came before is no reply to the hang-up.
        if (connected_unread(read_waiting())) ONLINE = true;
        if (ONLINE) {
            escape_to_command_state();
            ONLINE = false;
            send_line("ATH0");
        } else {
            send_text(HANG_UP_BYTES);
        }
        // Its OK, so that the modem has acted on it before DTR drops.
        const int64_t now = p.clock->monotonic_ms();
        replies_until("OK", now, now + HANG_UP_WAIT_MS);
        return;
    } catch (const plat::Failure&) {
        // The line is going anyway; its close drops DTR.
    } catch (const std::bad_alloc&) {
    }
    ONLINE = false;
    if (p.waiter) p.waiter->watch_serial = false;
}

void hang_up_now() {
    if (!dialed_on_open_link()) return;
    try {
        // A connected modem would pass the bytes on as data, and its escape
        // takes seconds the program's end does not wait: the close drops DTR.
        if (connected_unread(read_waiting())) ONLINE = true;
        if (!ONLINE) send_text(HANG_UP_BYTES);
    } catch (const plat::Failure&) {
    } catch (const std::bad_alloc&) {
    }
    ONLINE = false;
}

// ---------------------------------------------------------------- routines

std::string ZERO2O(std::string t) {
    std::replace(t.begin(), t.end(), '0', 'O');
    return t;
}

void wait_pass(int cap_ms, int64_t deadline_ms) {
    plat::ClockPort& clock = *plat::platform().clock;
    int timeout = std::max(1, cap_ms);
    // Wake at the next whole second, so the clock on row 25 never lags.
    int to_second = 1000 - clock.now().millis;
    if (to_second > 0) timeout = std::min(timeout, to_second);
    if (deadline_ms > 0) {
        int64_t left = deadline_ms - clock.monotonic_ms();
        if (left < timeout) timeout = static_cast<int>(std::max<int64_t>(1, left));
    }
    tk::idle(timeout);
}

void ESCAPE() {
    int k = tk::console::inkey_or_stop_button();
    if (k == 0) {
        ABORT_S.clear();
    } else if (k < 256) {
        ABORT_S = std::string(1, static_cast<char>(k));
    } else {
        ABORT_S = std::string(1, '\0') + static_cast<char>(k >> 8);   // an extended key
    }
    ABORT = (k == tk::K_ESC) ? 1 : 0;
    ENTER = (k == tk::K_ENTER) ? 1 : 0;
}

void PAUSE() {
    plat::ClockPort& clock = *plat::platform().clock;
    if (DLAY < 1) DLAY = 1;
    DONE = clock.now().seconds_since_midnight() + DLAY;
    // The wait itself runs on the monotonic clock: a deadline past midnight
    // is reached like any other.
    DONE_MS = clock.monotonic_ms() + static_cast<int64_t>(DLAY) * 1000;
    for (;;) {
        PR_TIME();
        ESCAPE();
        if (ABORT == 1 || ENTER == 1) break;
        if (clock.monotonic_ms() >= DONE_MS) break;
        wait_pass(1000, DONE_MS);   // the clock's next second, the deadline or a key
    }
    DLAY = 0;
}

void PR_DATE() {
    plat::LocalTime lt = plat::platform().clock->now();
    int m = std::clamp(lt.month, 1, 12);
    DT = std::string(MONTHS[m - 1]) + " " + std::to_string(lt.day) + ", " + std::to_string(lt.year);
    int col = 56 - static_cast<int>(DT.size());
    tk::console::print_at(25, std::max(1, col), tk::WHITE_ON_BLUE, "│  " + ZERO2O(DT));
}

void PR_TIME() {
    PM = 0;
    PR_DATE();
    plat::LocalTime lt = plat::platform().clock->now();
    int h = lt.hour;
    if (h == 0) {
        h = 12;
    } else if (h >= 12) {
        PM = 1;
        if (h > 12) h -= 12;
    }
    char hour[16];
    std::snprintf(hour, sizeof hour, "%2d", h);
    std::string tm = std::string(hour) + ":" + two_digits(lt.minute) + ":" + two_digits(lt.second) +
                     (PM == 1 ? " pm" : " am");
    tk::console::print_at(25, 61, tk::WHITE_ON_BLUE, "│ Time: " + ZERO2O(tm));
}

// ---------------------------------------------------------------- steps

namespace {

// The modem's replies to its preparation are only listened for: whether it
// has said anything at all.
void listen() {
    if (!read_waiting().empty()) HEARD = true;
}

}  // namespace

Step INITMODEM() {
    tk::console::color(tk::WHITE_ON_BLUE);
    tk::console::print_at(25, 1, tk::WHITE_ON_BLUE, BLANKS80);
    tk::console::print_at(25, 2, tk::WHITE_ON_BLUE, "Preparing your modem...");
    read_waiting();   // left from the attempt before
    HEARD = false;
    send_line("ATZ");
    DLAY = 1;
    PAUSE();
    listen();
    if (ABORT == 1) return Step::DIAL_ABORT;
    send_line("ATH0\r");
    DLAY = 1;
    PAUSE();
    listen();
    if (ABORT == 1) return Step::DIAL_ABORT;
    send_line(SETUP_STRING);
    DLAY = 1;
    PAUSE();
    listen();
    if (ABORT == 1) return Step::DIAL_ABORT;
    if (!HEARD) {
        // ENTER may have cut the pauses short: the set-up string still gets
        // its second before the modem counts as silent.
        plat::ClockPort& clock = *plat::platform().clock;
        const int64_t deadline = SENT_MS + PREPARATION_REPLY_MS;
        plat::WaitPort* waiter = plat::platform().waiter;
        while (!HEARD && clock.monotonic_ms() < deadline) {
            if (waiter) waiter->watch_serial = true;
            tk::idle(static_cast<int>(std::clamp<int64_t>(deadline - clock.monotonic_ms(), 1, 100)));
            if (waiter) waiter->watch_serial = false;
            listen();
        }
        if (!HEARD) return Step::SILENT_MODEM;
    }
    return Step::DIAL;
}

Step DIAL_ABORT() {
    fill_row(24, 1, 80);
    hang_up();   // a redial's preparation: the call was dialed before
    close_all();
    return Step::BACK;
}

Step MODEMOFF() {
    tk::console::bell();
    tk::console::bell();
    fill_row(24, 1, 80);
    // Row 24 says why, when the line knows: the device and the system's reason.
    const plat::SerialPort* serial = plat::platform().serial;
    if (std::string why = serial ? serial->reason() : std::string(); !why.empty()) {
        if (why.size() > 78) why.resize(78);
        tk::console::print_at(24, 1, tk::WHITE_ON_BLUE, BLANKS80);
        tk::console::print_at(24, 2, tk::WHITE_ON_BLUE, why);
    }
    tk::console::print_at(25, 1, tk::WHITE_ON_BLUE, BLANKS80);
    tk::console::print_at(25, 1, tk::WHITE_ON_BLUE, MODEMOFF_TEXT);
    for (;;) {
        int k;
        while ((k = tk::console::inkey()) != 0) {
            if (k == tk::K_ENTER) return Step::INIT;
        }
        tk::idle(-1);   // nothing on this screen changes until a key comes
    }
}

}  // namespace app
