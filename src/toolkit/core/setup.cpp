// The toolkit's state and its set-up calls.
#include <cctype>
#include <vector>

#include "toolkit/core/internal.h"

namespace tk {

State& S() {
    static State state;
    return state;
}

namespace {

// A local static is built on first use, so on_reset works from static initialisers in other files
// whatever order they run in.
std::vector<void (*)()>& clearers() {
    static std::vector<void (*)()> list;
    return list;
}

}  // namespace

bool on_reset(void (*clear)()) {
    clearers().push_back(clear);
    return true;
}

void reset() {
    S() = State{};
    for (void (*clear)() : clearers()) clear();
}

int DISPLAYTYPE() {
    State& s = S();
    plat::DisplayPort* d = plat::platform().display;
    s.colour = d ? d->has_colour() : true;
    s.display_segment = s.colour ? 0xB800 : 0xB000;
    return s.display_segment;
}

void SETWIND(int fastwrite, int sound, int shadowattr) {
    State& s = S();
    // The window table is emptied only on the first call; later calls change the sound, shadow and
    // similar settings while open windows keep their slots.
    if (!s.initialised) {
        WINDMGMNT(0, -1);
        s.initialised = 1;
        DISPLAYTYPE();
        s.current_window = -1;
        s.info_row = 0;
    }
    s.sound = sound;
    s.fastwrite = fastwrite;   // cells are always stored at once here
    s.shadow_colour = shadowattr & 0x7F;
    s.first_cell_colour = 0;
}

void MOUSEON(int mode) { S().mouse_mode = mode >= 0 && mode <= 2 ? mode : 1; }

void MBUTTONS(int leftkey, int rightkey) {
    S().left_key = leftkey & 0xFF;
    S().right_key = rightkey & 0xFF;
}

void INPTINIT(int datefmt, int decimalflag, const std::string& exits) {
    State& s = S();
    s.date_format = datefmt >= 1 && datefmt <= 5 ? datefmt : 1;
    s.decimal_char = decimalflag != 0 ? '.' : ',';
    // Each letter's place in the list is its bit: "RU" gives 1 + 2048 = 2049. R is bit 0, which
    // alone decides enter_ends.
    s.single_exit_set = CODEW(exits, "R1234567890UDE");
    s.enter_ends = s.single_exit_set & 1;
}

// Order and repeats in code don't matter, its case is folded, and characters not in letters are
// ignored. Any alphabetic entry in letters must be upper case to match.
int CODEW(const std::string& code, const std::string& letters) {
    int set = 0;
    for (unsigned char c : code) {
        const size_t p = letters.find(static_cast<char>(std::toupper(c)));
        if (p != std::string::npos && p < 16) set |= 1 << p;
    }
    return set;
}

}  // namespace tk
