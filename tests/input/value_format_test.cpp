// Number formatting (TRUNCATE) and the date check, directly and as a field
// applies them when it is left.
#include "input_fixture.h"

namespace input_test {
namespace {

class ValueFormat : public Input {};

struct TruncCase {
    const char* in;
    int decimals;
    int width;
    int zerofill;
    const char* out;
};

TEST_F(ValueFormat, TruncateFormatsNumbers) {
    const TruncCase cases[] = {
        {"", 2, 8, 0, ""},
        {"12.345", 2, 8, 0, "12.34"},     // cut, not rounded
        {"12.349", 2, 8, 0, "12.34"},
        {"0.5", 2, 8, 0, ".50"},          // no zero before the point
        {"12", 2, 8, 0, "12.00"},
        {"-0", 0, 8, 0, "0"},
        {"-0.00", 2, 8, 0, ".00"},        // zeros lose their sign
        {"0", 0, 8, 0, "0"},
        {"0", 2, 8, 0, ".00"},
        {"-7", 0, 5, 1, "-0007"},
        {"7", 0, 5, 1, "00007"},
        {"3.1", 1, 6, 1, "0003.1"},
        {"12345", 0, 5, 1, "12345"},      // already full: nothing added
        {"-12.5", 0, 8, 0, "-12"},
        {"007", 0, 8, 0, "7"},
        {"1.", 3, 8, 0, "1.000"},
        {"-", 1, 8, 0, ".0"},             // a lone sign reads as zero
        {"5", 6, 8, 0, "5.000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.in << "\" d=" << c.decimals << " zf=" << c.zerofill);
        tk::input::F().decimals = c.decimals;
        std::string v = c.in;
        tk::TRUNCATE(v, c.width, c.zerofill);
        EXPECT_EQ(v, c.out);
    }
}

TEST_F(ValueFormat, TruncateUsesTheDecimalCharacter) {
    tk::INPTINIT(1, 0, "ER");
    tk::input::F().decimals = 2;
    std::string v = "3,14159";
    tk::TRUNCATE(v, 8, 0);
    EXPECT_EQ(v, "3,14");
    v = "3.5";   // a point is no decimal character now: two of them never appear
    tk::TRUNCATE(v, 8, 0);
    EXPECT_EQ(v, "3.5,00");
}

struct DateCase {
    int format;
    int width;
    const char* value;
    bool valid;
};

TEST_F(ValueFormat, DatesAreChecked) {
    const DateCase cases[] = {
        {1, 8, "02-29-92", true},   {1, 8, "02-29-93", false},  {1, 8, "02-28-93", true},
        {1, 8, "13-01-93", false},  {1, 8, "00-01-93", false},  {1, 8, "01-00-93", false},
        {1, 8, "01-32-93", false},  {1, 8, "01-31-93", true},   {1, 8, "04-31-93", false},
        {1, 8, "04-30-93", true},   {1, 8, "11-31-93", false},  {1, 8, "12-31-99", true},
        {1, 8, "01-01-00", false},  // year 0 is not taken as 1900
        {1, 10, "01-01-2000", true}, {1, 10, "02-29-2000", true}, {1, 10, "01-01-1900", false},
        {1, 10, "01-01-2099", true}, {1, 10, "01-01-2100", false}, {1, 10, "01-01-0093", false},
        {1, 8, "01-01193", false},  // sixth character is not the separator
        {1, 8, "01/01/93", false},  {1, 8, "1-01-93", false},   {1, 8, "01-01-", false},
        {2, 8, "12/31/93", true},   {2, 8, "12-31-93", false},
        {3, 8, "31-12-93", true},   {3, 8, "12-31-93", false},
        {4, 8, "29/02/92", true},   {4, 8, "29/02/93", false},
        {5, 8, "31.01.93", true},   {5, 10, "31.04.1993", false}, {5, 10, "30.04.1993", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " width " << c.width << " " << c.value);
        tk::INPTINIT(c.format, 1, "ER");
        tk::input::F().width = c.width;
        EXPECT_EQ(tk::input::date_valid(c.value), c.valid);
    }
}

// Leaving a field: a number that does not fit once formatted and an invalid
// date hold the user in the field with the limit sound and the text as
// typed; an empty date is never checked.
TEST_F(ValueFormat, FieldsHoldTheUserOnBadValues) {
    tk::SETWIND(1, 2, 8);   // the limit sound rings the bell
    struct Case {
        const char* code;
        int width;
        Keys keys;
        const char* value;
        int bells;
        const char* shown_after_first;   // the field when the second try begins
    } cases[] = {
        {"2", 4, typed("12") + Keys{13, '9', 13}, "9.00", 1, "12  "},   // the retry starts afresh
        {"2", 5, typed("12") + Keys{13}, "12.00", 0, nullptr},
        {"0", 5, typed("-7") + Keys{13}, "-7", 0, nullptr},
        {"P0", 5, typed("-7") + Keys{13}, "-0007", 0, nullptr},
        {"D", 8, typed("02-29-93") + Keys{13, tk::K_END, 8, '2', 13}, "02-29-92", 1, "02-29-93"},
        {"D", 8, Keys{13}, "", 0, nullptr},
        {"D", 10, typed("01-01-2000") + Keys{13}, "01-01-2000", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " width " << c.width << " -> " << c.value);
        const int bells = h.display.bells;
        std::string shown;
        if (c.shown_after_first) {
            // look at the field once the first ENTER has been refused
            auto first_enter = std::find(c.keys.begin(), c.keys.end(), 13) - c.keys.begin();
            Keys before(c.keys.begin(), c.keys.begin() + first_enter + 1);
            Keys after(c.keys.begin() + first_enter + 1, c.keys.end());
            press(before);
            h.input.call([&] { shown = text(5, 1, c.width); });
            press(after);
            Result r = single(c.code, c.width, "", {});
            EXPECT_EQ(r.value, c.value);
            EXPECT_EQ(shown, c.shown_after_first);
        } else {
            Result r = single(c.code, c.width, "", c.keys);
            EXPECT_EQ(r.value, c.value);
        }
        EXPECT_EQ(h.display.bells - bells, c.bells);
    }
}

TEST_F(ValueFormat, StartingValuesAreCleanedAndFitted) {
    struct Case {
        const char* code;
        int width;
        std::string value;
        const char* shown;
    } cases[] = {
        {"A", 5, "  ab  ", "ab   "},
        {"A", 5, std::string(3, '\0'), "     "},          // all NUL: empty
        {"A", 3, "abcdef", "abc"},                         // text is cut to the width
        {"D", 8, "01-01-1993", "01-01-19"},
        {"2", 5, " 3.14159 ", "3.14 "},
        {"2", 4, "123", "    "},                           // 123.00 does not fit: emptied
        {"U", 6, "abc", "ABC   "},
        {"L", 6, "ABC\x9A", "abc\x81  "},                  // Ü becomes ü
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " \"" << c.value << "\"");
        std::string shown;
        h.input.call([&] { shown = text(5, 1, c.width); });
        single(c.code, c.width, c.value, {27});
        EXPECT_EQ(shown, c.shown);
    }
}

}  // namespace
}  // namespace input_test
