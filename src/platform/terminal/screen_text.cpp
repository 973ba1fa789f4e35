#include "platform/terminal/screen_text.h"

#include "platform/cp437.h"

namespace plat::term {

std::string screen_as_text(const CellBuffer& screen, bool utf8) {
    std::string out;
    for (int r = 1; r <= CellBuffer::ROWS; ++r) {
        int last = CellBuffer::COLS;
        while (last >= 1 && (screen.at(r, last).ch == ' ' || screen.at(r, last).ch == 0 ||
                             screen.at(r, last).ch == 255))
            --last;
        for (int c = 1; c <= last; ++c) {
            const uint8_t ch = screen.at(r, c).ch;
            if (utf8) out += cp437_to_utf8(ch);
            else out += cp437_to_ascii(ch);
        }
        out += '\n';
    }
    return out;
}

std::vector<std::string> small_terminal_notice(int rows, int cols) {
    std::vector<std::string> lines = {
        "The Telvix needs a terminal",
        "of at least 80 x 25.",
        "This one is " + std::to_string(cols) + " x " + std::to_string(rows) + ":",
        "please make it larger.",
    };
    if (cols < 1) cols = 1;
    for (auto& l : lines)
        if (static_cast<int>(l.size()) > cols) l.resize(cols);
    if (rows >= 1 && static_cast<int>(lines.size()) > rows) lines.resize(rows);
    return lines;
}

}  // namespace plat::term
