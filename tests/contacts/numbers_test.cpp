// Numbers as exports write them, made into dial strings.
#include <gtest/gtest.h>

#include <string>

#include "app/contacts/contacts.h"

namespace {

// A row with an empty prefix has no plus sign in its number; the rows that do have one show the
// prefix standing in its place.
struct Case {
    const char* written;
    const char* prefix;
    const char* dialed;   // "" when refused
};

TEST(DialString, WrittenFormsBecomeDialCharacters) {
    // A "~" in the result stands for a pause, a wait, or the start of an extension. Letters depend
    // on where they stand: in FLOWERS they become keypad digits, 3569377, while a lone p or W
    // between digits is a pause. For "tel:+1-555-555-0100;ext=42" with prefix 011, the scheme
    // goes, 011 replaces the plus and "~42" ends the string.
    const Case cases[] = {
        {"555-0100", "", "555-0100"},
        {"(030) 1234 5678", "", "(030) 1234 5678"},
        {"  555 0100  ", "", "555 0100"},
        {"030/123456", "", "030-123456"},
        {"01.23.45.67.89", "", "01-23-45-67-89"},
        {"555\u20110100", "", "555-0100"},          // a phone's non-breaking hyphen
        {"555\u00A00100", "", "555 0100"},          // a no-break space
        {"9,555-0100", "", "9~555-0100"},           // a pause
        {"1-800-FLOWERS", "", "1-800-3569377"},
        {"5550100p123", "", "5550100~123"},          // a phone's pause and wait
        {"555-0100W9", "", "555-0100~9"},
        {"1-800-GO-PW", "", "1-800-46-79"},           // letters of a word are a vanity number's
        {"1-800-flowers", "", "1-800-3569377"},
        {"555-0100 x123", "", "555-0100~123"},
        {"555-0100x123", "", "555-0100~123"},
        {"555-0100 ext. 123", "", "555-0100~123"},
        {"555-0100, ext 12", "", "555-0100~12"},
        {"555-0100 extension 9", "", "555-0100~9"},
        {"tel:+1-555-555-0100;ext=42", "011", "0111-555-555-0100~42"},
        {"TEL:555.0100", "", "555-0100"},
        {"tel:555-0100;phone-context=example.com", "", "555-0100"},
        {"tel:%2B44-20-7946-0958", "00", "0044-20-7946-0958"},
        {"+49 30 1234567", "00", "0049 30 1234567"},
        {"+ 49 30 1234567", "00", "0049 30 1234567"},
        {"+61 2 9876 5432", "0011", "001161 2 9876 5432"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const contacts::Number n = contacts::dial_string(c.written, c.prefix);
        EXPECT_EQ(n.digits, c.dialed) << n.problem;
        // An accepted number must also leave the problem empty, so a result with both digits and a
        // complaint fails here.
        EXPECT_EQ(n.problem, "");
    }
}

TEST(DialString, RefusedWithAReason) {
    // The field says is a part of the expected problem, found by search, so the wording around it
    // may change without breaking the test.
    struct Refusal {
        const char* written;
        const char* says;
    };
    // All rows are tried without a prefix. That alone refuses "+49 30 1234567", while "+49 +30"
    // has to be refused for its second plus, not for the missing prefix.
    const Refusal cases[] = {
        {"FLOWERS", "holds 'F'"},             // letters before any digit: not a number
        {"call me", "holds 'c'"},
        {"555-0100 #2", "holds '#'"},
        {"555*0100", "holds '*'"},
        {"55+5", "holds '+'"},
        {"+49 +30", "holds '+'"},
        {"sip:alice@example.com", "holds 's'"},
        {"tel:555-0100;ext=12a", "extension"},
        {"555\u00E90100", "a character that is not dialed"},
        {"- ( )", "no digit"},
        {"1234567890123456789012345678901234", "longer than the number field"},
        {"+49 30 1234567", "international"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.written);
        const contacts::Number n = contacts::dial_string(c.written, "");
        EXPECT_EQ(n.digits, "");
        EXPECT_NE(n.problem.find(c.says), std::string::npos) << n.problem;
    }
    // The flag is set although the number is refused for want of a prefix, which tells this
    // refusal apart from text that is no number.
    EXPECT_TRUE(contacts::dial_string("+1 555 0100", "").international);
    EXPECT_FALSE(contacts::dial_string("call me", "").international);
    // The prefix counts toward the field's width.
    EXPECT_EQ(contacts::dial_string("+12345678901234567890123456789", "00").digits, "0012345678901234567890123456789");
    // The 33 digits and the two of the prefix make 35, and the table above already refuses 34.
    EXPECT_EQ(contacts::dial_string("+123456789012345678901234567890123", "00").digits, "");
}

TEST(DialString, InternationalPrefixesThatCanBeDialed) {
    for (const char* ok : {"00", "011", "0011", "8~10", "1"}) EXPECT_TRUE(contacts::valid_international_prefix(ok)) << ok;
    // A pause may stand between digits, as in "8~10", but not first. Four characters pass above
    // and nine fail here, so the length limit lies between.
    for (const char* bad : {"", "+", "00x", "~00", "123456789", "0 0", "-00"})
        EXPECT_FALSE(contacts::valid_international_prefix(bad)) << bad;
}

}  // namespace
