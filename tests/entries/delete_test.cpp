// The delete screen: F10 removes the highlighted entry at once and the list
// file is rewritten in table order.
#include "entries/faulty_files.h"
#include "entries/fixture.h"

#include <algorithm>

namespace entries_test {
namespace {

using app::Step;
using plat::CellBuffer;

// Not in name order: the delete save keeps the table's order.
const List FOUR = {{"Zed", "z", "1"}, {"Adams", "a", "2"}, {"Moss", "", "3"}, {"Baker", "b", ""}};

// run(Step::DEL) draws the screen and goes on to DEL_1, which waits for a key. F10 leads through
// DEL_2 back to DEL_1 with the shortened list, and ESC leads to BACK. The paths checked below
// follow this loop.
class Delete : public StepTest {
protected:
    // The row of the screen holding text, 0 when none does.
    static int row_of(const CellBuffer& s, const std::string& t) {
        for (int r = 1; r <= 25; ++r)
            if (plat::headless::row_text(s, r).find(t) != std::string::npos) return r;
        // Rows count from 1, so 0 cannot be mistaken for a match.
        return 0;
    }
};

TEST_F(Delete, ScreenLayout) {
    have(FOUR);
    CellBuffer during;
    h.input.call([&] { during = tk::screen(); });
    h.input.key(tk::K_ESC);
    run(Step::DEL);

    auto at = [&](int r, int c, int n) { return plat::headless::text_at(during, r, c, n); };
    EXPECT_EQ(at(9, 2, 1), "\xDA");     // single border, rows 9-22, columns 2-41
    EXPECT_EQ(at(22, 41, 1), "\xD9");
    // no shadow: the background fill beside it
    EXPECT_EQ(at(10, 42, 1), "\xB0");
    // Row 23 lies just below the bottom border, where a shadow would also fall.
    EXPECT_EQ(at(23, 3, 1), "\xB0");
    EXPECT_EQ(at(10, 11, 22), "F10=delete    ESC=Quit");
    EXPECT_EQ(during.at(10, 11).attr, 78);
    EXPECT_EQ(at(22, 12, 19), " Total entries:  4 ");
    EXPECT_EQ(during.at(22, 12).attr, 78);
    // The list starts at row 12 in table order, so Zed stands above Adams.
    EXPECT_EQ(row_of(during, "Zed"), 12);
    EXPECT_EQ(row_of(during, "Adams"), 13);
    // The info line shows the highlighted entry's note.
    EXPECT_EQ(plat::headless::text_at(during, 25, 1, 80).find_first_not_of(' '),
              plat::headless::text_at(during, 25, 1, 80).find("z"));
    EXPECT_EQ(during.at(25, 1).attr, 31);
    // The lower half of the main screen was cleared to the background fill.
    EXPECT_EQ(at(24, 1, 1), "\xB0");
    EXPECT_EQ(at(24, 79, 1), "\xB0");
    // DEL_2 is missing from the path because nothing was deleted.
    EXPECT_EQ(path(), (std::vector<Step>{Step::DEL, Step::DEL_1, Step::BACK}));
}

TEST_F(Delete, F10RemovesTheHighlightedEntryAndTheListComesBack) {
    have(FOUR);
    std::string count_after;
    h.input.key(tk::K_DOWN);
    h.input.key(tk::K_F10);            // Adams goes
    // This runs after the deletion and before ESC, so it reads the total from the redrawn screen.
    h.input.call([&] { count_after = text(22, 12, 19); });
    h.input.key(tk::K_ESC);
    run(Step::DEL);

    const List left = {{"Zed", "z", "1"}, {"Moss", "", "3"}, {"Baker", "b", ""}};
    EXPECT_EQ(h.read_file("telvix.dat"), file_of(left));
    EXPECT_EQ(table(), left);
    EXPECT_EQ(app::ENTRY, 3);
    EXPECT_EQ(count_after, " Total entries:  3 ");
    EXPECT_EQ(path(), (std::vector<Step>{Step::DEL, Step::DEL_1, Step::DEL_2, Step::DEL_1, Step::BACK}));
    // A deletion leaves the BADPGM trap set, while a visit without one ends under MENUERR.
    EXPECT_EQ(app::trap(), app::Trap::BADPGM);
    // Unlike the sorted save of the add and edit screens, a deletion keeps no copy of the old
    // list.
    EXPECT_FALSE(h.has_file("telvix.bak"));
}

TEST_F(Delete, BottomItem) {
    have(FOUR);
    // Three steps down from the first entry reach the fourth and last, so the highlight has no
    // following entry to fall to once it is gone.
    h.input.keys({tk::K_DOWN, tk::K_DOWN, tk::K_DOWN, tk::K_F10, tk::K_ESC});
    run(Step::DEL);
    EXPECT_EQ(h.read_file("telvix.dat"), file_of({FOUR[0], FOUR[1], FOUR[2]}));
    EXPECT_EQ(app::ENTRY, 3);
}

TEST_F(Delete, EnterDoesNothing) {
    have(FOUR);
    h.input.keys({tk::K_DOWN, tk::K_ENTER, tk::K_ENTER, tk::K_ESC});
    run(Step::DEL);
    // ENTER neither deletes nor leaves the screen: after two of them the ESC is still needed, and
    // DEL_2 does not appear.
    EXPECT_EQ(path(), (std::vector<Step>{Step::DEL, Step::DEL_1, Step::BACK}));
    EXPECT_EQ(h.read_file("telvix.dat"), file_of(FOUR));
    EXPECT_EQ(app::ENTRY, 4);
    EXPECT_EQ(app::trap(), app::Trap::MENUERR);
}

TEST_F(Delete, TheLastEntryIsRefused) {
    have({{"Only", "one", "1"}});
    CellBuffer during;
    h.input.call([&] { during = tk::screen(); });
    // Any key will do here, and no ESC follows: the refusal itself leads to BACK.
    h.input.key('x');
    run(Step::DEL);

    EXPECT_EQ(path(), (std::vector<Step>{Step::DEL, Step::DEL_1, Step::BACK}));
    EXPECT_EQ(h.display.bells, 2);
    int r1 = row_of(during, "You must keep at least one");
    // Row 9 is the window's top border. A missing text gives 0, so this also stops the test before
    // the offsets below lose their meaning.
    ASSERT_GT(r1, 9);
    EXPECT_EQ(row_of(during, "entry in the list at all times."), r1 + 2);
    EXPECT_EQ(row_of(during, "Press a key to continue."), r1 + 4);
    // The line is 26 characters long in 38 columns, which leaves 6 on each side. It therefore
    // starts at column 9, offset 8 counted from 0.
    EXPECT_EQ(plat::headless::row_text(during, r1).find("You must"), 8u);   // centred in columns 3-40
    EXPECT_EQ(during.at(r1, 10).attr, 79);
    EXPECT_EQ(plat::headless::text_at(during, 22, 12, 19), " Total entries:  1 ");
    EXPECT_EQ(h.read_file("telvix.dat"), file_of({{"Only", "one", "1"}}));
}

TEST_F(Delete, FromTwoToOneThenTheRefusalAtOnce) {
    have({{"First", "", "1"}, {"Second", "", "2"}});
    // Stays at -1 if the queued call never runs, so the check for 2 cannot pass by accident.
    int bells_before_refusal = -1;
    h.input.key(tk::K_F10);
    h.input.call([&] { bells_before_refusal = h.display.bells; });
    // The only key after F10. Once a single entry is left, DEL_1 shows the refusal without waiting
    // for another F10.
    h.input.key('x');
    run(Step::DEL);

    EXPECT_EQ(path(), (std::vector<Step>{Step::DEL, Step::DEL_1, Step::DEL_2, Step::DEL_1, Step::BACK}));
    EXPECT_EQ(h.read_file("telvix.dat"), file_of({{"Second", "", "2"}}));
    EXPECT_EQ(app::ENTRY, 1);
    // Both bells belong to the refusal, so the deletion before it rang none.
    EXPECT_EQ(bells_before_refusal, 2);
}

TEST_F(Delete, FailedSaveLeavesTheOldListOnDisk) {
    have(FOUR);
    testing_files::FaultyFiles faulty(*h.files);
    faulty.fail_after(10);   // a few bytes would fit, the list does not
    h.use_files(&faulty);
    h.input.key(tk::K_F10);
    // No ESC is queued: the failed save must end the run through BADPGM without asking for another
    // key.
    run(Step::DEL);
    h.use_files(h.files.get());

    EXPECT_EQ(path(), (std::vector<Step>{Step::DEL, Step::DEL_1, Step::BADPGM}));
    EXPECT_EQ(h.read_file("telvix.dat"), file_of(FOUR));
    // A single failed attempt is logged, so the save is not tried again by another route.
    EXPECT_EQ(faulty.log, (std::vector<std::string>{"failed:replace:telvix.dat"}));
    std::vector<std::string> files = h.list_dir();
    EXPECT_EQ(files, (std::vector<std::string>{"telvix.dat"}));
}

// The read-back after a deletion.
struct ReadBack {
    const char* what;
    std::string data;
    int entries;       // -1: the read fails
};
void PrintTo(const ReadBack& c, std::ostream* os) { *os << c.what; }

// Passes text straight to app::read_back_entries, so no list file or screen is involved.
class ReadBackTest : public ::testing::TestWithParam<ReadBack> {};

TEST_P(ReadBackTest, Entries) {
    const ReadBack& c = GetParam();
    // An odd starting value, so that the 300 checked at the end must have been set by the read
    // itself. It must not limit the read either.
    app::MAXENTRY = 17;
    if (c.entries < 0) {
        EXPECT_THROW(app::read_back_entries(c.data), plat::Failure) << c.what;
        // After a failed read nothing is claimed about ENTRY or MAXENTRY.
        return;
    }
    app::read_back_entries(c.data);
    EXPECT_EQ(app::ENTRY, c.entries) << c.what;
    EXPECT_EQ(app::MAXENTRY, 300);
}

std::string entries_text(int n) { return file_of(numbered(n)); }

// Three lines make an entry, and a line ends at CR LF, at a lone LF or at the end of the text.
// Four lines therefore leave a second entry cut short, which fails the read, whereas entries
// beyond 300 are dropped quietly.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadBackTest,
    ::testing::Values(ReadBack{"three entries", entries_text(3), 3},
                      ReadBack{"no line end after the last", "a\r\nb\r\nc", 1},
                      ReadBack{"lone line feeds", "a\nb\nc\nd\ne\nf\n", 2},
                      ReadBack{"an empty file", "", 0},
                      ReadBack{"a short last entry", "a\r\nb\r\nc\r\nd\r\n", -1},
                      ReadBack{"301 entries give the first 300", entries_text(301), 300}),
    [](const ::testing::TestParamInfo<ReadBack>& info) { return "case" + std::to_string(info.index); });

// Blanks at both ends stay, an empty line is an empty note, and 90 digits are kept although the
// number field on the add screen is 33 wide.
TEST(ReadBackFields, TextsTakenWhole) {
    app::read_back_entries("  Name with blanks  \r\n\r\n" + std::string(90, '9') + "\r\n");
    ASSERT_EQ(app::ENTRY, 1);
    EXPECT_EQ(app::NME[1], "  Name with blanks  ");
    EXPECT_EQ(app::DESC[1], "");
    EXPECT_EQ(app::PHONE[1], std::string(90, '9'));
}

}  // namespace
}  // namespace entries_test
