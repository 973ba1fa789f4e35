// Field codes and widths of INPTWIND, and the errors for bad ones.
#include "input_fixture.h"

namespace input_test {
namespace {

using tk::input::F;

// Checks how INPTWIND reads a field code and a width, and which error ends the program when one of
// them is bad. Good codes go through the fixture's single, after which the kind found is read from
// the input state. Bad ones go through run inside fatal_box, which reads the message from the
// error box.
class FieldCode : public Input {
protected:
    // Calls INPTWIND without the fixture's guard, because the end of the program has to reach
    // fatal_box as an exception.
    void run(const std::string& code, int width) {
        std::string allowed, value;
        int key = 0;
        tk::INPTWIND("", code, 5, 1, width, 112, allowed, value, key, 0);
    }
};

struct CodeCase {
    const char* code;   // as the caller writes it
    int width;
    int type;           // 0 text, 1 number, 2 date
    int decimals;
    int zerofill;
    int casemode;
};

// Letters count in either case, and P may stand before or after the digit. The number widths
// include the smallest ones: decimals plus one cell, so 3 for code 2 and 7 for code 6.
TEST_F(FieldCode, CodesAreReadIntoTheFieldsKind) {
    const CodeCase cases[] = {
        {"A", 1, 0, 0, 0, 0},   {"A", 79, 0, 0, 0, 0},  {"u", 5, 0, 0, 0, 1},   {"L", 3, 0, 0, 0, -1},
        {"0", 1, 1, 0, 0, 0},   {"0", 15, 1, 0, 0, 0},  {"2", 3, 1, 2, 0, 0},   {"6", 7, 1, 6, 0, 0},
        {"p2", 6, 1, 2, 1, 0},  {"2P", 6, 1, 2, 1, 0},  {"P0", 5, 1, 0, 1, 0},  {"D", 8, 2, 0, 0, 0},
        {"d", 10, 2, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.code << "\" width " << c.width);
        Result r = single(c.code, c.width, "", {13});
        EXPECT_EQ(r.key, 13);
        EXPECT_EQ(F().type, c.type);
        EXPECT_EQ(F().decimals, c.decimals);
        EXPECT_EQ(F().zerofill, c.zerofill);
        EXPECT_EQ(F().casemode, c.casemode);
    }
}

// The allowed string is passed by reference and rewritten for numbers and dates, with the decimal
// and date characters of the current format. Text fields leave it as given.
TEST_F(FieldCode, NumbersAndDatesReplaceTheAllowedCharacters) {
    EXPECT_EQ(single("2", 6, "", {13}, "xyz").allowed, "1234567890-.");
    EXPECT_EQ(single("D", 8, "", {13}, "xyz").allowed, "1234567890-");
    EXPECT_EQ(single("A", 8, "", {13}, "xyz").allowed, "xyz");

    tk::INPTINIT(5, 0, "ER");   // dd.mm.yy, decimal comma
    EXPECT_EQ(single("2", 6, "", {13}).allowed, "1234567890-,");
    EXPECT_EQ(single("D", 8, "", {13}).allowed, "1234567890.");
}

struct BadCase {
    const char* code;
    int width;
    const char* line;
};

// Widths just outside the limits stand next to bad codes: 3 cells for three decimals, 16 for a
// number, 80 for text, 9 for a date.
TEST_F(FieldCode, BadCodesAndWidthsEndTheProgram) {
    const BadCase cases[] = {
        {"7", 5, "ERROR 42 - INPTWIND: FIELD CODE"},
        {"PA", 5, "ERROR 42 - INPTWIND: FIELD CODE"},
        {"DD", 8, "ERROR 42 - INPTWIND: FIELD CODE"},
        {"", 5, "ERROR 42 - INPTWIND: FIELD CODE"},
        {"A2P", 5, "ERROR 42 - INPTWIND: FIELD CODE"},
        {"PD", 8, "ERROR 42 - INPTWIND: FIELD CODE"},
        {"P", 5, "ERROR 42 - INPTWIND: FIELD CODE"},
        {"X", 5, "ERROR 42 - INPTWIND: FIELD CODE"},
        {"D", 9, "ERROR 41 - INPTWIND: FIELD WIDTH"},
        {"A", 80, "ERROR 41 - INPTWIND: FIELD WIDTH"},
        {"A", 0, "ERROR 41 - INPTWIND: FIELD WIDTH"},
        {"0", 16, "ERROR 41 - INPTWIND: FIELD WIDTH"},
        {"3", 3, "ERROR 41 - INPTWIND: FIELD WIDTH"},
        {"0", 0, "ERROR 41 - INPTWIND: FIELD WIDTH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.code << "\" width " << c.width);
        // Clears the box of the previous case, which fatal_box would otherwise read again.
        tk::screen() = plat::CellBuffer{};
        ErrorBox box = fatal_box([&] { run(c.code, c.width); });
        EXPECT_TRUE(box.ended);
        EXPECT_EQ(box.line, c.line);
        // The code and width are checked before a window is made, so a refused call leaves none
        // current.
        EXPECT_EQ(tk::S().current_window, -1) << "no input window made";
    }
}

TEST_F(FieldCode, InputBeforeInptinitEndsTheProgram) {
    // The fixture has already called INPTINIT, so the test puts back the zero by which the toolkit
    // tells that it has not been called.
    tk::S().date_format = 0;
    ErrorBox box = fatal_box([&] { run("A", 5); });
    EXPECT_TRUE(box.ended);
    EXPECT_EQ(box.line, "ERROR 9 - INPUT NOT INITIALIZED ");
}

}  // namespace
}  // namespace input_test
