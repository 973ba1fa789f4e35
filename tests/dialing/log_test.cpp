// The call timer and the call log: the record's layout, appending, the
// files that cannot be read or written, calls across midnight.
#include "dialing/dial_fixture.h"

#include <filesystem>
#include <fstream>

#include "counting_files.h"

namespace dialtest {
namespace {

// A file port over the test directory whose operations can be made to fail.
class FaultyFiles : public plat::FilePort {
public:
    // Only a reference to the wrapped port is kept, so that port must outlive this one. With all
    // three flags false, calls pass straight through to it.
    explicit FaultyFiles(plat::FilePort& real) : real_(real) {}
    // Each flag throws before the real port is touched, so a failed operation leaves the file on
    // disk as it was.
    bool fail_read = false, fail_replace = false, fail_append = false;
    // Counted before the failure check, so a replace that is made to fail counts as well.
    int replaces = 0;
    std::string read_all(const std::string& n) override {
        if (fail_read) throw plat::Failure("cannot read " + n);
        return real_.read_all(n);
    }
    bool exists(const std::string& n) override { return real_.exists(n); }
    void replace(const std::string& n, std::string_view d) override {
        ++replaces;
        if (fail_replace) throw plat::Failure("cannot create " + n);
        real_.replace(n, d);
    }
    void append(const std::string& n, std::string_view d) override {
        if (fail_append) throw plat::Failure("cannot append to " + n);
        real_.append(n, d);
    }
    void remove(const std::string& n) override { real_.remove(n); }
    std::string path_of(const std::string& n) override { return real_.path_of(n); }

private:
    plat::FilePort& real_;
};

// One answered call: ENTER at the prompt, ESC after `seconds` of the timer.
void answered_call(plat::headless::ScriptedInput& in, int seconds) {
    // The whole prompt fills columns 1 to 38 of row 25. ENTER is held back until it shows, since
    // the time spent preparing and dialing comes first.
    in.key_when([] { return text_at(tk::screen(), 25, 1, 38) == " Lift phone & press ENTER upon answer."; },
                tk::K_ENTER);
    // Two seconds pass between ENTER and the timer's zero. Adding them makes `seconds` the length
    // that the log shows: 59 sends ESC after 61000 ms and gives OO:OO:59.
    in.key_after_ms(2000 + static_cast<int64_t>(seconds) * 1000, tk::K_ESC);
}

TEST_F(DialFixture, SecondCallAppendsOneRecordAndNoHeader) {
    // The earlier record has the layout of a real one: 37 columns of name field, 5 blanks and 37
    // columns of date, time and length, 79 in all before the line end.
    const std::string before = app::log_header() + " Earlier call" + blanks(24) + blanks(5) +
                               "Mar  4, 1993   11:OO:OO pm   OO:O1:OO\r\n";
    h.write_file("telvix.log", before);
    app::NME[1] = "Bob";
    answered_call(h.input, 59);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_FALSE(reached(Step::DONEERR));
    // The start time is 9:05:40, seven seconds after the clock set in SetUp. An hour below ten
    // gets a leading blank, and zeros are written as the letter O throughout the record.
    const std::string record = " Bob" + blanks(33) + blanks(5) + "Mar  5, 1993   " + " 9:O5:4O am" + "   " + "OO:OO:59";
    // Comparing the whole file shows both that the old text is untouched and that no second header
    // was written.
    EXPECT_EQ(log(), before + record + "\r\n");
}

// A record goes in in the log's own encoding: a DOS program's log (code page
// 437) stays so while the name fits it; one that does not is a UTF-8 line,
// which the listing shows as it shows the others. The name takes 36 cells
// whatever it holds, so the columns after it stand where they always do.
TEST_F(DialFixture, RecordsInTheLogsOwnEncoding) {
    // Byte CD is the double line of code page 437. A run of it is not valid UTF-8, which sets this
    // header apart from a UTF-8 one.
    std::string dos_header = " Name" + blanks(41) + "Date           Time       Length\r\n " + std::string(78, '\xCD') + "\r\n";
    struct Case { const char* what; std::string header; std::string name; std::string record_name; };
    // Padding is counted in screen cells, not bytes. The three Chinese characters take two cells
    // each, so 6 + 30 makes 36; the eight Greek letters take one each, so 8 + 28 does too. Byte 81
    // is the code page 437 form of ü.
    const Case cases[] = {
        {"a DOS log, a name it holds", dos_header, "Jürgen", " J\x81rgen" + blanks(30)},
        {"a DOS log, a name it lacks", dos_header, "王小明", " 王小明" + blanks(30)},
        {"a UTF-8 log", app::log_header(), "Jürgen", " Jürgen" + blanks(30)},
        {"a new log", "", "Σωκράτης", " Σωκράτης" + blanks(28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty header stands for no log at all. The file left by the case before has to go, or
        // the program would append to it instead of starting a new one.
        if (c.header.empty()) h.files->remove("telvix.log");
        else h.write_file("telvix.log", c.header);
        app::NME[1] = c.name;
        answered_call(h.input, 1);
        EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
        const std::string written = log();
        const std::string header = c.header.empty() ? app::log_header() : c.header;
        // This stops the test if the header is wrong or cut short, before the next line takes a
        // substring that starts behind it.
        ASSERT_EQ(written.substr(0, header.size()), header);
        EXPECT_EQ(written.substr(header.size(), c.record_name.size() + 5), c.record_name + blanks(5));
        EXPECT_EQ(written.substr(written.size() - 10), "OO:OO:O1\r\n");
        // Gives the next call the same blank buffer that SetUp gives the first.
        app::BUFF.assign(200, ' ');
    }
}

// The end of a call opens the log and appends to it without reading it: a
// log grown to 100 MB (here a sparse file) costs what a short one does.
TEST_F(DialFixture, CallEndReadsNothingOfALongLog) {
    const std::string path = h.files->path_of("telvix.log");
    h.write_file("telvix.log", app::log_header());
    const uintmax_t big = 100ull << 20;
    std::filesystem::resize_file(path, big);
    // The counting port goes in after the log has been written and stretched, so its figures cover
    // the call alone.
    testfiles::CountingFiles counting(*h.files);
    h.use_files(&counting);
    app::NME[1] = "Bob";
    answered_call(h.input, 3);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_FALSE(reached(Step::DONEERR));
    // Only its first bytes, which tell its encoding.
    EXPECT_LE(counting.bytes_read["telvix.log"], 4096u);
    // One record is 79 bytes plus CR and LF. An exact size rules out a repeated header or a
    // rewritten file.
    ASSERT_EQ(std::filesystem::file_size(path), big + 81);
    std::ifstream f(path, std::ios::binary);
    // Only the last 81 bytes are fetched, which spares the test from loading the whole 100 MB
    // file.
    f.seekg(static_cast<std::streamoff>(big));
    std::string tail(81, '\0');
    f.read(tail.data(), 81);
    EXPECT_EQ(tail.substr(0, 4), " Bob");
    EXPECT_EQ(tail.substr(79), "\r\n");
}

TEST_F(DialFixture, CallEndedInItsFirstSecondAndEndedWithQ) {
    for (int key : {'Q', 'q'}) {
        h.input.key_when([] { return row_has(25, "Lift phone"); }, tk::K_ENTER);
        // The key is pressed while the timer still shows zero, so a call without a full second
        // must still leave a record.
        h.input.key_when([] { return row_has(25, "Call timer: OO:OO:OO"); }, key);
        EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
        app::BUFF.assign(200, ' ');
    }
    const std::string log_text = log();
    // The first pass creates the log and the second appends to it: one header and two records of
    // 81 bytes.
    EXPECT_EQ(log_text.size(), app::log_header().size() + 2 * 81);
    EXPECT_EQ(log_text.substr(log_text.size() - 10), "OO:OO:OO\r\n");
}

TEST_F(DialFixture, KeysOtherThanEscAndQDoNothingInTheTimer) {
    h.input.key_when([] { return row_has(25, "Lift phone"); }, tk::K_ENTER);
    // The delays add up: 10 + 1 + 1 + 1 is 13 seconds after ENTER, less the 2 before the timer
    // starts, which gives the OO:OO:11 below. Had an earlier key ended the call, the length would
    // be shorter.
    h.input.key_after_ms(10000, 'x');
    h.input.key_after_ms(1000, tk::K_ENTER);
    h.input.key_after_ms(1000, tk::K_F1);
    h.input.key_after_ms(1000, tk::K_ESC);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_EQ(count(Step::CALL_END), 1);
    EXPECT_EQ(log().substr(log().size() - 10), "OO:OO:11\r\n");
}

TEST_F(DialFixture, TimerLineAndItsColours) {
    std::string line;
    int esc_attr = 0;
    h.input.key_when([] { return row_has(25, "Lift phone"); }, tk::K_ENTER);
    // The label takes 13 columns, so the eight characters of the time start at column 14. The line
    // is captured during the call, and the ESC queued behind this entry cannot overtake it.
    when_seen([] { return text_at(tk::screen(), 25, 14, 8) == "OO:O1:O5"; },
              [&] {
                  line = text_at(tk::screen(), 25, 1, 38);
                  esc_attr = tk::screen().at(25, 25).attr;
              });
    h.input.key(tk::K_ESC);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_EQ(line, " Call timer: OO:O1:O5 \xB3 ESC when done ");
    // Attribute 30 is 16 + 14, yellow on blue, and column 25 is the E of ESC. The rest of the line
    // keeps 31, bright white on blue.
    EXPECT_EQ(esc_attr, 30);
    EXPECT_EQ(tk::screen().at(25, 2).attr, 31);
}

TEST_F(DialFixture, IdleTimerWakesAboutOnceASecond) {
    answered_call(h.input, 600);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    // The lower bound shows that the display can keep up with each second; the upper bound of 1205
    // passes catches a loop that spins instead of waiting.
    EXPECT_GE(count(Step::MAINLOOP), 600);
    EXPECT_LE(count(Step::MAINLOOP), 2 * 600 + 5);
}

TEST_F(DialFixture, NameFieldIsCutAt36Characters) {
    struct Case {
        std::string name;
        std::string field;   // columns 1 to 37
    } cases[] = {
        {"", " " + blanks(36)},
        {"Al", " Al" + blanks(34)},
        {std::string(36, 'N'), " " + std::string(36, 'N')},
        {std::string(36, 'N') + "TAIL", " " + std::string(36, 'N')},
        {"Trailing blanks kept   ", " Trailing blanks kept" + blanks(16)},
    };
    // No call is run here: log_record builds its line from these four globals, so setting them is
    // enough.
    for (const Case& c : cases) {
        app::FULL_NAME = c.name;
        app::STDATE = "Mar  5, 1993";
        app::START_S = " 9:O5:4O am";
        app::TMER = "OO:O3:27";
        const std::string r = app::log_record();
        // 37 + 5 + 12 + 3 + 11 + 3 + 8 makes 79. The check must stop the test on a short record,
        // because the substrings below rely on that length.
        ASSERT_EQ(r.size(), 79u) << c.name;
        EXPECT_EQ(r.substr(0, 37), c.field) << c.name;
        EXPECT_EQ(r.substr(37), blanks(5) + "Mar  5, 1993" + blanks(3) + " 9:O5:4O am" + blanks(3) + "OO:O3:27");
    }
}

TEST_F(DialFixture, CallAcrossMidnightIsTimedAndRecorded) {
    h.clock.set(1993, 12, 31, 23, 59, 0);   // the timer starts at 23:59:07
    std::string after_midnight;
    h.input.key_when([] { return row_has(25, "Lift phone"); }, tk::K_ENTER);
    // The hour after midnight is shown as 12 am. At 00:00:10 the timer has run 53 seconds before
    // midnight and 10 after it, hence OO:O1:O3.
    when_seen([] { return text_at(tk::screen(), 25, 61, 19) == "\xB3 Time: 12:OO:1O am"; },
              [&] { after_midnight = text_at(tk::screen(), 25, 14, 8); });
    h.input.key_after_ms(55000, tk::K_ESC);   // 00:01:05 on January 1
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_EQ(after_midnight, "OO:O1:O3");
    const std::string r = log().substr(log().size() - 81, 79);
    // Column offset 42 is where the date begins. Date and time are those of the start, so the
    // record stays on December 31 though the call ended the next day: 53 + 65 seconds is OO:O1:58.
    EXPECT_EQ(r.substr(42), "Dec 31, 1993   11:59:O7 pm   OO:O1:58");
}

TEST_F(DialFixture, CallOfManyHoursKeepsCounting) {
    // The call lasts 12309 seconds, longer than the two hours that SetUp allows.
    h.waiter.idle_limit_ms = 5LL * 3600 * 1000;
    answered_call(h.input, 3 * 3600 + 25 * 60 + 9);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_EQ(log().substr(log().size() - 10), "O3:25:O9\r\n");
}

TEST_F(DialFixture, LogThatCannotBeReadIsKeptAndAppendedTo) {
    const std::string before = app::log_header() + std::string(79, 'r') + "\r\n";
    h.write_file("telvix.log", before);
    FaultyFiles files(*h.files);
    files.fail_read = true;
    h.use_files(&files);
    answered_call(h.input, 5);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::INIT);
    EXPECT_TRUE(reached(Step::DONEERR_1));
    // An unreadable log must not be taken for a missing one: creating it anew would wipe the calls
    // it holds.
    EXPECT_EQ(files.replaces, 0);
    EXPECT_EQ(log().substr(0, before.size()), before);
    EXPECT_EQ(log().size(), before.size() + 81);
}

TEST_F(DialFixture, LogThatCannotBeCreatedIsTheWrongDirectoryScreen) {
    FaultyFiles files(*h.files);
    // There is no log yet, so the program has to create one, and that goes through replace.
    files.fail_replace = true;
    h.use_files(&files);
    answered_call(h.input, 5);
    EXPECT_EQ(run_from(Step::DIALNUM), Step::BADPGM);
    EXPECT_FALSE(h.has_file("telvix.log"));
}

// A record that cannot be appended is not lost unseen: the disk-full
// screen follows.
TEST_F(DialFixture, RecordThatCannotBeAppendedShowsTheDiskFullScreen) {
    h.write_file("telvix.log", app::log_header());
    FaultyFiles files(*h.files);
    files.fail_append = true;
    h.use_files(&files);
    answered_call(h.input, 5);
    run_from(Step::DIALNUM);
    auto finished = std::find(path().begin(), path().end(), Step::FINISHED);
    ASSERT_NE(finished, path().end());
    // Makes sure that a step follows FINISHED before finished[1] is read.
    ASSERT_GE(path().end() - finished, 2);
    EXPECT_EQ(finished[1], Step::DISKFULL);
    EXPECT_EQ(log(), app::log_header());
}

}  // namespace
}  // namespace dialtest
