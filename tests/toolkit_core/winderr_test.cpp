// Every fatal toolkit error: the bell, the exact box on rows 12-14, the wait
// for one key and the end of the program with status 3.
#include "core_fixture.h"

namespace core_test {
namespace {

using tk::S;

// Provokes toolkit errors one at a time and compares the box left on the screen with the expected
// message and column. Each case is a small function handed to the fixture's fatal_box, which
// scripts a key, runs it, catches the ProgramEnded exception and measures the box by its attribute
// 240 on row 13. Most cases share one table; separate tests cover the state before SETWIND, the
// labels chosen by caller_context, and the order of showing, waiting and ending. S() and the
// screen carry over within a test, so loops blank what would disturb the next case.
struct FatalCase {
    const char* what;
    std::function<void()> run;
    std::string line;   // between "│ " and " │"
    int col;
};

class Winderr : public Core {};

// Fixes colour and empty heading so that cases differ only in number, place, size and style. The
// cases show how style is read: a last digit of 3 is a bad border whatever stands before it (3,
// 13, 43, 103), and the tens digit picks the shadow, so 21 fails at the left edge and 41 at the
// top.
void make(int w, int row, int col, int width, int rows, int style) {
    tk::MAKEWIND(w, "", row, col, width, rows, 31, style);
}

TEST_F(Winderr, EachErrorShowsItsBox) {
    // Many cases sit one step beyond a limit. Row 20 with 7 rows would end on row 26, and column
    // 42 with width 40 on column 81. A window at column 71, 10 wide, fits up to column 80, but its
    // shadow does not. The direct calls of fatal show that the printed number is usually the sum
    // of both arguments, 60 and 13 giving 73; the pair 1 and 0 prints 7 instead.
    const FatalCase cases[] = {
        {"no window", [] { tk::PRINTW("x", 1, 1); }, "ERROR 0 - NO ACTIVE WINDOW ", 24},
        {"pre-exists", [] { make(2, 2, 2, 10, 5, 1); make(2, 2, 2, 10, 5, 1); },
         "ERROR 8 - WINDOW # 2: PRE-EXISTS", 22},
        {"style 13", [] { make(3, 2, 2, 10, 5, 13); }, "ERROR 5 - WINDOW # 3: BAD BORDER", 22},
        {"style 43", [] { make(3, 2, 2, 10, 5, 43); }, "ERROR 5 - WINDOW # 3: BAD BORDER", 22},
        {"style 103", [] { make(3, 2, 2, 10, 5, 103); }, "ERROR 5 - WINDOW # 3: BAD BORDER", 22},
        {"style 3", [] { make(3, 2, 2, 10, 5, 3); }, "ERROR 5 - WINDOW # 3: BAD BORDER", 22},
        {"style -1", [] { make(3, 2, 2, 10, 5, -1); }, "ERROR 5 - WINDOW # 3: BAD BORDER", 22},
        {"heading in 4 rows", [] { make(1, 2, 2, 10, 4, 112); }, "ERROR 5 - WINDOW # 1: BAD BORDER", 22},
        {"row 0", [] { make(1, 0, 2, 10, 5, 1); }, "ERROR 4 - WINDOW # 1: WON'T FIT", 22},
        {"column 0", [] { make(1, 2, 0, 10, 5, 1); }, "ERROR 4 - WINDOW # 1: WON'T FIT", 22},
        {"2 wide", [] { make(1, 2, 2, 2, 5, 1); }, "ERROR 4 - WINDOW # 1: WON'T FIT", 22},
        {"2 rows", [] { make(1, 2, 2, 10, 2, 1); }, "ERROR 4 - WINDOW # 1: WON'T FIT", 22},
        {"past row 25", [] { make(1, 20, 2, 10, 7, 1); }, "ERROR 4 - WINDOW # 1: WON'T FIT", 22},
        {"past column 80", [] { make(1, 2, 42, 40, 5, 1); }, "ERROR 4 - WINDOW # 1: WON'T FIT", 22},
        {"full screen shadow", [] { make(1, 1, 1, 40, 25, 11); }, "ERROR 3 - WINDOW # 1: SHADOW WON'T FIT", 19},
        {"centred full screen shadow", [] { make(1, 100, 100, 40, 25, 10); },
         "ERROR 3 - WINDOW # 1: SHADOW WON'T FIT", 19},
        {"shadow left of column 1", [] { make(1, 5, 2, 10, 5, 21); }, "ERROR 3 - WINDOW # 1: SHADOW WON'T FIT", 19},
        {"shadow above row 1", [] { make(1, 1, 5, 10, 5, 41); }, "ERROR 3 - WINDOW # 1: SHADOW WON'T FIT", 19},
        {"shadow past column 80", [] { make(1, 5, 71, 10, 5, 11); }, "ERROR 3 - WINDOW # 1: SHADOW WON'T FIT", 19},
        {"window 21", [] { make(21, 2, 2, 10, 5, 1); }, "ERROR 2 - WINDOW # 21: OUT OF RANGE", 20},
        {"delete window 0", [] { tk::DELWIND(0); }, "ERROR 2 - WINDOW # 0: OUT OF RANGE", 21},
        {"restore window 0", [] { tk::RSTRWIND(0, 1); }, "ERROR 2 - WINDOW # 0: OUT OF RANGE", 21},
        {"select window -1", [] { tk::CHNGWIND(-1); }, "ERROR 2 - WINDOW #-1: OUT OF RANGE", 21},
        {"select unmade", [] { tk::CHNGWIND(4); }, "ERROR 6 - WINDOW # 4: NOT PRE-MADE BY MAKEWIND", 15},
        {"text past the border", [] { make(1, 2, 2, 40, 5, 1); tk::PRINTW(std::string(38, 'a'), 1, 2); },
         "ERROR 11 - PRINTW/LINEW: STRING LENGTH OR LOCATION ", 12},
        {"text below the bottom border", [] { make(1, 15, 2, 53, 9, 12); tk::PRINTW("x", 9, 1); },
         "ERROR 11 - PRINTW/LINEW: STRING LENGTH OR LOCATION ", 12},
        {"separator on the border", [] { make(1, 2, 2, 10, 6, 1); int t = 1; tk::LINEW(5, t); },
         "ERROR 11 - PRINTW/LINEW: STRING LENGTH OR LOCATION ", 12},
        {"separator on row 0", [] { make(1, 2, 2, 10, 6, 1); int t = 1; tk::LINEW(0, t); },
         "ERROR 11 - PRINTW/LINEW: STRING LENGTH OR LOCATION ", 12},
        {"separator, no window", [] { int t = 1; tk::LINEW(1, t); }, "ERROR 0 - NO ACTIVE WINDOW ", 24},
        {"colour, no window", [] { tk::NEWCOLOR(7); }, "ERROR 0 - NO ACTIVE WINDOW ", 24},
        {"text after delete", [] { make(2, 2, 2, 10, 5, 1); tk::DELWIND(2); tk::PRINTW("x", 1, 1); },
         "ERROR 0 - NO ACTIVE WINDOW ", 24},
        {"info row 26", [] { tk::INFOLINE(26, 1, 80, 31); }, "ERROR 12 - INFO-LINE LOCATION/WIDTH ", 20},
        {"info past column 80", [] { tk::INFOLINE(25, 2, 80, 31); }, "ERROR 12 - INFO-LINE LOCATION/WIDTH ", 20},
        {"info row 0", [] { tk::INFOLINE(0, 1, 10, 31); }, "ERROR 12 - INFO-LINE LOCATION/WIDTH ", 20},
        {"info column 0", [] { tk::INFOLINE(5, 0, 10, 31); }, "ERROR 12 - INFO-LINE LOCATION/WIDTH ", 20},
        {"info no width", [] { tk::INFOLINE(5, 1, 0, 31); }, "ERROR 12 - INFO-LINE LOCATION/WIDTH ", 20},
        {"pick list", [] { tk::fatal(20, 2); }, "ERROR 22 - SCRLWIND: ENTRIES < 1", 22},
        {"pick list width", [] { tk::fatal(20, 3); }, "ERROR 23 - SCRLWIND: MIN. WIDTH = 5", 20},
        {"input field", [] { tk::fatal(40, 2); }, "ERROR 42 - INPTWIND: FIELD CODE", 22},
        {"input screen", [] { tk::fatal(50, 3); }, "ERROR 53 - MULTINPT: UNDEFINED INPUT SCREEN", 16},
        {"input definition", [] { tk::fatal(60, 13); }, "ERROR 73 - SETINPT: RESTRICT DIM. ERROR", 18},
        {"menu", [] { tk::fatal(30, 1); }, "ERROR 31 - SETPULL: MENUBAR LENGTH/LOCATION", 16},
        {"input not set", [] { tk::fatal(9, 0); }, "ERROR 9 - INPUT NOT INITIALIZED ", 22},
        {"resave", [] { tk::fatal(1, 0); }, "ERROR 7 - CAN'T RESAVE WINDOW# 0 ", 22},
        {"unknown family", [] { tk::fatal(90, 0); }, "ERROR 90 -  ", 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Windows made by an earlier case would otherwise still be taken, and the next make of
        // window 1 would report PRE-EXISTS instead of its own error.
        tk::S() = tk::State{};
        // fatal_box counts every cell of attribute 240 on row 13, so a wider box left from the
        // case before would spoil column and width.
        scr() = plat::CellBuffer{};
        tk::SETWIND(1, 0, 8);
        const int bells = h.display.bells;
        const ErrorBox box = fatal_box(c.run);
        ASSERT_TRUE(box.ended);
        EXPECT_EQ(box.status, 3);
        EXPECT_EQ(box.line, "\xB3 " + c.line + " \xB3");
        // The box is centred at (80 - width) / 2, and a half goes to the even number: width 31
        // gives 24.5 and column 24, but width 37 gives 21.5 and column 22.
        EXPECT_EQ(box.col, c.col);
        // The four extra cells are a bar and a blank at each end: a message of 27 characters makes
        // a box 31 wide.
        EXPECT_EQ(box.width, static_cast<int>(c.line.size()) + 4);
        EXPECT_EQ(box.top, std::string(static_cast<size_t>(box.width), '\xC4'));
        EXPECT_EQ(box.bottom, box.top);
        // The fixture finds the colour on row 13 only, so opposite corners are looked at to cover
        // rows 12 and 14.
        EXPECT_EQ(attr(12, box.col), 240);
        EXPECT_EQ(attr(14, box.col + box.width - 1), 240);
        // Counted from after SETWIND, so exactly one ring belongs to the error.
        EXPECT_EQ(h.display.bells, bells + 1);
        EXPECT_TRUE(h.input.script_empty()) << "the box waits for one key";
    }
}

TEST_F(Winderr, NotSetUpBeforeTheFirstSetwind) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"make", [] { make(1, 2, 2, 10, 5, 1); }},
        {"delete", [] { tk::DELWIND(1); }},
        {"restore", [] { tk::RSTRWIND(1, 0); }},
        {"select", [] { tk::CHNGWIND(1); }},
    };
    for (const auto& [what, run] : cases) {
        SCOPED_TRACE(what);
        // No SETWIND follows, which undoes the one from the fixture. Selecting window 1 then gives
        // error 1, not the NOT PRE-MADE error, so the set-up check comes first.
        tk::S() = tk::State{};
        const ErrorBox box = fatal_box(run);
        ASSERT_TRUE(box.ended);
        EXPECT_EQ(box.line, "\xB3 ERROR 1 - WINDOW # 1: WINDOW MEMORY NOT SET \xB3");
    }
}

