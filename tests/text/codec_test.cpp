/*
 * Exercises UTF-8 validation and the conversion between UTF-8 and code page 437, for whole
 * strings, for screen cells and for a stream that mixes both encodings. In the stream, lines that
 * are well-formed UTF-8 are expected unchanged and the others converted from code page 437. Pieces
 * are fed in order, and finish must come last to hand over what is still held back.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/codec.h"

namespace {

using text::Encoding;

TEST(Utf8, ValidAndMalformedSequences) {
    struct Case { const char* what; std::string bytes; bool valid; };
    // The two DOS texts fail for different reasons: 81 is a continuation byte with no lead before
    // it, while CD is a lead byte followed by another lead. F4 90 80 80 would decode to 0x110000,
    // one past the last code point.
    const Case cases[] = {
        {"ASCII", "Alice 555-0100", true},
        {"two, three and four bytes", "J\xC3\xBCrgen \xE4\xB8\xAD \xF0\x9F\x98\x80", true},
        {"a long ASCII run then a letter", std::string(40, 'a') + "\xC3\xA9", true},
        {"code page 437 letters", "J\x81rgen M\x81ller", false},
        {"the double line of a DOS log", " \xCD\xCD\xCD\xCD", false},
        {"a sequence cut at the end", "caf\xC3", false},
        {"a stray continuation", "a\x80" "b", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"empty", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(text::valid_utf8(c.bytes), c.valid) << c.what;
}

// Every byte of code page 437 has a character, and every one of the upper
// half comes back as its byte.
TEST(Cp437, EveryByteRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        // Built by count rather than from a C string, so that byte 0 also gives a string of length
        // one.
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = text::cp437_to_utf8(byte);
        ASSERT_TRUE(text::valid_utf8(utf8)) << b;
        ASSERT_TRUE(text::fits_cp437(utf8)) << b;
        ASSERT_EQ(text::utf8_to_cp437(utf8), byte) << b;
    }
}

TEST(Cp437, KnownCharactersAndOnesItLacks) {
    struct Case { const char* utf8; int byte; };
    const Case cases[] = {
        {"é", 0x82}, {"ü", 0x81}, {"Ü", 0x9A}, {"ß", 0xE1}, {"ñ", 0xA4}, {"═", 0xCD}, {"░", 0xB0},
        {"£", 0x9C}, {"\xC2\xA0", 0xFF}, {"A", 'A'}, {"\x1a", 0x1A},
        {"ł", -1}, {"Ω", 0xEA}, {"ж", -1}, {"中", -1}, {"€", -1},
        // The pictures of the control codes are no characters of a file.
        {"☺", -1}, {"♪", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::fits_cp437(c.utf8), c.byte >= 0) << c.utf8;
        // A character without a byte becomes one '?', however many UTF-8 bytes it took: the three
        // of 中 give a single one.
        EXPECT_EQ(text::utf8_to_cp437(c.utf8), std::string(1, c.byte >= 0 ? static_cast<char>(c.byte) : '?')) << c.utf8;
    }
}

TEST(Cp437, ScreenCellsOfTheTitleImage) {
    EXPECT_EQ(text::cp437_cell(0xB0), U'░');
    EXPECT_EQ(text::cp437_cell(0x10), 0x10u);   // the control codes stand for their pictures
    EXPECT_EQ(text::cp437_cell(0), 0u);
    EXPECT_EQ(text::cell_cp437(U'╔'), 0xC9);
    EXPECT_EQ(text::cell_cp437(U'中'), '?');
    for (int b = 0; b < 256; ++b) EXPECT_EQ(text::cell_cp437(text::cp437_cell(static_cast<uint8_t>(b))), b);
}

// A log appended to by programs of both kinds: each line as what it is,
// however the pieces it is read in cut it.
TEST(LineDecoder, EachLineByItsOwnEncoding) {
    const std::string log = " \xCD\xCD\r\n Caf\x82\r\n Caf\xC3\xA9\r\n \xE4\xB8\xAD\xE6\x96\x87\r\n last \x82";
    const std::string want = " ══\r\n Café\r\n Café\r\n 中文\r\n last é";
    // The log is 36 bytes long, so 64 hands it over whole, while pieces of 1 part C3 from A9 and
    // each \r from its \n.
    for (size_t piece : {1u, 2u, 3u, 5u, 7u, 64u}) {
        text::LineDecoder d;
        std::string got;
        for (size_t i = 0; i < log.size(); i += piece) got += d.feed(std::string_view(log).substr(i, piece));
        got += d.finish();
        EXPECT_EQ(got, want) << "pieces of " << piece;
    }
}

TEST(LineDecoder, AnEndlessLineIsDecodedInPartsWithoutSplittingACharacter) {
    std::string line;
    while (line.size() < 200000) line += "\xE4\xB8\xAD";   // no line end at all
    text::LineDecoder d;
    std::string got;
    // 4096 leaves 1 when divided by 3, so successive cuts fall after the first byte of a
    // character, after the second, then between two characters.
    for (size_t i = 0; i < line.size(); i += 4096) got += d.feed(std::string_view(line).substr(i, 4096));
    got += d.finish();
    // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of about 200000
    // bytes.
    EXPECT_TRUE(got == line) << "the decoded line differs";
}

TEST(Encode, BothWays) {
    EXPECT_EQ(text::decode("M\x81ller", Encoding::Cp437), "Müller");
    EXPECT_EQ(text::decode("Müller", Encoding::Utf8), "Müller");
    EXPECT_EQ(text::encode("Müller", Encoding::Cp437), "M\x81ller");
    EXPECT_EQ(text::encode("Müller", Encoding::Utf8), "Müller");
}

}  // namespace
