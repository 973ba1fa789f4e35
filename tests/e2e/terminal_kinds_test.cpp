// The program on terminals other than a colour UTF-8 xterm: a table of
// terminal types in UTF-8 and in ASCII (every screen whole, no padding mark
// ever shown), a locale whose character set is not UTF-8 (only ASCII goes
// out, lines in the terminal's line-drawing set), NO_COLOR (no colour at
// all), and terminals that cannot put the cursor anywhere (refused before
// anything is drawn).
#include <string>
#include <utility>
#include <vector>

#include "e2e/screens_fixture.h"
#include "platform/cp437.h"

namespace {

using namespace screens;

// The offset of the first byte above 127 in the output, or npos.
size_t first_high_byte(const std::string& out) {
    for (size_t i = 0; i < out.size(); ++i)
        if (static_cast<unsigned char>(out[i]) > 127) return i;
    return std::string::npos;
}

// The parameters of every SGR sequence (ESC [ ... m) in the output.
std::vector<std::vector<int>> sgr_params(const std::string& out) {
    std::vector<std::vector<int>> all;
    for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 2)) {
        size_t end = at + 2;
        while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
        if (end >= out.size() || out[end] != 'm') continue;
        std::vector<int> params;
        int n = 0;
        for (size_t i = at + 2; i <= end; ++i) {
            if (out[i] == ';' || out[i] == 'm') {
                params.push_back(n);
                n = 0;
            } else {
                n = n * 10 + (out[i] - '0');
            }
        }
        all.push_back(params);
    }
    return all;
}

// An SGR that sets a colour: 30-39, 40-49, 90-97, 100-107 (38 and 48 start
// the 256-colour and direct forms).
bool sets_colour(const std::vector<int>& params) {
    for (int p : params)
        if ((p >= 30 && p <= 49) || (p >= 90 && p <= 107)) return true;
    return false;
}

// The C locale. The terminal type has no repeat-character sequence: the
// emulator under the tests wraps wrongly after a repeat that ends in the last
// column, and in ASCII the terminal library uses it for runs of the fill.
const std::vector<std::pair<std::string, std::string>> C_LOCALE = {
    {"LC_ALL", "C"}, {"LANG", "C"}, {"TERM", "xterm-color"}};

const std::vector<Entry> FOUR(FIVE.begin(), FIVE.begin() + 4);

TEST(TerminalKinds, CLocaleSendsOnlyAsciiWithLinesFromTheLineDrawingSet) {
    TempDir dir;
    e2e::Session s = run_in(dir, Layout::with(FOUR), C_LOCALE);
    ASSERT_TRUE(wait_main(s, 4));
    // The options menu too, and back: more frames and the bar on new rows.
    s.type(e2e::keys::F1);
    ASSERT_TRUE(s.wait_text(18, "Manually dial a number", 51));
    // Double frames are drawn with the single lines of the terminal's set.
    EXPECT_EQ(s.unicode(9, 2), U'\u250C') << s.dump();    // upper left corner
    EXPECT_EQ(s.unicode(9, 3), U'\u2500');                // top line
    EXPECT_EQ(s.unicode(11, 2), U'\u251C');               // the heading separator's left end
    EXPECT_EQ(s.unicode(22, 41), U'\u2518');              // lower right corner
    EXPECT_EQ(s.unicode(17, 49), U'\u250C');              // the menu's corner
    EXPECT_EQ(s.unicode(16, 60), U'.');                   // the background's light shade
    EXPECT_EQ(s.text(12, 4, 5), "Adams");
    s.type(e2e::keys::Esc);
    ASSERT_TRUE(s.wait_until([&] { return s.unicode(18, 51) == U'.'; }, "the menu gone"));
    EXPECT_TRUE(esc_ends(s));
    const size_t at = first_high_byte(s.output());
    EXPECT_EQ(at, std::string::npos) << "byte " << int(static_cast<unsigned char>(s.output()[at])) << " at " << at;
}

TEST(TerminalKinds, CLocaleKeepsTheLastScreenReadableInAscii) {
    // Without the title image the problem screen ends the program and its
    // text is left on the terminal: in ASCII too.
    TempDir dir;
    Layout l;
    l.title_image = false;
    e2e::Session s = run_in(dir, l, C_LOCALE);
    EXPECT_EQ(s.wait_exit(), 2) << s.dump();
    EXPECT_TRUE(contains(s.output(), "PROBLEM!")) << s.dump();
    EXPECT_EQ(first_high_byte(s.output()), std::string::npos);
}

TEST(TerminalKinds, NonEmptyNoColorSendsNoColour) {
    struct Case {
        const char* value;
        bool colour;
    } cases[] = {{"1", false}, {"yes please", false}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("NO_COLOR=\"") + c.value + "\"");
        TempDir dir;
        e2e::Session s = run_in(dir, Layout::with(FOUR), {{"NO_COLOR", c.value}});
        ASSERT_TRUE(wait_main(s, 4));
        s.type(e2e::keys::Down);
        ASSERT_TRUE(s.wait_text(25, "the second", 1));
        EXPECT_TRUE(esc_ends(s));
        bool coloured = false, reversed = false;
        for (const auto& p : sgr_params(s.output())) {
            coloured = coloured || sets_colour(p);
            for (int n : p) reversed = reversed || n == 7;
        }
        EXPECT_EQ(coloured, c.colour);
        // Without colours the bar is shown in reverse.
        if (!c.colour) {
            EXPECT_TRUE(reversed);
        }
    }
}

