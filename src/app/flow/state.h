// The application's global state: it lives for the whole run and is shared by
// the steps of both halves. Names follow the program's own: a string whose
// name clashes with an integer one carries _S (PORT_S is the text, PORT the
// number). Each global says what it holds, which steps set it and which read
// it; KY, RTRN and X serve two purposes each, and say both.
#pragma once

#include <string>
#include <vector>

#include "app/flow/engine.h"
#include "app/flow/file_names.h"
#include "toolkit/toolkit.h"

namespace app {

// ---- the settings (telvix.cnf), read by INIT, asked for by CONFIGURE

// The serial port as written in the settings, "1" or "2" (COM1, COM2). Set
// by INIT from the file and by CONFIGURE; read by link_description()
// (modem_link.cpp) when the line is opened, and written back by CONFIGURE.2.
inline std::string PORT_S;
// PORT_S as a number. Set with it by INIT and CONFIGURE; read only by
// CONFIGURE, which asks again for anything but 1 or 2.
inline int PORT = 0;
// The line's speed as written, "300", "1200", "2400" or "9600". Set by INIT
// and CONFIGURE.1; read by link_description() and written back by
// CONFIGURE.2.
inline std::string BAUD_S;
// BAUD_S as a number, for CONFIGURE.1's check of the answer; nothing else
// reads it.
inline int BAUD = 0;
// The log viewer's command, "TYPE" for the built-in listing. Set by INIT and
// CONFIGURE.2 (typed in capitals); read by VIEWLOG.
inline std::string VIEWER;
// The dialing method, "T" tone or "P" pulse: the letter after "ATD". Set by
// INIT and CONFIGURE.2; read by DIAL.
inline std::string TONE;

// ---- the entry table (telvix.dat): entries at 1 to ENTRY, index 0 unused

// The entries' names, notes and numbers. Filled by START.1 from the list
// file (START puts the example entry in), and anew after every save
// (set_table in sort.cpp, read_back_entries for the delete list). Read by
// SCROLL and DEL.1 (the pick list shows NME, the info line DESC), EDIT and
// DIALNUM (the entry at KY or CHOICE), and SORT (the save).
inline tk::StrArray NME(302);
inline tk::StrArray DESC(302);
inline tk::StrArray PHONE(302);
// How many entries the table holds. Set wherever the table is filled; read
// by every screen that shows or changes the list.
inline int ENTRY = 0;
// The most entries the list holds, 300. Set by START.1; read by the loaders,
// ADD (a full list refuses another) and SORT.
inline int MAXENTRY = 300;

// ---- what the screens hand each other

// Two uses, one after the other:
// - the pick list's item: pick_from() (pick_list.cpp) puts the bar on it
//   and leaves there the item picked; SCROLL copies it to CHOICE, DIALNUM
//   dials the entry it names, the options menu turns it into a step, DEL.1
//   deletes that entry;
// - the key that ended the add/edit screen (MULTINPT writes it): ESC
//   abandons the screen (edit_and_save in entries.cpp).
// INIT, CONFIGURE.2 and an abandoned add or edit put it back to 1.
inline int KY = 1;
// Two uses as well:
// - how the pick list ended (tk::ended_by: ENTER, ESC, F1 as 1...), set by
//   pick_from() and read by SCROLL, the options menu and DEL.1;
// - the key that ended a single input field (INPTWIND), set by the questions
//   of CONFIGURE and by MANUAL; nobody reads it there.
inline int RTRN = 1;
// The entry highlighted on the main list when it was left: set by SCROLL,
// read by EDIT, which edits that entry.
inline int CHOICE = 1;
// The pick list's own place, kept from one run of it to the next: the row
// of the bar in the window (LI) and the first column shown of long names
// (FC). Passed to SCRLWIND by pick_from(); nothing else reads them.
inline int LI = 0;
inline int FC = 0;
// The attempt at the call, shown as "Try #n" in the dialing window: MENU.1
// starts it at 1, REDIAL counts it up; SET4DIAL and DIAL show it.
inline int TRY = 1;
// Two unrelated uses:
// - the options menu's item count (6), set and read by options_menu() in
//   mainscreen.cpp;
// - the width of the dialing window, set by SET4DIAL from dial_window()
//   and read by it when it makes the window (LC is its left column).
inline int X = 0;
// The options menu's item texts at 1 to 6, set by options_menu() for the
// pick list it runs.
inline tk::StrArray TINPT(11);

// The modem's recent output, in which DIAL.1 looks for the result words
// (BUSY, NO CARRIER...): it appends what the line has read, keeping the last
// BUFF_KEEP characters. PROGRAM_START and INIT fill it with blanks, a
// redial message empties it.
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
