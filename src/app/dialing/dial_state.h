// State of the dialing half: the call being made, the waits and their keys,
// the call timer and its record. Global, living for the whole run, like the
// rest of the application's state (app/flow/state.h). Each global says what
// it holds, which steps and routines set it and which read it.
#pragma once

#include <cstdint>
#include <string>

#include "app/flow/engine.h"

namespace app {

// ---- the call

// The name the call log records: the entry's name as stored (DIALNUM) or
// the number typed (MANUAL). Read by log_record() (call_log.cpp).
inline std::string FULL_NAME;
// Line 1 of the dialing window: "Dialing from list" (DIALNUM) or "Dialing"
// (MANUAL). Read by SET4DIAL, which sizes and draws the window.
inline std::string NM;
// The entry's note, shown on row 24 while dialing: set by DIALNUM, empty
// for MANUAL; read by SET4DIAL and by what writes the right of row 24.
inline std::string NOTE;
// The number to dial, as typed or stored: set by DIALNUM, and typed into by
// MANUAL; read by SET4DIAL (the window) and DIAL (the characters sent, the
// dial wait).
inline std::string PH;
// The left column of the dialing window, set by SET4DIAL from dial_window()
// with its width in X (app/flow/state.h).
inline int LC = 0;
// A dial went out on the open line and the modem has not been hung up since:
// set by DIAL, cleared by hang_up() and by opening the line (modem_link.cpp),
// which alone read it.
inline bool DIALED = false;
// The modem reported CONNECT: it is in its online state, where what is sent
// goes to the other side as data until the escape sequence. Set by DIAL.1
// (and by a hang-up that finds a CONNECT not yet acted on), cleared by
// opening the line and by the hang-ups (modem_link.cpp), which read it.
inline bool ONLINE = false;
// The monotonic clock when a byte last went to the modem: set by send_line()
// and send_text(); read by the hang-up of a connected call (the escape
// sequence's first guard time) and by INITMODEM (the set-up string's second).
inline int64_t SENT_MS = 0;
// The modem has said something since its preparation began: cleared and set
// by INITMODEM, which sends no dial to a modem that has said nothing.
inline bool HEARD = false;
// BUFF begins in the middle of a line, its start pushed out of the
// 100-character window: set by DIAL.1 as it cuts BUFF, cleared wherever BUFF
// is; read by find_result(), for which such a line is no numeric code.
inline bool BUFF_CUT = false;

// ---- the waits (PAUSE, ESCAPE, modem_link.cpp)

// The length of the next PAUSE in whole seconds: set by the steps that
// pause (INITMODEM, DIAL, a redial message, CONNECTED) just before it;
// PAUSE reads it and sets it back to 0.
inline int DLAY = 0;
// The running PAUSE's deadline, in seconds since midnight (it may pass
// 86400): set by PAUSE and kept for show; the pause itself obeys DONE_MS.
inline double DONE = 0;
// The same deadline on the monotonic clock: set and read by PAUSE.
inline int64_t DONE_MS = 0;
// The key the last ESCAPE took, empty when none was waiting; an extended
// key is a NUL and its scan code. Set by ESCAPE; only ABORT and ENTER are
// read.
inline std::string ABORT_S;
// 1 when the last ESCAPE took ESC (or the right button): set by ESCAPE;
// read by PAUSE and by the steps after a pause (INITMODEM, DIAL, REDIAL,
// CONNECTED), which return to the list or start again on it.
inline int ABORT = 0;
// 1 when the last ESCAPE took ENTER: set by ESCAPE; read by PAUSE, which
// ends early on it (a redial message's ENTER redials at once). Not the
// named code tk::ended_by::ENTER, which says how a pick list ended.
inline int ENTER = 0;
// The key one pass of the result wait (DIAL.1) or of the call timer
// (MAINLOOP) took, as a character; set by them, kept for show.
inline std::string KY_S;

// ---- the clock on row 25 and the call log's times

// Two uses of the same flag: 1 when the hour PR_TIME shows on row 25 is in
// the afternoon (set and read by PR_TIME), and 1 when the time FIXTIME
// turns into the log's 12-hour form is (set and read by FIXTIME).
inline int PM = 0;
// The long date PR_DATE shows on row 25 ("March 5, 1993"): set and read by
// PR_DATE.
inline std::string DT;
// The work texts of FINISHED's conversions: FIXTIME takes a time in T and
// leaves the log form in T and TEMP; FIXDATE takes a date in T and leaves
// the log form in TEMP; FINISHED moves them through T to START_S, TMER and
// STDATE.
inline std::string T;
inline std::string TEMP;

// ---- the call timer and its record

// The time of day the timer started, hh:mm:ss: set by TIMER_START; FINISHED
// turns it into the log form, which log_record() reads.
inline std::string START_S;
// The date the timer started, mm-dd-yyyy: set by TIMER_START; FINISHED
// turns it into the log form, which log_record() reads.
inline std::string STDATE;
// The milliseconds of the second in which the timer started, and the
// monotonic clock then: set by TIMER_START, read by GET_TIME to count the
// call's length.
inline int START_MILLIS = 0;
inline int64_t START_MS = 0;
// The call's length as last shown, hh:mm:ss with every zero as the letter
// O: set and shown by GET_TIME on each pass of MAINLOOP, written to the log
// by FINISHED.
inline std::string TMER;

// Every global above back at its first value, as app::reset() asks.
inline void clear_dial_state() {
    FULL_NAME.clear();
    NM.clear();
    NOTE.clear();
    PH.clear();
    LC = 0;
    DIALED = false;
    ONLINE = false;
    SENT_MS = 0;
    HEARD = false;
    BUFF_CUT = false;
    DLAY = 0;
    DONE = 0;
    DONE_MS = 0;
    ABORT_S.clear();
    ABORT = ENTER = 0;
    KY_S.clear();
    PM = 0;
    DT.clear();
    T.clear();
    TEMP.clear();
    START_S.clear();
    STDATE.clear();
    START_MILLIS = 0;
    START_MS = 0;
    TMER.clear();
}
[[maybe_unused]] inline const bool dial_state_cleared_by_reset = on_reset(clear_dial_state);

}  // namespace app
