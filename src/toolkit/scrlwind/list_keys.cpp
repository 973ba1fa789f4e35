#include "toolkit/scrlwind/list_keys.h"

#include "text/unicode.h"
#include "toolkit/scrlwind/picklist.h"

namespace tk::scrl {

namespace {

// First-letter jump: the item whose letter is key's, searched from the item
// after the current one (from the current one with option A) to the end,
// then from the first. 0 when there is none.
int find_letter(const KeyState& s, int key) {
    const char32_t c = key < 32 ? static_cast<char32_t>(key) : text::upper(plat::keys::typed_char(key));
    const int from = s.jump_ends ? s.item : s.item + 1;
    const auto letter = [&](int i) {
        return static_cast<size_t>(i) < s.letters.size() ? s.letters[static_cast<size_t>(i)] : U'\0';
    };
    for (int i = from; i <= s.count; ++i)
        if (letter(i) == c) return i;
    for (int i = 1; i < from && i <= s.count; ++i)
        if (letter(i) == c) return i;
    return 0;
}

bool is_function_key(int key) { return key >= K_F1 && key <= K_F10 && (key - K_F1) % 256 == 0; }

// '+' sets the bar item's mark, '-' clears it. With the edge exit a change
// ends the list; otherwise the bar goes on to the next item, or stays on
// the last one with its mark shown.
void mark(const KeyState& s, int mark_key, Action& a) {
    const char now = mark_key == '+' ? MARK_ON : MARK_BLANK;
    a.set_mark = now;
    if (s.edge_exit && s.mark != now) {
        a.redraw_bar = true;
        a.result = mark_key == '+' ? ended_by::MARK_SET : ended_by::MARK_TAKEN_OFF;
    } else if (s.item < s.count) {
        a.step = 1;
    } else {
        a.redraw_bar = true;
        a.quiet = true;
    }
}

// The moves of the bar and the ends of the list; false for any other key.
bool moving_key(const KeyState& s, int key, Action& a) {
    const int v = s.visible;
    switch (key) {
    case K_DOWN:
        if (s.item < s.count) a.step = (s.viewer && s.line == 1) ? v : 1;
        else if (s.edge_exit) a.result = ended_by::DOWN_AT_BOTTOM;
        else if (s.mouse) a.quiet = true;
        else if (v >= s.count && s.line == s.count) a.step = 1 - s.count;   // round to the top
        return true;
    case K_UP:
        if (s.item > 1) a.step = (s.viewer && s.line == v) ? -v : -1;
        else if (s.edge_exit) a.result = ended_by::UP_AT_TOP;
        else if (s.mouse) a.quiet = true;
        else if (v >= s.count) a.step = s.count - 1;   // round to the bottom
        return true;
    case K_PGDN:
        if (s.edge_exit) a.result = ended_by::PGDN;
        else a.step = 2 * v - s.line;
        return true;
    case K_PGUP:
        if (s.edge_exit) a.result = ended_by::PGUP;
        else if (s.item > 1) a.step = -(v + s.line - 1);
        return true;
    case K_END:
        if (s.edge_exit) a.result = ended_by::END;
        else a.step = s.count - s.item;
        return true;
    case K_HOME:
        if (s.edge_exit) {
            a.result = ended_by::HOME;
        } else {
            a.step = 1 - s.item;
            a.side = 1 - s.firstcol;
        }
        return true;
    case K_RIGHT: a.side = 1; return true;
    case K_LEFT: a.side = -1; return true;
    case K_TAB: a.side = 14; return true;
    case K_SHIFT_TAB: a.side = -14; return true;
    default: return false;
    }
}

}  // namespace

Action key_action(const KeyState& s, int key) {
    Action a;
    a.quiet = s.clicked;   // the click has done something even where its key is refused
    if (key == POINTER_MOVED) {
        // Over an item the bar goes to it. A separator is skipped in the
        // direction of the move, as the keys skip it, when the pointer comes
        // onto its row (not while it runs along it).
        if (s.pointer_item != 0 && (s.pointer_onto_row || !s.pointer_on_separator))
            a.step = s.pointer_item - s.item;
        a.quiet = true;
    } else if (moving_key(s, key, a)) {
    } else if (key == K_ESC) {
        if (s.exits & EX_ESC) a.result = ended_by::ESC;
    } else if (key == K_ENTER) {
        if (s.exits & EX_ENTER) {
            a.unhighlight = s.select_one;
            a.result = ended_by::ENTER;
        }
    } else if (is_function_key(key)) {
        const int n = (key - K_F1) / 256 + 1;
        if (s.exits & (1 << (n - 1))) {
            a.clear_position_mark = s.shows_position_mark;
            a.result = ended_by::function_key(n);
        }
    } else if (key == K_INS || key == K_DEL) {
        if (s.exits & (EX_INS | EX_DEL)) {
            if (key == K_INS && (s.exits & EX_INS)) a.result = ended_by::INS;
            if (key == K_DEL && (s.exits & EX_DEL)) a.result = ended_by::DEL;
        } else if (s.marking) {
            mark(s, key == K_INS ? '+' : '-', a);
        }
    } else if ((key == '+' || key == '-') && s.marking) {
        mark(s, key, a);
    } else if ((key == ' ' || key == 16) && s.marking && !s.edge_exit) {
        a.toggle_all_marks = true;
        a.quiet = true;
    } else if (((key >= 1 && key <= 255) || key > plat::keys::CHAR_KEY) && !s.edge_exit) {
        if (const int found = find_letter(s, key); found != 0) {
            a.step = found - s.item;
            a.pick_after_move = s.jump_ends;
        }
    }
    return a;
}

}  // namespace tk::scrl
