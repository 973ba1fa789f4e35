// The title image file TELVIX21.BSV: a 7-byte header (the marker 0xFD, two
// 16-bit words that are not used, the picture's length N, all little-endian)
// and N bytes of character/attribute pairs, cell after cell from row 1,
// column 1, as the 80x25 text screen is laid out. Shared by the program,
// which paints it, and the generator tool, which writes it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ports.h"
#include "text/codec.h"

namespace app::title {

constexpr uint8_t MARKER = 0xFD;
constexpr size_t HEADER = 7;
constexpr size_t SCREEN_BYTES = plat::CellBuffer::ROWS * plat::CellBuffer::COLS * 2;   // 4000

// The picture's length N from the header.
inline size_t declared_length(std::string_view file) {
    return static_cast<uint8_t>(file[5]) | (static_cast<size_t>(static_cast<uint8_t>(file[6])) << 8);
}

// Copies the picture into the screen cells. A wrong marker, a short header or
// a file shorter than its header says is a failure of the load. A length
// beyond one screen is cut to the screen: nothing lands outside the 80x25
// cells.
// whole_size is the file's length, of which file may hold only the first
// bytes, up to the last cell shown.
inline void paint(std::string_view file, plat::CellBuffer& screen, size_t whole_size) {
    if (file.size() < HEADER || static_cast<uint8_t>(file[0]) != MARKER)
        throw plat::Failure("bad file format");
    const size_t n = declared_length(file);
    if (whole_size < HEADER + n || file.size() < HEADER + std::min(n, SCREEN_BYTES))
        throw plat::Failure("input past end of file");
    const size_t shown = std::min(n, SCREEN_BYTES);
    for (size_t i = 0; i < shown; ++i) {
        plat::Cell& cell = screen.cells[i / 2];
        const auto byte = static_cast<uint8_t>(file[HEADER + i]);
        if (i % 2 == 0)
            cell.ch = text::cp437_cell(byte);
        else
            cell.attr = byte;
    }
}

inline void paint(std::string_view file, plat::CellBuffer& screen) { paint(file, screen, file.size()); }

// Reads of the file only what paint() shows: the header and one screen's
// cells. A picture said to be longer than a screen is checked to be there
// by reading past the cells shown up to its end, not beyond.
inline void paint_from(plat::FilePort::Reader& file, plat::CellBuffer& screen) {
    std::string head(HEADER + SCREEN_BYTES, '\0');
    size_t got = 0;
    while (got < head.size()) {
        const size_t n = file.read(head.data() + got, head.size() - got);
        if (n == 0) break;
        got += n;
    }
    head.resize(got);
    size_t whole = got;
    if (got == HEADER + SCREEN_BYTES) {
        const size_t want = got >= HEADER ? HEADER + declared_length(head) : 0;
        char rest[4096];
        while (whole < want) {
            const size_t n = file.read(rest, std::min(sizeof rest, want - whole));
            if (n == 0) break;
            whole += n;
        }
    }
    paint(head, screen, whole);
}

// A whole screen as a title image file (segment B800, offset 0, N = 4000).
inline std::string build(const plat::CellBuffer& screen) {
    std::string out;
    out.reserve(HEADER + SCREEN_BYTES);
    out.push_back(static_cast<char>(MARKER));
    out.push_back('\x00');
    out.push_back('\xB8');
    out.push_back('\x00');
    out.push_back('\x00');
    out.push_back(static_cast<char>(SCREEN_BYTES & 0xFF));
    out.push_back(static_cast<char>(SCREEN_BYTES >> 8));
    for (const plat::Cell& c : screen.cells) {
        out.push_back(static_cast<char>(text::cell_cp437(c.ch)));
        out.push_back(static_cast<char>(c.attr));
    }
    return out;
}

}  // namespace app::title
