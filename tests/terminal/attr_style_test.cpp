/*
 * Checks how a PC attribute byte becomes a terminal style. The low four bits are the foreground,
 * the next three the background and the top one blink. style_for turns both colours from PC to
 * ANSI order and then shows them as the depth allows: sixteen colours, eight with bold for the
 * bright ones, or attributes alone in monochrome. depth_for picks that depth from the colours and
 * pairs a terminal offers.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "platform/terminal/attr_style.h"

namespace {

using plat::term::Depth;
using plat::term::style_for;
using plat::term::TermStyle;

// PC numbers have blue in bit 0 and red in bit 2, ANSI numbers the other way round: PC 1 is ANSI 4
// and 3 is 6, while 2, 5 and the brightness bit 8 stay.
TEST(AttrStyle, PcColourOrderSwapsRedAndBlue) {
    const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int pc = 0; pc < 16; ++pc) {
        EXPECT_EQ(plat::term::pc_to_ansi(pc), ansi[pc]) << pc;
        EXPECT_EQ(plat::term::ansi_to_pc(ansi[pc]), pc) << pc;
    }
}

// Attribute 30 is 0x1E: foreground 14 becomes 11, background 1 becomes 4, and the pair is 11 * 8 +
// 4 = 92. 158 adds the top bit, which means blink and not a bright background.
TEST(AttrStyle, SixteenColours) {
    struct Case { int attr, fg, bg; bool blink; };
    const Case cases[] = {
        {7, 7, 0, false},    {8, 8, 0, false},    {15, 15, 0, false},  {30, 11, 4, false},
        {31, 15, 4, false},  {78, 11, 1, false},  {79, 15, 1, false},  {112, 0, 7, false},
        {113, 4, 7, false},  {127, 15, 7, false}, {158, 11, 4, true},  {240, 0, 7, true},
    };
    for (const auto& c : cases) {
        TermStyle s = style_for(static_cast<uint8_t>(c.attr), Depth::Sixteen);
        EXPECT_EQ(s.fg, c.fg) << c.attr;
        EXPECT_EQ(s.bg, c.bg) << c.attr;
        EXPECT_EQ(s.blink, c.blink) << c.attr;
        EXPECT_FALSE(s.bold) << c.attr;
        EXPECT_EQ(s.pair, c.fg * 8 + c.bg) << c.attr;
    }
}

// Two attributes that show different colours never share a pair, so that
// redefining one pair never recolours the other's cells; with 16 colours
// every attribute's colours are its own.
TEST(AttrStyle, EveryAttributeHasItsOwnPair) {
    for (Depth d : {Depth::Eight, Depth::Sixteen}) {
        std::map<int, std::pair<int, int>> colours_of_pair;
        std::set<std::pair<int, int>> colours;
        // Stops at 127 because the top bit adds only blink: 158 has the colours of 30.
        for (int a = 0; a < 128; ++a) {
            TermStyle s = style_for(static_cast<uint8_t>(a), d);
            EXPECT_GE(s.pair, 0);
            EXPECT_LT(s.pair, plat::term::pairs_needed(d));
            // emplace keeps the first colours seen for a pair, so a later attribute with that pair
            // is compared with them.
            auto it = colours_of_pair.emplace(s.pair, std::pair{s.fg, s.bg}).first;
            EXPECT_EQ(it->second, std::pair(s.fg, s.bg)) << "attribute " << a << " shares pair " << s.pair;
            colours.insert({s.fg, s.bg});
        }
        // The other direction: more pairs than colours would mean that one combination had taken
        // two pairs.
        EXPECT_EQ(colours_of_pair.size(), colours.size());
        if (d == Depth::Sixteen) {
            EXPECT_EQ(colours_of_pair.size(), 128u) << "attributes share colours";
        }
    }
}

// The ANSI foreground loses its 8 and bold stands for it: 30 gives 11, shown as 3 with bold.
TEST(AttrStyle, EightColoursShowBrightAsBold) {
    struct Case { int attr, fg, bg; bool bold; };
    const Case cases[] = {{7, 7, 0, false}, {8, 0, 0, true}, {31, 7, 4, true}, {30, 3, 4, true},
                          {113, 4, 7, false}, {127, 7, 7, true}, {240, 0, 7, false}};
    for (const auto& c : cases) {
        TermStyle s = style_for(static_cast<uint8_t>(c.attr), Depth::Eight);
        EXPECT_EQ(s.fg, c.fg) << c.attr;
        EXPECT_EQ(s.bg, c.bg) << c.attr;
        EXPECT_EQ(s.bold, c.bold) << c.attr;
    }
    EXPECT_TRUE(style_for(240, Depth::Eight).blink);
}

TEST(AttrStyle, Monochrome) {
    struct Case { int attr; bool reverse, bold, underline, dim, blink; };
    const Case cases[] = {
        {7, false, false, false, false, false},    // normal
        {15, false, true, false, false, false},    // bright
        {8, false, false, false, true, false},     // shadow: dim, still readable
        {1, false, false, true, false, false},     // underline, as on a monochrome adapter
        {112, true, false, false, false, false},   // light background: reverse
        {127, true, true, false, false, false},
        {240, true, false, false, false, true},    // the error box
        {31, false, true, false, false, false},
    };
    for (const auto& c : cases) {
        TermStyle s = style_for(static_cast<uint8_t>(c.attr), Depth::Mono);
        EXPECT_EQ(s.reverse, c.reverse) << c.attr;
        EXPECT_EQ(s.bold, c.bold) << c.attr;
        EXPECT_EQ(s.underline, c.underline) << c.attr;
        EXPECT_EQ(s.dim, c.dim) << c.attr;
        EXPECT_EQ(s.blink, c.blink) << c.attr;
        EXPECT_EQ(s.pair, 0) << c.attr;
    }
}

// Eight colours need 8 * 8 = 64 pairs, sixteen need 16 * 8 = 128, so 100 pairs are enough only for
// eight.
TEST(AttrStyle, DepthFromTerminalCapabilities) {
    EXPECT_EQ(plat::term::depth_for(true, 256, 65536), Depth::Sixteen);
    EXPECT_EQ(plat::term::depth_for(true, 16, 256), Depth::Sixteen);
    EXPECT_EQ(plat::term::depth_for(true, 8, 64), Depth::Eight);    // xterm, the Linux console
    EXPECT_EQ(plat::term::depth_for(true, 8, 63), Depth::Mono);     // one pair short
    EXPECT_EQ(plat::term::depth_for(true, 16, 100), Depth::Eight);  // too few pairs for 16
    EXPECT_EQ(plat::term::depth_for(false, 0, 0), Depth::Mono);
}

}  // namespace
