// The pick list's working state and its internal routines, shared by the
// files of this folder only. Everything here is rebuilt at each SCRLWIND from
// its arguments; only the SETSCRL and B4SCRL settings outlive a call.
#pragma once

#include <string>
#include <vector>

#include "toolkit/core/state.h"

namespace tk::scrl {

// SETSCRL (kept until the next SETSCRL) and B4SCRL (for the next list only).
struct Settings {
    int position_mark = 0;   // 1: show the position mark on the right border
    int inverse_hot = 0;     // 1: hot letters in inverse colours
    int mark_colour = 0;     // 0: mark column in the row colour; else its foreground
    std::string exit_keys;
    std::string marks;
};
Settings& settings();

// Exit-key bits of "1234567890ERDIX" and option bits of "AMSLV".
inline constexpr char EXIT_LETTERS[] = "1234567890ERDIX";
inline constexpr char OPTION_LETTERS[] = "AMSLV";
enum ExitBit : int {
    EX_ESC = 1 << 10, EX_ENTER = 1 << 11, EX_DEL = 1 << 12, EX_INS = 1 << 13, EX_EDGE = 1 << 14,
};
enum OptionBit : int {
    OPT_A = 1 << 0, OPT_M = 1 << 1, OPT_S = 1 << 2, OPT_L = 1 << 3, OPT_V = 1 << 4,
};

inline constexpr char MARK_BLANK = ' ';
inline constexpr char MARK_ON = '\x10';        // a marked item
inline constexpr char MARK_CURRENT = '\xAF';   // the current item with option S
inline constexpr int POS_SEPARATOR = 0;
inline constexpr int POS_NONE = 100;           // no hot letter

struct Colours {
    int row = 0;       // the window's text colour, blink removed
    int bar = 0;       // foreground and background exchanged
    int hot_row = 0;   // hot letter on a row
    int hot_bar = 0;   // hot letter on the bar
};

// One run of the pick list. Items, letters, positions and marks are indexed
// 1 to count; element 0 is unused.
struct List {
    List(const StrArray& items_, const StrArray& infos_, const std::string& heading_, int count_,
         int hot_, int& item_, int& line_, int& firstcol_)
        : items(items_), infos(infos_), heading(heading_), count(count_), hot(hot_), item(item_),
          line(line_), firstcol(firstcol_) {}

    const StrArray& items;
    const StrArray& infos;
    std::string heading;
    int count = 0;
    int hot = 0;              // hot colour, 0 = none
    int exits = 0;            // exit-key bits
    int opts = 0;             // option bits
    int& item;
    int& line;
    int& firstcol;

    int visible = 0;          // rows of the window the list uses
    int width = 0;            // frame width
    int longest = 0;
    int max_firstcol = 0;
    std::u32string letters;   // the first letter of each item, in capitals
    std::vector<int> positions;
    std::string marks;
    Colours colours;
    int mark_row = 0;         // row of the position mark last drawn (or to restore)

    bool edge_exit() const { return (exits & EX_EDGE) != 0; }
    bool option(int bit) const { return (opts & bit) != 0; }
    bool separator(int i) const { return positions[static_cast<size_t>(i)] == POS_SEPARATOR; }
    bool shows_position_mark() const {
        return settings().position_mark != 0 && !edge_exit() && count > 1;
    }
    int top() const { return item - line + 1; }
};

// Builds the letter and position tables and the colours, and brings
// firstcol, item and line into range for this list. False when an item with
// hot letters does not fit the window.
bool SCROLLSET(List& l);

// The colours of a list from the window's text colour.
Colours SCROLLATTR(int text_colour, int hot, int inverse_hot);

// The colour of a row and, in the highlight colour of the toolkit's print
// state, the colour of its hot letter.
int PREPRINT(const List& l, bool bar);

// Drawing.
void write_row(List& l, int row, int i, bool bar);
void draw_page(List& l, int top);
void write_heading(const List& l);
void move_position_mark(List& l);
void clear_position_mark(List& l);

}  // namespace tk::scrl