TEST_F(Winderr, SingleFieldInputsWindowErrorsAreLabelledAsInput) {
    const std::pair<int, const char*> cases[] = {{2, "PULLDOWN:"}, {3, "INPTWIND:"}, {4, "GETANS:"}};
    for (const auto& [context, label] : cases) {
        SCOPED_TRACE(label);
        tk::S() = tk::State{};
        scr() = plat::CellBuffer{};
        tk::SETWIND(1, 0, 8);
        // The context does two things: it lets window 21 be made, which the table above shows
        // refused without one, and it puts its label in place of the window number in the message.
        S().caller_context = context;
        // The first call must succeed for the second to find the window taken; were 21 refused,
        // the line would read OUT OF RANGE.
        const ErrorBox box = fatal_box([] {
            make(21, 2, 2, 10, 5, 1);
            make(21, 2, 2, 10, 5, 1);
        });
        ASSERT_TRUE(box.ended);
        EXPECT_EQ(box.line, std::string("\xB3 ERROR 8 - ") + label + " PRE-EXISTS \xB3");
    }
}

TEST_F(Winderr, ANumberWithoutASlotIsOutOfRangeInEveryContext) {
    S().caller_context = 3;
    // 26 is one past the last of the 25 slots, so even a context that allows 21 cannot take it.
    const ErrorBox box = fatal_box([] { make(26, 2, 2, 10, 5, 1); });
    ASSERT_TRUE(box.ended);
    EXPECT_EQ(box.line, "\xB3 ERROR 2 - INPTWIND: OUT OF RANGE \xB3");
}

