// Routines the flow and the dialing steps share: closing what is open, and
// painting the main screen's background back where a window was.
#pragma once

namespace app {

// "Close every open file and channel": with whole-file access the serial
// link is all that can be open. A modem that has dialed is put on-hook first.
void close_all();

void CLRLR();    // window 3 gone, rows 17-24 from column 44 back to the background fill
void CLRL();     // window 2 gone, rows 9-25 columns 1-48 back to the background fill
void fill_row(int row, int col, int count);   // count "░" in attribute 127

}  // namespace app
