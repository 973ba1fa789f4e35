// The small routines of the dialing half: the zero rule, the clock on row
// 25, the log's time and date forms, the dialing window's place, the dial
// characters and the result words.
#include "dialing/dial_fixture.h"
#include "platform/shown.h"

namespace dialtest {
namespace {

// The rule looks at single characters, not at numbers: both zeros of "0047" turn into letters,
// while the capital O already in "Oslo" and the other digits pass through. Text without a zero,
// the empty string included, comes back as it went in.
TEST(ZeroRule, EveryDigitZeroBecomesTheLetterO) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"", ""}, {"100", "1OO"}, {"0", "O"}, {"Try #10", "Try #1O"}, {"555 1234", "555 1234"},
                 {"Oslo 0047", "Oslo OO47"}};
    for (const Case& c : cases) EXPECT_EQ(app::ZERO2O(c.in), c.out) << c.in;
}

// The hour goes in on the 24-hour clock and comes out on the 12-hour one: 0 is shown as 12 am, 12
// stays 12 pm, and 13 becomes 1 pm.
struct ClockCase {
    int hour, minute, second;
    // The text is expected after the zero rule. An hour of one digit has a blank before it, so the
    // block keeps its 19 characters and a shorter hour leaves nothing of a longer one on the row.
    const char* block;   // columns 61 to 79
    int pm;
};

class ClockBlock : public DialFixture, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockBlock, TimeBlockAtColumn61) {
    const ClockCase& c = GetParam();
    h.clock.set(1993, 3, 5, c.hour, c.minute, c.second);
    // Neither of the two values PR_TIME may leave, so the last check fails if PM is not set in one
    // half of the day.
    app::PM = 7;
    app::PR_TIME();
    EXPECT_EQ(text_at(tk::screen(), 25, 61, 19), c.block);
    EXPECT_EQ(tk::screen().at(25, 61).attr, 31);
    EXPECT_EQ(tk::screen().at(25, 80).ch, ' ');   // column 80 is not written
    EXPECT_EQ(app::PM, c.pm);
}

INSTANTIATE_TEST_SUITE_P(Hours, ClockBlock,
                         ::testing::Values(ClockCase{0, 5, 9, "\xB3 Time: 12:O5:O9 am", 0},
                                           ClockCase{9, 5, 33, "\xB3 Time:  9:O5:33 am", 0},
                                           ClockCase{11, 59, 59, "\xB3 Time: 11:59:59 am", 0},
                                           ClockCase{12, 0, 0, "\xB3 Time: 12:OO:OO pm", 1},
                                           ClockCase{13, 30, 45, "\xB3 Time:  1:3O:45 pm", 1},
                                           ClockCase{23, 10, 1, "\xB3 Time: 11:1O:O1 pm", 1}));

struct DateCase {
    int year, month, day;
    // The block is aligned on its right end, so this column moves with the date's length. "May 1,
    // 1993" has 11 characters, 14 with the line and two blanks, and 58 - 14 + 1 gives 45.
    int bar_col;         // where the vertical line stands
    const char* shown;   // from the line on, to column 58
    // DT keeps real digits; the letters O belong to the row on the screen alone.
    const char* dt;      // DT, before the zero rule
};

class DateBlock : public DialFixture, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DateBlock, DateBlockEndsAtColumn58) {
    const DateCase& c = GetParam();
    h.clock.set(c.year, c.month, c.day, 10, 0, 0);
    // The row is filled first so that a column PR_DATE does not write still shows a Z. On a blank
    // row a block written too wide with blanks would go unnoticed.
    tk::console::print_at(25, 1, 7, std::string(80, 'Z'));
    app::PR_DATE();
    const std::string shown = c.shown;
    EXPECT_EQ(text_at(tk::screen(), 25, c.bar_col, static_cast<int>(shown.size())), shown);
    // This checks the table itself: a column and a text that do not end together at 58 are a
    // mistake in the case, not in PR_DATE.
    EXPECT_EQ(c.bar_col + static_cast<int>(shown.size()) - 1, 58);
    // The cell just left of the line is untouched: the block does not blank out the room a longer
    // date would need.
    EXPECT_EQ(tk::screen().at(25, c.bar_col - 1).ch, 'Z');
    EXPECT_EQ(text_at(tk::screen(), 25, 59, 2), "ZZ");   // columns 59 and 60 are left alone
    EXPECT_EQ(app::DT, c.dt);
}

