// Faults of the program's files: a kill at any moment of a save, and phone
// list and settings files that no user would write.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <random>

#include "e2e/faults_support.h"

namespace {

using faults::Dir;
using faults::Entry;
using faults::type_into;

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// What may lie in the directory after a kill: the program's files, and the
// new file of a replacement that the kill cut short (its own name, ".new",
// the process id, a dot and six random letters or digits).
bool known_name(const std::string& n, bool& leftover) {
    leftover = false;
    static const std::set<std::string> files{"TELVIX21.BSV", "telvix.cnf", "telvix.dat", "telvix.bak"};
    if (files.count(n)) return true;
    for (const char* base : {"telvix.dat.new", "telvix.bak.new"}) {
        const std::string b = base;
        if (n.rfind(b, 0) != 0) continue;
        const size_t dot = n.find('.', b.size());
        if (dot == std::string::npos || dot == b.size() ||
            n.find_first_not_of("0123456789", b.size()) != dot || n.size() != dot + 7)
            continue;
        if (std::all_of(n.begin() + static_cast<long>(dot) + 1, n.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; })) {
            leftover = true;
            return true;
        }
    }
    return false;
}

// Saves, by adding and by deleting, each cut short by SIGKILL after a random
// delay. The list file must always be a whole list: the one before the save
// or the one after it, never a shortened or mixed one.
TEST(FaultsFilesE2E, KillDuringSavesLeavesTheOldOrTheNewList) {
    Dir dir;
    std::vector<Entry> start;
    for (int i = 1; i <= 40; ++i)
        start.push_back({"B" + two_digits(i), "note of entry " + std::to_string(i) + std::string(30, '.'),
                         "555-01" + two_digits(i)});
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(start));

    std::mt19937 rng(20240611);
    // The save itself takes a few milliseconds: the kills fall before, in
    // and after it.
    std::uniform_int_distribution<int> delay_us(0, 6000);
    std::set<std::string> leftovers;
    int kept_old = 0, took_new = 0;
    const int TRIES = 30;
    for (int t = 0; t < TRIES; ++t) {
        SCOPED_TRACE("try " + std::to_string(t));
        const std::string before_bytes = dir.read("telvix.dat");
        auto before = faults::parse_list(before_bytes);
        ASSERT_TRUE(before.has_value()) << "not a whole list before the try";
        const bool deleting = t % 3 == 2;

        e2e::Options opts;
        opts.cwd = dir.path;
        e2e::Session s(e2e::binary("telvix"), opts);
        ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
        ASSERT_TRUE(s.wait_text(22, " Total entries: " + std::to_string(before->size()) + " "))
            << "the list left by the previous try did not load whole";
        if (deleting) {
            ASSERT_TRUE(faults::pick_menu_item(s, 4));
            ASSERT_TRUE(s.wait_text(10, "F10=delete    ESC=Quit"));
            s.type(e2e::keys::F10);
        } else {
            ASSERT_TRUE(faults::pick_menu_item(s, 2));
            ASSERT_TRUE(s.wait_text(17, "Name:", 4));
            ASSERT_TRUE(type_into(s, 17, 9, "N" + two_digits(t)));
            s.type(e2e::keys::Enter);
            ASSERT_TRUE(s.wait_until([&] { return s.cursor_row() == 19; }, "the note field"));
            s.type(e2e::keys::Enter);
            ASSERT_TRUE(s.wait_until([&] { return s.cursor_row() == 21; }, "the number field"));
            s.type(e2e::keys::F1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
        s.signal(SIGKILL);
        ASSERT_EQ(s.wait_exit(), 128 + SIGKILL);

        const std::string after_bytes = dir.read("telvix.dat");
        auto after = faults::parse_list(after_bytes);
        ASSERT_TRUE(after.has_value()) << "a shortened list file of " << after_bytes.size() << " bytes";
        if (after_bytes == before_bytes) {
            ++kept_old;
        } else {
            ++took_new;
            if (deleting) {
                // The old list less one of its entries, in the old order.
                ASSERT_EQ(after->size() + 1, before->size());
                size_t i = 0;
                while (i < after->size() && (*after)[i] == (*before)[i]) ++i;
                for (size_t j = i; j < after->size(); ++j) ASSERT_EQ((*after)[j], (*before)[j + 1]) << j;
            } else {
                // The new name sorts after every other one.
                std::vector<Entry> expected = *before;
                expected.push_back({"N" + two_digits(t), "", ""});
                ASSERT_EQ(*after, expected);
            }
        }
        if (dir.has("telvix.bak")) {
            EXPECT_TRUE(faults::parse_list(dir.read("telvix.bak")).has_value()) << "a broken backup";
        }
        for (const auto& n : dir.names()) {
            bool leftover = false;
            EXPECT_TRUE(known_name(n, leftover)) << "a stray file " << n;
            if (leftover) leftovers.insert(n);
        }
    }
    std::cout << "[ saves    ] " << took_new << " saves went through, " << kept_old << " kept the old list; "
              << leftovers.size() << " new files of cut-short replacements were seen\n";

    // The files left behind do not disturb the next run: the list loads
    // whole, a save goes through, and it clears the leftovers away.
    auto last = faults::parse_list(dir.read("telvix.dat"));
    ASSERT_TRUE(last.has_value());
    e2e::Options opts;
    opts.cwd = dir.path;
    e2e::Session s(e2e::binary("telvix"), opts);
    ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
    ASSERT_TRUE(s.wait_text(22, " Total entries: " + std::to_string(last->size()) + " "));
    ASSERT_TRUE(faults::pick_menu_item(s, 2));
    ASSERT_TRUE(s.wait_text(17, "Name:", 4));
    ASSERT_TRUE(type_into(s, 17, 9, "Z"));
    s.type(e2e::keys::F1);
    ASSERT_TRUE(s.wait_text(22, " Total entries: " + std::to_string(last->size() + 1) + " "));
    s.type(e2e::keys::Esc);
    EXPECT_EQ(s.wait_exit(), 0);
    auto saved = faults::parse_list(dir.read("telvix.dat"));
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->size(), last->size() + 1);
    EXPECT_EQ(saved->back().name, "Z");
    for (const auto& n : dir.names()) {
        bool leftover = false;
        EXPECT_TRUE(known_name(n, leftover) && !leftover) << "left behind: " << n;
    }
}

