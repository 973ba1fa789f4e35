// Writing into the current window (PRINTW, LINEW, NEWCOLOR) and the info
// line, the one-line strip whose covered area lives in window slot 25.
#include <algorithm>
#include <string>

#include "text/codec.h"
#include "text/unicode.h"
#include "toolkit/core/internal.h"

namespace tk {

namespace {

void need_window() {
    if (S().current_window < 0) fatal(0, 0);
}

}  // namespace

void PRINTW(const std::string& text, int row, int col) {
    need_window();
    if (!detail::aprintw(text, row, col)) fatal(10, 1);
}

void LINEW(int row, int& linetype) {
    need_window();
    State& s = S();
    if (s.highlight_index == 0 && (row < 1 || row > s.text_height - 2)) fatal(10, 1);
    if (linetype != 0 && linetype != 2) linetype = 1;
    int b = border_type();
    if (b < 0 || b > 2) b = 0;
    const char* g = SEPARATORS + b * 9 + linetype * 3;
    std::string line;
    line.push_back(g[0]);
    if (s.frame_width > 2) line.append(static_cast<size_t>(s.frame_width - 2), g[1]);
    line.push_back(g[2]);
    line = text::cp437_to_utf8(line);
    s.highlight_index = 81;
    detail::aprintw(line, row, 0);
}

void NEWCOLOR(int attr) {
    need_window();
    State& s = S();
    s.text_colour = attr & 0xFF;
    s.rec[s.current_window].text_colour = attr & 0xFF;
}

void INFOLINE(int row, int col, int width, int attr) {
    State& s = S();
    if (s.info_row == 0) {
        // A line of no columns has nothing to show or save: refused like one
        // that does not fit.
        if (row < 1 || row > 25 || col < 1 || width < 1 || col + width > 81) fatal(80, 12);
        s.info_row = row;
        s.info_col = col;
        s.info_width = width;
        try {
            WINDMGMNT(25, 1);
        } catch (...) {
            s.info_row = 0;
            throw;
        }
        s.info_prefix.clear();
    }
    s.info_colour = attr & 0x7F;
}

void PRINTINFO(const std::string& text) {
    State& s = S();
    if (s.info_row == 0) return;
    // The text cut to the line's cells, blanks after it.
    std::string line = text::cut_to_width(s.info_prefix + text, s.info_width);
    line.append(static_cast<size_t>(std::max(0, s.info_width - text::width(line))), ' ');
    APRINT(line, s.info_row, s.info_col, s.info_colour);
}

void RSTRINFO(int release) {
    State& s = S();
    WINDMGMNT(25, 0);
    if (release != 0) {
        WINDMGMNT(25, 2);
        s.info_row = 0;
    }
}

}  // namespace tk
