// What a cell shows on the terminal: its character as UTF-8, or, where the
// terminal shows only ASCII, a line-drawing glyph or an ASCII stand-in.
// A wide character is shown only whole: one whose right half has been
// written over, or a right half without its character, shows as a blank,
// so that nothing after it on the row moves.
#pragma once

#include <string>

#include "platform/cp437.h"
#include "platform/ports.h"

namespace plat::term {

// The cell at index i of screen as the terminal is to show it.
Cell shown_cell(const CellBuffer& screen, int i);

// Whether the cell holds the first half of a wide character.
bool wide(const Cell& c);

// The UTF-8 of a shown cell (nothing for a right half).
void append_glyph(std::string& out, const Cell& c);

// Outside UTF-8: the line-drawing glyph of a cell (None for any other) and
// its ASCII stand-in.
LineGlyph line_glyph(const Cell& c);
char ascii_glyph(const Cell& c);

}  // namespace plat::term
