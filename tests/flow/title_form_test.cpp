// The text form of the title screen and the image made from it.
#include <gtest/gtest.h>

#include "../../tools/bsvgen/textform.h"
#include "text/codec.h"
#include "app/flow/titleimage.h"
#include "flow_fixture.h"

namespace flow_test {
namespace {

// A form with the given screen lines (padded to 25) and colour lines of one key.
std::string form(std::vector<std::string> screen, const std::string& keys_line = std::string(80, 'a'),
                 const std::string& colours = "colour a 31\n") {
    std::string out = "# test\n" + colours + "[screen]\n";
    screen.resize(25);
    for (const auto& l : screen) out += l + "\n";
    out += "[colours]\n";
    for (int i = 0; i < 25; ++i) out += (i == 0 ? keys_line : std::string(80, 'a')) + "\n";
    return out;
}

TEST(TitleForm, CommittedImageIsMadeFromTheCommittedTextForm) {
    const std::string text = source_file("data/telvix21.txt");
    ASSERT_FALSE(text.empty());
    const std::string image = source_file("data/TELVIX21.BSV");
    EXPECT_EQ(app::title::build(bsvgen::parse(text)), image)
        << "data/TELVIX21.BSV is stale: run telvix-bsvgen data/telvix21.txt data/TELVIX21.BSV";
    ASSERT_EQ(image.size(), 4007u);
    EXPECT_EQ(static_cast<unsigned char>(image[0]), 0xFD);
    EXPECT_EQ(app::title::declared_length(image), 4000u);
}

TEST(TitleForm, PictureLeavesTheBackgroundFillWhereTheWindowsGo) {
    // rows 9-25 are painted over with the fill by the screens that leave
    // (CLRL, CLRLR, the configuration screen); the picture matches them
    plat::CellBuffer s = bsvgen::parse(source_file("data/telvix21.txt"));
    for (int r = 9; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            ASSERT_EQ(s.at(r, c).ch, text::cp437_cell(0xB0)) << r << "," << c;
            ASSERT_EQ(s.at(r, c).attr, 127) << r << "," << c;
        }
    // the trademark sign goes on black, beside the banner
    for (int c = 77; c <= 80; ++c) EXPECT_EQ(s.at(7, c).attr / 16, 0);
}

TEST(TitleForm, CharactersAreCodePageGlyphsAndColoursAreKeys) {
    std::string keys = "ab" + std::string(78, 'a');
    plat::CellBuffer s = bsvgen::parse(form({"\u2591\u00e9x"}, keys, "colour a 31\ncolour b 206\n"));
    EXPECT_EQ(s.at(1, 1).ch, text::cp437_cell(0xB0));
    EXPECT_EQ(s.at(1, 2).ch, text::cp437_cell(0x82));   // é
    EXPECT_EQ(s.at(1, 3).ch, 'x');
    EXPECT_EQ(s.at(1, 4).ch, ' ');    // short lines are filled with blanks
    EXPECT_EQ(s.at(25, 80).ch, ' ');
    EXPECT_EQ(s.at(1, 1).attr, 31);
    EXPECT_EQ(s.at(1, 2).attr, 206);
    EXPECT_EQ(s.at(25, 80).attr, 31);
}

struct Bad {
    const char* what;
    std::string text;
    const char* line;   // the line the error names
};

class BadForm : public ::testing::TestWithParam<Bad> {};

TEST_P(BadForm, IsRefusedNamingTheLine) {
    try {
        bsvgen::parse(GetParam().text);
        FAIL() << "accepted";
    } catch (const bsvgen::FormError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().line), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, BadForm,
    ::testing::Values(
        Bad{"no_screen_part", "colour a 31\n", "no [screen]"},
        Bad{"unknown_key", form({}, "z" + std::string(79, 'a')), "line 30"},
        Bad{"short_colour_line", form({}, std::string(79, 'a')), "line 30"},
        Bad{"no_such_glyph", form({"\u20ac"}), "line 4"},
        Bad{"line_too_long", form({std::string(81, 'x')}), "line 4"},
        Bad{"attribute_too_large", form({}, std::string(80, 'a'), "colour a 256\n"), "line 2"},
        Bad{"bad_colour_line", form({}, std::string(80, 'a'), "color a 31\n"), "line 2"},
        Bad{"malformed_utf8", form({"\xC3"}), "line 4"},
        Bad{"screen_too_short", "colour a 31\n[screen]\nx\n[colours]\n", "line 4"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace flow_test
