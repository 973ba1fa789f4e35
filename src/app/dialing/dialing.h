// The dialing half of the application: the modem link and its waits, dialing
// an entry or a typed number with redial, the call timer, the call log and
// the log viewer. Steps return the step that follows; the routines (PAUSE,
// ESCAPE, PR_TIME, PR_DATE, ZERO2O, FIXTIME, FIXDATE, GET_TIME) return to
// their caller.
#pragma once

#include <string>
#include <string_view>

#include "app/flow/engine.h"
#include "app/flow/file_names.h"

namespace app {

// ---- modem link (modem_link.cpp)
inline constexpr const char* SETUP_STRING = "AT S8=2 S7=45 X4 M1 V1 Q0";
inline constexpr const char* MODEMOFF_TEXT =
    " Modem doesn't respond to any commands. Fix and press ENTER to restart program.";

std::string link_description();        // "COM" + PORT_S + ":" + BAUD_S + ",E,7"
void open_link();                      // closes everything, traps MODEMOFF, opens the line
void send_line(std::string_view text); // the text, then one CR
void send_text(std::string_view text); // the text alone
int bytes_waiting();
std::string read_waiting();

// Hanging up a call that has been dialed, before the line is closed: a
// character that ends a dial still in progress, then "ATH0" CR, then a wait
// of at most a second for the modem's OK. A modem that has connected (ONLINE)
// is first brought back to its command state with the escape sequence
// between two guard times of silence, each longer than the modem's own
// (one second, S12=50), and a wait for its OK; "ATH0" CR follows. Does
// nothing when no dial has gone out since the link was opened or the modem
// was last hung up; a line that fails on the way is left to its close,
// which drops DTR.
inline constexpr char DIAL_ABORT_CHAR = '\r';
inline constexpr int HANG_UP_WAIT_MS = 1000;
inline constexpr const char* ESCAPE_SEQUENCE = "+++";
inline constexpr int ESCAPE_GUARD_MS = 1200;
inline constexpr int ESCAPE_OK_WAIT_MS = 1000;   // after the second guard time
void hang_up();
// The same bytes without the wait, for the end of the program; nothing for
// a connected modem, which only the close's drop of DTR ends then.
void hang_up_now();

// A modem that has said nothing to its preparation by the end of its last
// pause, and within this long after the set-up string, is taken for absent.
inline constexpr int PREPARATION_REPLY_MS = 1000;

std::string ZERO2O(std::string t);     // every "0" becomes "O"
void PAUSE();                          // DLAY whole seconds, ESC or ENTER end it early
void ESCAPE();                         // one key poll: ABORT_S, ABORT, ENTER
void PR_TIME();                        // the date and time blocks on row 25; sets PM
void PR_DATE();                        // the date block on row 25; sets DT

// Ends one pass of a wait: shows the screen and sleeps until a key or
// serial data may be there, the next whole second of the clock on row 25,
// the deadline (monotonic ms, 0 for none), or at most cap_ms.
void wait_pass(int cap_ms, int64_t deadline_ms = 0);

Step INITMODEM();
Step DIAL_ABORT();
Step MODEMOFF();

// ---- dialing from the list (dialing.cpp)
struct DialWindow {
    int width;   // X
    int left;    // LC
};
DialWindow dial_window(const std::string& nm, const std::string& ph);
std::string dial_characters(std::string_view ph);   // "-", "(" and ")" dropped, "~" as ","
int dial_wait_seconds(std::string_view ph);         // 2, and 2 more for every "~"

// ---- the modem's replies (modem_reply.cpp)
// Result words in the modem's recent output, in the order they are acted
// on: the three that are redialed, the four with which the modem refuses
// the call, then CONNECT. The numeric codes of a modem set to V0 count as
// their words; first_line_whole is false when the text begins in the middle
// of a line (its start pushed out of the window), whose digits are then no
// result code.
enum class DialResult {
    NONE, BUSY, NO_ANSWER, NO_DIALTONE, MODEM_ERROR, DELAYED, BLACKLIST_FULL, BLACKLISTED, CONNECT
};
DialResult find_result(const std::string& buff, bool first_line_whole = true);
inline constexpr size_t BUFF_KEEP = 100;   // characters of modem output looked at
std::string last_line(const std::string& buff);   // the last line that is not blank, without its line end

Step DIALNUM();
Step SET4DIAL();
Step DIAL();
Step DIAL_1();
Step RESULT_WAIT();
Step DIAL_2();
Step DIAL_3();
Step DIAL_4();
Step DIAL_5();
Step SILENT_MODEM();
Step REDIAL();
Step CONNECTED();

// ---- call timer and call log (call_timer.cpp, call_log.cpp)
std::string log_header();              // the two header lines, each ending CR LF
std::string log_record();              // from FULL_NAME, STDATE, START_S, TMER; no line end
std::string elapsed_text(long long seconds);   // hh:mm:ss, zeros as digits

Step TIMER_START();
Step MAINLOOP();
void GET_TIME();
Step CALL_END();
Step DONEERR();
Step DONEERR_1();
Step FINISHED();
void FIXTIME();                        // T hh:mm:ss -> T and TEMP in the 12-hour log form
void FIXDATE();                        // T mm-dd-yyyy -> TEMP in the short log form

// ---- manual dialing (manual.cpp), viewing the log (viewlog.cpp)
bool manual_number_ok(std::string_view ph);
Step MANUAL();
inline constexpr const char* PAUSE_PROMPT = "Press any key to continue";
Step VIEWLOG();

}  // namespace app