// A name holding byte 26 (Ctrl-Z: the key suspends the program, so only
// another program can have put the byte there) saved again by an edit of
// its entry: the saved list must load again whole, now and at the next start
// (byte 26 is no end of the file there).
TEST(FaultsFilesE2E, ControlZByteInANameLeavesALoadableListAfterASave) {
    Dir dir;
    const std::vector<Entry> list{{"A\x1aZ", "a", "1"}, {"Baker", "b", "2"}, {"Clark", "c", "3"}};
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(list));
    e2e::Options opts;
    opts.cwd = dir.path;
    {
        e2e::Session s(e2e::binary("telvix"), opts);
        ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
        ASSERT_TRUE(faults::pick_menu_item(s, 3));
        ASSERT_TRUE(s.wait_text(17, "Name:", 4));
        s.type(e2e::keys::Enter);
        ASSERT_TRUE(s.wait_until([&] { return s.cursor_row() == 19; }, "the note field"));
        s.type("x");
        ASSERT_TRUE(s.wait_text(19, "x ", 9));
        s.type(e2e::keys::F1);
        ASSERT_TRUE(s.wait_text(22, " Total entries: 3 "));
        s.type(e2e::keys::Esc);
        EXPECT_EQ(s.wait_exit(), 0);
    }
    auto saved = faults::parse_list(dir.read("telvix.dat"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ((*saved)[0], (Entry{"A\x1aZ", "x", "1"}));
    e2e::Session again(e2e::binary("telvix"), opts);
    ASSERT_TRUE(again.wait_text(22, " Total entries: 3 "));
    again.type(e2e::keys::Esc);
    EXPECT_EQ(again.wait_exit(), 0);
}

// ---------------------------------------------------------------- odd lists

enum class Outcome { LOADS, WRONG_DIRECTORY, NO_MEMORY };

struct OddList {
    const char* what;
    std::string bytes;
    Outcome outcome;
    int entries;              // shown in the count when the list loads
    std::string first_name;   // the start of the first name as the list shows it (cp437)
};

std::string bytes_from(int lo, int hi) {
    std::string s;
    for (int b = lo; b <= hi; ++b) s += static_cast<char>(b);
    return s;
}

std::string many_entries(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "Name " + std::to_string(100000 + i) + "\r\nnote\r\n555\r\n";
    return s;
}

// The program's line rule: a line ends at CR LF, at a lone CR or at a lone
// LF; a last line without an end counts; end-of-file bytes (26) at the very
// end are not part of the text.
size_t line_count(std::string b) {
    while (!b.empty() && b.back() == '\x1a') b.pop_back();
    size_t n = 0, i = 0, start = 0;
    while (i < b.size()) {
        if (b[i] == '\r' || b[i] == '\n') {
            ++n;
            if (b[i] == '\r' && i + 1 < b.size() && b[i + 1] == '\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    return n + (start < b.size() ? 1 : 0);
}

OddList random_bytes(const char* what, unsigned seed, size_t size) {
    std::mt19937 rng(seed);
    std::string b;
    while (b.size() < size) {
        char c = static_cast<char>(rng() % 256);
        if (b.size() < 4 && (c == '\r' || c == '\n')) c = 'x';   // a first name that can be seen
        b += c;
    }
    const size_t lines = line_count(b);
    OddList l{what, b, Outcome::LOADS, 0, b.substr(0, 4)};
    if (lines < 3) l.outcome = Outcome::WRONG_DIRECTORY;
    else if (lines % 3 != 0 && lines < 903) l.outcome = Outcome::NO_MEMORY;
    else l.entries = static_cast<int>(std::min<size_t>(lines / 3, 300));
    return l;
}

std::vector<OddList> odd_lists() {
    std::vector<OddList> v;
    const std::string nul3(3, '\0');
    v.push_back({"entries of NUL bytes", nul3 + "\r\n" + nul3 + "\r\n" + nul3 + "\r\n" + "Next\r\n\r\n1\r\n",
                 Outcome::LOADS, 2, ""});
    v.push_back({"NUL bytes without a line end", std::string(4096, '\0'), Outcome::WRONG_DIRECTORY, 0, ""});
    v.push_back({"bytes 128 to 255", bytes_from(128, 191) + "\r\n" + bytes_from(192, 255) + "\r\n555\r\n",
                 Outcome::LOADS, 1, bytes_from(128, 160)});
    v.push_back({"lines of a megabyte",
                 std::string(1 << 20, 'x') + "\r\n" + std::string(1 << 20, 'y') + "\r\n" +
                     std::string(1 << 20, '7') + "\r\nShort\r\nnote\r\n555\r\n",
                 Outcome::LOADS, 2, std::string(30, 'x')});
    v.push_back({"10,000 entries", many_entries(10000), Outcome::LOADS, 300, "Name 100001"});
    v.push_back({"an end-of-file byte inside a name", "A\x1aZ\r\nnote\r\n1\r\n", Outcome::LOADS, 1, "A\x1aZ"});
    v.push_back({"end-of-file bytes after the list", many_entries(2) + "\x1a\x1a", Outcome::LOADS, 2, "Name 100001"});
    v.push_back({"two entries and a half", many_entries(2) + "Name\r\nnote\r\n", Outcome::NO_MEMORY, 0, ""});
    v.push_back(random_bytes("random bytes (seed 1)", 1, 5000));
    v.push_back(random_bytes("random bytes (seed 2)", 2, 70000));
    v.push_back(random_bytes("random bytes (seed 3)", 3, 20));
    return v;
}

void PrintTo(const OddList& c, std::ostream* os) { *os << c.what; }

class OddListTest : public ::testing::TestWithParam<OddList> {};

TEST_P(OddListTest, LoadsOrShowsItsProblemScreen) {
    const OddList& c = GetParam();
    Dir dir;
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), c.bytes);
    e2e::Options opts;
    opts.cwd = dir.path;
    e2e::Session s(e2e::binary("telvix"), opts);
    switch (c.outcome) {
    case Outcome::LOADS: {
        ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
        ASSERT_TRUE(s.wait_text(22, " Total entries: " + std::to_string(c.entries) + " "));
        if (!c.first_name.empty()) {
            EXPECT_EQ(s.text(12, 4, static_cast<int>(c.first_name.size())), c.first_name) << s.dump();
        }
        // It works on: the options menu opens and closes, ESC ends it.
        s.type(e2e::keys::F1);
        ASSERT_TRUE(s.wait_text(19, "Add to The Telvix's list"));
        s.type(e2e::keys::Esc);
        ASSERT_TRUE(s.wait_until([&] { return s.row_text(19).find("Add to") == std::string::npos; },
                                 "the menu gone"));
        s.type(e2e::keys::Esc);
        EXPECT_EQ(s.wait_exit(), 0);
        break;
    }
    case Outcome::WRONG_DIRECTORY:
    case Outcome::NO_MEMORY: {
        const std::string line = c.outcome == Outcome::NO_MEMORY ? "PROBLEM!  The Telvix requires more free"
                                                                 : "PROBLEM!  You are either in the wrong";
        int status = s.wait_exit();
        EXPECT_NE(status, 0);
        EXPECT_LT(status, 128) << "ended by a signal";
        EXPECT_NE(s.output().find(line), std::string::npos) << s.dump();
        EXPECT_TRUE(s.line_mode());
        break;
    }
    }
    // Nothing was written over the list.
    EXPECT_EQ(dir.read("telvix.dat"), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(FaultsFilesE2E, OddListTest, ::testing::ValuesIn(odd_lists()),
                         [](const ::testing::TestParamInfo<OddList>& i) {
                             std::string n;
                             for (const char* p = i.param.what; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

// ---------------------------------------------------------------- odd settings

struct OddSettings {
    const char* what;
    std::string bytes;
    bool configuration_screen;   // else the main screen, with the values as they stand
    std::string written = "";    // by the configuration screen
};

// Random bytes; with_line_ends keeps CR and LF among them.
std::string random_text(unsigned seed, size_t n, bool with_line_ends) {
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) {
        char c = static_cast<char>(rng() % 256);
        if (!with_line_ends && (c == '\r' || c == '\n')) continue;
        s += c;
    }
    return s;
}

std::vector<OddSettings> odd_settings() {
    const std::string nul(1, '\0');
    return {
        {"empty", "", true, faults::settings("1", "300", "TYPE", "T")},
        {"one line of garbage", random_text(11, 3000, false), true, faults::settings("1", "300", "TYPE", "T")},
        {"three lines", "2\r\n2400\r\nMORE\r\n", true, faults::settings("2", "2400", "MORE", "T")},
        {"NUL lines", nul + "\r\n" + nul + "\r\n" + nul + "\r\n" + nul + "\r\n", false},
        {"garbage lines", random_text(12, 200, false) + "\r\n" + random_text(13, 200, false) + "\r\n" +
                              random_text(14, 200, false) + "\r\n" + random_text(15, 200, false) + "\r\n",
         false},
        {"a megabyte of port", std::string(1 << 20, '9') + "\r\n2400\r\nTYPE\r\nT\r\n", false},
        {"numbers out of range", "99999999999999999999\r\n-5\r\nTYPE\r\nX\r\n", false},
        {"garbage with line ends", random_text(16, 4000, true), false},
    };
}

void PrintTo(const OddSettings& c, std::ostream* os) { *os << c.what; }

class OddSettingsTest : public ::testing::TestWithParam<OddSettings> {};

TEST_P(OddSettingsTest, UsedAsTheyStandOrTheConfigurationScreen) {
    const OddSettings& c = GetParam();
    Dir dir;
    faults::lay_out(dir, c.bytes, faults::list_text({{"Adams", "the first", "555-0001"}}));
    e2e::Options opts;
    opts.cwd = dir.path;
    // No serial device whatever the port says.
    opts.env = {{"TELVIX_COM1", dir.at("no-such-device")}, {"TELVIX_COM2", dir.at("no-such-device")}};
    e2e::Session s(e2e::binary("telvix"), opts);
    if (c.configuration_screen) {
        ASSERT_TRUE(s.wait_until([&] { return s.row_text(10).find("Configure The Telvix") != std::string::npos; },
                                 "the configuration screen"));
        // Its four questions, each answered with ENTER as offered, lead to
        // the main screen and a settings file written anew.
        ASSERT_TRUE(faults::take_the_offered_settings(s));
        ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
        EXPECT_EQ(dir.read("telvix.cnf"), c.written);
    } else {
        ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
        // The values go to the serial line as they are: an open that fails
        // shows the modem message, and ENTER brings the main screen back.
        s.type(e2e::keys::Enter);
        ASSERT_TRUE(s.wait_text(25, faults::MODEM_MESSAGE, 1));
        s.type(e2e::keys::Enter);
        ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
        EXPECT_EQ(dir.read("telvix.cnf"), c.bytes) << "only the configuration screen writes the settings";
    }
    s.type(e2e::keys::Esc);
    EXPECT_EQ(s.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(FaultsFilesE2E, OddSettingsTest, ::testing::ValuesIn(odd_settings()),
                         [](const ::testing::TestParamInfo<OddSettings>& i) {
                             std::string n;
                             for (const char* p = i.param.what; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

}  // namespace