// The names run from three letters to nine and the days from one digit to two, which moves the
// line between columns 38 and 45. The zeros stand in the day, in the year and in both.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateBlock,
    ::testing::Values(DateCase{1993, 5, 1, 45, "\xB3  May 1, 1993", "May 1, 1993"},
                      DateCase{1993, 9, 30, 38, "\xB3  September 3O, 1993", "September 30, 1993"},
                      DateCase{2000, 10, 10, 40, "\xB3  October 1O, 2OOO", "October 10, 2000"},
                      DateCase{1993, 12, 20, 39, "\xB3  December 2O, 1993", "December 20, 1993"},
                      DateCase{1993, 3, 5, 43, "\xB3  March 5, 1993", "March 5, 1993"}));

// FIXTIME works on globals: it reads T as HH:MM:SS on the 24-hour clock and leaves the same
// converted text in T and in TEMP, with PM set beside them. The zero rule is already applied here,
// unlike in FIXDATE.
TEST(LogForms, StartTimeInTwelveHourForm) {
    struct Case {
        const char* in;
        const char* out;
        int pm;
    } cases[] = {
        {"00:30:15", "12:3O:15 am", 0}, {"09:05:33", " 9:O5:33 am", 0}, {"11:50:00", "11:5O:OO am", 0},
        {"12:00:00", "12:OO:OO pm", 1}, {"13:05:09", " 1:O5:O9 pm", 1}, {"23:59:59", "11:59:59 pm", 1},
    };
    for (const Case& c : cases) {
        // T is input and output at once, so it has to be set again before each call; a second call
        // would get the converted form.
        app::T = c.in;
        app::FIXTIME();
        EXPECT_EQ(app::T, c.out) << c.in;
        EXPECT_EQ(app::TEMP, c.out) << c.in;
        EXPECT_EQ(app::PM, c.pm) << c.in;
    }
}

// FIXDATE reads T as month, day and year, and leaves its result in TEMP. The leading zero of a day
// becomes a blank: "01-05-1993" gives "Jan  5, 1993".
TEST(LogForms, StartDateInShortForm) {
    struct Case {
        const char* in;
        const char* out;   // before the zero rule, which the caller applies
    } cases[] = {
        {"01-05-1993", "Jan  5, 1993"}, {"01-20-1993", "Jan 20, 1993"}, {"10-10-2000", "Oct 10, 2000"},
        {"12-20-1993", "Dec 20, 1993"}, {"02-09-2026", "Feb  9, 2026"}, {"09-30-1993", "Sep 30, 1993"},
    };
    for (const Case& c : cases) {
        app::T = c.in;
        app::FIXDATE();
        EXPECT_EQ(app::TEMP, c.out) << c.in;
        // The padded day keeps the form at one width: 3 for the month, a blank, 2 for the day, a
        // comma, a blank and 4 for the year make 12.
        EXPECT_EQ(app::TEMP.size(), 12u) << c.in;
    }
    // The caller's part: the zero rule comes after FIXDATE, so the day and the year change
    // together.
    app::T = "10-10-2000";
    app::FIXDATE();
    EXPECT_EQ(app::ZERO2O(app::TEMP), "Oct 1O, 2OOO");
}

// Hours are not wrapped at a day, so 86400 seconds read 24:00:00. A negative span, as a clock set
// back could give, counts as zero. 207 seconds are 3 * 60 + 27, hence 00:03:27.
TEST(LogForms, ElapsedTime) {
    struct Case {
        long long seconds;
        const char* text;
    } cases[] = {{0, "00:00:00"},      {207, "00:03:27"},     {3599, "00:59:59"},
                 {3600, "01:00:00"},   {86400, "24:00:00"},   {-5, "00:00:00"}};
    for (const Case& c : cases) EXPECT_EQ(app::elapsed_text(c.seconds), c.text) << c.seconds;
}

