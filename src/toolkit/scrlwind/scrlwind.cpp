// SCRLWIND: the scrolling pick list in the current window. The caller holds
// item, line and firstcol between calls; everything else is rebuilt here.
#include <algorithm>

#include "text/unicode.h"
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

// First-letter jump: the item whose letter is key's, searched from the item
// after the current one (from the current one with option A) to the end,
// then from the first. 0 when there is none.
int find_letter(const List& l, int key) {
    const char32_t c = key < 32 ? static_cast<char32_t>(key) : text::upper(plat::keys::typed_char(key));
    const int from = l.option(OPT_A) ? l.item : l.item + 1;
    for (int i = from; i <= l.count; ++i)
        if (l.letters[static_cast<size_t>(i)] == c) return i;
    for (int i = 1; i < from && i <= l.count; ++i)
        if (l.letters[static_cast<size_t>(i)] == c) return i;
    return 0;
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

bool is_function_key(int key) { return key >= K_F1 && key <= K_F10 && (key - K_F1) % 256 == 0; }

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

    const int v = l.visible;
    const bool marking = l.option(OPT_M) && !l.option(OPT_S) && !l.option(OPT_L);
    const bool sideways = hotcolour == 0 && l.longest > l.width - 4;
    int last_step = 1;
    bool done = display(l, last_step);
    // The bar follows the pointer over the rows.
    S().pointer_wanted = l.option(OPT_L) ? 0 : 1;

    while (!done) {
        const int pointer_row = S().mouse_row;   // where the mouse was last seen
        const int key = KEYMOUSE();
        const bool mouse = S().mouse_event != 0;
        int step = 0, side = 0, res = -1;
        bool quiet = false;        // dealt with, though nothing moves
        bool jump_ends = false;    // option A: a jump ends the list
        int mark_key = 0;          // '+' or '-' as a marking key

        if (mouse && key == S().left_key && !l.option(OPT_L)) {
            // A click on an item's row puts the bar there first, then the
            // button acts as its key. A click anywhere else (a separator,
            // an empty row, the frame, the title, the background) does
            // nothing: it must not pick the item the bar happens to be on.
            // (In viewer mode, with no bar, the button is its key anywhere.)
            const int target = item_at(l, S().mouse_row, S().mouse_col);
            if (target == 0 || l.separator(target)) continue;
            if (target != l.item) {
                last_step = target - l.item;
                move(l, last_step);
                display(l, last_step);
            }
            quiet = true;   // the click has done something even where its key is refused
        }

        if (key == POINTER_MOVED) {
            // Over an item the bar goes to it. A separator is skipped in
            // the direction of the move, as the keys skip it, when the
            // pointer comes onto its row (not while it runs along it).
            const int target = item_at(l, S().mouse_row, S().mouse_col);
            const bool onto = S().mouse_row != pointer_row;
            if (target != 0 && (onto || !l.separator(target))) step = target - l.item;
            quiet = true;
        } else if (key == K_DOWN) {
            if (l.item < count) step = (l.option(OPT_L) && l.line == 1) ? v : 1;
            else if (l.edge_exit()) res = 19;
            else if (mouse) quiet = true;
            else if (v >= count && l.line == count) step = 1 - count;
        } else if (key == K_UP) {
            if (l.item > 1) step = (l.option(OPT_L) && l.line == v) ? -v : -1;
            else if (l.edge_exit()) res = 16;
            else if (mouse) quiet = true;
            else if (v >= count) step = count - 1;
        } else if (key == K_PGDN) {
            if (l.edge_exit()) res = 12;
            else step = 2 * v - l.line;
        } else if (key == K_PGUP) {
            if (l.edge_exit()) res = 11;
            else if (l.item > 1) step = -(v + l.line - 1);
        } else if (key == K_END) {
            if (l.edge_exit()) res = 35;
            else step = count - l.item;
        } else if (key == K_HOME) {
            if (l.edge_exit()) {
                res = 30;
            } else {
                step = 1 - l.item;
                side = 1 - l.firstcol;
            }
        } else if (key == K_RIGHT) {
            side = 1;
        } else if (key == K_LEFT) {
            side = -1;
        } else if (key == K_TAB) {
            side = 14;
        } else if (key == K_SHIFT_TAB) {
            side = -14;
        } else if (key == K_ESC) {
            if (l.exits & EX_ESC) res = 27;
        } else if (key == K_ENTER) {
            if (l.exits & EX_ENTER) {
                if (l.option(OPT_S)) write_row(l, l.line, l.item, false);
                res = 13;
            }
        } else if (is_function_key(key)) {
            const int n = (key - K_F1) / 256 + 1;
            if (l.exits & (1 << (n - 1))) {
                if (l.shows_position_mark()) clear_position_mark(l);
                res = n;
            }
        } else if (key == K_INS || key == K_DEL) {
            if (l.exits & (EX_INS | EX_DEL)) {
                if (key == K_INS && (l.exits & EX_INS)) res = 40;
                if (key == K_DEL && (l.exits & EX_DEL)) res = 45;
            } else if (marking) {
                mark_key = key == K_INS ? '+' : '-';
            }
        } else if ((key == '+' || key == '-') && marking) {
            mark_key = key;
        } else if ((key == ' ' || key == 16) && marking && !l.edge_exit()) {
            toggle_all_marks(l);
            quiet = true;
        } else if (((key >= 1 && key <= 255) || key > CHAR_KEY) && !l.edge_exit()) {
            const int found = find_letter(l, key);
            if (found != 0) {
                step = found - l.item;
                jump_ends = l.option(OPT_A);
            }
        }

        if (mark_key != 0) {
            char& mark = l.marks[static_cast<size_t>(l.item)];
            const char now = mark_key == '+' ? MARK_ON : MARK_BLANK;
            const bool changed = mark != now;
            mark = now;
            if (l.edge_exit() && changed) {
                write_row(l, l.line, l.item, true);
                res = mark_key == '+' ? 50 : 55;
            } else if (l.item < count) {
                step = 1;
            } else {
                write_row(l, l.line, l.item, true);
                quiet = true;
            }
        }

        if (res >= 0) {
            result = res;
            break;
        }

        if (side != 0 && sideways) {
            const int fc = std::clamp(l.firstcol + side, 1, l.max_firstcol);
            if (fc == l.firstcol) {
                DOSOUND();
            } else {
                l.firstcol = fc;
                write_heading(l);
                draw_page(l, l.top());
                if (step == 0) {
                    display(l, last_step);
                    continue;
                }
            }
        }

        if (step == 0) {
            if (jump_ends) {
                result = 13;
                break;
            }
            if (!quiet) DOSOUND();
            continue;
        }

        move(l, step);
        last_step = step;
        display(l, last_step);
        if (jump_ends) {
            result = 13;
            break;
        }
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
