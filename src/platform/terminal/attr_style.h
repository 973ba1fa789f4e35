// How a PC colour attribute (foreground 0-15 + 16 x background 0-7 + 128
// blink) is shown on a terminal of a given colour depth. Pure: no curses.
#pragma once

#include <cstdint>

namespace plat::term {

// The PC colour order is blue, green, red in bits 0-2; ANSI has red, green,
// blue. So red and blue swap: PC 1 (blue) is ANSI 4, PC 4 (red) is ANSI 1,
// PC 6 (brown) is ANSI 3 (yellow), PC 3 (cyan) is ANSI 6.
constexpr int pc_to_ansi(int pc) {
    return (pc & 8) | (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2);
}
constexpr int ansi_to_pc(int ansi) { return pc_to_ansi(ansi); }   // the swap is its own inverse

enum class Depth {
    Mono,      // no colours (or too few colour pairs): attributes only
    Eight,     // 8 colours: bright foregrounds become bold
    Sixteen,   // 16 colours or more: bright foregrounds are the bright colours
};

struct TermStyle {
    int fg = -1;           // ANSI colour index, -1 for none (Mono)
    int bg = -1;
    int pair = 0;          // the colour pair this style draws with (unused for Mono)
    bool bold = false;
    bool blink = false;
    bool underline = false;
    bool reverse = false;
    bool dim = false;
    bool operator==(const TermStyle&) const = default;
};

// The colour pair of an ANSI foreground/background: fg x 8 + bg, so that
// 8-colour terminals with their 64 pairs have room for all. Pair 0 (black on
// black) is set through the terminal's default colours.
constexpr int pairs_needed(Depth d) { return d == Depth::Sixteen ? 128 : d == Depth::Eight ? 64 : 0; }
constexpr int pair_of(int ansi_fg, int ansi_bg) { return ansi_fg * 8 + ansi_bg; }

// The depth to use on a terminal with these capabilities.
Depth depth_for(bool has_colours, int colours, int colour_pairs);

// The style of one attribute byte.
//  Sixteen: fg = ANSI of the full foreground 0-15, bg = ANSI of the background.
//  Eight:   fg = ANSI of foreground & 7, bold when foreground >= 8.
//  Mono:    light grey background -> reverse; foreground 8 -> dim; other
//           bright foregrounds -> bold; foreground 1 (blue) on black ->
//           underline (as on the monochrome adapter).
// Blink (bit 7) is blink at every depth.
TermStyle style_for(uint8_t attr, Depth depth);

}  // namespace plat::term
