// The three problem screens of the real program on a terminal: the red box
// in the middle of a cleared screen with its title and centred lines; the
// program ending with a non-zero status and the text left readable, or,
// for the full disk, a key that starts the program's flow again.
#include <sys/resource.h>

#include <string>
#include <vector>

#include "e2e/screens_fixture.h"

namespace {

using namespace screens;

struct Problem {
    int rows;   // of the window, frame included
    std::vector<std::string> lines;
    int status;
};

const Problem DISK_FULL{8,
                        {"PROBLEM!  Your disk is full.  This", "operation cannot be completed at",
                         "this time.  Please correct the", "problem and try again.  Press a key."},
                        0};
const Problem WRONG_DIRECTORY{9,
                              {"PROBLEM!  You are either in the wrong", "directory, something is wrong with your",
                               "disk drive, or some of the files that are", "needed by The Telvix are missing.  Please",
                               "correct the problem and try again."},
                              2};
const Problem NO_MEMORY{9,
                        {"PROBLEM!  The Telvix requires more free", "memory than is currently available on this",
                         "computer.  You may need to remove some of the", "programs in memory.  Please correct the",
                         "problem and try again."},
                        3};

// The box at rows 9 to 16 or 17, columns 16 to 64, over a screen cleared to
// bright white on black, with its shadow to the lower right.
void expect_problem_box(e2e::Session& s, const Problem& p) {
    const int last = 9 + p.rows - 1;
    EXPECT_TRUE(glyphs_at(s, 79, {{9, 16, 201}, {9, 64, 187}, {last, 16, 200}, {last, 64, 188},
                                  {12, 16, 186}, {last, 40, 205}}));
    EXPECT_EQ(s.text(9, centred_col(17, 63, 12), 12), " The Telvix ") << s.dump();
    EXPECT_EQ(s.ch(9, centred_col(17, 63, 12) - 1), 205);
    EXPECT_EQ(s.text(10, 17, 47), std::string(47, ' '));
    EXPECT_EQ(s.attr(10, 40), 79);
    for (size_t i = 0; i < p.lines.size(); ++i) {
        const std::string& line = p.lines[i];
        const int row = 11 + static_cast<int>(i);
        const int col = centred_col(17, 63, static_cast<int>(line.size()));
        EXPECT_EQ(s.text(row, col, static_cast<int>(line.size())), line) << "row " << row << "\n" << s.dump();
        EXPECT_EQ(s.attr(row, col), 79);
        EXPECT_EQ(s.ch(row, col - 1), ' ');
    }
    EXPECT_EQ(s.text(last - 1, 17, 47), std::string(47, ' '));
    // The shadow, and the cleared screen around the box.
    EXPECT_TRUE(shadowed(s, {{10, 65}, {10, 66}, {last, 66}, {last + 1, 18}, {last + 1, 66}}));
    EXPECT_TRUE(cells_hold(s, ' ', 15, {{1, 1}, {9, 15}, {9, 65}, {last + 1, 17}, {last + 2, 40}, {25, 80}, {5, 40}}));
}

// The lines are still on the terminal after the program has handed it back.
void expect_left_readable(e2e::Session& s, const Problem& p) {
    for (const std::string& line : p.lines) EXPECT_TRUE(screen_holds(s, line)) << line << "\n" << s.dump();
    EXPECT_TRUE(s.screen_modes_restored());
    EXPECT_TRUE(s.line_mode());
}

// ---------------------------------------------------------------- screens that end the program

struct EndingCase {
    const char* name;
    Layout layout;
    const Problem* problem;
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class ProblemScreenEnds : public ::testing::TestWithParam<EndingCase> {};

TEST_P(ProblemScreenEnds, BoxThenTheEndWithItsStatus) {
    const EndingCase& c = GetParam();
    TempDir dir;
    lay_out(dir, c.layout);
    e2e::Session s(e2e::binary("telvix"), options_in(dir));
    EXPECT_EQ(s.wait_exit(), c.problem->status) << s.dump();
    expect_left_readable(s, *c.problem);

    // The screen as the program left it.
    auto last = last_screen_of(s, dir);
    ASSERT_TRUE(last) << "the program never left its alternate screen";
    expect_problem_box(*last, *c.problem);
    EXPECT_EQ(last->cursor_row(), 22);
    EXPECT_EQ(last->cursor_col(), 1);
}

Layout without_title_image() {
    Layout l;
    l.title_image = false;
    return l;
}
Layout with_list(const std::string& bytes) {
    Layout l;
    l.list = bytes;
    return l;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProblemScreenEnds,
    ::testing::Values(
        EndingCase{"NoTitleImage", without_title_image(), &WRONG_DIRECTORY},
        // A later entry cut short: seven lines.
        EndingCase{"ListOfSevenLines",
                   with_list("Adams\r\na\r\n555-1\r\nBaker\r\nb\r\n555-2\r\nClark\r\n"), &NO_MEMORY}),
    [](const auto& info) { return std::string(info.param.name); });

// The settings file cannot be written: the configuration screen's save
// ends with the wrong-directory screen. A directory in the file's place
// keeps it from being read, too, so the screen comes up at start.
TEST(ProblemScreen, SettingsThatCannotBeSavedEndTheProgram) {
    TempDir dir;
    Layout l;
    l.settings.clear();
    lay_out(dir, l);
    fs::create_directory(dir.at("telvix.cnf"));
    dir.write("telvix.cnf/keep", "x");
    e2e::Session s(e2e::binary("telvix"), options_in(dir));
    const std::pair<int, int> fields[] = {{13, 58}, {15, 56}, {17, 59}, {20, 44}};
    for (const auto& field : fields) {
        const int row = field.first, col = field.second;
        ASSERT_TRUE(s.wait_until([&] { return s.cursor_row() == row && s.cursor_col() == col; },
                                 "the field at " + std::to_string(row) + "," + std::to_string(col)));
        s.type(e2e::keys::Enter);
    }
    EXPECT_EQ(s.wait_exit(), WRONG_DIRECTORY.status) << s.dump();
    expect_left_readable(s, WRONG_DIRECTORY);
    auto last = last_screen_of(s, dir);
    ASSERT_TRUE(last);
    expect_problem_box(*last, WRONG_DIRECTORY);
}

// ---------------------------------------------------------------- the full disk

// The sorted save finds no room for the new list (a file size limit below
// its size): the disk-full box waits for a key, then the program starts
// over with the list as it was before the edit.
TEST(ProblemScreen, DiskFullWaitsForAKeyAndStartsOver) {
    TempDir dir;
    Layout l;
    l.entries = {{"Adams", "the first", "555-0001"}, {"Baker", "the second", "555-0002"}};
    lay_out(dir, l);
    e2e::Options o = options_in(dir);
    o.limits = {{RLIMIT_FSIZE, static_cast<long long>(list_file(l.entries).size() / 2)}};
    e2e::Session s(e2e::binary("telvix"), o);
    ASSERT_TRUE(wait_main(s, 2));
    ASSERT_TRUE(pick_option(s, 3));
    ASSERT_TRUE(s.wait_text(17, "Adams", 9));
    ASSERT_TRUE(type_into(s, 17, 9, "Zeta"));
    s.type(e2e::keys::F1);

    ASSERT_TRUE(s.wait_text(11, DISK_FULL.lines[0]));
    expect_problem_box(s, DISK_FULL);
    EXPECT_EQ(s.cursor_row(), 22);
    EXPECT_EQ(s.cursor_col(), 1);
    s.settle(300);
    ASSERT_TRUE(s.running()) << "the box waits for a key";
    EXPECT_EQ(s.text(11, centred_col(17, 63, 34), 34), DISK_FULL.lines[0]);

    s.type("x");
    ASSERT_TRUE(wait_main(s, 2));
    EXPECT_EQ(s.text(12, 4, 5), "Adams") << s.dump();
    EXPECT_EQ(s.text(13, 4, 5), "Baker");
    EXPECT_EQ(s.text(7, 77, 4), "(TM)") << "the title image drawn again";
    EXPECT_EQ(dir.read("telvix.dat"), list_file(l.entries));
    for (const char* left : {"wampel.tmp", "wampel.srt", "temp1111.tmp"}) EXPECT_FALSE(dir.has(left)) << left;

    s.type(e2e::keys::Esc);
    EXPECT_EQ(s.wait_exit(), 0) << s.dump();
}

}  // namespace
