// The editable text form of the title image: colour keys, 25 lines of
// characters (their code page 437 glyphs in UTF-8) and 25 lines of colour
// keys, one per cell. See data/telvix21.txt for the layout.
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/ports.h"
#include "text/codec.h"

namespace bsvgen {

// Parses the text form in one pass from top to bottom and reports the first mistake as a FormError
// with its line number. The text is split into lines; parse then walks one index through the
// colour keys, the [screen] rows and the [colours] rows, in that order. The keys have to come
// first because the colour rows are looked up in the table they fill. The helpers in detail do the
// splitting, the UTF-8 decoding and the number check.
struct FormError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace detail {

// Empty lines are kept, so an index plus 1 is the line number in the file. A newline at the very
// end adds no further line: "a\n\nb\n" gives "a", "" and "b".
inline std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
        start = end + 1;
    }
    return out;
}

[[noreturn]] inline void fail(size_t line_no, const std::string& what) {
    throw FormError("line " + std::to_string(line_no) + ": " + what);
}

// The code points of one UTF-8 line; a malformed sequence is an error.
inline std::vector<char32_t> code_points(const std::string& s, size_t line_no) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many bytes follow; -1 marks one that cannot start a sequence,
        // such as a stray continuation byte.
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        // Checked before the loop below reads ahead, so a sequence cut off by the end of the line
        // is not read past it.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size())
            fail(line_no, "malformed UTF-8");
        char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) fail(line_no, "malformed UTF-8");
            // Each continuation byte adds six bits. C3 A9 gives 3 from the lead byte, then 3 * 64
            // + 0x29 = 233, which is U+00E9.
            cp = (cp << 6) | (c & 0x3F);
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

inline int parse_attribute(const std::string& text, size_t line_no) {
    // Three digits at most keep the sum below 1000, so it cannot overflow before the range test.
    if (text.empty() || text.size() > 3) fail(line_no, "attribute must be 0-255");
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') fail(line_no, "attribute must be 0-255");
        v = v * 10 + (c - '0');
    }
    if (v > 255) fail(line_no, "attribute must be 0-255");
    return v;
}

}  // namespace detail

// Reads the text form into a screen of cells. Throws FormError with the line
// number on anything it cannot take.
inline plat::CellBuffer parse(std::string_view text) {
    using namespace detail;
    constexpr int ROWS = plat::CellBuffer::ROWS;
    constexpr int COLS = plat::CellBuffer::COLS;
    const std::vector<std::string> lines = lines_of(text);
    std::array<int, 256> colour{};
    // 0 is a valid attribute, so -1 marks a key that has not been defined.
    colour.fill(-1);
    plat::CellBuffer screen;
    size_t i = 0;

    // colour keys up to [screen]
    for (; i < lines.size() && lines[i] != "[screen]"; ++i) {
        const std::string& l = lines[i];
        if (l.empty() || l[0] == '#') continue;
        // In "colour X 31" the key is at index 7, the blank at 8 and the number from 9 on, so the
        // shortest line has 10 characters. The length is tested before l[8] is read.
        if (l.rfind("colour ", 0) != 0 || l.size() < 10 || l[8] != ' ')
            fail(i + 1, "expected \"colour KEY ATTRIBUTE\" or [screen]");
        const auto key = static_cast<unsigned char>(l[7]);
        if (key <= ' ' || key >= 127) fail(i + 1, "a colour key is one printable ASCII character");
        // A key given twice keeps the later attribute.
        colour[key] = parse_attribute(l.substr(9), i + 1);
    }
    if (i == lines.size()) throw FormError("no [screen] part");
    ++i;

    for (int r = 1; r <= ROWS; ++r, ++i) {
        // An early [colours] is caught here, otherwise it would be taken for a row of the picture.
        // An empty line is a valid row of blanks.
        if (i >= lines.size() || lines[i] == "[colours]") fail(i + 1, "[screen] needs 25 lines");
        const std::vector<char32_t> cps = code_points(lines[i], i + 1);
        if (cps.size() > static_cast<size_t>(COLS)) fail(i + 1, "more than 80 characters");
        for (int c = 1; c <= COLS; ++c) {
            // Columns past the end of a short line stay blank, so trailing spaces may be left out
            // of the file.
            int byte = ' ';
            if (static_cast<size_t>(c) <= cps.size()) {
                byte = plat::unicode_to_cp437(cps[static_cast<size_t>(c - 1)]);
                if (byte < 0) fail(i + 1, "column " + std::to_string(c) + ": no such character in code page 437");
            }
            screen.at(r, c).ch = text::cp437_cell(static_cast<uint8_t>(byte));
        }
    }

    if (i >= lines.size() || lines[i] != "[colours]") fail(i + 1, "expected [colours]");
    ++i;
    for (int r = 1; r <= ROWS; ++r, ++i) {
        if (i >= lines.size()) fail(i + 1, "[colours] needs 25 lines");
        const std::string& l = lines[i];
        // Colour rows are not padded: each cell needs a key. Keys are ASCII, so the length in
        // bytes is the number of keys.
        if (l.size() != static_cast<size_t>(COLS)) fail(i + 1, "a colour line has exactly 80 keys");
        for (int c = 1; c <= COLS; ++c) {
            // The unsigned cast keeps the index within 0-255; a byte above ASCII finds -1 and is
            // refused as unknown.
            const int a = colour[static_cast<unsigned char>(l[static_cast<size_t>(c - 1)])];
            if (a < 0) fail(i + 1, "column " + std::to_string(c) + ": unknown colour key");
            screen.at(r, c).attr = static_cast<uint8_t>(a);
        }
    }
    for (; i < lines.size(); ++i)
        if (!lines[i].empty()) fail(i + 1, "text after the 25 colour lines");
    return screen;
}

}  // namespace bsvgen
