#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>

#include "platform/cp437.h"

namespace {

// The code point and the UTF-8 text are checked side by side because they come from two functions
// that must agree. Byte 0 shows as a blank, and 255 is the no-break space, a different character
// from the blank of 32.
TEST(Cp437, KnownGlyphs) {
    struct Case { uint8_t byte; char32_t cp; const char* utf8; };
    const Case cases[] = {
        {0, U' ', " "},          {1, U'\u263A', "\u263A"}, {3, U'\u2665', "\u2665"},
        {31, U'\u25BC', "\u25BC"}, {32, U' ', " "},        {'A', U'A', "A"},
        {127, U'\u2302', "\u2302"}, {128, U'\u00C7', "\u00C7"}, {130, U'\u00E9', "\u00E9"},
        {176, U'\u2591', "\u2591"}, {177, U'\u2592', "\u2592"}, {178, U'\u2593', "\u2593"},
        {179, U'\u2502', "\u2502"}, {181, U'\u2561', "\u2561"}, {186, U'\u2551', "\u2551"},
        {187, U'\u2557', "\u2557"}, {188, U'\u255D', "\u255D"}, {196, U'\u2500', "\u2500"},
        {198, U'\u255E', "\u255E"}, {200, U'\u255A', "\u255A"}, {201, U'\u2554', "\u2554"},
        {204, U'\u2560', "\u2560"}, {185, U'\u2563', "\u2563"}, {205, U'\u2550', "\u2550"},
        {219, U'\u2588', "\u2588"}, {225, U'\u00DF', "\u00DF"}, {227, U'\u03C0', "\u03C0"},
        {254, U'\u25A0', "\u25A0"}, {255, U'\u00A0', "\u00A0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::cp437_to_unicode(c.byte), c.cp) << int(c.byte);
        EXPECT_STREQ(plat::cp437_to_utf8(c.byte), c.utf8) << int(c.byte);
    }
}

TEST(Cp437, EveryByteRoundTripsAndGlyphsAreDistinct) {
    std::set<char32_t> seen;
    // Starts at 1 because byte 0 has the same glyph as 32: it would fail the distinctness check,
    // and its blank would come back as 32.
    for (int b = 1; b < 256; ++b) {
        const char32_t cp = plat::cp437_to_unicode(static_cast<uint8_t>(b));
        EXPECT_TRUE(seen.insert(cp).second) << "byte " << b << " shares its glyph";
        EXPECT_EQ(plat::unicode_to_cp437(cp), cp < 0x80 ? static_cast<int>(cp) : b) << b;
        // Through UTF-8 as well (the pictures of 1-31 and 127 come back as their bytes).
        EXPECT_EQ(plat::utf8_to_cp437(plat::cp437_to_utf8(static_cast<uint8_t>(b))),
                  std::string(1, static_cast<char>(b)))
            << b;
    }
}

// wcwidth goes by the current LC_CTYPE, and in the plain C locale it need not know characters
// beyond ASCII. The test therefore stops if the UTF-8 locale cannot be set, as the widths would
// then mean nothing.
TEST(Cp437, EveryGlyphIsOneColumnWide) {
    // A glyph of another width would shift the rest of its row on the terminal.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(wcwidth(static_cast<wchar_t>(plat::cp437_to_unicode(static_cast<uint8_t>(b)))), 1) << b;
}

// Some characters map to a byte that does not map back to them: beta gives 225, which itself shows
// as the sharp s. Likewise the control character 13 keeps its number, although byte 13 is drawn as
// a picture one column wide. A character without a byte gives -1, which no byte value can be
// mistaken for.
TEST(Cp437, ReverseLookupOfOtherCharacters) {
    EXPECT_EQ(plat::unicode_to_cp437(U'\u20AC'), -1);   // euro: none
    EXPECT_EQ(plat::unicode_to_cp437(U'\u4E2D'), -1);
    EXPECT_EQ(plat::unicode_to_cp437(U'\U0001F600'), -1);
    EXPECT_EQ(plat::unicode_to_cp437(U'\u03B2'), 225);   // beta, drawn like the sharp s
    EXPECT_EQ(plat::unicode_to_cp437(U'\r'), 13);
}

// The explicit length keeps the zero byte inside the string, where it becomes a blank. In the
// other direction bad input costs only itself: after \xFF the "ok" still arrives, and in the last
// case the complete three-byte sequence gives \xC9 while the lone lead byte behind it is dropped.
TEST(Cp437, StringConversions) {
    EXPECT_EQ(plat::cp437_string_to_utf8("\xC9\xCD\xBB Hi \xB0"), "\u2554\u2550\u2557 Hi \u2591");
    EXPECT_EQ(plat::cp437_string_to_utf8(std::string("a\0b", 3)), "a b");
    struct Case { std::string utf8, cp437; };
    const Case cases[] = {
        {"caf\u00e9", "caf\x82"},
        {"x\u20ACy", "xy"},                 // no byte: dropped
        {"\xC3", ""},                       // cut off
        {"\xC0\xAF", ""},                   // overlong '/'
        {"\xED\xA0\x80", ""},               // a surrogate
        {"\xFFok", "ok"},
        {"\xE2\x95\x94\xE2", "\xC9"},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::utf8_to_cp437(c.utf8), c.cp437) << c.utf8;
}

// ---- terminals whose character set is not UTF-8

TEST(Cp437Ascii, EveryByteHasAPrintableStandIn) {
    for (int b = 0; b < 256; ++b) {
        const char c = plat::cp437_to_ascii(static_cast<uint8_t>(b));
        EXPECT_GE(c, 32) << b;
        EXPECT_LE(c, 126) << b;
        if (b >= 32 && b < 127) {
            EXPECT_EQ(c, static_cast<char>(b)) << b;
        }
    }
    EXPECT_EQ(plat::cp437_to_ascii(0), ' ');
}

TEST(Cp437Ascii, StandInsLookLikeTheGlyph) {
    const std::pair<uint8_t, char> cases[] = {
        {0x80, 'C'}, {0x82, 'e'}, {0x8E, 'A'}, {0x9A, 'U'}, {0xA4, 'n'}, {0xE1, 'B'},   // letters
        {0xB0, '.'}, {0xB1, ':'}, {0xB2, '#'}, {0xDB, '#'}, {0xDC, '_'}, {0xDD, '|'},   // shades, blocks
        {0xC4, '-'}, {0xCD, '-'}, {0xB3, '|'}, {0xBA, '|'}, {0xC9, '+'}, {0xCE, '+'},   // lines
        {0x18, '^'}, {0x19, 'v'}, {0x12, '*'}, {0x10, '>'}, {0xAF, '>'}, {0xAE, '<'},   // marks, arrows
        {0xF1, '+'}, {0xF8, 'o'}, {0xFD, '2'}, {0xFF, ' '}, {0x7F, '^'},
    };
    for (const auto& [b, c] : cases) EXPECT_EQ(plat::cp437_to_ascii(b), c) << int(b);
    // One character comes out for each byte, 11 for 11 here, so text laid out in columns stays
    // aligned.
    EXPECT_EQ(plat::cp437_string_to_ascii("\xC9\xCD\xBB Caf\x82 \xB0\xDB"), "+-+ Cafe .#");
}

// Single, double and mixed lines fall together: 0xDA, 0xC9, 0xD5 and 0xD6 are all UpperLeft. The
// table names each of the 40 bytes from 0xB3 to 0xDA once.
TEST(Cp437Ascii, BoxDrawingBytesAreLinesAndNothingElseIs) {
    using L = plat::LineGlyph;
    const std::pair<uint8_t, L> cases[] = {
        {0xC4, L::HLine},      {0xCD, L::HLine},     {0xB3, L::VLine},     {0xBA, L::VLine},
        {0xDA, L::UpperLeft},  {0xC9, L::UpperLeft}, {0xD5, L::UpperLeft}, {0xD6, L::UpperLeft},
        {0xBF, L::UpperRight}, {0xBB, L::UpperRight}, {0xB7, L::UpperRight}, {0xB8, L::UpperRight},
        {0xC0, L::LowerLeft},  {0xC8, L::LowerLeft}, {0xD3, L::LowerLeft}, {0xD4, L::LowerLeft},
        {0xD9, L::LowerRight}, {0xBC, L::LowerRight}, {0xBD, L::LowerRight}, {0xBE, L::LowerRight},
        {0xC3, L::LeftTee},    {0xCC, L::LeftTee},   {0xC6, L::LeftTee},   {0xC7, L::LeftTee},
        {0xB4, L::RightTee},   {0xB9, L::RightTee},  {0xB5, L::RightTee},  {0xB6, L::RightTee},
        {0xC2, L::TopTee},     {0xCB, L::TopTee},    {0xD1, L::TopTee},    {0xD2, L::TopTee},
        {0xC1, L::BottomTee},  {0xCA, L::BottomTee}, {0xCF, L::BottomTee}, {0xD0, L::BottomTee},
        {0xC5, L::Cross},      {0xCE, L::Cross},     {0xD7, L::Cross},     {0xD8, L::Cross},
    };
    for (const auto& [b, g] : cases) EXPECT_EQ(plat::cp437_line(b), g) << int(b);
    // The box bytes are one unbroken range. Its neighbours, the shade 0xB2 and the full block
    // 0xDB, must give None, as they are filled areas and not lines.
    for (int b = 0; b < 256; ++b) {
        const bool box = b >= 0xB3 && b <= 0xDA;
        EXPECT_EQ(plat::cp437_line(static_cast<uint8_t>(b)) != L::None, box) << b;
    }
}

}  // namespace
