// Misuse of the pick list ends the program with the toolkit's error box.
#include "list_fixture.h"

namespace scrl_test {
namespace {

using namespace tk;

class Errors : public PickList {};

struct ErrorCase {
    const char* name;
    std::function<void(PickList&, Call&)> setup;   // makes the window, shapes the call
    const char* line;                              // the box's message line
};

TEST_F(Errors, MisuseIsFatalWithItsNumber) {
    const ErrorCase cases[] = {
        {"no current window", [](PickList&, Call& c) { c.items = numbered(3); },
         "ERROR 0 - NO ACTIVE WINDOW"},
        {"array shorter than count",
         [](PickList&, Call& c) {
             MAKEWIND(1, "", 1, 1, 40, 12, 31, 2);
             c.items = numbered(3);
             c.count = 4;
         },
         "ERROR 21 - SCRLWIND: ARRAY DIM. ERROR"},
        {"empty array",
         [](PickList&, Call& c) {
             MAKEWIND(1, "", 1, 1, 40, 12, 31, 2);
             c.items = {};
             c.count = 1;
         },
         "ERROR 21 - SCRLWIND: ARRAY DIM. ERROR"},
        {"count 0",
         [](PickList&, Call& c) {
             MAKEWIND(1, "", 1, 1, 40, 12, 31, 2);
             c.items = numbered(3);
             c.count = 0;
         },
         "ERROR 22 - SCRLWIND: ENTRIES < 1"},
        {"window 4 wide",
         [](PickList&, Call& c) {
             MAKEWIND(1, "", 1, 1, 4, 12, 31, 2);
             c.items = numbered(3);
         },
         "ERROR 23 - SCRLWIND: MIN. WIDTH = 5"},
        {"hot-letter item too long",
         [](PickList&, Call& c) {
             MAKEWIND(1, "", 1, 1, 20, 12, 31, 2);
             c.items = {"", std::string(16, 'a'), std::string(17, 'b')};
             c.hot = 14;
         },
         "ERROR 24 - SCRLWIND: STRING WON'T FIT"},
        {"edge exit with more items than rows",
         [](PickList&, Call& c) {
             MAKEWIND(1, "", 1, 1, 40, 12, 31, 2);
             c.items = numbered(11);
             B4SCRL("X", "");
         },
         "ERROR 25 - SCRLWIND: TOO MANY ENTRIES"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        S() = State{};
        screen() = plat::CellBuffer{};
        SETWIND(1, 0, 8);
        B4SCRL("", "");
        Call c;
        t.setup(*this, c);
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
    Call edge;
    edge.items = numbered(10);
    run(edge, {K_ESC});
    EXPECT_EQ(edge.result, 27);

    DELWIND(1);
    tk::MAKEWIND(1, "", 1, 1, 5, 5, 31, 1);
    note_window();
    Call narrow;
    narrow.items = numbered(3);
    narrow.count = 3;
    run(narrow, {K_DOWN, K_ESC});
    EXPECT_EQ(narrow.item, 2);
    EXPECT_EQ(row_text(2), "\x20N\x20");
    EXPECT_EQ(border_at(2), SINGLE_V);
}

}  // namespace
}  // namespace scrl_test
