#include <gtest/gtest.h>

#include <string>

#include "text/unicode.h"

namespace {

TEST(Width, CellsOfTextsOfManyScripts) {
    struct Case { const char* text; int cells; };
    const Case cases[] = {
        {"Jürgen Müller", 13}, {"Σωκράτης", 8}, {"Дмитрий", 7}, {"Łukasz Żółć", 11}, {"Gülşen Çağlar", 13},
        {"Nguyễn Văn Thắng", 16}, {"王小明", 6}, {"山田太郎", 8}, {"ｶﾀｶﾅ", 4},
        // e and a combining acute: one cell.
        {"Rene\xCC\x81", 4},
        // Code page 437 bytes that are no UTF-8: one cell each.
        {"M\x81ller", 6}, {"", 0},
        // The program's frames and shades are narrow; a watch among the
        // technical signs and a square after the shapes are wide.
        {"╔═╗║░▒▓█▄↕", 10}, {"⌚", 2}, {"◾", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(text::width(c.text), c.cells) << c.text;
}

TEST(Width, CutsAndSlicesKeepCharactersWhole) {
    EXPECT_EQ(text::cut_to_width("王小明", 5), "王小");
    EXPECT_EQ(text::cut_to_width("王小明", 6), "王小明");
    EXPECT_EQ(text::cut_to_width("Rene\xCC\x81 x", 4), "Rene\xCC\x81");   // the mark stays with its letter
    // From cell 1, 4 cells: the cut halves of 王 and 明 become blanks.
    EXPECT_EQ(text::cells_of("王小明", 1, 4), " 小 ");
    EXPECT_EQ(text::cells_of("ab", 0, 4), "ab  ");
    EXPECT_EQ(text::cells_of("abc", 5, 2), "  ");
}

TEST(Glyphs, MarksJoinTheirBase) {
    size_t i = 0;
    const std::string s = "e\xCC\x81\xCC\xA3x";   // e, acute, dot below, x
    const text::Glyph g = text::next_glyph(s, i);
    EXPECT_EQ(g.ch, U'ẹ');       // composed as far as Unicode has characters
    EXPECT_EQ(g.mark, 0x0301u);
    EXPECT_EQ(g.width, 1);
    EXPECT_EQ(s.substr(i), "x");
    i = 0;
    const text::Glyph w = text::next_glyph("中", i);
    EXPECT_EQ(w.width, 2);
}

TEST(Normalise, ComposedForm) {
    EXPECT_EQ(text::nfc("Rene\xCC\x81"), "René");
    EXPECT_EQ(text::nfc("Nguye\xCC\x82\xCC\x83n"), "Nguyễn");
    EXPECT_EQ(text::nfc("plain"), "plain");
    EXPECT_EQ(text::nfc("M\x81ller"), "Müller");   // not UTF-8: taken as code page 437
}

TEST(SortFold, CaseBlindForEveryScriptAndAsciiAsCapitals) {
    struct Case { const char* a; const char* b; };
    const Case same[] = {
        {"émile", "Émile"}, {"straße", "STRASSE"}, {"σωκράτης", "ΣΩΚΡΆΤΗΣ"}, {"дмитрий", "ДМИТРИЙ"},
        {"łukasz", "ŁUKASZ"}, {"adams", "ADAMS"},
    };
    for (const Case& c : same) EXPECT_EQ(text::sort_fold(c.a), text::sort_fold(c.b)) << c.a;
    // ASCII folds to capitals, as it always has: "_" sorts after the letters.
    EXPECT_EQ(text::sort_fold("a_b"), "A_B");
    EXPECT_LT(text::sort_fold("aab"), text::sort_fold("a_b"));
}

TEST(LookAlike, AsciiForTerminalsThatShowNoMore) {
    struct Case { char32_t cp; char ascii; };
    const Case cases[] = {
        {U'ü', 'u'}, {U'É', 'E'}, {U'ą', 'a'}, {U'ş', 's'}, {U'ł', 'l'}, {U'Ø', 'O'}, {U'ễ', 'e'},
        {U'ß', 'B'},   // as code page 437's sharp s has always been shown
        {U'中', '?'}, {U'ж', '?'}, {U'a', 'a'},
    };
    for (const Case& c : cases) EXPECT_EQ(text::look_alike(c.cp), c.ascii) << static_cast<uint32_t>(c.cp);
}

TEST(Printable, WhatMayBeTyped) {
    for (char32_t cp : {U'a', U'é', U'Ω', U'中', U'€', U' ', char32_t{0x0301}}) EXPECT_TRUE(text::printable(cp)) << static_cast<uint32_t>(cp);
    for (char32_t cp : {char32_t{0x07}, char32_t{0x85}, char32_t{0x202E}, char32_t{0xE000}, char32_t{0x0378}})
        EXPECT_FALSE(text::printable(cp)) << static_cast<uint32_t>(cp);
}

}  // namespace