// The width is the longer of the two texts plus 4, held between 11 and 78. The left column is 64
// less half the width, a half going to the even number, but never beyond 79 less the width. For 33
// digits the width is 37 and its half 18.5 goes to 18; 64 - 18 = 46 would end past the screen's
// room, so 79 - 37 = 42 is used.
TEST(DialingWindow, WidthAndLeftColumn) {
    struct Case {
        std::string nm, ph;
        int width, left;
    } cases[] = {
        {"Dialing from list", "555-1234", 21, 54},                  // 17 + 4, 64 - 10
        {"Dialing from list", std::string(17, '5'), 21, 54},
        {"Dialing from list", std::string(19, '5'), 23, 52},        // 11.5 goes to 12
        {"Dialing from list", std::string(18, '5'), 22, 53},
        {"Dialing", std::string(33, '5'), 37, 42},                  // the longest typed number
        {"Dialing", "555", 11, 58},                                 // at least 11; 5.5 goes to 6
        {"Dialing", "", 11, 58},
        {"Dialing", std::string(13, '5'), 17, 56},                  // 8.5 goes to 8
        {"Dialing", std::string(60, '5'), 64, 15},
        {"Dialing", std::string(70, '5'), 74, 5},                   // 64 - 37 = 27, then 79 - 74
        {"Dialing", std::string(120, '5'), 78, 1},                  // never wider than the screen
    };
    for (const Case& c : cases) {
        app::DialWindow w = app::dial_window(c.nm, c.ph);
        EXPECT_EQ(w.width, c.width) << c.ph.size();
        EXPECT_EQ(w.left, c.left) << c.ph.size();
        EXPECT_LE(w.left + w.width, 79) << c.ph.size();   // room for the shadow
    }
}

// Parentheses and hyphens are dropped, blanks stay, and a tilde becomes a comma. The wait is 2
// seconds and 2 more for each tilde, so "9~555~1234" waits 2 + 2 * 2 = 6.
TEST(DialCommand, CharactersAndWait) {
    struct Case {
        const char* number;
        const char* sent;
        int wait;
    } cases[] = {
        {"(555) 123-4567", "555 1234567", 2},
        {"555-1234", "5551234", 2},
        {"9~555~1234", "9,555,1234", 6},
        {"~", ",", 4},
        {"", "", 2},
        {"1 (800) 555-0100 x", "1 800 5550100 x", 2},   // anything else goes as it is
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::dial_characters(c.number), c.sent) << c.number;
        EXPECT_EQ(app::dial_wait_seconds(c.number), c.wait) << c.number;
    }
}