TEST(TerminalKinds, TerminalsThatCannotPlaceTheCursorAreRefused) {
    struct Case {
        const char* term;
        const char* message;
    } cases[] = {
        {"dumb", "cannot move the cursor"},
        {"telvix-no-such-terminal", "unknown terminal type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        TempDir dir;
        e2e::Session s = run_in(dir, Layout{}, {{"TERM", c.term}});
        EXPECT_EQ(s.wait_exit(), 1);
        EXPECT_TRUE(contains(s.output(), c.message)) << s.output();
        EXPECT_TRUE(contains(s.output(), c.term)) << s.output();
        // Nothing was set up on it: no alternate screen, no mouse.
        EXPECT_FALSE(contains(s.output(), "\x1b[?1049h"));
        EXPECT_FALSE(contains(s.output(), "\x1b[?1000h"));
    }
}

// The screens of a run: the main list, the options menu, the add screen,
// each once the program has gone quiet; then ESC ends the program. None
// of the output holds a padding mark, not even after the program's end.
struct KindRun {
    std::vector<std::vector<std::string>> screens;
    std::vector<std::string> dumps;
    std::string output;
    bool ended = false;
};

KindRun screens_on(const std::vector<std::pair<std::string, std::string>>& env) {
    KindRun run;
    TempDir dir;
    e2e::Session s = run_in(dir, Layout::with(FOUR), env);
    auto snap = [&] {
        s.wait_quiet(150);
        std::vector<std::string> rows;
        for (int r = 1; r <= 25; ++r) rows.push_back(s.row_text(r));
        run.screens.push_back(rows);
        run.dumps.push_back(s.dump());
    };
    if (!wait_main(s, 4)) return run;
    snap();
    s.type(e2e::keys::F1);
    if (!s.wait_text(18, "Manually dial a number", 51)) return run;
    snap();
    s.type(e2e::keys::Down);
    s.wait_quiet(150);   // the bar on "Add" (not told by its colour: some of these have none)
    s.type(e2e::keys::Enter);
    if (!s.wait_text(17, "Name:", 4)) return run;
    snap();
    s.type(e2e::keys::Esc);
    if (!wait_main(s, 4)) return run;
    run.ended = esc_ends(s);
    run.output = s.output();
    return run;
}

struct KindCase {
    const char* term;
    bool utf8;
};

class TerminalKindsTable : public ::testing::TestWithParam<KindCase> {};

// Each terminal type shows each screen whole, as the colour xterm of the
// same locale shows it, glyph for glyph.
TEST_P(TerminalKindsTable, EveryScreenIsShownWhole) {
    const KindCase& c = GetParam();
    const std::string locale = c.utf8 ? "C.UTF-8" : "C";
    const KindRun want = screens_on({{"LC_ALL", locale}, {"LANG", locale}, {"TERM", c.utf8 ? "xterm-256color" : "xterm-color"}});
    ASSERT_TRUE(want.ended);
    ASSERT_EQ(want.screens.size(), 3u);
    const KindRun got = screens_on({{"LC_ALL", locale}, {"LANG", locale}, {"TERM", c.term}});
    ASSERT_EQ(got.screens.size(), 3u) << "a screen never came whole";
    for (size_t i = 0; i < 3; ++i) {
        for (size_t r = 0; r < 25; ++r) {
            std::string row = want.screens[i][r];
            // A line-drawing set of bytes above 127 is not used in ASCII:
            // the lines are their look-alikes there.
            if (!c.utf8 && std::string(c.term) == "ansi")
                for (char& ch : row)
                    if (static_cast<uint8_t>(ch) >= 0xB3 && static_cast<uint8_t>(ch) <= 0xDA)
                        ch = plat::cp437_to_ascii(static_cast<uint8_t>(ch));
            EXPECT_EQ(got.screens[i][r], row) << "screen " << i + 1 << ", row " << r + 1 << "\n" << got.dumps[i];
        }
    }
    if (!c.utf8) {
        EXPECT_EQ(first_high_byte(got.output), std::string::npos) << "more than ASCII";
    }
    EXPECT_TRUE(got.ended);
    EXPECT_EQ(got.output.find("$<"), std::string::npos) << "a padding mark at byte " << got.output.find("$<");
    // A scroll region, where one is set, is the whole screen of 25 rows.
    for (size_t at = got.output.find("\x1b["); at != std::string::npos; at = got.output.find("\x1b[", at + 2)) {
        const size_t end = got.output.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || got.output[end] != 'r' || end == at + 2) continue;
        EXPECT_EQ(got.output.substr(at + 2, end - at - 2), "1;25") << "a scroll region at byte " << at;
    }
}

const KindCase KINDS[] = {
    {"vt100", true},  {"vt102", true}, {"vt220", true}, {"linux", true}, {"screen", true},
    {"xterm", true},  {"xterm-256color", true}, {"rxvt", true}, {"ansi", true},
    {"vt100", false}, {"vt102", false}, {"vt220", false}, {"linux", false}, {"screen", false},
    {"xterm", false}, {"xterm-256color", false}, {"rxvt", false}, {"ansi", false},
};

INSTANTIATE_TEST_SUITE_P(Kinds, TerminalKindsTable, ::testing::ValuesIn(KINDS),
                         [](const ::testing::TestParamInfo<KindCase>& i) {
                             std::string n = i.param.term;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n + (i.param.utf8 ? "_utf8" : "_c_locale");
                         });

}  // namespace
