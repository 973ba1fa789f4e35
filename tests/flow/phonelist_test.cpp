// Loading telvix.dat into the entry table: sizes, line ends, broken files.
#include "flow_fixture.h"

#include "counting_files.h"

#include "app/flow/phonelist.h"
#include "app/flow/steps.h"

namespace flow_test {
namespace {

class PhoneList : public Flow {
protected:
    void SetUp() override {
        Flow::SetUp();
        settings("1", "300", "TYPE", "T");
    }
    Outcome show_main() {
        shot("main");
        keys({K_ESC});
        return run();
    }
};

class ListSize : public PhoneList, public ::testing::WithParamInterface<int> {};

TEST_P(ListSize, LoadsUpToThreeHundredEntriesAndCountsThemOnTheBorder) {
    const int n = GetParam();
    phone_list(entry_lines(n));
    Outcome o = show_main();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_EQ(o.status, 0);
    const int loaded = std::min(n, 300);
    ASSERT_EQ(app::ENTRY, loaded);
    EXPECT_EQ(app::NME[1], "Name 001");
    EXPECT_EQ(app::DESC[1], "Note 001");
    EXPECT_EQ(app::PHONE[1], "555-001");
    char last[24];
    std::snprintf(last, sizeof last, "Name %03d", loaded);
    EXPECT_EQ(app::NME[static_cast<size_t>(loaded)], last);
    EXPECT_TRUE(row_has(shots["main"], 22, " Total entries: " + std::to_string(loaded) + " "));
    EXPECT_FALSE(passed(Step::START)) << "no default entry";
}

INSTANTIATE_TEST_SUITE_P(Counts, ListSize, ::testing::Values(1, 2, 12, 299, 300, 301, 450));

TEST_F(PhoneList, FileIsNotChangedByLoadingOrByLeaving) {
    const std::string bytes = joined(entry_lines(301));
    h.write_file("telvix.dat", bytes);
    const std::string cnf = h.read_file("telvix.cnf");
    Outcome o = show_main();
    ASSERT_FALSE(o.exhausted);
    EXPECT_EQ(h.read_file("telvix.dat"), bytes);
    EXPECT_EQ(h.read_file("telvix.cnf"), cnf);
    EXPECT_EQ(h.list_dir(), (std::vector<std::string>{"TELVIX21.BSV", "telvix.cnf", "telvix.dat"}));
}

// The start reads of the list file the lines of the entries it loads (and a
// piece beyond), and of the title image the cells it shows, however much
// more the files hold.
TEST_F(PhoneList, StartReadsOnlyWhatItShows) {
    std::string list = joined(entry_lines(300));
    const size_t used = list.size();
    for (int i = 0; i < 200000; ++i) list += "more\r\n";
    h.write_file("telvix.dat", list);
    h.write_file("TELVIX21.BSV", source_file("data/TELVIX21.BSV") + std::string(100000, '\x07'));
    testfiles::CountingFiles counting(*h.files);
    h.use_files(&counting);
    Outcome o = show_main();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_EQ(app::ENTRY, 300);
    EXPECT_LE(counting.bytes_read["telvix.dat"], used + 64 * 1024);
    EXPECT_EQ(counting.bytes_read["TELVIX21.BSV"], 4007u);
    EXPECT_TRUE(row_has(shots["main"], 22, " Total entries: 300 "));
}

// A run that ends between opening the list and loading it (a test, a fuzz
// case) leaves nothing for the next run: reset closes the file, so the next
// load never reads a list that is no longer there.
TEST_F(PhoneList, ResetClosesAListLeftOpen) {
    phone_list(entry_lines(3));
    ASSERT_EQ(app::BEGIN(), Step::START_1);
    app::reset();
    h.files->remove("telvix.dat");
    EXPECT_EQ(app::START_1(), Step::START);
    EXPECT_EQ(app::ENTRY, 0);
}

// Lines end at CR LF, LF or CR; a last line without an end still counts.
struct Ending {
    const char* what;
    std::string bytes;
};

class LineEnds : public PhoneList, public ::testing::WithParamInterface<Ending> {};

TEST_P(LineEnds, LoadTheSameEntries) {
    h.write_file("telvix.dat", GetParam().bytes);
    Outcome o = show_main();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    ASSERT_EQ(app::ENTRY, 2);
    EXPECT_EQ(app::NME[1], "Alice");
    EXPECT_EQ(app::DESC[1], "");
    EXPECT_EQ(app::PHONE[1], "555-1234");
    EXPECT_EQ(app::NME[2], "Bob");
    EXPECT_EQ(app::DESC[2], "work");
    EXPECT_EQ(app::PHONE[2], "9,555-0000");
}

INSTANTIATE_TEST_SUITE_P(
    Files, LineEnds,
    ::testing::Values(Ending{"crlf", "Alice\r\n\r\n555-1234\r\nBob\r\nwork\r\n9,555-0000\r\n"},
                      Ending{"crlf_no_last_end", "Alice\r\n\r\n555-1234\r\nBob\r\nwork\r\n9,555-0000"},
                      Ending{"lf", "Alice\n\n555-1234\nBob\nwork\n9,555-0000\n"},
                      Ending{"cr", "Alice\r\r555-1234\rBob\rwork\r9,555-0000\r"},
                      Ending{"mixed", "Alice\n\r\n555-1234\rBob\r\nwork\n9,555-0000"},
                      // Files from DOS editors often end with an end-of-file byte.
                      Ending{"crlf_ctrl_z", "Alice\r\n\r\n555-1234\r\nBob\r\nwork\r\n9,555-0000\r\n\x1a"},
                      Ending{"lf_ctrl_z_no_last_end", "Alice\n\n555-1234\nBob\nwork\n9,555-0000\x1a"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(PhoneList, LongNameFromAnotherProgramIsLoadedWhole) {
    const std::string name(80, 'N');
    phone_list({name, "", "1"});
    Outcome o = show_main();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_EQ(app::NME[1], name);
}

// No file, or a file of zero bytes: the one default entry, nothing written.
class NoEntries : public PhoneList, public ::testing::WithParamInterface<bool> {};

TEST_P(NoEntries, GiveTheDefaultEntry) {
    if (GetParam()) h.write_file("telvix.dat", "");
    Outcome o = show_main();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(passed(Step::START));
    ASSERT_EQ(app::ENTRY, 1);
    EXPECT_EQ(app::NME[1], app::default_name());
    EXPECT_EQ(app::DESC[1], app::default_note());
    EXPECT_EQ(app::PHONE[1], app::default_number());
    EXPECT_TRUE(row_has(shots["main"], 22, " Total entries: 1 "));
    EXPECT_EQ(text(shots["main"], 25, 1, 44), app::default_note());
    EXPECT_EQ(h.has_file("telvix.dat"), GetParam());
    if (GetParam()) {
        EXPECT_EQ(h.read_file("telvix.dat"), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, NoEntries, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "zero_bytes" : "missing"; });

// A file that ends inside an entry: in the first entry the wrong-directory
// screen, later the not-enough-memory screen; both end the program.
struct Broken {
    const char* what;
    std::string bytes;
    bool in_first;
};

class BrokenList : public PhoneList, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenList, EndsWithAProblemScreen) {
    h.write_file("telvix.dat", GetParam().bytes);
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    const plat::CellBuffer& s = tk::screen();
    if (GetParam().in_first) {
        EXPECT_EQ(o.status, app::EXIT_BADPGM);
        EXPECT_TRUE(row_has(s, 11, "PROBLEM!  You are either in the wrong"));
    } else {
        EXPECT_EQ(o.status, app::EXIT_NOMEMORY);
        EXPECT_TRUE(row_has(s, 11, "PROBLEM!  The Telvix requires more free"));
    }
    EXPECT_NE(o.status, 0);
    EXPECT_FALSE(passed(Step::MENU));
    EXPECT_EQ(s.cursor_row, 22);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenList,
    ::testing::Values(Broken{"one_line", "Alice\r\n", true},
                      Broken{"two_lines", "Alice\r\nnote\r\n", true},
                      Broken{"one_empty_line", "\r\n", true},
                      Broken{"seven_lines", joined(entry_lines(2)) + "Carol\r\n", false},
                      Broken{"eight_lines_lf", joined(entry_lines(2), "\n") + "Carol\nx\n", false},
                      Broken{"empty_line_after_the_last", joined(entry_lines(3)) + "\r\n", false}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace flow_test
