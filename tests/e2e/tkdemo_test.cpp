// The terminal layer under a real program: telvix-tkdemo on a pseudo-terminal.
#include <csignal>
#include <string>

#include "e2e/harness.h"

namespace {

const char* const TITLE = "ENTER=dial  F1=options  ESC=done";

bool list_window_shown(e2e::Session& s) {
    return s.text(10, 6, 32) == TITLE && s.ch(22, 41) == 188;
}

struct TkDemo : ::testing::Test {
    e2e::Session s{e2e::binary("telvix-tkdemo")};
    void SetUp() override { ASSERT_TRUE(s.wait_until([&] { return list_window_shown(s); }, "the list window")); }
};

TEST_F(TkDemo, ListWindowFrameTitleAndSeparator) {
    struct CellCase { int row, col; uint8_t ch; };
    const CellCase frame[] = {
        {9, 2, 201}, {9, 3, 205}, {9, 40, 205}, {9, 41, 187},
        {10, 2, 186}, {10, 41, 186},
        {11, 2, 204}, {11, 3, 205}, {11, 40, 205}, {11, 41, 185},
        {21, 2, 186}, {21, 41, 186},
        {22, 2, 200}, {22, 20, 205}, {22, 41, 188},
    };
    for (const auto& c : frame) {
        EXPECT_EQ(s.ch(c.row, c.col), c.ch) << "row " << c.row << " col " << c.col << "\n" << s.dump();
        EXPECT_EQ(s.attr(c.row, c.col), 31) << "row " << c.row << " col " << c.col;
    }
    EXPECT_EQ(s.text(10, 3, 3), "   ");
    EXPECT_EQ(s.text(10, 6, 32), TITLE);
    EXPECT_EQ(s.attr(10, 6), 31);
    // The glyphs as Unicode, the way the user's terminal shows them.
    EXPECT_EQ(s.unicode(9, 2), U'\u2554');
    EXPECT_EQ(s.unicode(11, 41), U'\u2563');
    // The window's text, in the window's colours.
    EXPECT_NE(s.row_text(12).find("Toolkit demonstration"), std::string::npos) << s.dump();
    EXPECT_EQ(s.attr(12, 5), 31);
}

TEST_F(TkDemo, BackgroundAndShadowKeepTheirCharacters) {
    // The fill around the window.
    EXPECT_EQ(s.ch(1, 1), 176);
    EXPECT_EQ(s.attr(1, 1), 127);
    EXPECT_EQ(s.ch(25, 80), 176);
    EXPECT_EQ(s.attr(25, 80), 127);
    EXPECT_EQ(s.attr(9, 42), 127);   // beside the top row: no shadow there
    EXPECT_EQ(s.attr(10, 44), 127);
    // The shadow: dark grey on black over the shade characters.
    for (int row = 10; row <= 22; ++row)
        for (int col : {42, 43}) {
            EXPECT_EQ(s.ch(row, col), 176) << row << "," << col;
            EXPECT_EQ(s.attr(row, col), 8) << row << "," << col;
        }
    for (int col = 4; col <= 43; ++col) {
        EXPECT_EQ(s.ch(23, col), 176) << col;
        EXPECT_EQ(s.attr(23, col), 8) << col;
    }
    EXPECT_EQ(s.attr(23, 3), 127);
    EXPECT_EQ(s.attr(24, 4), 127);
}

TEST_F(TkDemo, KeysArriveAsPcKeyCodes) {
    struct KeyCase { std::string bytes; int code; };
    const KeyCase checked[] = {
        {e2e::keys::Up, 18432},     {e2e::keys::F10, 17408},       {e2e::keys::Enter, 13},
        {e2e::keys::PgDn, 20736},   {e2e::keys::CtrlHome, 30464},  {e2e::keys::ShiftTab, 3840},
        {e2e::keys::Backspace, 8},  {e2e::keys::alt('x'), 11520},  {"\xc3\xa9", 0x1000000 + 0xE9 /* CHAR_KEY + é */},
        {"\x1bOB", 20480},          {"\x1b[12~", 15360},           {"q", 'q'},
    };
    for (const auto& k : checked) {
        s.type(k.bytes);
        std::string want = "KEY " + std::to_string(k.code) + " ";
        EXPECT_TRUE(s.wait_text(18, want, 4)) << "key code " << k.code;
    }
}

}  // namespace