// The result depends on rank, not on position in the text: busy, then no answer or no carrier,
// then no dial tone, and a connect gives way to these and to an error. Words may stand anywhere in
// the buffer, but a numeric code counts only as a complete line, since digits also turn up in the
// echo of the dialed number.
TEST(ResultWords, WhichOneIsActedOn) {
    using R = app::DialResult;
    struct Case {
        std::string buff;
        R result;
    } cases[] = {
        {std::string(200, ' '), R::NONE},
        {"ATZ\r\r\nOK\r\n", R::NONE},
        {"\r\nBUSY\r\n", R::BUSY},
        {"\r\nNO CARRIER\r\n", R::NO_ANSWER},
        {"\r\nNO ANSWER\r\n", R::NO_ANSWER},
        {"\r\nNO DIALTONE\r\n", R::NO_DIALTONE},
        {"\r\nCONNECT 2400\r\n", R::CONNECT},
        {"NO CARRIER\r\nBUSY", R::BUSY},           // busy first, wherever it stands
        {"NO ANSWER\r\nBUSY", R::BUSY},
        {"BUSY\r\nNO ANSWER", R::BUSY},
        {"NO DIALTONE NO ANSWER", R::NO_ANSWER},
        {"CONNECT NO DIALTONE", R::NO_DIALTONE},
        {"CONNECT NO CARRIER", R::NO_ANSWER},
        {"busy no carrier no answer connect", R::NONE},   // exact case only
        {"NO  ANSWER", R::NONE},
        // The modem's refusals, after the three that are redialed.
        {"\r\nNO DIAL TONE\r\n", R::NO_DIALTONE},
        {"\r\nERROR\r\n", R::MODEM_ERROR},
        {"\r\nDELAYED\r\n", R::DELAYED},
        {"\r\nBLACKLISTED\r\n", R::BLACKLISTED},
        {"\r\nBLACKLIST FULL\r\n", R::BLACKLIST_FULL},
        {"ERROR CONNECT", R::MODEM_ERROR},
        {"ERROR NO DIAL TONE", R::NO_DIALTONE},
        // Numeric codes (V0): a whole line of one or two digits, ended by CR.
        {"ATDT5551234\r\r7\r", R::BUSY},
        {"7\r", R::BUSY},
        {"\r3\r", R::NO_ANSWER},
        {"\r8\r", R::NO_ANSWER},
        {"\r4\r", R::MODEM_ERROR},
        {"\r6\r", R::NO_DIALTONE},
        {"\r1\r", R::CONNECT},
        {"\r5\r", R::CONNECT},
        {"\r10\r", R::CONNECT},
        {"\r19\r", R::CONNECT},
        {"\r0\r\r2\r", R::NONE},        // OK and RING are no result of a dial
        {"\r4\r\r7\r", R::BUSY},        // the order of the words holds for codes too
        {"ATDT5557\r\r", R::NONE},        // the echo of a number is no code
        {"\r7", R::NONE},                 // not ended yet
        {"\r7\n", R::NONE},
        {"\r107\r", R::NONE},
        {"\r 7\r", R::NONE},
    };
    for (const Case& c : cases) EXPECT_EQ(app::find_result(c.buff), c.result) << plat::shown(c.buff, false);
    // The window's first line, its start pushed out, is no whole line.
    EXPECT_EQ(app::find_result("34\r", false), R::NONE);
    // Only the first line is passed over when its start is lost: "34" could be the end of a longer
    // number, but the CR after it shows that the 7 begins a line of its own.
    EXPECT_EQ(app::find_result("34\r7\r", false), R::BUSY);
    // Words need no line start, so one in the cut first line is still found.
    EXPECT_EQ(app::find_result("ERROR\r", false), R::MODEM_ERROR);
}

// Lines end at CR or LF, and those that are empty or hold only blanks are passed over from the
// end. A numeric reply ended by CR alone is therefore found too, and a buffer of line ends alone
// gives the empty string.
TEST(ModemReplies, LastLine) {
    EXPECT_EQ(app::last_line("ATDT555\r\r\nBLACKLISTED\r\n"), "BLACKLISTED");
    EXPECT_EQ(app::last_line("\r\nDELAYED 00:10\r\n  \r\n"), "DELAYED 00:10");
    EXPECT_EQ(app::last_line("ATDT555\r4\r"), "4");
    EXPECT_EQ(app::last_line("\r\n\r\n"), "");
}

// Digits, blanks, parentheses, hyphens and tildes are accepted. The check has to be this narrow
// because dial_characters passes on what it does not know: the ";ATZ" of "555;ATZ" would go to the
// modem as typed. A comma is refused although a tilde is sent as one.
TEST(ManualNumber, AllowedCharacters) {
    for (const char* ok : {"555-1234", "(555) 123 4567", "9~555~1234", "0"}) EXPECT_TRUE(app::manual_number_ok(ok)) << ok;
    for (const char* bad : {"555A", "555,1234", "+1 555", "555;ATZ", "555\t1", "*70"})
        EXPECT_FALSE(app::manual_number_ok(bad)) << bad;
}

}  // namespace
}  // namespace dialtest
