// State of the dialing half: the call being made, the waits and their keys,
// the call timer and its record. Global, living for the whole run, like the
// rest of the application's state (app/flow/state.h).
#pragma once

#include <cstdint>
#include <string>

#include "app/flow/engine.h"

namespace app {

// the call
inline std::string FULL_NAME;   // name for the call log: the entry's name as stored, or the typed number
inline std::string NM;          // line 1 of the dialing window
inline std::string NOTE;        // the entry's note, shown on row 24; empty for manual dialing
inline std::string PH;          // the number to dial
inline int LC = 0;              // left column of the dialing window (its width is X)
inline bool DIALED = false;     // a dial went out on the open link and the modem is not hung up since

// the waits
inline int DLAY = 0;            // length of the next pause in whole seconds
inline double DONE = 0;         // deadline of the running pause, seconds since midnight (may pass 86400)
inline int64_t DONE_MS = 0;     // the same deadline on the monotonic clock, which the pause obeys
inline std::string ABORT_S;     // the key read by the last ESCAPE, empty when none was waiting
inline int ABORT = 0;           // 1 when the last ESCAPE read ESC
inline int ENTER = 0;           // 1 when the last ESCAPE read ENTER
inline std::string KY_S;        // the key read by one pass of the result wait or the call timer

// the clock on row 25
inline int PM = 0;              // 1 when the hour shown is in the afternoon
inline std::string DT;          // the long date text of PR_DATE

// work texts of ZERO2O, FIXTIME and FIXDATE
inline std::string T;
inline std::string TEMP;

// the call timer and its record
inline std::string START_S;     // time of day the timer started, hh:mm:ss; its log form once written
inline std::string STDATE;      // date the timer started, mm-dd-yyyy; its log form once written
inline int START_MILLIS = 0;    // the milliseconds of the second in which the timer started
inline int64_t START_MS = 0;    // the monotonic clock when the timer started
inline std::string TMER;        // the call timer text last shown, zeros as O

// Every global above back at its first value, as app::reset() asks.
inline void clear_dial_state() {
    FULL_NAME.clear();
    NM.clear();
    NOTE.clear();
    PH.clear();
    LC = 0;
    DIALED = false;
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
