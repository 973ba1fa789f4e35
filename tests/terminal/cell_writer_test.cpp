// The bytes of a screen update: only changed cells, the shortest moves,
// colours only when they change, a hidden cursor left alone; and, on random
// screens, bytes that an ANSI terminal turns into exactly the new screen.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <tuple>
#include <vector>
#include <string>

#include "platform/cp437.h"
#include "platform/terminal/cell_writer.h"
#include "text/codec.h"

namespace {

using plat::Cell;
using plat::CellBuffer;
using plat::term::CellWriter;
using plat::term::Depth;
using plat::term::TermStyle;

CellBuffer blank(uint8_t attr = 0x1F) {
    CellBuffer b;
    for (Cell& c : b.cells) c = Cell{' ', attr};
    b.cursor_visible = false;
    return b;
}

// A writer that already shows `start` (its first update is the full redraw).
CellWriter showing(const CellBuffer& start) {
    CellWriter w(plat::term::ansi_caps(), Depth::Sixteen);
    w.update(start);
    return w;
}

struct Step {
    const char* what;
    std::vector<std::tuple<int, int, uint8_t, uint8_t>> cells;   // row, col (1-based), char, attr
    int cursor_row, cursor_col;
    bool cursor_visible;
    std::string want;
};

// One screen after the other from a blank white-on-blue screen; each step's
// bytes are the least a terminal needs for it.
TEST(CellWriter, EachUpdateSendsTheLeastItsChangesNeed) {
    const Step steps[] = {
        {"one cell, the cursor hidden", {{25, 76, '5', 0x1F}}, 1, 1, false, "\x1b[25;76H5"},
        {"a cell two to the right: the one between is written again", {{25, 78, '7', 0x1F}}, 1, 1, false, " 7"},
        {"far back on the row: the column", {{25, 3, 'a', 0x1F}}, 1, 1, false, "\x1b[3Ga"},
        {"two back: backspaces", {{25, 2, 'b', 0x1F}}, 1, 1, false, "\b\bb"},
        {"only the foreground changes", {{25, 3, 'a', 0x1E}}, 1, 1, false, "\x1b[93ma"},
        {"and back", {{25, 3, 'a', 0x1F}}, 1, 1, false, "\b\x1b[97ma"},
        {"nothing changes, the hidden cursor moves", {}, 9, 9, false, ""},
        {"the cursor is shown where it is", {}, 25, 4, true, ""},
        {"the shown cursor moves on its row", {}, 25, 10, true, "\x1b[6C"},
        {"blink goes on with the pen", {{1, 1, 'x', 0x9F}}, 1, 1, false, "\x1b[1;1H\x1b[5mx"},
        {"blink off: the attributes are reset, the colours set again", {{1, 2, 'y', 0x1F}}, 1, 1, false,
         "\x1b[0;97;44my"},
        {"both colours change: one sequence", {{1, 3, 'z', 0x4E}}, 1, 1, false, "\x1b[93;41mz"},
    };
    CellBuffer screen = blank();
    CellWriter w = showing(screen);
    for (const Step& s : steps) {
        for (auto [r, c, ch, attr] : s.cells) screen.at(r, c) = Cell{ch, attr};
        screen.cursor_row = s.cursor_row;
        screen.cursor_col = s.cursor_col;
        screen.cursor_visible = s.cursor_visible;
        EXPECT_EQ(w.update(screen), s.want) << s.what;
    }
}

TEST(CellWriter, ForgettingDrawsEverythingAgain) {
    CellBuffer screen = blank();
    CellWriter w = showing(screen);
    EXPECT_EQ(w.update(screen), "");
    w.forget();
    const std::string again = w.update(screen);
    EXPECT_EQ(again.rfind("\x1b[H\x1b[2J", 0), 0u);
    EXPECT_GE(again.size(), 2000u);
}

// A wide character goes out once for its two cells, and the cursor is two
// columns on after it; one whose other half has been written over (or a
// right half alone) goes out as a blank, so nothing after it moves.
TEST(CellWriter, WideCharactersGoOutWholeOrAsBlanks) {
    CellBuffer screen = blank();
    CellWriter w = showing(screen);
    screen.at(3, 10) = Cell{U'中', 0x1F};
    screen.at(3, 11) = Cell{plat::RIGHT_HALF, 0x1F};
    screen.at(3, 12) = Cell{'x', 0x1F};
    screen.at(3, 13) = Cell{U'e', 0x1F, 0x0301};   // a letter and its mark: one cell
    screen.at(3, 14) = Cell{'y', 0x1F};
    EXPECT_EQ(w.update(screen), "\x1b[3;10H中xe\u0301y");
    // The frame drawn over the right half: the left half becomes a blank.
    screen.at(3, 11) = Cell{U'│', 0x1F};
    EXPECT_EQ(w.update(screen), "\b\b\b\b\b \u2502");
    // A right half with nothing before it.
    screen.at(5, 1) = Cell{plat::RIGHT_HALF, 0x1F};
    EXPECT_EQ(w.update(screen), "");
    // In the last column there is no room for the second half.
    screen.at(7, 80) = Cell{U'中', 0x1F};
    EXPECT_EQ(w.update(screen), "");
}

// What curses is given outside UTF-8: the changed cells, each once, in
// screen order, all of them when what is shown is not known.
TEST(ShownCells, OnlyTheChangedCellsInScreenOrder) {
    struct Change { int row, col; char32_t ch; bool operator==(const Change&) const = default; };
    plat::term::ShownCells shown;
    auto change_to = [&](const CellBuffer& screen) {
        std::vector<Change> got;
        shown.change_to(screen, [&](int r, int c, const Cell& cell) { got.push_back({r, c, cell.ch}); });
        return got;
    };
    CellBuffer screen = blank();
    EXPECT_FALSE(shown.known());
    std::vector<Change> all = change_to(screen);
    ASSERT_EQ(all.size(), 2000u);
    EXPECT_EQ(all[81], (Change{1, 1, ' '}));
    EXPECT_EQ(all.back(), (Change{24, 79, ' '}));
    EXPECT_TRUE(shown.known());
    EXPECT_EQ(change_to(screen), std::vector<Change>{});
    screen.at(25, 80) = Cell{'z', 0x1F};
    screen.at(1, 1) = Cell{'a', 0x1F};
    screen.at(2, 1).attr = 0x4E;   // a colour alone is a change too
    screen.cursor_row = 9;         // the cursor is none
    EXPECT_EQ(change_to(screen), (std::vector<Change>{{0, 0, 'a'}, {1, 0, ' '}, {24, 79, 'z'}}));
    EXPECT_EQ(change_to(screen), std::vector<Change>{});
    shown.forget();
    EXPECT_EQ(change_to(screen).size(), 2000u);
}

TEST(CellWriter, TheCursorIsShownOnlyWhenVisibleAndOnTheScreen) {
    struct Case { int row, col; bool visible, shown; };
    const Case cases[] = {
        {1, 1, true, true},    {25, 80, true, true},  {12, 40, false, false},
        {0, 1, true, false},   {26, 1, true, false},  {1, 0, true, false}, {1, 81, true, false},
    };
    for (const Case& c : cases) {
        CellBuffer b = blank();
        b.cursor_row = c.row;
        b.cursor_col = c.col;
        b.cursor_visible = c.visible;
        EXPECT_EQ(plat::term::cursor_shown(b), c.shown) << c.row << "," << c.col << " " << c.visible;
    }
}

// ------------------------------------------------------------ an ANSI terminal

struct Term {
    struct Shown {
        char32_t ch = U'?';
        TermStyle style;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> cells = std::vector<Shown>(2000);
    int row = 0, col = 0;   // col 80: past the last column, waiting to wrap
    TermStyle pen;
    std::string fault;

