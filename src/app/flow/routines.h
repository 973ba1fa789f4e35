// Routines the flow and the dialing steps share: closing what is open, and
// painting the main screen's background back where a window was.
#pragma once

#include <optional>

#include "app/flow/lines.h"

namespace app {

// "Close every open file and channel": the phone list while its entries are
// taken, and the serial link. A modem that has dialed is put on-hook first.
void close_all();

// The phone list as BEGIN opens it, read by START.1 only as far as the
// entries it takes; empty when closed.
std::optional<LineReader>& phone_list_file();

void CLRLR();    // window 3 gone, rows 17-24 from column 44 back to the background fill
void CLRL();     // window 2 gone, rows 9-25 columns 1-48 back to the background fill
void fill_row(int row, int col, int count);   // count "░" in white on light grey

}  // namespace app