namespace {

bool screen_holds(e2e::Session& s, const std::string& text) {
    for (int r = 1; r <= s.rows(); ++r)
        if (s.row_text(r).find(text) != std::string::npos) return true;
    return false;
}

TEST_F(TkDemo, FatalErrorBoxWaitsForAKeyAndStaysReadableAfterTheEnd) {
    const std::string line = "ERROR 8 - WINDOW # 2: PRE-EXISTS";
    s.type(e2e::keys::F1);
    ASSERT_TRUE(s.wait_text(13, "\xB3 " + line + " \xB3", 22));
    // The box: 36 wide from column 22, in blinking black on light grey.
    EXPECT_EQ(s.text(12, 22, 36), std::string(36, '\xC4'));
    EXPECT_EQ(s.text(14, 22, 36), std::string(36, '\xC4'));
    for (int row = 12; row <= 14; ++row)
        for (int col : {22, 30, 57}) EXPECT_EQ(s.attr(row, col), 240) << row << "," << col;
    EXPECT_EQ(s.attr(13, 21), 31);   // just beside it, the window as before
    // It waits for the key.
    s.settle(300);
    ASSERT_TRUE(s.running()) << s.dump();
    s.type("x");
    const int status = s.wait_exit();
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1);
    // The restored terminal keeps the error line readable.
    EXPECT_TRUE(screen_holds(s, line)) << s.dump();
    EXPECT_TRUE(s.screen_modes_restored());
    EXPECT_TRUE(s.line_mode());
}

TEST_F(TkDemo, EscEndsNormallyAndClearsUp) {
    s.type(e2e::keys::Esc);
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_FALSE(screen_holds(s, TITLE)) << s.dump();
    EXPECT_TRUE(s.screen_modes_restored());
    EXPECT_TRUE(s.line_mode());
}

TEST_F(TkDemo, TerminationSignalsRestoreTheTerminal) {
    s.signal(SIGTERM);
    EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
    EXPECT_TRUE(s.screen_modes_restored());
    EXPECT_TRUE(s.line_mode());
}

TEST(TkDemoHangup, HangupRestoresTheTerminal) {
    e2e::Session s(e2e::binary("telvix-tkdemo"));
    ASSERT_TRUE(s.wait_until([&] { return list_window_shown(s); }, "the list window"));
    s.signal(SIGHUP);
    EXPECT_EQ(s.wait_exit(), 128 + SIGHUP);
    EXPECT_TRUE(s.screen_modes_restored());
    EXPECT_TRUE(s.line_mode());
}

TEST_F(TkDemo, SmallTerminalShowsNoticeUntilEnlarged) {
    s.resize(20, 60);
    ASSERT_TRUE(s.wait_text(2, "of at least 80 x 25."));
    EXPECT_NE(s.row_text(3).find("This one is 60 x 20"), std::string::npos) << s.dump();
    EXPECT_FALSE(screen_holds(s, TITLE));
    // The program goes on, but keys typed while only the notice shows do
    // nothing: the user cannot see what they would act on.
    s.type(e2e::keys::Down);
    s.settle(100);
    s.resize(25, 80);
    ASSERT_TRUE(s.wait_until([&] { return list_window_shown(s); }, "the list window again"));
    EXPECT_EQ(s.ch(1, 1), 176);
    EXPECT_EQ(s.attr(23, 43), 8);
    s.settle(100);
    EXPECT_EQ(s.row_text(18).find("KEY 20480"), std::string::npos) << s.dump();
    EXPECT_TRUE(s.running());
    // Once the screen is back, keys act again.
    s.type(e2e::keys::Down);
    EXPECT_TRUE(s.wait_text(18, "KEY 20480", 4));
}

TEST_F(TkDemo, LargerTerminalShowsTheScreenAtTheTopLeft) {
    s.resize(30, 100);
    ASSERT_TRUE(s.wait_until([&] { return s.ch(1, 80) == 176 && list_window_shown(s); }, "the redrawn screen"));
    for (int col : {81, 90, 100}) EXPECT_EQ(s.ch(1, col), ' ') << col;
    EXPECT_EQ(s.ch(26, 1), ' ');
    EXPECT_EQ(s.ch(25, 1), 176);
}

