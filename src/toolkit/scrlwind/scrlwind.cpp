// SCRLWIND: the scrolling pick list in the current window. The caller holds
// item, line and firstcol between calls; everything else is rebuilt here.
#include <algorithm>

#include "toolkit/scrlwind/list_keys.h"
#include "toolkit/scrlwind/picklist.h"

namespace tk {

namespace {

using namespace scrl;

// Moves the current item off a separator in the direction of the last move.
// A separator at the very end sends the search back, so the item never
// leaves 1 to count (item 1 is never a separator).
void skip_separators(List& l, int last_step) {
    int dir = last_step < 0 ? -1 : 1;
    while (l.separator(l.item)) {
        const int next = l.item + dir;
        if (next < 1 || next > l.count) {
            dir = -dir;
            continue;
        }
        l.item = next;
        l.line += dir;
    }
}

// The display step after the start and after every move. True when the list
// is view-only and ends here.
bool display(List& l, int last_step) {
    skip_separators(l, last_step);
    if (l.count > 1) {
        if (l.option(OPT_S)) l.marks[static_cast<size_t>(l.item)] = MARK_CURRENT;
        if (l.shows_position_mark()) move_position_mark(l);
    }
    if (l.option(OPT_V)) return true;
    write_row(l, l.line, l.item, true);
    static const std::string none;
    const bool has_info = l.item <= static_cast<int>(l.infos.size()) - 1;
    PRINTINFO(has_info ? l.infos[static_cast<size_t>(l.item)] : none);
    return false;
}

// Moves the highlight by step items, redrawing the page when it leaves it.
void move(List& l, int step) {
    write_row(l, l.line, l.item, false);
    const int v = l.visible;
    const int next = std::clamp(l.item + step, 1, l.count);
    const int next_line = l.line + step;
    if (next_line >= 1 && next_line <= v) {
        l.line += next - l.item;
        l.item = next;
    } else if (next_line < 1) {
        l.item = next;
        l.line = 1;
        draw_page(l, l.item);
    } else {
        l.item = next;
        if (next < v) {
            l.line = next;
            draw_page(l, 1);
        } else {
            l.line = v;
            draw_page(l, next - v + 1);
        }
    }
}

// Blank or character 16: marks every item, or clears every mark when all
// are marked already. Separators are not items one can pick and stay blank.
void toggle_all_marks(List& l) {
    bool all = true;
    for (int i = 1; i <= l.count; ++i)
        if (!l.separator(i) && l.marks[static_cast<size_t>(i)] != MARK_ON) all = false;
    for (int i = 1; i <= l.count; ++i)
        if (!l.separator(i)) l.marks[static_cast<size_t>(i)] = all ? MARK_BLANK : MARK_ON;
    const int top = l.top();
    for (int r = 1; r <= l.visible && top + r - 1 <= l.count; ++r)
        write_row(l, r, top + r - 1, top + r - 1 == l.item);
}

// The item whose row holds the screen cell (1-based), between the borders
// of the list window; 0 for any other cell, and in viewer mode, which has
// no bar to put there.
int item_at(const List& l, int row, int col) {
    if (l.option(OPT_L)) return 0;
    const int r = row - S().origin_row;
    const int c = col - S().origin_col;
    if (r < 1 || r > l.visible || c < 1 || c > l.width - 2) return 0;
    const int i = l.top() + r - 1;
    return i <= l.count ? i : 0;
}

// The list's state as key_action() needs it for this key.
KeyState key_state(const List& l, bool mouse, bool clicked, int pointer_row) {
    KeyState k;
    k.item = l.item;
    k.line = l.line;
    k.count = l.count;
    k.visible = l.visible;
    k.firstcol = l.firstcol;
    k.exits = l.exits;
    k.edge_exit = l.edge_exit();
    k.viewer = l.option(OPT_L);
    k.select_one = l.option(OPT_S);
    k.jump_ends = l.option(OPT_A);
    k.marking = l.option(OPT_M) && !l.option(OPT_S) && !l.option(OPT_L);
    k.shows_position_mark = l.shows_position_mark();
    k.mark = l.marks[static_cast<size_t>(l.item)];
    k.letters = l.letters;
    k.mouse = mouse;
    k.clicked = clicked;
    k.pointer_item = item_at(l, S().mouse_row, S().mouse_col);
    k.pointer_on_separator = k.pointer_item != 0 && l.separator(k.pointer_item);
    k.pointer_onto_row = S().mouse_row != pointer_row;
    return k;
}

// A click on an item's row puts the bar there first, then the button acts
// as its key. A click anywhere else (a separator, an empty row, the frame,
// the title, the background) does nothing: it must not pick the item the
// bar happens to be on. (In viewer mode, with no bar, the button is its key
// anywhere.) False when the click is to be passed over.
bool click_moves_bar(List& l, int& last_step) {
    const int target = item_at(l, S().mouse_row, S().mouse_col);
    if (target == 0 || l.separator(target)) return false;
    if (target != l.item) {
        last_step = target - l.item;
        move(l, last_step);
        display(l, last_step);
    }
    return true;
}

// Does what key_action() said; true when the list ends, with its code in
// result.
bool apply(List& l, const Action& a, bool sideways, int& last_step, int& result) {
    if (a.toggle_all_marks) toggle_all_marks(l);
    if (a.set_mark) l.marks[static_cast<size_t>(l.item)] = *a.set_mark;
    if (a.redraw_bar) write_row(l, l.line, l.item, true);
    if (a.unhighlight) write_row(l, l.line, l.item, false);
    if (a.clear_position_mark) clear_position_mark(l);
    if (a.result >= 0) {
        result = a.result;
        return true;
    }
    if (a.side != 0 && sideways) {
        const int fc = std::clamp(l.firstcol + a.side, 1, l.max_firstcol);
        if (fc == l.firstcol) {
            DOSOUND();
        } else {
            l.firstcol = fc;
            write_heading(l);
            draw_page(l, l.top());
            if (a.step == 0) {
                display(l, last_step);
                return false;
            }
        }
    }
    if (a.step != 0) {
        move(l, a.step);
        last_step = a.step;
        display(l, last_step);
    } else if (!a.quiet && !a.pick_after_move) {
        DOSOUND();
    }
    if (a.pick_after_move) result = ended_by::ENTER;
    return a.pick_after_move;
}

}  // namespace

void SCRLWIND(const StrArray& items, const StrArray& infos, const std::string& heading, int count,
              std::string& options, int& item, int& line, int& firstcol, int& result,
              int hotcolour) {
    result = 0;
    if (S().current_window < 0) fatal(0, 0);
    if (static_cast<long>(items.size()) - 1 < count) fatal(20, 1);
    if (count < 1) fatal(20, 2);
    if (S().frame_width < 5) fatal(20, 3);

    List l(items, infos, heading, count, hotcolour, item, line, firstcol);
    if (!SCROLLSET(l)) fatal(20, 4);
    write_heading(l);

    Settings& set = settings();
    l.exits = CODEW(set.exit_keys, EXIT_LETTERS);
    if (l.edge_exit() && l.visible < count) fatal(20, 5);
    if (l.exits == 0) l.exits = EX_ESC | EX_ENTER;
    l.opts = CODEW(options, OPTION_LETTERS);

    l.marks.assign(static_cast<size_t>(count) + 1, MARK_BLANK);
    if (static_cast<int>(set.marks.size()) == count) l.marks.replace(1, set.marks.size(), set.marks);
    l.mark_row = l.line;

    draw_page(l, l.top());

    const bool sideways = hotcolour == 0 && l.longest > l.width - 4;
    int last_step = 1;
    bool done = display(l, last_step);
    // The bar follows the pointer over the rows.
    S().pointer_wanted = l.option(OPT_L) ? 0 : 1;

    while (!done) {
        const int pointer_row = S().mouse_row;   // where the mouse was last seen
        const int key = KEYMOUSE();
        const bool mouse = S().mouse_event != 0;
        bool clicked = false;
        if (mouse && key == S().left_key && !l.option(OPT_L)) {
            if (!click_moves_bar(l, last_step)) continue;
            clicked = true;
        }
        done = apply(l, key_action(key_state(l, mouse, clicked, pointer_row), key), sideways, last_step, result);
    }

    S().pointer_wanted = 0;
    if (l.option(OPT_M)) {
        const std::string marks = l.marks.substr(1);
        options = marks.find_first_not_of(MARK_BLANK) == std::string::npos ? std::string() : marks;
    }
    set.exit_keys.clear();
    set.marks.clear();
}

}  // namespace tk