    void sgr(int n) {
        if (n == 0) {
            pen = TermStyle{};
            pen.fg = pen.bg = -2;
        } else if (n == 1) pen.bold = true;
        else if (n == 2) pen.dim = true;
        else if (n == 4) pen.underline = true;
        else if (n == 5) pen.blink = true;
        else if (n == 7) pen.reverse = true;
        else if (n >= 30 && n <= 37) pen.fg = n - 30;
        else if (n >= 90 && n <= 97) pen.fg = n - 90 + 8;
        else if (n >= 40 && n <= 47) pen.bg = n - 40;
        else if (n >= 100 && n <= 107) pen.bg = n - 100 + 8;
        else fault = "unknown SGR " + std::to_string(n);
    }
    void relative(int to) {
        if (col >= 80) fault = "a relative move from past the last column";
        col = to;
    }
    void feed(const std::string& b) {
        for (size_t i = 0; i < b.size() && fault.empty();) {
            const unsigned char c = static_cast<unsigned char>(b[i]);
            if (c == 0x1b) {
                if (b[i + 1] != '[') {
                    fault = "not a CSI";
                    return;
                }
                size_t j = i + 2;
                std::vector<int> args{0};
                while (j < b.size() && (std::isdigit(static_cast<unsigned char>(b[j])) || b[j] == ';')) {
                    if (b[j] == ';') args.push_back(0);
                    else args.back() = args.back() * 10 + (b[j] - '0');
                    ++j;
                }
                const char f = b[j];
                auto a = [&](size_t k, int d) { return k < args.size() && args[k] ? args[k] : d; };
                if (f == 'H') {
                    row = a(0, 1) - 1;
                    col = a(1, 1) - 1;
                } else if (f == 'G') col = a(0, 1) - 1;
                else if (f == 'd') row = a(0, 1) - 1;
                else if (f == 'C') relative(col + a(0, 1));
                else if (f == 'J') for (Shown& s : cells) s = Shown{U' ', TermStyle{-2, -2}};
                else if (f == 'm') for (int n : args) sgr(n);
                else fault = std::string("unknown CSI ") + f;
                i = j + 1;
            } else if (c == '\r') {
                col = 0;
                ++i;
            } else if (c == '\b') {
                relative(col - 1);
                ++i;
            } else if (c < 0x20) {
                fault = "control byte";
                return;
            } else {
                size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
                char32_t cp = len == 1 ? c : c & (0x3F >> (len - 1));
                for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(b[i + k]) & 0x3F);
                if (col >= 80 || row >= 25 || col < 0 || row < 0) {
                    fault = "a glyph outside the screen";
                    return;
                }
                cells[static_cast<size_t>(row * 80 + col)] = Shown{cp, pen};
                ++col;   // at 80 it waits to wrap
                i += len;
            }
        }
    }
};

TEST(CellWriter, RandomUpdatesBecomeExactlyTheNewScreen) {
    std::mt19937 rng(4711);
    const uint8_t chars[] = {' ', 'a', 'Z', '0', 0xB3, 0xC4, 0xDB, 0xB0};
    const uint8_t attrs[] = {0x1F, 0x17, 0x70, 0x4E, 0x9F, 0x07, 0x00};
    CellBuffer screen = blank();
    CellWriter w(plat::term::ansi_caps(), Depth::Sixteen);
    Term t;
    for (int round = 0; round < 300; ++round) {
        const int changes = round % 7 == 0 ? 400 : static_cast<int>(rng() % 12);
        for (int k = 0; k < changes; ++k) {
            // Changes cluster on a few rows, as the program's do.
            const int r = 1 + static_cast<int>(rng() % 4) * 8;
            const int c = 1 + static_cast<int>(rng() % 80);
            screen.at(r, c) = Cell{text::cp437_cell(chars[rng() % 8]), attrs[rng() % 7]};
        }
        screen.cursor_visible = rng() % 2;
        screen.cursor_row = 1 + static_cast<int>(rng() % 25);
        screen.cursor_col = 1 + static_cast<int>(rng() % 80);
        if (round == 150) w.forget();
        const std::string bytes = w.update(screen);
        t.feed(bytes);
        ASSERT_EQ(t.fault, "") << "round " << round;
        // One SGR sequence for each change of the pen, never two in a row.
        for (size_t at = bytes.find("m\x1b["); at != std::string::npos; at = bytes.find("m\x1b[", at + 1)) {
            size_t start = bytes.rfind("\x1b[", at);
            const bool sgr_before = start != std::string::npos &&
                                    bytes.find_first_not_of("0123456789;", start + 2) == at;
            size_t end = bytes.find_first_not_of("0123456789;", at + 3);
            ASSERT_FALSE(sgr_before && end != std::string::npos && bytes[end] == 'm') << "round " << round;
        }
        for (int i = 0; i < 2000; ++i) {
            const Cell& want = screen.cells[static_cast<size_t>(i)];
            const Term::Shown got = t.cells[static_cast<size_t>(i)];
            ASSERT_EQ(got.ch, want.ch) << "round " << round << " cell " << i;
            const TermStyle st = plat::term::style_for(want.attr, Depth::Sixteen);
            ASSERT_TRUE(got.style.fg == st.fg && got.style.bg == st.bg && got.style.blink == st.blink &&
                        got.style.bold == st.bold)
                << "round " << round << " cell " << i;
        }
        if (screen.cursor_visible) {
            ASSERT_EQ(t.row, screen.cursor_row - 1) << round;
            ASSERT_EQ(t.col, screen.cursor_col - 1) << round;
        }
    }
}

// A terminal whose sgr0 also chooses the character set, as xterm's does:
// that choice goes first, the attributes and colours follow as one sequence.
TEST(CellWriter, ThePenChangesInOneSequenceWhateverTheTerminalsOwnAre) {
    plat::term::Caps caps = plat::term::ansi_caps();
    caps.sgr0 = "\x1b(B\x1b[m";
    CellWriter w(caps, Depth::Sixteen);
    CellBuffer screen = blank(0x9F);   // blinking white on blue
    const std::string first = w.update(screen);
    EXPECT_EQ(first.substr(0, 23), "\x1b[H\x1b[2J\x1b(B\x1b[0;5;97;44m ") << first.substr(0, 23);
    screen.at(1, 2) = Cell{'k', 0x70};   // black on light grey, no blink: reset and both colours
    EXPECT_EQ(w.update(screen), "\x1b[1;2H\x1b(B\x1b[0;30;47mk");
}

}  // namespace
