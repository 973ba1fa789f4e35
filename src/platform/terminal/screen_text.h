// Texts the terminal layer prints: the last screen as plain lines (left on
// the restored terminal when the program ends with a problem) and the notice
// shown while the terminal is too small.
#pragma once

#include <string>
#include <vector>

#include "platform/ports.h"

namespace plat::term {

// The screen's 25 rows as lines, each ended by '\n', trailing blanks cut:
// in UTF-8, or with utf8 false in ASCII stand-ins. Byte 0 shows as a blank.
std::string screen_as_text(const CellBuffer& screen, bool utf8 = true);

// The notice for a terminal of rows x cols that is smaller than 80 x 25,
// as lines that each fit into cols columns (cut where they must).
std::vector<std::string> small_terminal_notice(int rows, int cols);

}  // namespace plat::term