TEST_F(TkDemo, MouseButtonsWheelAndMotion) {
    // Left button: the key chosen for it (ENTER).
    s.mouse_press(15, 10);
    ASSERT_TRUE(s.wait_text(18, "KEY 13 ", 4));
    s.mouse_release(15, 10);
    // A wheel turn up is one arrow up.
    s.wheel(15, 10, true);
    ASSERT_TRUE(s.wait_text(18, "KEY 18432", 4));
    // Pointer motion is no key: with no pick list to follow it, moving
    // the pointer anywhere does nothing.
    for (const auto& [row, col] : {std::pair{17, 10}, std::pair{24, 10}, std::pair{24, 60}, std::pair{2, 2}})
        s.mouse_move(row, col);
    s.settle(200);
    EXPECT_EQ(s.text(18, 4, 10), "KEY 18432 ");
    s.wheel(2, 2, false);
    ASSERT_TRUE(s.wait_text(18, "KEY 20480", 4)) << "the wheel after the motion is the next code";
    // The right button is ESC here, which ends the demo.
    s.mouse_press(17, 15, 2);
    s.mouse_release(17, 15, 2);
    EXPECT_EQ(s.wait_exit(), 0);
}

}  // namespace

namespace {

TEST_F(TkDemo, CursorShapesAndVisibility) {
    ASSERT_TRUE(s.wait_until([&] { return !s.cursor_visible(); }, "the hidden cursor"));
    s.type("i");
    ASSERT_TRUE(s.wait_until([&] { return s.cursor_visible() && s.cursor_row() == 20 && s.cursor_col() == 10; },
                             "the cursor at 20,10"));
    EXPECT_EQ(s.cursor_shape(), 2);   // underline for inserting
    s.type("o");
    ASSERT_TRUE(s.wait_until([&] { return s.cursor_shape() == 1; }, "the block cursor"));
    EXPECT_TRUE(s.cursor_visible());
    s.type("h");
    ASSERT_TRUE(s.wait_until([&] { return !s.cursor_visible(); }, "the hidden cursor again"));
}

TEST_F(TkDemo, HandingTheTerminalOverAndTakingItBack) {
    s.type("s");
    ASSERT_TRUE(s.wait_until([&] { return s.output().find("handed over") != std::string::npos; }, "the hand-over"));
    const std::string& out = s.output();
    const size_t msg = out.find("handed over");
    // Handed over in ordinary mode: the alternate screen left, the mouse off.
    EXPECT_NE(out.rfind("\x1b[?1049l", msg), std::string::npos);
    EXPECT_NE(out.rfind("\x1b[?1003l", msg), std::string::npos);
    // Taken back: everything drawn again.
    ASSERT_TRUE(s.wait_until([&] { return out.find("\x1b[?1049h", msg) != std::string::npos && list_window_shown(s); },
                             "the list window back"));
    EXPECT_EQ(s.attr(23, 43), 8);
    EXPECT_NE(out.find("\x1b[?1003h", msg), std::string::npos);
    s.type(e2e::keys::Down);
    EXPECT_TRUE(s.wait_text(18, "KEY 20480", 4));
}

// The same screen on terminals of fewer colours.
struct ColourDepth {
    const char* term;
    int frame, background, shadow, box;   // the attribute read back for 31, 127, 8 and 240
};

struct TkDemoDepth : ::testing::TestWithParam<ColourDepth> {};

TEST_P(TkDemoDepth, AttributesShowOnTheTerminal) {
    const ColourDepth& d = GetParam();
    e2e::Options o;
    o.env = {{"TERM", d.term}};
    e2e::Session s(e2e::binary("telvix-tkdemo"), o);
    ASSERT_TRUE(s.wait_until([&] { return list_window_shown(s); }, "the list window"));
    EXPECT_EQ(s.attr(9, 2), d.frame) << s.dump();
    EXPECT_EQ(s.attr(1, 1), d.background);
    EXPECT_EQ(s.attr(23, 10), d.shadow);
    EXPECT_EQ(s.ch(23, 10), 176);
    s.type(e2e::keys::F1);
    ASSERT_TRUE(s.wait_text(13, "ERROR 8"));
    EXPECT_EQ(s.attr(13, 22), d.box);
    s.type("x");
    EXPECT_EQ(s.wait_exit(), 3);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TkDemoDepth,
                         ::testing::Values(
                             // 8 colours: bright foregrounds as bold, read back as bright
                             ColourDepth{"xterm", 31, 127, 8, 240},
                             // none: bold white for bright, reverse for light backgrounds;
                             // this terminal cannot blink
                             ColourDepth{"xterm-mono", 15, 112, 7, 112}),
                         [](const auto& info) {
                             std::string n = info.param.term;
                             for (auto& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

}  // namespace
