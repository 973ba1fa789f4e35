// Shared ground of the screen tests: a working directory laid out with the
// settings file, a phone list and the title image, the real program started
// in it on an 80x25 pseudo-terminal (on its own or as a fixture), small
// steps that a user takes (open the options menu, pick an item, type a field
// one key at a time), and checks of cells: frames, the background fill.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "e2e/workdir.h"

namespace screens {

namespace fs = std::filesystem;

inline constexpr const char* LIST_TITLE = "ENTER=dial  F1=options  ESC=done";
inline constexpr const char* SETTINGS = "1\r\n2400\r\nTYPE\r\nT\r\n";

struct Entry {
    std::string name, note, number;
};

// Five entries in name order, each with its place in the list as its note
// and at the end of its number.
inline const std::vector<Entry> FIVE = {
    {"Adams", "the first", "555-0001"},
    {"Baker", "the second", "555-0002"},
    {"Clark", "the third", "555-0003"},
    {"Dentist", "the fourth", "555-0004"},
    {"Evans", "the fifth", "555-0005"},
};

// The phone list file for these entries, three lines each.
inline std::string list_file(const std::vector<Entry>& entries) {
    std::string out;
    for (const Entry& e : entries) out += e.name + "\r\n" + e.note + "\r\n" + e.number + "\r\n";
    return out;
}

inline bool contains(const std::string& hay, const std::string& needle) {
    return hay.find(needle) != std::string::npos;
}

using TempDir = e2e::WorkDir;

// The working directory of one run: settings, list and title image, each
// left out or replaced where a test says so.
struct Layout {
    std::string settings = SETTINGS;
    std::vector<Entry> entries = {{"Example", "a note", "555-0100"}};
    std::string list;           // when not empty: the list file's bytes as they stand
    bool title_image = true;
    bool list_present = true;

    // The usual files with these entries in the list.
    static Layout with(std::vector<Entry> list_entries) {
        Layout l;
        l.entries = std::move(list_entries);
        return l;
    }
};

inline void lay_out(const TempDir& dir, const Layout& l) {
    if (!l.settings.empty()) dir.write("telvix.cnf", l.settings);
    if (l.list_present) dir.write("telvix.dat", l.list.empty() ? list_file(l.entries) : l.list);
    if (l.title_image) fs::copy_file(std::string(TELVIX_SOURCE_DIR) + "/data/TELVIX21.BSV", dir.at("TELVIX21.BSV"));
}

inline e2e::Options options_in(const TempDir& dir, std::vector<std::pair<std::string, std::string>> env = {}) {
    e2e::Options opts;
    opts.cwd = dir.path;
    opts.env = std::move(env);
    // No modem unless a test gives one.
    bool has_com1 = std::any_of(opts.env.begin(), opts.env.end(), [](auto& kv) { return kv.first == "TELVIX_COM1"; });
    if (!has_com1) opts.env.push_back({"TELVIX_COM1", dir.at("no-modem")});
    // The title image only from the directory laid out, not from the sources.
    opts.env.push_back({"TELVIX_DATADIR", dir.at("no-shared-data")});
    return opts;
}

// The program started in dir once it is laid out (the test waits for its
// first screen).
inline e2e::Session run_in(const TempDir& dir, const Layout& l,
                           std::vector<std::pair<std::string, std::string>> env = {}) {
    lay_out(dir, l);
    return e2e::Session(e2e::binary("telvix"), options_in(dir, std::move(env)));
}

// A fixture of its own directory and the program that a test starts there;
// a program still running at the end is left with ESC.
struct ProgramTest : ::testing::Test {
    TempDir dir;
    std::unique_ptr<e2e::Session> s;

