// The application's global state: it lives for the whole run and is shared by
// the steps of both halves. Names follow the program's own: a string whose
// name clashes with an integer one carries _S (PORT_S is the text, PORT the
// number).
#pragma once

#include <string>
#include <vector>

#include "app/flow/engine.h"
#include "app/flow/file_names.h"
#include "toolkit/toolkit.h"

namespace app {

// settings, kept in SETTINGS_FILE
inline std::string PORT_S;      // "1" or "2"
inline int PORT = 0;
inline std::string BAUD_S;      // "300", "1200", "2400", "9600"
inline int BAUD = 0;
inline std::string VIEWER;      // the log viewer, default "TYPE"
inline std::string TONE;        // "T" tone or "P" pulse

// entry table (telvix.dat), entries at 1 to ENTRY
inline tk::StrArray NME(302);
inline tk::StrArray DESC(302);
inline tk::StrArray PHONE(302);
inline int ENTRY = 0;
inline int MAXENTRY = 300;

// key and choice variables shared by the screens
inline int KY = 1;
inline int RTRN = 1;
inline int CHOICE = 1;
inline int LI = 0;
inline int FC = 0;
inline int TRY = 1;
inline int X = 0;
inline tk::StrArray TINPT(11);

// the modem reply buffer
inline std::string BUFF;

// Every global above back at its first value, as app::reset() asks.
inline void clear_flow_state() {
    PORT_S.clear();
    PORT = 0;
    BAUD_S.clear();
    BAUD = 0;
    VIEWER.clear();
    TONE.clear();
    for (tk::StrArray* a : {&NME, &DESC, &PHONE}) a->assign(302, std::string());
    ENTRY = 0;
    MAXENTRY = 300;
    KY = RTRN = CHOICE = TRY = 1;
    LI = FC = X = 0;
    TINPT.assign(11, std::string());
    BUFF.clear();
}
[[maybe_unused]] inline const bool flow_state_cleared_by_reset = on_reset(clear_flow_state);

}  // namespace app
