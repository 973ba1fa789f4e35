// What a key does to the pick list, decided without touching the screen:
// SCRLWIND hands key_action() the list's state and the key, and applies the
// action it gets back (moving the bar, scrolling sideways, marking, or
// ending the list with a code of tk::ended_by).
#pragma once

#include <optional>
#include <string_view>

namespace tk::scrl {

// All of the list that decides what a key does.
struct KeyState {
    int item = 1;        // the bar's item, 1 to count
    int line = 1;        // its row in the window, 1 to visible
    int count = 1;
    int visible = 1;     // rows the list has in its window
    int firstcol = 1;    // the first column shown of long items
    int exits = 0;       // exit-key bits (EX_...; bit n-1 for Fn)
    bool edge_exit = false;
    bool viewer = false;         // option L: no bar, the keys page the text
    bool select_one = false;     // option S: the item picked carries a mark
    bool jump_ends = false;      // option A: a first-letter jump picks the item
    bool marking = false;        // option M without S or L: items can be marked
    bool shows_position_mark = false;
    char mark = ' ';             // the bar item's mark
    std::u32string_view letters;   // the first letter of each item in capitals, at 1 to count
    // Where the key came from: the mouse (a wheel turn or a button), and for
    // a button, whether its click put the bar on an item first.
    bool mouse = false;
    bool clicked = false;
    // For POINTER_MOVED: the item under the pointer (0 for none), whether it
    // is a separator, and whether the pointer came onto its row just now.
    int pointer_item = 0;
    bool pointer_on_separator = false;
    bool pointer_onto_row = false;
};

struct Action {
    int step = 0;           // items to move the bar by
    int side = 0;           // columns to scroll long items by
    int result = -1;        // 0 or more: the list ends with this code
    bool quiet = false;     // dealt with although nothing moves: no click sound
    bool pick_after_move = false;   // option A: the list ends with ENTER once the bar is there
    bool toggle_all_marks = false;  // marks every item, or clears them all when all are marked
    std::optional<char> set_mark;   // the bar item's new mark
    bool redraw_bar = false;        // the bar's row drawn again (its mark shows)
    bool unhighlight = false;       // the bar's row drawn plain before the list ends
    bool clear_position_mark = false;
};

Action key_action(const KeyState& s, int key);

}  // namespace tk::scrl