    void start(const Layout& l, std::vector<std::pair<std::string, std::string>> env = {}) {
        lay_out(dir, l);
        s = std::make_unique<e2e::Session>(e2e::binary("telvix"), options_in(dir, std::move(env)));
    }
    void TearDown() override {
        if (s && s->running()) {
            s->type(e2e::keys::Esc);
            s->wait_exit(3000);
        }
    }
};

// ---------------------------------------------------------------- screen checks

struct Glyph {
    int row, col;
    uint8_t ch;
};

inline constexpr uint8_t FILL = 176;        // the light shade of the background
inline constexpr int FILL_COLOURS = 127;
inline constexpr int SHADOW_COLOURS = 8;    // dark grey on black

// Each glyph at its cell, all in the colours attr; a failure names every
// cell that differs.
inline ::testing::AssertionResult glyphs_at(e2e::Session& s, int attr, const std::vector<Glyph>& glyphs) {
    std::ostringstream wrong;
    for (const Glyph& g : glyphs) {
        if (s.ch(g.row, g.col) != g.ch)
            wrong << g.row << "," << g.col << ": glyph " << int(s.ch(g.row, g.col)) << ", not " << int(g.ch) << "\n";
        if (s.attr(g.row, g.col) != attr)
            wrong << g.row << "," << g.col << ": colours " << s.attr(g.row, g.col) << ", not " << attr << "\n";
    }
    if (wrong.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong.str() << s.dump();
}

// Each of the cells holds the glyph ch in the colours attr.
inline ::testing::AssertionResult cells_hold(e2e::Session& s, uint8_t ch, int attr,
                                             std::initializer_list<std::pair<int, int>> cells) {
    std::vector<Glyph> glyphs;
    for (auto [row, col] : cells) glyphs.push_back({row, col, ch});
    return glyphs_at(s, attr, glyphs);
}

// Each of the cells shows the background fill.
inline ::testing::AssertionResult filled(e2e::Session& s, std::initializer_list<std::pair<int, int>> cells) {
    return cells_hold(s, FILL, FILL_COLOURS, cells);
}

// Each of the cells in the colours attr, whatever it shows.
inline ::testing::AssertionResult colours_at(e2e::Session& s, int attr,
                                             std::initializer_list<std::pair<int, int>> cells) {
    std::ostringstream wrong;
    for (auto [row, col] : cells)
        if (s.attr(row, col) != attr)
            wrong << row << "," << col << ": colours " << s.attr(row, col) << ", not " << attr << "\n";
    if (wrong.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong.str() << s.dump();
}

// Each of the cells lies in a window's shadow.
inline ::testing::AssertionResult shadowed(e2e::Session& s, std::initializer_list<std::pair<int, int>> cells) {
    return colours_at(s, SHADOW_COLOURS, cells);
}


// Whether the screen holds the text anywhere.
inline bool screen_holds(e2e::Session& s, const std::string& text) {
    for (int r = 1; r <= s.rows(); ++r)
        if (contains(s.row_text(r), text)) return true;
    return false;
}

// Column where a text of this length starts when centred in the columns
// first..last (the extra column of an odd difference goes to the right).
inline int centred_col(int first, int last, int len) { return first + (last - first + 1 - len) / 2; }

// How many times the terminal was rung so far.
inline size_t bells(const e2e::Session& s) {
    return static_cast<size_t>(std::count(s.output().begin(), s.output().end(), '\a'));
}

// The main list is up and waiting for a key.
inline ::testing::AssertionResult wait_main(e2e::Session& s, int entries) {
    auto r = s.wait_text(10, LIST_TITLE);
    if (!r) return r;
    return s.wait_text(22, " Total entries: " + std::to_string(entries) + " ");
}

// The bar of a pick list stands on this row (its colour differs from the
// row below and above, which show plain items).
inline bool bar_on(e2e::Session& s, int row, int col) { return s.attr(row, col) == 113; }

// F1 on the main list, then the item of the options menu (1 to 6) with the
// arrow keys and ENTER, each key answered before the next.
inline ::testing::AssertionResult pick_option(e2e::Session& s, int item) {
    s.type(e2e::keys::F1);
    auto r = s.wait_text(18, "Manually dial a number", 51);
    if (!r) return r;
    r = s.wait_until([&] { return bar_on(s, 18, 51); }, "the bar on the first item");
    if (!r) return r;
    for (int i = 2; i <= item; ++i) {
        s.type(e2e::keys::Down);
        r = s.wait_until([&] { return bar_on(s, 17 + i, 51); }, "the bar on item " + std::to_string(i));
        if (!r) return r;
    }
    s.type(e2e::keys::Enter);
    return ::testing::AssertionSuccess();
}

// Types text into a field one key at a time, waiting for each character to
// show at its place before the next.
inline ::testing::AssertionResult type_into(e2e::Session& s, int row, int col, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        s.type(std::string(1, text[i]));
        auto r = s.wait_until([&] { return s.cursor_row() == row && s.cursor_col() == col + static_cast<int>(i) + 1; },
                              "the cursor after \"" + text.substr(0, i + 1) + "\"");
        if (!r) return r;
    }
    return ::testing::AssertionSuccess();
}

// Backspaces until the field from col on is blank for its width.
inline ::testing::AssertionResult clear_field(e2e::Session& s, int row, int col, int width, int typed) {
    s.type(e2e::keys::End);
    s.settle(50);
    for (int i = 0; i < typed; ++i) {
        s.type(e2e::keys::Backspace);
        s.settle(30);
    }
    return s.wait_text(row, std::string(static_cast<size_t>(width), ' '), col);
}

// The program's screen as it stood just before the program handed the
// terminal back (the alternate screen it drew on is gone by then): its output
// up to that point is played once more on a fresh terminal, through a shell
// that only copies it. Returns null when the program never left the
// alternate screen.
inline std::unique_ptr<e2e::Session> last_screen_of(const e2e::Session& s, const TempDir& dir) {
    const std::string& out = s.output();
    size_t leave = out.rfind("\x1b[?1049l");
    if (leave == std::string::npos) return nullptr;
    // Leaving starts with mouse reporting turned off; after that the
    // terminal library moves the cursor to the bottom row and clears it.
    const size_t mouse_off = out.rfind("\x1b[?1006l", leave);
    if (mouse_off != std::string::npos) leave = mouse_off;
    dir.write("last-screen.out", out.substr(0, leave));
    e2e::Options o;
    o.cwd = dir.path;
    o.args = {"-c", "stty raw -echo; cat last-screen.out; exec sleep 60"};
    auto replay = std::make_unique<e2e::Session>("/bin/sh", o);
    const size_t want = leave;
    if (!replay->wait_until([&] { return replay->output().size() >= want; }, "the replayed screen")) return nullptr;
    replay->pump(50);
    return replay;
}

// ---------------------------------------------------------------- the clock texts

// The time block of row 25 for a moment: "│ Time: ", the hour right-aligned
// in two characters, minutes and seconds, am or pm, every zero as O.
inline std::string time_block(std::time_t t) {
    std::tm tm{};
    ::localtime_r(&t, &tm);
    int h = tm.tm_hour;
    bool pm = false;
    if (h == 0) {
        h = 12;
    } else {
        pm = h >= 12;
        if (h > 12) h -= 12;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%2d:%02d:%02d %s", h, tm.tm_min, tm.tm_sec, pm ? "pm" : "am");
    std::string out = std::string("\xB3 Time: ") + buf;
    std::replace(out.begin(), out.end(), '0', 'O');
    return out;
}

// The date text of row 25's date block ("March 5, 1993"), zeros as O.
inline std::string date_text(std::time_t t) {
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    std::tm tm{};
    ::localtime_r(&t, &tm);
    std::string out = std::string(months[tm.tm_mon]) + " " + std::to_string(tm.tm_mday) + ", " +
                      std::to_string(tm.tm_year + 1900);
    std::replace(out.begin(), out.end(), '0', 'O');
    return out;
}

// Whether row 25 shows the time block of a moment within the last few
// seconds, from column 61.
inline bool time_block_current(e2e::Session& s) {
    const std::string shown = s.text(25, 61, 19);
    const std::time_t now = std::time(nullptr);
    for (std::time_t t = now + 1; t >= now - 3; --t)
        if (shown == time_block(t)) return true;
    return false;
}

// Whether row 25 shows "│  " and the current date, ending at column 58.
inline bool date_block_current(e2e::Session& s) {
    const std::time_t now = std::time(nullptr);
    for (std::time_t t : {now, now - 5}) {
        const std::string d = date_text(t);
        const int col = 56 - static_cast<int>(d.size());
        if (s.text(25, col, static_cast<int>(d.size()) + 3) == "\xB3  " + d) return true;
    }
    return false;
}

using e2e::ModemSim;
using e2e::esc_ends;

}  // namespace screens
