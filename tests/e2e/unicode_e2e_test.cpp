// Names of every script through the real program on a terminal emulator:
// a UTF-8 list shown exactly with its frame intact in the main list, while
// dialing and in the log's listing; names typed on the add screen saved as
// UTF-8 in name order and read back; a DOS list (code page 437) loaded,
// edited and written back byte for byte; look-alikes in the C locale; and a
// new log that less shows without asking.
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/screens_fixture.h"
#include "e2e/workdir.h"
#include "platform/cp437.h"

namespace {

using namespace screens;

// One name of each script, each with a note in its script.
const std::vector<Entry> WORLD = {
    {"Jürgen Müller", "Zürich, Büro", "555-0101"},
    {"Łukasz Żółć", "Kraków", "555-0102"},
    {"Gülşen Çağlar", "İstanbul", "555-0103"},
    {"Nguyễn Văn Thắng", "Hà Nội", "555-0104"},
    {"Σωκράτης Παπαδόπουλος", "Αθήνα", "555-0105"},
    {"Дмитрий Иванов", "Москва", "555-0106"},
    {"王小明", "北京", "555-0107"},
    {"山田太郎", "東京", "555-0108"},
};

// What the terminal shows from col on for `cells` cells, as UTF-8: a wide
// character's second cell adds nothing.
std::string shown(e2e::Session& s, int row, int col, int cells) {
    std::string out;
    for (int c = col; c < col + cells && c <= 80; ++c) {
        const char32_t g = s.unicode(row, c);
        if (g == 0xFFFFFFFF || g == 0) continue;
        plat::append_utf8(out, g);
    }
    return out;
}

std::string trimmed(std::string t) {
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

// The list window's frame on every row: its left border at column 2, its
// right border (or the position mark on it) at column 41.
::testing::AssertionResult frame_intact(e2e::Session& s) {
    auto right = [](char32_t g) { return g == U'║' || g == U'↓' || g == U'↑' || g == U'↕'; };
    for (int r = 12; r <= 21; ++r)
        if (s.unicode(r, 2) != U'║' || !right(s.unicode(r, 41)))
            return ::testing::AssertionFailure() << "the frame moved on row " << r << "\n" << s.dump();
    return ::testing::AssertionSuccess();
}

struct UnicodeE2E : ProgramTest {};

TEST_F(UnicodeE2E, NamesOfEveryScriptInTheListWhileDialingAndInTheLog) {
    TempDir modem_dir;
    const std::string link = modem_dir.at("modem");
    e2e::ModemSim sim(link, modem_dir.at("received"), "CONNECT", 300);
    ASSERT_TRUE(sim.wait_ready());
    start(Layout::with(WORLD), {{"TELVIX_COM1", link}, {"TELVIX_LOCKDIR", modem_dir.path}});
    e2e::Session& t = *s;
    ASSERT_TRUE(wait_main(t, 8));
    for (size_t i = 0; i < WORLD.size(); ++i)
        EXPECT_EQ(trimmed(shown(t, 12 + static_cast<int>(i), 4, 37)), WORLD[i].name) << t.dump();
    EXPECT_TRUE(frame_intact(t));
    // The highlighted entry's note on the info line.
    EXPECT_EQ(trimmed(shown(t, 25, 1, 80)), "Zürich, Büro") << t.dump();

    // Down to 王小明 and dial it: its note on row 24 while the call is set up.
    for (int r = 13; r <= 18; ++r) {
        t.type(e2e::keys::Down);
        ASSERT_TRUE(t.wait_until([&] { return bar_on(t, r, 4); }, "the bar on row " + std::to_string(r)));
    }
    EXPECT_EQ(trimmed(shown(t, 25, 1, 80)), "北京");
    EXPECT_TRUE(frame_intact(t));
    t.type(e2e::keys::Enter);
    ASSERT_TRUE(t.wait_until([&] { return contains(t.row_utf8(24), "北京"); }, "the note while dialing", 15000));
    ASSERT_TRUE(t.wait_text(25, " Lift phone & press ENTER upon answer.", 1, 20000));
    t.type(e2e::keys::Enter);
    ASSERT_TRUE(t.wait_text(25, "Call timer: OO:OO:O", 2, 10000));
    t.type(e2e::keys::Esc);
    ASSERT_TRUE(t.wait_until([&] { return !contains(t.row_utf8(25), "Call timer"); }, "the end of the call"));
    ASSERT_TRUE(wait_main(t, 8));

    // A new log is UTF-8; its record holds the name in 36 cells.
    const std::string log = dir.read("telvix.log");
    EXPECT_TRUE(contains(log, "\r\n 王小明" + std::string(30, ' ') + std::string(5, ' '))) << log;

    // TYPE lists it, the name as it is.
    ASSERT_TRUE(pick_option(t, 6));
    ASSERT_TRUE(t.wait_until([&] { return contains(t.row_utf8(3), "王小明"); }, "the record in the listing"));
    EXPECT_EQ(shown(t, 2, 1, 3), " ══");
    EXPECT_EQ(shown(t, 3, 1, 43).substr(0, std::string(" 王小明").size()), " 王小明");
    // The date stands in column 43 as in every record.
    EXPECT_NE(t.unicode(3, 43), U' ') << t.dump();
    EXPECT_EQ(t.unicode(3, 42), U' ') << t.dump();
}

TEST_F(UnicodeE2E, NamesTypedOnTheAddScreenAreSavedAsUtf8InNameOrder) {
    start(Layout::with({{"Adams", "", "555-0001"}}));
    e2e::Session& t = *s;
    ASSERT_TRUE(wait_main(t, 1));
    const std::vector<std::string> names = {"Émile", "дмитрий", "émile", "Σοφία", "山田"};
    for (const std::string& name : names) {
        ASSERT_TRUE(pick_option(t, 2));
        ASSERT_TRUE(t.wait_text(17, "Name:", 4));
        t.type(name);
        ASSERT_TRUE(t.wait_until([&] { return trimmed(shown(t, 17, 9, 36)) == name; }, "the typed name"));
        t.type(e2e::keys::F1);
        ASSERT_TRUE(t.wait_until([&] { return contains(dir.read("telvix.dat"), name); }, "the save"));
        ASSERT_TRUE(wait_main(t, static_cast<int>(&name - &names[0]) + 2));
    }
    EXPECT_EQ(dir.read("telvix.dat"), list_file({{"Adams", "", "555-0001"},
                                                 {"Émile", "", ""},
                                                 {"émile", "", ""},
                                                 {"Σοφία", "", ""},
                                                 {"дмитрий", "", ""},
                                                 {"山田", "", ""}}));
    // Read back on the next start.
    t.type(e2e::keys::Esc);
    ASSERT_EQ(t.wait_exit(), 0);
    Layout again;
    again.list = dir.read("telvix.dat");
    again.title_image = false;   // still there
    start(again);
    ASSERT_TRUE(wait_main(*s, 6));
    EXPECT_EQ(trimmed(shown(*s, 17, 4, 37)), "山田") << s->dump();
    EXPECT_TRUE(frame_intact(*s));
}

TEST_F(UnicodeE2E, ADosListLoadsIsEditedAndWrittenBackInCodePage437) {
    const std::string dos = "J\x81rgen M\x81ller\r\nZ\x81rich\r\n555-0001\r\nRen\x82 \x90tienne\r\ncaf\x82\r\n555-0002\r\n";
    Layout l;
    l.list = dos;
    start(l);
    e2e::Session& t = *s;
    ASSERT_TRUE(wait_main(t, 2));
    EXPECT_EQ(trimmed(shown(t, 12, 4, 37)), "Jürgen Müller");
    EXPECT_EQ(trimmed(shown(t, 13, 4, 37)), "René Étienne");
    // Edit the first entry's note: End, then a typed "ß".
    ASSERT_TRUE(pick_option(t, 3));
    ASSERT_TRUE(t.wait_text(17, "Name:", 4));
    t.type(e2e::keys::Down);
    ASSERT_TRUE(t.wait_until([&] { return t.cursor_row() == 19; }, "the note field"));
    t.type(e2e::keys::End);
    t.type("ß");
    ASSERT_TRUE(t.wait_until([&] { return trimmed(shown(t, 19, 9, 44)) == "Zürichß"; }, "the typed letter"));
    t.type(e2e::keys::F1);
    ASSERT_TRUE(wait_main(t, 2));
    EXPECT_EQ(dir.read("telvix.dat"), "J\x81rgen M\x81ller\r\nZ\x81rich\xE1\r\n555-0001\r\nRen\x82 \x90tienne\r\ncaf\x82\r\n555-0002\r\n");
    EXPECT_EQ(dir.read("telvix.bak"), dos);
}

TEST_F(UnicodeE2E, TheCLocaleShowsLookAlikes) {
    // The terminal type without the repeat sequence, which the emulator wraps wrongly.
    start(Layout::with(WORLD), {{"LANG", "C"}, {"LC_ALL", "C"}, {"TERM", "xterm-color"}});
    e2e::Session& t = *s;
    ASSERT_TRUE(t.wait_until([&] { return contains(t.row_utf8(12), "Jurgen Muller"); }, "the list in ASCII"));
    EXPECT_EQ(trimmed(shown(t, 13, 4, 37)), "Lukasz Zolc");
    EXPECT_EQ(trimmed(shown(t, 14, 4, 37)), "Gulsen Caglar");
    EXPECT_EQ(trimmed(shown(t, 15, 4, 37)), "Nguyen Van Thang");
    EXPECT_EQ(trimmed(shown(t, 18, 4, 37)), "? ? ?");   // a wide character: "?" and a blank
}

TEST_F(UnicodeE2E, LessShowsANewLogWithoutAsking) {
    Layout l = Layout::with(WORLD);
    l.settings = "1\r\n2400\r\nLESS\r\nT\r\n";
    start(l, {{"LESS", ""}, {"LESSCHARSET", ""}});
    e2e::Session& t = *s;
    ASSERT_TRUE(wait_main(t, 8));
    s->type(e2e::keys::Esc);
    ASSERT_EQ(s->wait_exit(), 0);
    // A log as the program makes it, with a record of a name beyond ASCII.
    dir.write("telvix.log", " Name" + std::string(41, ' ') + "Date           Time       Length\r\n " +
                                [] { std::string r; for (int i = 0; i < 78; ++i) r += "═"; return r; }() +
                                "\r\n Σωκράτης" + std::string(33, ' ') + "Dec 25, 2O26    9:O5:4O am   OO:OO:O2\r\n");
    l.title_image = false;
    start(l);
    ASSERT_TRUE(wait_main(*s, 8));
    ASSERT_TRUE(pick_option(*s, 6));
    ASSERT_TRUE(s->wait_until([&] { return contains(s->row_utf8(3), "Σωκράτης"); }, "less showing the log"));
    EXPECT_FALSE(contains(s->dump(), "binary file")) << s->dump();
    EXPECT_TRUE(contains(s->row_utf8(2), "══════")) << s->dump();
    s->type("q");
    ASSERT_TRUE(wait_main(*s, 8));
}

}  // namespace
