// The numbers the toolkit's calls take and give back, by name: colours and
// attributes, the centring column, the window style code and the codes that
// say how a pick list ended. The values are those of the calls themselves,
// so a name and its number draw the same screen.
#pragma once

namespace tk {

// ---- colours and attributes: foreground 0-15 + 16 x background 0-7, + 128
// to blink (the PC's text attribute, as plat::Cell keeps it)
enum Colour : int {
    BLACK = 0, BLUE = 1, GREEN = 2, CYAN = 3, RED = 4, MAGENTA = 5, BROWN = 6, LIGHT_GREY = 7,
    DARK_GREY = 8, LIGHT_BLUE = 9, LIGHT_GREEN = 10, LIGHT_CYAN = 11, LIGHT_RED = 12,
    LIGHT_MAGENTA = 13, YELLOW = 14, WHITE = 15,
};
enum Blink : bool { STEADY = false, BLINKING = true };

constexpr int text_attr(Colour foreground, Colour background, Blink blink = STEADY) {
    return foreground + 16 * background + (blink ? 128 : 0);
}

// The attributes the program's screens use.
inline constexpr int LIGHT_GREY_ON_BLACK = text_attr(LIGHT_GREY, BLACK);   // 7
inline constexpr int WHITE_ON_BLACK = text_attr(WHITE, BLACK);             // 15
inline constexpr int YELLOW_ON_BLUE = text_attr(YELLOW, BLUE);             // 30
inline constexpr int WHITE_ON_BLUE = text_attr(WHITE, BLUE);               // 31
inline constexpr int YELLOW_ON_RED = text_attr(YELLOW, RED);               // 78
inline constexpr int WHITE_ON_RED = text_attr(WHITE, RED);                 // 79
inline constexpr int BLACK_ON_LIGHT_GREY = text_attr(BLACK, LIGHT_GREY);   // 112
inline constexpr int BLUE_ON_LIGHT_GREY = text_attr(BLUE, LIGHT_GREY);     // 113
inline constexpr int WHITE_ON_LIGHT_GREY = text_attr(WHITE, LIGHT_GREY);   // 127
inline constexpr int BLINKING_YELLOW_ON_BLUE = text_attr(YELLOW, BLUE, BLINKING);   // 158

// ---- placing text and windows
// As a column of PRINTW (or a row or column of MAKEWIND): centred in the
// window (on the screen). An enumerator, so that it can stand where MAKEWIND
// takes a row or column it may write back.
enum Placement : int { CENTRED = 100 };

// ---- the window style code of MAKEWIND: hundreds the title on a line of
// its own, tens the shadow's side, units the border
enum class Border : int { NONE = 0, SINGLE = 1, DOUBLE = 2 };
enum class Shadow : int { NONE = 0, BOTTOM_RIGHT = 1, BOTTOM_LEFT = 2, TOP_LEFT = 3, TOP_RIGHT = 4 };
// IN_FRAME: the title stands in the top border. OWN_LINE: on the first row
// inside, with a line under it (the window needs 5 rows or more).
enum class Title : int { IN_FRAME = 0, OWN_LINE = 1 };

constexpr int window_style(Border border, Shadow shadow = Shadow::NONE, Title title = Title::IN_FRAME) {
    return 100 * static_cast<int>(title) + 10 * static_cast<int>(shadow) + static_cast<int>(border);
}
static_assert(window_style(Border::DOUBLE, Shadow::BOTTOM_RIGHT, Title::OWN_LINE) == 112);
static_assert(window_style(Border::SINGLE, Shadow::NONE, Title::OWN_LINE) == 101);
static_assert(window_style(Border::NONE, Shadow::BOTTOM_RIGHT) == 10);

// ---- how SCRLWIND ended: the code it leaves in its result argument
namespace ended_by {
// The exit keys B4SCRL names: "1" to "0" F1 to F10, "E" ESC, "R" ENTER,
// "D" Del, "I" Ins, "X" the edge exit (the list ends when a key would move
// past its first or last item).
constexpr int function_key(int n) { return n; }   // F1 to F10: 1 to 10
inline constexpr int ENTER = 13;
inline constexpr int ESC = 27;
// With the edge exit:
inline constexpr int PGUP = 11;
inline constexpr int PGDN = 12;
inline constexpr int UP_AT_TOP = 16;
inline constexpr int DOWN_AT_BOTTOM = 19;
inline constexpr int HOME = 30;
inline constexpr int END = 35;
// Ins and Del as exit keys; with the edge exit, a mark set or taken off.
inline constexpr int INS = 40;
inline constexpr int DEL = 45;
inline constexpr int MARK_SET = 50;
inline constexpr int MARK_TAKEN_OFF = 55;
}  // namespace ended_by

}  // namespace tk
