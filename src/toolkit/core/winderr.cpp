// The toolkit's fatal error report: a boxed message in the middle of the
// screen, one key, and the end of the program. Misuse of the toolkit never
// comes back to its caller.
#include <string>

#include "toolkit/core/internal.h"

namespace tk {

namespace {

// Entries 1-73; the error number selects one. Empty ones are told by the
// label alone.
const char* const MESSAGES[74] = {
    "",
    // 1-10: windows
    "WINDOW MEMORY NOT SET", "OUT OF RANGE", "SHADOW WON'T FIT", "WON'T FIT", "BAD BORDER",
    "NOT PRE-MADE BY MAKEWIND", "", "PRE-EXISTS", "", "",
    // 11-20: PRINTW / LINEW
    "", "", "", "", "", "", "", "", "", "",
    // 21-30: pick list
    "ARRAY DIM. ERROR", "ENTRIES < 1", "MIN. WIDTH = 5", "STRING WON'T FIT", "TOO MANY ENTRIES",
    "", "", "", "", "",
    // 31-40: pull-down menu
    "MENUBAR LENGTH/LOCATION", "MENUBAR ITEMS > 10 OR < 2", "EMPTY WINDOW", "", "", "", "", "", "",
    "",
    // 41-50: single-field input
    "FIELD WIDTH", "FIELD CODE", "", "", "", "", "", "", "", "",
    // 51-60: input screen
    "SCREEN NUMBER", "ARRAY DIM. ERROR", "UNDEFINED INPUT SCREEN", "FIELD NUMBER", "SCREEN WIDTH",
    "", "", "", "", "",
    // 61-73: input-screen definition
    "BAD SCREEN #", "SCREEN WIDTH", "EXIT STRING", "INPUT DATA", "MAX. FIELDS > 150", "NO FIELDS",
    "FIELD CODE", "FIELD WIDTH", "FIELD POSITION", "NO ACTIVE FIELDS", "TOTAL RESTRICT > 1023",
    "FIELD RESTRICT > 255", "RESTRICT DIM. ERROR",
};

// The label of a family, with the adjustment some families make to the
// family and sub-numbers.
std::string label_for(int& family, int& sub) {
    const State& s = S();
    switch (family) {
    case 0: return "NO ACTIVE WINDOW";
    case 1: family = 0; sub = 7; return "CAN'T RESAVE WINDOW# 0";
    case 9: family = 0; sub = 9; return "INPUT NOT INITIALIZED";
    case 10: sub = 1; return "PRINTW/LINEW: STRING LENGTH OR LOCATION";
    case 20: return "SCRLWIND:";
    case 30: return "SETPULL:";
    case 40: return "INPTWIND:";
    case 50: return "MULTINPT:";
    case 60: return "SETINPT:";
    case 70:
        family = 0;
        switch (s.caller_context) {
        case 2: return "PULLDOWN:";
        case 3: return "INPTWIND:";
        case 4: return "GETANS:";
        default: return "WINDOW #" + detail::num_text(s.err_window) + ":";
        }
    case 80: family = 0; sub = 12; return "INFO-LINE LOCATION/WIDTH";
    default: return "";
    }
}

// Halves go to the even number.
int half_to_even(int d) {
    int q = d / 2;
    if (d % 2 != 0 && d > 0 && q % 2 != 0) ++q;
    return q;
}

}  // namespace

namespace detail {

std::string num_text(long n) {
    std::string out;
    if (n >= 0) out.push_back(' ');
    out += std::to_string(n);
    return out;
}

}  // namespace detail

void WINDERR(int family) {
    State& s = S();
    console::bell();
    console::text_mode();
    int sub = s.err_sub;
    const std::string label = label_for(family, sub);
    s.err_sub = sub;
    const int n = family + sub;
    const std::string message = n >= 1 && n <= 73 ? MESSAGES[n] : "";
    const std::string line = "ERROR" + detail::num_text(n) + " - " + label;
    const int w = static_cast<int>(line.size() + message.size()) + 5;
    int col = half_to_even(80 - w);
    if (col < 1) col = 1;
    std::string bar;
    for (int i = 0; i < w; ++i) bar += "─";
    console::print_at(12, col, 240, bar);
    console::print_at(13, col, 240, "│ " + line + " " + message + " │");
    console::print_at(14, col, 240, bar);
    if (plat::DisplayPort* d = plat::platform().display) d->present(screen());
    KEYMOUSE();
    plat::end_program(3);
}

void fatal(int family, int sub) {
    S().err_sub = sub;
    WINDERR(family);
}

}  // namespace tk
