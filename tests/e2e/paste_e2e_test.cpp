// Text pasted into a field arrives whole: the terminal marks a paste, and
// its characters are typed one after the other, without its line ends and
// other control keys. Keys arriving together without the marks are typed
// too, ENTER and all.
#include <string>

#include "e2e/screens_fixture.h"

namespace {

using namespace screens;

struct Paste : ::testing::Test {
    TempDir dir;
    std::unique_ptr<e2e::Session> s;
    void SetUp() override {
        Layout l;
        l.entries = {{"Adams", "the first", "555-0001"}};
        lay_out(dir, l);
        s = std::make_unique<e2e::Session>(e2e::binary("telvix"), options_in(dir));
        ASSERT_TRUE(wait_main(*s, 1));
        ASSERT_TRUE(pick_option(*s, 1));   // manual dialing
        ASSERT_TRUE(s->wait_until([&] { return s->cursor_row() == 19 && s->cursor_col() == 45; },
                                  "the cursor in the field"));
    }
};

TEST_F(Paste, PastedNumberArrivesWhole) {
    // A line end in the paste does not press ENTER.
    s->type("\x1b[200~555-1234\r\x1b[201~");
    EXPECT_TRUE(s->wait_text(19, "555-1234 ", 45)) << s->dump();
    s->settle(200);
    EXPECT_EQ(s->text(19, 45, 9), "555-1234 ") << s->dump();
    EXPECT_EQ(s->cursor_col(), 53);
}

TEST_F(Paste, LostEndMarkDoesNotKeepTheKeysTaken) {
    s->type("\x1b[200~555");
    ASSERT_TRUE(s->wait_text(19, "555 ", 45)) << s->dump();
    s->settle(800);
    // ENTER, typed after the input has been quiet, is a key again: it ends
    // the field and dials the number.
    s->type(e2e::keys::Enter);
    EXPECT_TRUE(s->wait_until([&] { return screen_holds(*s, "Try #1"); }, "the dialing window")) << s->dump();
}

TEST_F(Paste, KeysArrivingTogetherWithoutTheMarksAreAllTyped) {
    s->type("555");
    ASSERT_TRUE(s->wait_text(19, "555 ", 45)) << s->dump();
    EXPECT_EQ(s->cursor_col(), 48);
}

}  // namespace
