// Dialing one number with redial: the dialing window, the dial command, the
// wait for the modem's result word or the user's ENTER, the messages before
// each redial, and the hand-over of an answered call to the call timer.
#include <algorithm>

#include "app/dialing/dial_state.h"
#include "app/dialing/dialing.h"
#include "app/flow/state.h"
#include "app/flow/routines.h"
#include "platform/shown.h"
#include "toolkit/toolkit.h"

namespace app {

namespace {

const std::string BLANKS38(38, ' ');

// One pass's wait of the result wait: the only wait that reads the line, so
// the only one that the modem's bytes end early. Otherwise it sleeps until
// the clock on row 25 turns to its next second, or a key comes.
void wait_for_reply() {
    plat::WaitPort* waiter = plat::platform().waiter;
    if (waiter) waiter->watch_serial = true;
    wait_pass(1000);
    if (waiter) waiter->watch_serial = false;
}
const std::string BLANKS80(80, ' ');

// A text for a line of the dialing window: the window never grows past the
// screen, so an overlong text is cut to the window's inner width.
std::string fit(const std::string& s) {
    size_t inner = static_cast<size_t>(X - 2);
    return s.size() > inner ? s.substr(0, inner) : s;
}

// "Try #" and the count; in a window too narrow for it (a short typed number
// after ten thousand attempts) the word goes and the count stays whole.
std::string try_text() {
    std::string t = "Try #" + std::to_string(TRY);
    if (t.size() > static_cast<size_t>(X - 2)) t.erase(0, 4);
    return fit(t);
}

// A word about the line at the right of row 24, beside the note; with no
// note the row is blue behind it, as the note's row would be.
void word_on_row_24(std::string word) {
    if (word.empty()) return;
    if (word.size() > 78) word.resize(78);
    if (NOTE.empty()) tk::console::print_at(24, 1, tk::WHITE_ON_BLUE, BLANKS80);
    tk::console::print_at(24, 80 - static_cast<int>(word.size()), tk::WHITE_ON_BLUE, word);
}

Step redial_message(const char* text, bool whole_row) {
    if (whole_row) {
        tk::console::print_at(25, 1, tk::WHITE_ON_BLUE, BLANKS80);
    } else {
        tk::console::print_at(25, 1, tk::WHITE_ON_BLUE, BLANKS38);
    }
    tk::console::print_at(25, 2, tk::WHITE_ON_BLUE, text);
    BUFF.clear();
    BUFF_CUT = false;
    DLAY = 2;
    PAUSE();
    return Step::REDIAL;
}

// Text from outside (the modem's words, a device name) on the screen, whose
// text is UTF-8: every control character as a visible escape.
std::string on_screen(std::string_view text) { return plat::shown(text, true); }

// What the modem's refusal means, on row 25 while the program waits for the
// user to take note.
const char* refusal_text(DialResult r) {
    switch (r) {
    case DialResult::DELAYED:
        return " DELAYED: the modem bars calls to this number for a while.  ENTER: back to list";
    case DialResult::BLACKLISTED:
        return " BLACKLISTED: the modem forbids calling this number again.  ENTER: back to list";
    case DialResult::BLACKLIST_FULL:
        return " BLACKLIST FULL: the modem forbids every call for now.  ENTER: back to list";
    default:
        return " The modem refused the dial (ERROR): is the number right?  ENTER: back to list";
    }
}

// The call stops because of the modem: the line is hung up and given up
// first, so that the device is free while the user reads why. Row 24 says
// what the modem did, row 25 what it means; ENTER or ESC (or the right
// button) then goes back to the main list.
Step stop_for_the_modem(const std::string& row24, const std::string& row25) {
    BUFF.clear();
    BUFF_CUT = false;
    hang_up();
    close_all();
    tk::console::bell();
    tk::console::print_at(24, 1, tk::WHITE_ON_BLUE, BLANKS80);
    tk::console::print_at(24, 1, tk::WHITE_ON_BLUE, row24.substr(0, 80));
    tk::console::print_at(25, 1, tk::WHITE_ON_BLUE, BLANKS80);
    tk::console::print_at(25, 1, tk::WHITE_ON_BLUE, std::string(row25).substr(0, 80));
    for (;;) {
        int k;
        bool leave = false;
        while ((k = tk::console::inkey_or_stop_button()) != 0) {
            if (k == tk::K_ENTER || k == tk::K_ESC) leave = true;
        }
        if (leave) break;
        tk::idle(-1);   // nothing on this screen changes until a key comes
    }
    fill_row(24, 1, 80);
    CLRLR();
    return Step::SCROLL;
}

}  // namespace

DialWindow dial_window(const std::string& nm, const std::string& ph) {
    int x = static_cast<int>(std::max(nm.size(), ph.size())) + 4;
    if (x < 11) x = 11;
    if (x > 78) x = 78;   // the widest window that fits with its shadow
    // 64 - x/2, with a half rounded to the even neighbour
    int half = x / 2;
    if (x % 2 == 1 && half % 2 == 1) ++half;
    int lc = 64 - half;
    if (lc < 1) lc = 1;
    if (x + lc > 79) lc = 79 - x;
    return {x, lc};
}

std::string dial_characters(std::string_view ph) {
    std::string out;
    for (char c : ph) {
        if (c == '-' || c == '(' || c == ')') continue;
        out.push_back(c == '~' ? ',' : c);
    }
    return out;
}

int dial_wait_seconds(std::string_view ph) {
    return 2 + 2 * static_cast<int>(std::count(ph.begin(), ph.end(), '~'));
}

// ---------------------------------------------------------------- steps

Step DIALNUM() {
    if (KY < 1 || KY > ENTRY || KY >= static_cast<int>(NME.size()) ||
        KY >= static_cast<int>(DESC.size()) || KY >= static_cast<int>(PHONE.size())) {
        return Step::BACK;
    }
    FULL_NAME = NME[static_cast<size_t>(KY)];
    NM = "Dialing from list";
    NOTE = DESC[static_cast<size_t>(KY)];
    PH = PHONE[static_cast<size_t>(KY)];
    NM = tk::trim_trailing_blanks(NM);
    NOTE = tk::trim_trailing_blanks(NOTE);
    PH = tk::trim_trailing_blanks(PH);
    return Step::SET4DIAL;
}

Step SET4DIAL() {
    DialWindow w = dial_window(NM, PH);
    X = w.width;
    LC = w.left;
    tk::DELWIND(3);
    int row = 17;
    int col = LC;
    tk::MAKEWIND(3, "", row, col, X, 5, tk::BLUE_ON_LIGHT_GREY, tk::window_style(tk::Border::SINGLE, tk::Shadow::BOTTOM_RIGHT));
    tk::PRINTW(fit(NM), 1, tk::CENTRED);
    tk::PRINTW(fit(ZERO2O(PH)), 2, tk::CENTRED);
    tk::PRINTW(ZERO2O(try_text()), 3, tk::CENTRED);
    if (!NOTE.empty()) {
        tk::console::color(tk::WHITE_ON_BLUE);
        tk::console::print_at(25, 1, tk::WHITE_ON_BLUE, BLANKS80);
        tk::console::print_at(24, 1, tk::WHITE_ON_BLUE, BLANKS80);
        std::string note = ZERO2O(NOTE);
        if (note.size() > 79) note.resize(79);
        tk::console::print_at(24, 2, tk::WHITE_ON_BLUE, note);
    }
    // A line that is not what it seems, or one opened without all it should
    // have, says so at the right of row 24.
    const plat::SerialPort* serial = plat::platform().serial;
    if (serial) word_on_row_24(serial->notice);
    open_link();
    if (serial) word_on_row_24(serial->caution());
    return Step::INITMODEM;
}

Step DIAL() {
    // Whatever the modem said to its preparation is no answer to the dial:
    // the wait for the result looks only at what comes after it.
    read_waiting();
    BUFF.clear();
    BUFF_CUT = false;
    tk::PRINTW(try_text(), 3, tk::CENTRED);
    tk::console::print_at(25, 1, tk::WHITE_ON_BLUE, BLANKS38);
    tk::console::print_at(25, 2, tk::WHITE_ON_BLUE, "Dialing...");
    DIALED = true;
    send_text("ATD" + TONE);
    send_text(dial_characters(PH));
    send_line("\r");
    DLAY = dial_wait_seconds(PH);
    PAUSE();
    if (ABORT == 1) {
        hang_up();
        return Step::INIT;
    }
    tk::console::print_at(25, 1, tk::WHITE_ON_BLUE, BLANKS38);
    tk::console::color(tk::WHITE_ON_BLUE);
    tk::console::print_at(25, 1, tk::WHITE_ON_BLUE, " Lift phone & press ENTER upon answer.");
    return Step::DIAL_1;
}

Step DIAL_1() {
    int k = tk::console::inkey_or_stop_button();
    KY_S = (k > 0 && k < 256) ? std::string(1, static_cast<char>(k)) : std::string();
    if (k == tk::K_ENTER) return Step::CONNECTED;
    if (k == tk::K_ESC) {
        hang_up();
        return Step::INIT;
    }
    PR_TIME();
    switch (find_result(BUFF, !BUFF_CUT)) {
    case DialResult::BUSY: return Step::DIAL_2;
    case DialResult::NO_ANSWER: return Step::DIAL_3;
    case DialResult::NO_DIALTONE: return Step::DIAL_4;
    case DialResult::MODEM_ERROR:
    case DialResult::DELAYED:
    case DialResult::BLACKLIST_FULL:
    case DialResult::BLACKLISTED: return Step::DIAL_5;
    case DialResult::CONNECT:
        ONLINE = true;   // what is sent from now on is data to the other side
        return Step::CONNECTED;
    case DialResult::NONE: break;
    }
    if (bytes_waiting() > 0) {
        set_trap(Trap::RESULT_WAIT);
        BUFF += read_waiting();
        if (BUFF.size() > BUFF_KEEP) {
            const size_t cut = BUFF.size() - BUFF_KEEP;
            // The window's first line is whole only when a line ended just
            // before it.
            BUFF_CUT = BUFF[cut - 1] != '\r' && BUFF[cut - 1] != '\n';
            BUFF.erase(0, cut);
        }
        return Step::DIAL_1;   // the next pass looks at them at once
    }
    wait_for_reply();
    return Step::DIAL_1;
}

// A failure during the result wait (or a later attempt's preparation and
// dial) resumes the wait. The short sleep keeps a line that fails on every
// pass from spinning the processor.
Step RESULT_WAIT() {
    wait_pass(100);
    return Step::DIAL_1;
}

Step DIAL_2() { return redial_message("Busy!  I'll try again.", true); }
Step DIAL_3() { return redial_message("No answer...  I'll try again.", false); }
Step DIAL_4() { return redial_message("No dial tone...  I'll try again.", false); }

// The modem refuses the call (ERROR, DELAYED, BLACKLISTED, BLACKLIST FULL):
// no redial, which it would refuse again.
Step DIAL_5() {
    const DialResult r = find_result(BUFF, !BUFF_CUT);
    const std::string said = " The modem said: " + on_screen(last_line(BUFF));
    return stop_for_the_modem(said, refusal_text(r));
}

// The modem answered nothing of its preparation: no dial goes out.
Step SILENT_MODEM() {
    const plat::SerialPort* serial = plat::platform().serial;
    std::string device = serial ? serial->device_path() : std::string();
    if (device.empty()) device = "COM" + PORT_S;
    const std::string said = " The modem on " + on_screen(device) + " at " + on_screen(BAUD_S) + " baud does not answer.";
    return stop_for_the_modem(said, " Try --device PATH or TELVIX_COM1=PATH, or telvix --demo.  ENTER: back to list");
}

Step REDIAL() {
    if (ABORT == 1) {
        // The main list never keeps the line: another program may use the
        // modem until the next call opens it again.
        hang_up();
        close_all();
        fill_row(24, 1, 80);
        CLRLR();
        return Step::SCROLL;
    }
    ++TRY;
    return Step::INITMODEM;
}

Step CONNECTED() {
    set_trap(Trap::RESTART);
    DLAY = 2;
    PAUSE();
    hang_up();   // the modem lets go, the handset keeps the line
    close_all();
    tk::console::color(tk::WHITE_ON_BLUE);
    if (ABORT == 1) return Step::INIT;
    return Step::TIMER_START;
}

}  // namespace app
