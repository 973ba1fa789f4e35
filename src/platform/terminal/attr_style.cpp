/*
 * Maps a PC attribute byte to colours, a colour pair and flags, for the depth that depth_for picks
 * from the terminal's capabilities.
 */
#include "platform/terminal/attr_style.h"

namespace plat::term {

Depth depth_for(bool has_colours, int colours, int colour_pairs) {
    if (!has_colours) return Depth::Mono;
    // Both counts must suffice: 256 colours with only 64 pairs give Eight, since Sixteen uses
    // pairs up to 15 * 8 + 7 = 127.
    if (colours >= 16 && colour_pairs >= pairs_needed(Depth::Sixteen)) return Depth::Sixteen;
    if (colours >= 8 && colour_pairs >= pairs_needed(Depth::Eight)) return Depth::Eight;
    return Depth::Mono;
}

TermStyle style_for(uint8_t attr, Depth depth) {
    const int fg = attr & 15;
    const int bg = (attr >> 4) & 7;
    TermStyle s;
    s.blink = (attr & 128) != 0;
    switch (depth) {
    case Depth::Sixteen:
        s.fg = pc_to_ansi(fg);
        s.bg = pc_to_ansi(bg);
        s.pair = pair_of(s.fg, s.bg);
        break;
    case Depth::Eight:
        s.fg = pc_to_ansi(fg & 7);
        s.bg = pc_to_ansi(bg);
        s.pair = pair_of(s.fg, s.bg);
        s.bold = fg >= 8;
        break;
    case Depth::Mono:
        // Tested before fg == 8, so 0x78 is reverse only, not dim; fg and bg stay -1 in Mono.
        if (bg == 7) {
            s.reverse = true;
            s.bold = fg >= 9;
        } else if (fg == 8) {
            s.dim = true;
        } else {
            s.bold = fg >= 9;
            s.underline = fg == 1 && bg == 0;
        }
        break;
    }
    return s;
}

}  // namespace plat::term
