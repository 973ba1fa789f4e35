// Single-field input: the exit keys under different exit strings, the input
// window 21 with its layout and RSTRINPT, and the current window around it.
#include "input_fixture.h"

namespace input_test {
namespace {

using namespace tk;

class SingleField : public Input {};

struct ExitCase {
    const char* exits;
    Keys keys;
    int key;
    const char* value;   // the field starts with "abc"
};

TEST_F(SingleField, ExitKeysFollowTheExitString) {
    const Keys nav = {K_F1, K_F2, K_F10, K_PGUP, K_PGDN, K_UP, K_DOWN, K_TAB, K_SHIFT_TAB, K_CTRL_HOME,
                      K_CTRL_END, K_LEFT, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT};
    const ExitCase cases[] = {
        // the program's options: ENTER and ESC end, ESC keeps what was typed
        {"ER", typed("x") + Keys{K_ENTER}, 13, "x"},
        {"ER", typed("x") + Keys{K_ESC}, 27, "x"},
        {"ER", Keys{K_END} + nav + typed("d") + Keys{K_ENTER}, 13, "abcd"},
        // no exit keys: ESC gives back the value as it was
        {"", typed("x") + Keys{K_ENTER}, 13, "x"},
        {"", typed("x") + Keys{K_ESC}, 27, "abc"},
        {"", Keys{K_END} + nav + typed("d") + Keys{K_ENTER}, 13, "abcd"},
        // without R, ENTER does nothing; ESC without E undoes and goes on
        {"1", typed("x") + Keys{K_ENTER, K_F1}, 1, "x"},
        {"1", typed("x") + Keys{K_ESC, K_F1}, 1, "abc"},
        {"1", Keys{K_F2, K_UP, K_DOWN, K_TAB, K_SHIFT_TAB, K_PGUP, K_F1}, 1, "abc"},
        {"R1", Keys{K_UP, K_F1}, 1, "abc"},
        {"1234567890", Keys{K_F5}, 5, "abc"},
        {"1234567890", Keys{K_F10}, 10, "abc"},
        {"U", Keys{K_PGDN, K_PGUP}, 11, "abc"},
        {"D", Keys{K_PGUP, K_PGDN}, 12, "abc"},
        {"de", typed("x") + Keys{K_ESC}, 27, "x"},   // letters in any case
        {"E", typed("x") + Keys{K_ENTER, K_ESC}, 27, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.exits << "\" expecting " << c.key << " " << c.value);
        INPTINIT(1, 1, c.exits);
        Result r = single("A", 8, "abc", c.keys);
        EXPECT_EQ(r.key, c.key);
        EXPECT_EQ(r.value, c.value);
        EXPECT_TRUE(h.input.script_empty()) << "keys left over";
    }
}

TEST_F(SingleField, EscWithEStillChecksTheValue) {
    SETWIND(1, 2, 8);
    Result r = single("D", 8, "", typed("13-01-93") + Keys{K_ESC, K_SPACE, K_ESC});
    EXPECT_EQ(r.key, 27);
    EXPECT_EQ(r.value, "");
    EXPECT_EQ(h.display.bells, 1);

    r = single("2", 4, "", typed("12") + Keys{K_ESC, K_ESC, 5, K_ESC});
    EXPECT_EQ(r.key, 27);
    EXPECT_EQ(r.value, "");
    EXPECT_EQ(h.display.bells, 3);
}

TEST_F(SingleField, MouseButtonsActAsEnterAndEsc) {
    MOUSEON(1);
    MBUTTONS(13, 27);
    h.input.key('x');
    h.input.click(1);
    Result r = single("A", 8, "abc", {});
    EXPECT_EQ(r.key, 13);
    EXPECT_EQ(r.value, "x");
    h.input.key('y');
    h.input.click(2);
    r = single("A", 8, "abc", {});
    EXPECT_EQ(r.key, 27);
    EXPECT_EQ(r.value, "y");
    // A single field is no input screen: a click on the field itself is
    // ENTER too.
    h.input.key('z');
    h.input.click_at(5, 2);
    r = single("A", 8, "abc", {});
    EXPECT_EQ(r.key, 13);
    EXPECT_EQ(r.value, "z");
}

// The configuration screen's call: no title, style 0, attribute 112.
TEST_F(SingleField, TheInputWindowCoversExactlyTheField) {
    for (auto& c : scr().cells) c = plat::Cell{U'░', 127};
    int rtrn = 0;
    std::string allowed, ph = "555-1234";
    press(typed("9") + Keys{K_ENTER});
    guarded([&] { INPTWIND("", "U", 19, 45, 33, 112, allowed, ph, rtrn, 0); });
    EXPECT_EQ(rtrn, 13);
    EXPECT_EQ(ph, "9");
    EXPECT_EQ(WAVAIL(21), 0) << "the input window stays until RSTRINPT";
    EXPECT_EQ(S().rec[21].row, 19);
    EXPECT_EQ(S().rec[21].col, 45);
    EXPECT_EQ(S().rec[21].width, 33);
    EXPECT_EQ(S().rec[21].rows, 1);
    EXPECT_EQ(text(19, 45, 33), "9" + std::string(32, ' '));
    for (int c = 45; c < 78; ++c) EXPECT_EQ(attr(19, c), 112) << c;
    EXPECT_EQ(scr().at(19, 44), (plat::Cell{U'░', 127}));
    EXPECT_EQ(scr().at(19, 78), (plat::Cell{U'░', 127}));
    EXPECT_EQ(S().caller_context, 0);
    EXPECT_EQ(S().current_window, -1);

    RSTRINPT(0);   // the answer stays visible
    EXPECT_EQ(WAVAIL(21), 1);
    EXPECT_EQ(text(19, 45, 2), "9 ");

    for (auto& c : scr().cells) c = plat::Cell{U'░', 127};
    press(typed("12") + Keys{K_ENTER});
    guarded([&] { INPTWIND("", "U", 19, 45, 33, 112, allowed, ph, rtrn, 0); });
    EXPECT_EQ(text(19, 45, 3), "12 ");
    RSTRINPT(1);   // the screen under the window comes back
    EXPECT_EQ(WAVAIL(21), 1);
    for (int c = 45; c < 78; ++c) EXPECT_EQ(scr().at(19, c), (plat::Cell{U'░', 127})) << c;
}

TEST_F(SingleField, ASecondInputWithoutRstrinptUsesTheFirstGeometry) {
    std::string allowed, v = "one";
    int key = 0;
    press({K_ENTER});
    guarded([&] { INPTWIND("", "A", 3, 10, 5, 112, allowed, v, key, 0); });
    v = "second";
    press({K_END, K_ENTER});
    guarded([&] { INPTWIND("", "A", 12, 40, 20, 31, allowed, v, key, 0); });
    EXPECT_EQ(v, "secon") << "the first field's width";
    EXPECT_EQ(text(3, 10, 5), "secon");
    EXPECT_EQ(attr(3, 10), 112);
    EXPECT_EQ(text(12, 40, 5), "     ");
    RSTRINPT(0);
}

TEST_F(SingleField, TheCurrentWindowComesBack) {
    MAKEWIND(1, "", 5, 5, 40, 10, 31, 1);
    const int origin_row = S().origin_row, text_colour = S().text_colour;
    Result r = single("A", 5, "", {K_ENTER});
    EXPECT_EQ(r.key, 13);
    EXPECT_EQ(S().current_window, 1);
    EXPECT_EQ(S().origin_row, origin_row);
    EXPECT_EQ(S().text_colour, text_colour);
    EXPECT_EQ(S().caller_context, 0);
    EXPECT_EQ(tk::input::F().exit_filter, 0);
}

struct LayoutCase {
    const char* title;
    int width;
    int attr;
    int style;
    int win_width, win_rows;
    int field_row, field_col;   // the window is made at row 4, column 6
    int field_attr;
};

TEST_F(SingleField, WindowLayoutByStyle) {
    const LayoutCase cases[] = {
        {"", 10, 112, 0, 10, 1, 4, 6, 112},
        {"", 10, 1112, 0, 10, 1, 4, 6, 112},         // a bare field shows the window's attribute
        {"Name: ", 10, 112, 0, 16, 1, 4, 12, 7},     // colours exchanged: 112 -> 7
        {"Name: ", 10, 31, 1, 20, 3, 5, 14, 113},    // framed: 31 -> 113
        {"Name: ", 10, 1031, 12, 20, 3, 5, 14, 121}, // bright
        {"Name: ", 10, 159, 2, 20, 3, 5, 14, 113},   // the blink bit is not the field's
        {"Heading", 10, 31, 101, 14, 5, 7, 8, 113},  // title shorter than the field
        {"Fifteen letters", 10, 31, 101, 19, 5, 7, 10, 113},     // e = 5, e/2 -> 2
        {"Seventeen letters", 10, 31, 101, 21, 5, 7, 12, 113},   // e = 7, e/2 -> 4
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.title << "\" style " << c.style);
        scr() = plat::CellBuffer{};
        std::string allowed, v = "ab";
        int key = 0;
        press({K_ENTER});
        guarded([&] { INPTWIND(c.title, "A", 4, 6, c.width, c.attr, allowed, v, key, c.style); });
        const WindowRecord& w = S().rec[21];
        const int shadow = c.style % 100 / 10 ? 1 : 0;
        EXPECT_EQ(w.width - 2 * shadow, c.win_width);
        EXPECT_EQ(w.rows - shadow, c.win_rows);
        EXPECT_EQ(text(c.field_row, c.field_col, c.width), "ab" + std::string(c.width - 2, ' '));
        EXPECT_EQ(attr(c.field_row, c.field_col), c.field_attr);
        EXPECT_EQ(attr(c.field_row, c.field_col + c.width - 1), c.field_attr);
        RSTRINPT(0);
    }
}

TEST_F(SingleField, WindowErrorsAreLabelledInptwind) {
    ErrorBox box = fatal_box([&] {
        std::string allowed, v;
        int key = 0;
        INPTWIND("", "A", 19, 60, 33, 112, allowed, v, key, 0);
    });
    EXPECT_TRUE(box.ended);
    EXPECT_EQ(box.line, "ERROR 4 - INPTWIND: WON'T FIT");
}

}  // namespace
}  // namespace input_test
