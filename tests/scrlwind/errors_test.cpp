// Misuse of the pick list ends the program with the toolkit's error box.
#include "list_fixture.h"

namespace scrl_test {
namespace {

using namespace tk;

class Errors : public PickList {};

struct ErrorCase {
    const char* name;
    int width;              // of the window at the top left, 10 rows inside; 0: no window
    tk::StrArray items;
    int count;              // -1: every item
    int hot;
    const char* exits;      // the exit keys set before the call
    const char* line;       // the box's message line
};

TEST_F(Errors, MisuseIsFatalWithItsNumber) {
    const ErrorCase cases[] = {
        {"no current window", 0, numbered(3), -1, 0, "", "ERROR 0 - NO ACTIVE WINDOW"},
        {"array shorter than count", 40, numbered(3), 4, 0, "", "ERROR 21 - SCRLWIND: ARRAY DIM. ERROR"},
        {"empty array", 40, {}, 1, 0, "", "ERROR 21 - SCRLWIND: ARRAY DIM. ERROR"},
        {"count 0", 40, numbered(3), 0, 0, "", "ERROR 22 - SCRLWIND: ENTRIES < 1"},
        {"window 4 wide", 4, numbered(3), -1, 0, "", "ERROR 23 - SCRLWIND: MIN. WIDTH = 5"},
        {"hot-letter item too long", 20, {"", std::string(16, 'a'), std::string(17, 'b')}, -1, 14, "",
         "ERROR 24 - SCRLWIND: STRING WON'T FIT"},
        {"edge exit with more items than rows", 40, numbered(11), -1, 0, "X", "ERROR 25 - SCRLWIND: TOO MANY ENTRIES"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        S() = State{};
        screen() = plat::CellBuffer{};
        SETWIND(1, 0, 8);
        B4SCRL("", "");
        if (t.width > 0) MAKEWIND(1, "", 1, 1, t.width, 12, 31, 2);
        if (*t.exits) B4SCRL(t.exits, "");
        Call c;
        c.items = t.items;
        c.count = t.count;
        c.hot = t.hot;
        EXPECT_EQ(fatal_line([&] { run(c); }), t.line);
    }
}

TEST_F(Errors, ItemsThatFitAreAccepted) {
    // Limits just inside the errors above.
    window(10, 20);
    Call hot;
    hot.items = {"", std::string(16, 'a'), std::string(30, 'b') + "@"};   // an "@" lifts the limit
    hot.hot = 14;
    run(hot, {K_ESC});
    EXPECT_EQ(hot.result, 27);

    B4SCRL("XE", "");
    Call edge = on_items(10);
    run(edge, {K_ESC});
    EXPECT_EQ(edge.result, 27);

    DELWIND(1);
    tk::MAKEWIND(1, "", 1, 1, 5, 5, 31, 1);
    note_window();
    Call narrow = on_items(3);
    narrow.count = 3;
    run(narrow, {K_DOWN, K_ESC});
    EXPECT_EQ(narrow.item, 2);
    EXPECT_EQ(row_text(2), "\x20N\x20");
    EXPECT_EQ(border_at(2), SINGLE_V);
}

}  // namespace
}  // namespace scrl_test