TEST_F(Winderr, BoxIsShownBeforeTheKeyAndTheProgramEndsOnlyAfterIt) {
    tk::MAKEWIND(1, "", 2, 2, 10, 5, 31, 1);
    // The message has 32 characters, so with its bars and blanks it fills 36 cells from column 22,
    // the numbers used in the condition below.
    const std::string box_line = "\xB3 ERROR 8 - WINDOW # 1: PRE-EXISTS \xB3";
    // The key comes only once the display shows the box.
    h.input.key_when([&] { return plat::headless::text_at(h.display.shown, 13, 22, 36) == box_line; }, 'k');
    try {
        tk::MAKEWIND(1, "", 2, 2, 10, 5, 31, 1);
        // Reached only if MAKEWIND returns, which a fatal error must not do.
        FAIL() << "the program went on";
    } catch (const plat::ProgramEnded& e) {
        EXPECT_EQ(e.status, 3);
    }
    EXPECT_TRUE(h.input.script_empty());
}

TEST_F(Winderr, WithoutAKeyTheProgramDoesNotEnd) {
    // No key is scripted, so the headless wait is given a limit; past it ScriptExhausted is thrown
    // and the test can finish.
    h.waiter.idle_limit_ms = 2000;
    // Two flags tell the outcomes apart: the program ended, it was still waiting, or PRINTW simply
    // returned and both stay false.
    bool ended = false, waited = false;
    try {
        tk::PRINTW("x", 1, 1);
    } catch (const plat::ProgramEnded&) {
        ended = true;
    } catch (const plat::headless::ScriptExhausted& e) {
        waited = true;
        // The exception carries the screen text, which shows that the wait was the one at the
        // error box.
        EXPECT_NE(e.screen.find("ERROR 0 - NO ACTIVE WINDOW"), std::string::npos);
    }
    EXPECT_FALSE(ended);
    EXPECT_TRUE(waited);
}

TEST_F(Winderr, AMouseButtonAlsoEndsTheWait) {
    // The fixture never calls MOUSEON, so the mouse is switched on here for the click to count.
    tk::MOUSEON(1);
    h.input.click(1);
    try {
        tk::PRINTW("x", 1, 1);
        FAIL();
    } catch (const plat::ProgramEnded& e) {
        EXPECT_EQ(e.status, 3);
    }
}

}  // namespace
}  // namespace core_test
