// Manual dialing: the typed number is checked, dialed like an entry and
// recorded in the log's name field.
#include "text/codec.h"
#include "dialing/dial_fixture.h"

namespace dialtest {
namespace {

TEST_F(DialFixture, TypedNumberWithPauseMarkIsDialedAndLogged) {
    std::string title_row, window_line1;
    int64_t dialed = 0, prompted = 0;
    // Script entries run in order, so the typing below waits until the window is up and its title
    // has been captured.
    when_seen([] { return row_has(17, "Manual Dialing"); }, [&] { title_row = text_at(tk::screen(), 17, 44, 35); });
    h.input.text("555~1234");
    h.input.key(tk::K_ENTER);
    when_seen([&] { return modem.dials() == 1; },
              [&] {
                  dialed = now_ms();
                  window_line1 = text_at(tk::screen(), 18, 58, 12);
              });
    when_seen([] { return row_has(25, "Lift phone"); }, [&] { prompted = now_ms(); });
    h.input.key(tk::K_ENTER);
    h.input.key_after_ms(2000 + 30000, tk::K_ESC);

    EXPECT_EQ(run_from(Step::MANUAL), Step::INIT);
    EXPECT_NE(title_row.find("\xB5 Manual Dialing \xC6"), std::string::npos) << title_row;
    EXPECT_EQ(window_line1, "\xB3 Dialing  \xB3");   // 12 wide from column 58
    // The typed ~ reaches the modem as a comma, the pause mark of its dial command. The leading T
    // comes from the TONE setting.
    EXPECT_EQ(modem.written, attempt("T555,1234") + HANG_UP);
    EXPECT_EQ(prompted - dialed, 4000);
    // The name keeps the number as typed, with its ~, and that form goes into the log; only the
    // modem gets the converted one.
    EXPECT_EQ(app::FULL_NAME, "555~1234");
    EXPECT_EQ(app::NOTE, "");
    const std::string l = log();
    EXPECT_EQ(l.substr(l.size() - 81, 37), " 555~1234" + blanks(28));
}

TEST_F(DialFixture, BadCharacterRingsOnceAndOffersAFreshWindow) {
    std::string field_again;
    h.input.text("55x5");
    h.input.key(tk::K_ENTER);
    // The bell marks the refusal of 55x5. The field is read after it and before the next ENTER, so
    // blanks here mean that the rejected text was not offered again.
    when_seen([&] { return h.display.bells == 1; }, [&] { field_again = text_at(tk::screen(), 19, 45, 33); });
    h.input.key(tk::K_ENTER);
    EXPECT_EQ(run_from(Step::MANUAL), Step::BACK);
    EXPECT_EQ(h.display.bells, 1);
    EXPECT_EQ(field_again, blanks(33));
    // The number is checked before the port is opened, so a refused one never reaches the modem.
    EXPECT_TRUE(modem.opens.empty());
    EXPECT_TRUE(modem.written.empty());
}

TEST_F(DialFixture, EmptyOrBlankNumberGoesBackWithoutDialing) {
    struct Case {
        std::vector<int> keys;
    } cases[] = {{{tk::K_ENTER}}, {{tk::K_ESC}}, {{' ', ' ', ' ', tk::K_ENTER}}, {{' ', tk::K_ESC}}};
    for (const Case& c : cases) {
        for (int k : c.keys) h.input.key(k);
        EXPECT_EQ(run_from(Step::MANUAL), Step::BACK);
        EXPECT_TRUE(modem.opens.empty());
        EXPECT_EQ(h.display.bells, 0);
        // run_from returns the last recorded step. Without clearing, a run that recorded nothing
        // would pass on the BACK of the case before.
        path().clear();
    }
}

TEST_F(DialFixture, EscAfterAValidNumberDialsItAsEnterDoes) {
    h.input.text("(555) 123-4567");
    h.input.key(tk::K_ESC);
    key_on_prompt(tk::K_ESC);
    EXPECT_EQ(run_from(Step::MANUAL), Step::INIT);
    // Brackets and the hyphen are dropped while the blank stays, so (555) 123-4567 is sent as 555
    // 1234567.
    EXPECT_EQ(modem.written, attempt("T555 1234567") + HANG_UP);
}

TEST_F(DialFixture, LongestTypedNumberMakesTheWidestWindow) {
    const std::string number = "1 (800) 555-0100 ~ 2 (900) 5 6 78";   // 33 characters
    ASSERT_EQ(number.size(), 33u);
    h.input.text(number);
    h.input.key(tk::K_ENTER);
    int corner_left = 0, corner_right = 0;
    when_seen([] { return row_has(25, "Preparing"); },
              [&] {
                  // The box spans columns 42 to 78, 37 wide for a number of 33 characters. DA and
                  // BF are the upper left and upper right corners of a single-line frame in code
                  // page 437.
                  corner_left = text::cell_cp437(tk::screen().at(17, 42).ch);
                  corner_right = text::cell_cp437(tk::screen().at(17, 78).ch);
              });
    key_on_prompt(tk::K_ESC);
    EXPECT_EQ(run_from(Step::MANUAL), Step::INIT);
    EXPECT_EQ(corner_left, 0xDA);
    EXPECT_EQ(corner_right, 0xBF);
    EXPECT_EQ(modem.written, attempt("T1 800 5550100 , 2 900 5 6 78") + HANG_UP);
}

}  // namespace
}  // namespace dialtest
