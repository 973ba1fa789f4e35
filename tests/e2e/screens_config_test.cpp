// The configuration screen of the real program on a terminal, opened from
// the options menu: its window over the background fill, the four questions
// one after another with their fields in black on light grey, the answers
// refused, and the values put in for fields left empty.
#include <string>

#include "e2e/screens_fixture.h"

namespace {

using namespace screens;

constexpr const char* CTRL_E = "\x05";   // clears a field

const char* const Q1 = "What COM port does your modem use?";
const char* const Q2 = "What baud rate do you want to use?";
const char* const Q3 = "Do you prefer Pulse or Tone dialing?";
const char* const Q4 = "What is the name of the file viewer you";

struct Field {
    int row, col, width;
};
constexpr Field PORT{13, 58, 1}, BAUD{15, 56, 5}, METHOD{17, 59, 1}, VIEWER{20, 44, 8};

std::string padded(const std::string& s, int width) { return s + std::string(static_cast<size_t>(width) - s.size(), ' '); }

// The field shows the value in black on light grey, with the window's
// colours on both sides of it.
::testing::AssertionResult field_shows(e2e::Session& s, Field f, const std::string& value) {
    auto r = s.wait_text(f.row, padded(value, f.width), f.col);
    if (!r) return r;
    for (int c = f.col; c < f.col + f.width; ++c)
        if (s.attr(f.row, c) != 112)
            return ::testing::AssertionFailure() << "field cell " << f.row << "," << c << " in " << s.attr(f.row, c);
    if (s.attr(f.row, f.col - 1) != 31 || s.attr(f.row, f.col + f.width) != 31)
        return ::testing::AssertionFailure() << "the field's neighbours are not in the window's colours\n" << s.dump();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult cursor_in(e2e::Session& s, Field f) {
    return s.wait_until([&] { return s.cursor_row() == f.row && s.cursor_col() == f.col; },
                        "the cursor on the field at " + std::to_string(f.row) + "," + std::to_string(f.col));
}

// A key that the field does not take leaves it as it was.
void refused(e2e::Session& s, Field f, const std::string& key, const std::string& value) {
    s.type(key);
    s.settle(150);
    EXPECT_EQ(s.text(f.row, f.col, f.width), padded(value, f.width)) << "\"" << key << "\" was taken\n" << s.dump();
}

struct Configuration : ProgramTest {
    void open(const std::string& settings) {
        Layout l;
        l.settings = settings;
        start(l);
        ASSERT_TRUE(wait_main(*s, 1));
        ASSERT_TRUE(pick_option(*s, 5));
        ASSERT_TRUE(s->wait_text(13, Q1, 23));
        ASSERT_TRUE(cursor_in(*s, PORT));
    }
};

TEST_F(Configuration, WindowOverTheFillWithTheCurrentSettings) {
    open("2\r\n2400\r\nless\r\nP\r\n");
    e2e::Session& t = *s;
    // Window 1: rows 9-22, columns 18-63, with a heading line.
    EXPECT_TRUE(glyphs_at(t, 31, {{9, 18, 201}, {9, 63, 187}, {11, 18, 204}, {11, 63, 185},
                                  {22, 18, 200}, {22, 63, 188}}));
    EXPECT_EQ(t.text(10, centred_col(19, 62, 20), 20), "Configure The Telvix");
    EXPECT_EQ(t.attr(12, 30), 31);
    // The shadow, and the fill over the old main screen around it: the
    // version window and the list window are gone.
    EXPECT_TRUE(shadowed(t, {{10, 64}, {23, 20}, {23, 65}}));
    EXPECT_TRUE(filled(t, {{10, 70}, {12, 5}, {22, 2}, {23, 1}, {23, 80}}));
    // Below it, what port 1 stands for on this machine and the demo.
    EXPECT_EQ(t.row_utf8(24).rfind(" Port 1 is ", 0), 0u) << t.dump();
    EXPECT_TRUE(contains(t.row_text(24), "No modem? telvix --demo"));
    EXPECT_EQ(t.attr(25, 80), 31);

    // One question at a time, each field starting from the setting.
    EXPECT_TRUE(field_shows(t, PORT, "2"));
    EXPECT_FALSE(contains(t.row_text(15), Q2)) << t.dump();
    t.type(e2e::keys::Enter);
    ASSERT_TRUE(t.wait_text(15, Q2, 21));
    EXPECT_TRUE(field_shows(t, BAUD, "2400"));
    EXPECT_TRUE(field_shows(t, PORT, "2")) << "the answer stays in its field";
    t.type(e2e::keys::Enter);
    ASSERT_TRUE(t.wait_text(17, Q3, 22));
    EXPECT_TRUE(field_shows(t, METHOD, "P"));
    t.type(e2e::keys::Enter);
    ASSERT_TRUE(t.wait_text(19, Q4, centred_col(19, 62, 39)));
    EXPECT_EQ(t.text(20, 30, 13), "normally use?");
    // The field turns the viewer read from the file into capitals at once.
    EXPECT_TRUE(field_shows(t, VIEWER, "LESS"));
    t.type(e2e::keys::Enter);

    ASSERT_TRUE(wait_main(t, 1));
    EXPECT_EQ(dir.read("telvix.cnf"), "2\r\n2400\r\nLESS\r\nP\r\n");
}

TEST_F(Configuration, RefusedKeysAndSpeedsAndTheTypedAnswers) {
    open(SETTINGS);
    e2e::Session& t = *s;
    // The port takes 1 and 2 only.
    refused(t, PORT, "3", "1");
    refused(t, PORT, "a", "1");
    t.type("2");
    ASSERT_TRUE(field_shows(t, PORT, "2"));
    t.type(e2e::keys::Enter);

    // The speed field takes none of 5, 7, 8 or letters.
    ASSERT_TRUE(t.wait_text(15, Q2, 21));
    ASSERT_TRUE(cursor_in(t, BAUD));
    for (const char* k : {"5", "7", "8", "x"}) refused(t, BAUD, k, "2400");
    // A speed of digits it takes but not one of the four: two beeps and the
    // same question again, the field starting from the refused text.
    ASSERT_TRUE(type_into(t, BAUD.row, BAUD.col, "1234"));
    size_t before = bells(t);
    t.type(e2e::keys::Enter);
    ASSERT_TRUE(t.wait_until([&] { return bells(t) >= before + 2; }, "two beeps"));
    ASSERT_TRUE(cursor_in(t, BAUD));
    EXPECT_TRUE(field_shows(t, BAUD, "1234"));
    t.settle(200);
    EXPECT_EQ(bells(t), before + 2);
    EXPECT_FALSE(contains(t.row_text(17), Q3)) << t.dump();
    ASSERT_TRUE(type_into(t, BAUD.row, BAUD.col, "1200"));
    t.type(e2e::keys::Enter);

    // The method: an emptied field gives P, shown in the field's place.
    ASSERT_TRUE(t.wait_text(17, Q3, 22));
    ASSERT_TRUE(cursor_in(t, METHOD));
    refused(t, METHOD, "X", "T");
    t.type(CTRL_E);
    ASSERT_TRUE(field_shows(t, METHOD, ""));
    t.type(e2e::keys::Enter);
    ASSERT_TRUE(t.wait_text(19, Q4));
    EXPECT_TRUE(field_shows(t, METHOD, "P"));

    // The viewer in capitals whatever was typed.
    ASSERT_TRUE(cursor_in(t, VIEWER));
    ASSERT_TRUE(type_into(t, VIEWER.row, VIEWER.col, "less"));
    EXPECT_TRUE(field_shows(t, VIEWER, "LESS"));
    t.type(e2e::keys::Enter);

    // The settings saved, the configuration window covered, the main screen.
    ASSERT_TRUE(wait_main(t, 1));
    EXPECT_EQ(dir.read("telvix.cnf"), "2\r\n1200\r\nLESS\r\nP\r\n");
    EXPECT_EQ(t.ch(20, 44), 176) << t.dump();
    EXPECT_EQ(t.attr(20, 44), 127);
    EXPECT_EQ(t.text(10, centred_col(50, 76, 11), 11), "Version 2.1");
}

TEST_F(Configuration, EmptiedFieldsTakeTheirDefaults) {
    open("2\r\n9600\r\nMORE\r\nP\r\n");
    e2e::Session& t = *s;
    // The port emptied: 1, shown in black on light grey in its field.
    t.type(CTRL_E);
    ASSERT_TRUE(field_shows(t, PORT, ""));
    t.type(e2e::keys::Enter);
    ASSERT_TRUE(t.wait_text(15, Q2, 21));
    EXPECT_TRUE(field_shows(t, PORT, "1"));

    // An empty speed is refused like any other; the question again starts
    // from the default speed.
    ASSERT_TRUE(cursor_in(t, BAUD));
    t.type(CTRL_E);
    ASSERT_TRUE(field_shows(t, BAUD, ""));
    size_t before = bells(t);
    t.type(e2e::keys::Enter);
    ASSERT_TRUE(t.wait_until([&] { return bells(t) >= before + 2; }, "two beeps"));
    ASSERT_TRUE(cursor_in(t, BAUD));
    EXPECT_TRUE(field_shows(t, BAUD, "300"));
    t.type(e2e::keys::Enter);

    ASSERT_TRUE(t.wait_text(17, Q3, 22));
    ASSERT_TRUE(cursor_in(t, METHOD));
    t.type(e2e::keys::Enter);
    ASSERT_TRUE(t.wait_text(19, Q4));
    ASSERT_TRUE(cursor_in(t, VIEWER));
    EXPECT_TRUE(field_shows(t, VIEWER, "MORE"));
    t.type(CTRL_E);
    ASSERT_TRUE(field_shows(t, VIEWER, ""));
    // The emptied viewer becomes TYPE; the fill covers the screen right
    // after, so the file tells.
    t.type(e2e::keys::Enter);
    ASSERT_TRUE(wait_main(t, 1));
    EXPECT_EQ(dir.read("telvix.cnf"), "1\r\n300\r\nTYPE\r\nP\r\n");
}

}  // namespace
