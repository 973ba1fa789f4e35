// The set-up calls, the code-letter sets and the plain console.
#include "core_fixture.h"
#include "text/codec.h"

namespace core_test {
namespace {

using tk::S;

// Checks the toolkit's settings and its plain console by calling one routine and then reading the
// shared state S() or the headless screen. The Core fixture has already run reset and SETWIND
// before each fixture test, so cases about a first SETWIND blank S() themselves. Set-up cases
// compare stored fields, the Codew cases need no fixture because they only turn letters into bits,
// and the console cases look at cells, cursor, wait counts and bells. The last test runs without a
// headless platform, on an empty set of ports.
class Setup : public Core {};

TEST_F(Setup, FirstSetwindBringsTheToolkitToLife) {
    // The fixture's own SETWIND has already set this state up, so it is blanked to make the next
    // call a first one again.
    S() = tk::State{};
    tk::SETWIND(1, 0, 8);
    EXPECT_EQ(S().initialised, 1);
    EXPECT_EQ(S().current_window, -1);
    EXPECT_EQ(S().info_row, 0);
    EXPECT_EQ(S().shadow_colour, 8);
    EXPECT_EQ(S().sound, 0);
    EXPECT_EQ(S().fastwrite, 1);
    // More slots start free than a plain MAKEWIND may use: winderr_test.cpp has window 21 refused
    // without a caller context and made with one.
    for (int w = 1; w <= 25; ++w) EXPECT_EQ(tk::WAVAIL(w), 1);
}

// What one test leaves behind is gone for the next: windows, the screen,
// the console's attribute, the info line.
TEST_F(Setup, ResetLeavesNothingOfTheLastUse) {
    tk::MAKEWIND(3, "", 5, 5, 20, 5, 31, 2);
    tk::INFOLINE(25, 1, 80, 112);
    tk::PRINTINFO("left over");
    tk::console::color(79);
    // Proves there is something to leave behind; without it the checks after reset could pass on a
    // window that was never made.
    ASSERT_EQ(tk::WAVAIL(3), 0);

    tk::reset();
    EXPECT_EQ(S().initialised, 0);
    EXPECT_EQ(tk::console::current_color(), 7);
    for (const plat::Cell& c : scr().cells) ASSERT_EQ(c, plat::Cell{}) << "the screen kept a cell";
    tk::SETWIND(1, 0, 8);
    EXPECT_EQ(tk::WAVAIL(3), 1) << "window 3 is still taken";
    EXPECT_EQ(S().info_row, 0);
    tk::MAKEWIND(3, "", 5, 5, 20, 5, 31, 2);   // made again, not refused as taken
    EXPECT_EQ(tk::WAVAIL(3), 0);
}

TEST_F(Setup, LaterSetwindChangesOnlyTheSettings) {
    tk::MAKEWIND(1, "", 2, 2, 10, 5, 31, 11);
    tk::INFOLINE(25, 1, 80, 31);
    const std::vector<plat::Cell> saved = S().saved[1];
    // A value other than 0 has to be here first, or the check that SETWIND clears it would prove
    // nothing.
    S().first_cell_colour = 78;
    tk::SETWIND(1, 2, 200);
    EXPECT_EQ(S().sound, 2);
    // 200 is stored as 72, which is 200 - 128: the top bit does not reach the shadow colour.
    EXPECT_EQ(S().shadow_colour, 72);
    EXPECT_EQ(S().first_cell_colour, 0);
    EXPECT_EQ(S().current_window, 1);
    EXPECT_EQ(tk::WAVAIL(1), 0);
    EXPECT_EQ(S().saved[1], saved);
    EXPECT_EQ(S().info_row, 25);
    // With no active window this would raise a fatal error and throw, so simply returning shows
    // that window 1 can still be written to.
    tk::PRINTW("still", 1, 1);
}

TEST_F(Setup, DisplayKindGivesTheSegment) {
    for (bool colour : {true, false}) {
        // The display must change before SETWIND runs on the blank state, because that call is
        // what fills in the segment and the colour flag.
        h.display.colour = colour;
        S() = tk::State{};
        tk::SETWIND(1, 0, 8);
        EXPECT_EQ(S().display_segment, colour ? 0xB800 : 0xB000);
        EXPECT_EQ(S().colour, colour);
        EXPECT_EQ(tk::DISPLAYTYPE(), colour ? 0xB800 : 0xB000);
    }
}

TEST_F(Setup, MouseModeAndButtons) {
    // 0 and 2 are kept as they are; the other values tried, negative ones included, become 1.
    const std::pair<int, int> modes[] = {{0, 0}, {1, 1}, {2, 2}, {5, 1}, {-1, 1}, {3, 1}};
    for (const auto& [mode, stored] : modes) {
        tk::MOUSEON(mode);
        EXPECT_EQ(S().mouse_mode, stored) << mode;
    }
    // Only the low 8 bits are kept: 269 is 256 + 13 and gives 13, and 27 + 768 gives 27.
    tk::MBUTTONS(269, 27 + 256 * 3);
    EXPECT_EQ(S().left_key, 13);
    EXPECT_EQ(S().right_key, 27);
}

TEST_F(Setup, InputOptions) {
    // The last four fields are the expected results. Date formats 0 and 7 fall back to 1, while 1,
    // 3 and 5 stay. A decimal argument of 0 gives a comma and a nonzero one, even -1, a point. In
    // the exit set R is bit 0, the digits 1 and 2 are bits 1 and 2, U is 11, D is 12 and E is 13;
    // the unknown x adds nothing. Only an R, in either case, sets enter.
    struct Case {
        int datefmt, decimal;
        const char* exits;
        int fmt, ch, set, enter;
    } cases[] = {
        {1, 1, "ER", 1, '.', (1 << 0) | (1 << 13), 1},
        {7, 0, "", 1, ',', 0, 0},
        {0, 0, "E", 1, ',', 1 << 13, 0},
        {5, 2, "r12", 5, '.', 0b111, 1},
        {3, -1, "UDx", 3, '.', (1 << 11) | (1 << 12), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exits);
        tk::INPTINIT(c.datefmt, c.decimal, c.exits);
        EXPECT_EQ(S().date_format, c.fmt);
        EXPECT_EQ(S().decimal_char, c.ch);
        EXPECT_EQ(S().single_exit_set, c.set);
        EXPECT_EQ(S().enter_ends, c.enter);
    }
}

// A letter's place in the second string, counted from 0, is its bit. For "ER1" the 1 is bit 0, E
// bit 10 and R bit 11: 1 + 1024 + 2048 = 3073. Case, order and repeats make no difference, and
// characters outside the set are skipped. A blank counts like a letter when the set contains one,
// so " 1" gives 1 + 2 = 3.
TEST(Codew, LettersBecomeBits) {
    struct Case {
        const char* code;
        const char* letters;
        int set;
    } cases[] = {
        {"ER1", "1234567890ERDIX", 3073},
        {"E0", "1234567890ERDIX", 1536},
        {"e0", "1234567890ERDIX", 1536},
        {"0E", "1234567890ERDIX", 1536},
        {"EE", "1234567890ERDIX", 1024},
        {"E?#0", "1234567890ERDIX", 1536},
        {"", "1234567890ERDIX", 0},
        {"x", "1234567890ERDIX", 1 << 14},
        {"amslv", "AMSLV", 31},
        {" 1", " 1234567890UDE", 3},
        {"R", "R1234567890UDE", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(tk::CODEW(c.code, c.letters), c.set) << c.code << " in " << c.letters;
}

class Console : public Core {};

TEST_F(Console, ClearFillsWithTheCurrentColour) {
    tk::console::color(31);
    EXPECT_EQ(tk::console::current_color(), 31);
    // Moves the cursor away from the corner so that the return to row 1, column 1 can be seen as
    // the work of cls.
    tk::console::locate(10, 10);
    tk::console::cls();
    for (const auto& c : scr().cells) EXPECT_EQ(c, (plat::Cell{' ', 31}));
    EXPECT_EQ(scr().cursor_row, 1);
    EXPECT_EQ(scr().cursor_col, 1);
}

struct PrintCase {
    int row, col;
    std::string text;
    bool line_end;
    int cursor_row, cursor_col;
};

// On row 25 there is no next row: a full line leaves the cursor at column 80, and a line end only
// takes it back to column 1.
TEST_F(Console, WritingMovesTheCursorAndNeverScrolls) {
    const PrintCase cases[] = {
        {10, 11, "F10=delete    ESC=Quit", true, 11, 1},
        {10, 11, "F10=delete", false, 10, 21},
        {3, 71, "0123456789", false, 4, 1},      // filled its row: stands at the next
        {3, 71, "0123456789", true, 4, 1},       // and the line end does not add a row
        {3, 75, "0123456789", false, 4, 5},      // runs on into the next row
        {24, 1, "", true, 25, 1},
        {25, 1, std::string(80, 'x'), false, 25, 80},
        {25, 5, "end", true, 25, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        scr() = plat::CellBuffer{};
        // Dots in another colour make a stray blank or a missed cell visible. Each row needs its
        // own call, since one APRINT is cut at 80 cells.
        for (int r = 1; r <= 25; ++r) tk::APRINT(std::string(80, '.'), r, 1, 7);
        const plat::CellBuffer before = scr();
        tk::console::print_at(c.row, c.col, 30, c.text, c.line_end);
        EXPECT_EQ(scr().cursor_row, c.cursor_row);
        EXPECT_EQ(scr().cursor_col, c.cursor_col);
        // The text went exactly where it belongs; nothing else changed.
        int p = (c.row - 1) * 80 + (c.col - 1);
        for (int i = 0; i < 2000; ++i) {
            // k is the cell's offset into the text, so text that passes column 80 goes on in the
            // next row. From row 3, column 75, p is 234, and k = 6 is cell 240, the first of row
            // 4.
            const int k = i - p;
            if (k >= 0 && k < static_cast<int>(c.text.size()))
                ASSERT_EQ(scr().cells[i], (plat::Cell{text::cp437_cell(static_cast<uint8_t>(c.text[k])), 30})) << i;
            else
                ASSERT_EQ(scr().cells[i], before.cells[i]) << i;
        }
    }
}

TEST_F(Console, PrintGoesOnFromTheCursorInTheCurrentColour) {
    tk::console::color(127);
    tk::console::locate(5, 1);
    // Leaves the cursor at column 3, so "cd" joins on, and only the line end after "cd" sends "ef"
    // to row 6.
    tk::console::print("ab");
    tk::console::print("cd", true);
    tk::console::print("ef");
    EXPECT_EQ(text(5, 1, 4), "abcd");
    EXPECT_EQ(text(6, 1, 2), "ef");
    EXPECT_EQ(attr(6, 2), 127);
}

// Values out of range are pulled to the nearest edge: 30 becomes 25, 0 becomes 1 and 99 becomes
// 80.
TEST_F(Console, LocateKeepsTheCursorOnTheScreen) {
    tk::console::locate(30, 0);
    EXPECT_EQ(scr().cursor_row, 25);
    EXPECT_EQ(scr().cursor_col, 1);
    tk::console::locate(0, 99);
    EXPECT_EQ(scr().cursor_row, 1);
    EXPECT_EQ(scr().cursor_col, 80);
}

TEST(ConsoleNumber, BlankInTheSignsPlaceAndAfter) {
    const std::pair<long, const char*> cases[] = {{12, " 12 "}, {0, " 0 "}, {-5, "-5 "}, {2400, " 2400 "}};
    for (const auto& [n, s] : cases) EXPECT_EQ(tk::console::number(n), s);
}

TEST_F(Console, KeyPollNeverWaits) {
    const int waits = h.waiter.waits;
    EXPECT_EQ(tk::console::inkey(), 0);
    // Unchanged, the count shows that the 0 came back without any sleep.
    EXPECT_EQ(h.waiter.waits, waits);
    h.input.key(tk::K_F1);
    h.input.key(13);
    EXPECT_EQ(tk::console::inkey(), tk::K_F1);
    EXPECT_EQ(tk::console::inkey(), 13);
    EXPECT_EQ(tk::console::inkey(), 0);
}

// The poll of a wait that ESC stops: the right button is ESC there, once a
// press; the left button and the wheel are nothing; keys come first.
TEST_F(Console, TheStopPollTakesTheRightButtonForEsc) {
    tk::MOUSEON(1);
    h.input.click(1);
    EXPECT_EQ(tk::console::inkey_or_stop_button(), 0) << "the left button";
    h.input.wheel(2);
    EXPECT_EQ(tk::console::inkey_or_stop_button(), 0) << "the wheel";
    // A second look makes sure the two wheel turns were not merely held back for a later poll.
    EXPECT_EQ(tk::console::inkey_or_stop_button(), 0);
    // Key and press are both pending here; the key is given first and the press is kept for the
    // next poll.
    h.input.key('q');
    h.input.click(2);
    EXPECT_EQ(tk::console::inkey_or_stop_button(), 'q');
    EXPECT_EQ(tk::console::inkey_or_stop_button(), tk::K_ESC);
    EXPECT_EQ(tk::console::inkey_or_stop_button(), 0) << "one press is one ESC";
    EXPECT_EQ(tk::console::inkey(), 0) << "the plain poll never read the press";
    // With the mouse off the button is nothing.
    tk::MOUSEON(0);
    h.input.click(2);
    EXPECT_EQ(tk::console::inkey_or_stop_button(), 0);
}

TEST_F(Console, WaitKeyTakesOneKey) {
    const int64_t start = h.clock.monotonic_ms();
    h.input.key_when([&] { return h.clock.monotonic_ms() >= start + 500; }, 'a');
    // Queued behind the awaited key, so finding it afterwards shows that wait_key took one key and
    // no more.
    h.input.key('b');
    tk::console::wait_key();
    EXPECT_GE(h.waiter.waited_ms, 500);
    EXPECT_EQ(tk::console::inkey(), 'b');
}

TEST_F(Console, BellRingsTheDisplay) {
    tk::console::bell();
    tk::console::bell();
    EXPECT_EQ(h.display.bells, 2);
}

TEST_F(Console, IdlePresentsThenWaits) {
    tk::APRINT("shown", 1, 1, 7);
    tk::idle(30);
    // Reads the display's copy, not the buffer APRINT writes to, so it fails if idle waits without
    // presenting.
    EXPECT_EQ(plat::headless::text_at(h.display.shown, 1, 1, 5), "shown");
    EXPECT_EQ(h.waiter.waited_ms, 30);
}

TEST(NoPlatform, MissingPortsAreSkipped) {
    // Takes away display, input and waiter together; the calls below pass by returning.
    plat::platform() = plat::Platform{};
    tk::idle(10);
    tk::console::bell();
    EXPECT_EQ(tk::console::inkey(), 0);
    tk::S() = tk::State{};
    // Sound 1 is chosen because it rings the bell, which makes DOSOUND below reach for the absent
    // display.
    tk::SETWIND(1, 1, 8);
    EXPECT_EQ(tk::S().display_segment, 0xB800);
    tk::DOSOUND();
}

}  // namespace
}  // namespace core_test
