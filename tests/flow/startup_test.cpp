// Program start: the title image, the settings file and the first start in an
// empty directory.
#include "flow_fixture.h"

#include "app/flow/phonelist.h"
#include "app/flow/steps.h"
#include "app/flow/titleimage.h"

namespace flow_test {
namespace {

// With no settings file the run goes through CNFERROR to the configuration screen, and the list
// after it falls back to the default entry.
TEST_F(Flow, FirstStartAsksTheFourQuestionsWithDefaultsAndShowsTheDefaultEntry) {
    // Three Enters accept port, speed and dialing method, so the shot has all four defaults in
    // their fields while the viewer question is still open. The fourth Enter completes the screen.
    keys({K_ENTER, K_ENTER, K_ENTER});
    shot("last question");
    keys({K_ENTER});
    shot("main");
    keys({K_ESC});
    Outcome o = run();

    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(passed(Step::CNFERROR));

    // the configuration window with the four answers in their fields
    const std::string c = "last question";
    EXPECT_TRUE(row_has(shots[c], 10, "Configure The Telvix"));
    EXPECT_EQ(shot_text(c, 13, 23, 34), "What COM port does your modem use?");
    EXPECT_EQ(shot_text(c, 15, 21, 34), "What baud rate do you want to use?");
    EXPECT_EQ(shot_text(c, 17, 22, 36), "Do you prefer Pulse or Tone dialing?");
    EXPECT_EQ(shot_text(c, 20, 30, 13), "normally use?");
    EXPECT_EQ(shot_text(c, 13, 58, 1), "1");
    EXPECT_EQ(shot_text(c, 15, 56, 5), "300  ");
    EXPECT_EQ(shot_text(c, 17, 59, 1), "T");
    EXPECT_EQ(shot_text(c, 20, 44, 8), "TYPE    ");
    // These are the first cells of the four answer fields, which stand out from the window around
    // them, drawn in 31 (1 * 16 + 15, white on blue).
    for (auto [r, col] : {std::pair{13, 58}, {15, 56}, {17, 59}, {20, 44}})
        EXPECT_EQ(shot_attr(c, r, col), 112) << r << "," << col;
    EXPECT_EQ(shot_attr(c, 9, 18), 31);
    EXPECT_EQ(shot_attr(c, 12, 19), 31);
    // The cast is needed where char is signed: there the byte 0xC9 would be negative and never
    // equal 0xC9.
    EXPECT_EQ(static_cast<unsigned char>(shot_text(c, 9, 18, 1)[0]), 0xC9);   // double frame
    // The frame starts in column 18, so columns 1 to 17 beside it must still hold the background
    // fill.
    EXPECT_TRUE(all_fill(shots[c], 9, 1, 25, 17));

    // The file order differs from the order of the questions: the viewer is asked last but stored
    // third, before the dialing method.
    EXPECT_EQ(h.read_file("telvix.cnf"), "1\r\n300\r\nTYPE\r\nT\r\n");
    EXPECT_FALSE(h.has_file("telvix.dat")) << "the default entry is not saved";

    // the main screen with the one default entry
    const std::string m = "main";
    EXPECT_TRUE(row_has(shots[m], 10, "ENTER=dial  F1=options  ESC=done"));
    EXPECT_TRUE(row_has(shots[m], 12, app::default_name().substr(0, 20)));
    EXPECT_TRUE(row_has(shots[m], 22, " Total entries: 1 "));
    EXPECT_TRUE(row_has(shots[m], 10, "Version 2.1"));
    // The note is 44 characters wide, so 36 blanks fill the row to 80.
    EXPECT_EQ(shot_text(m, 25, 1, 80), app::default_note() + std::string(36, ' '));
    EXPECT_EQ(shot_attr(m, 25, 1), 31);

    // and after ESC the blue screen
    for (const plat::Cell& cell : tk::screen().cells) {
        ASSERT_EQ(cell.ch, ' ');
        ASSERT_EQ(cell.attr, 31);
    }
    EXPECT_EQ(tk::screen().cursor_row, 1);
    EXPECT_EQ(tk::screen().cursor_col, 1);
    EXPECT_EQ(path().back(), Step::DOS);
}

// The main screen test relies on these widths when it works out row 25. The check for an empty
// number must be fatal, since back() on an empty string is undefined.
TEST_F(Flow, DefaultEntryIsFilledToTheFieldWidthsButTheNumberIsNot) {
    EXPECT_EQ(app::default_name().size(), 36u);
    EXPECT_EQ(app::default_note().size(), 44u);
    const std::string n = app::default_number();
    ASSERT_FALSE(n.empty());
    EXPECT_NE(n.back(), ' ');
    EXPECT_NE(app::default_name().front(), ' ');
}

// A short settings file keeps what it has and brings the configuration screen
// with the defaults for the rest.
struct ShortSettings {
    // What the file holds before the start. The next four members are the fields as shown, padded
    // to their widths (5 for the speed, 8 for the viewer), and saved is the whole file afterwards,
    // without padding.
    std::vector<std::string> lines;
    const char* port;
    const char* baud;
    const char* tone;
    const char* viewer;
    const char* saved;
};

class ShortSettingsFile : public Flow, public ::testing::WithParamInterface<ShortSettings> {};

TEST_P(ShortSettingsFile, BringsTheConfigurationScreenWithWhatWasRead) {
    const ShortSettings& p = GetParam();
    h.write_file("telvix.cnf", joined(p.lines));
    // Every answer is accepted unchanged, so the saved file holds just what was read plus the
    // defaults. The ESC after the last Enter leaves the main list.
    keys({K_ENTER, K_ENTER, K_ENTER});
    shot("fields");
    keys({K_ENTER, K_ESC});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_EQ(shot_text("fields", 13, 58, 1), p.port);
    EXPECT_EQ(shot_text("fields", 15, 56, 5), p.baud);
    EXPECT_EQ(shot_text("fields", 17, 59, 1), p.tone);
    EXPECT_EQ(shot_text("fields", 20, 44, 8), p.viewer);
    EXPECT_EQ(h.read_file("telvix.cnf"), p.saved);
}

// Each case drops one more line from the end, or more: without the fourth line the method becomes
// T, without the third the viewer becomes TYPE, and with no lines at all the port is 1 and the
// speed 300.
INSTANTIATE_TEST_SUITE_P(
    Lines, ShortSettingsFile,
    ::testing::Values(
        ShortSettings{{"2", "1200", "LIST"}, "2", "1200 ", "T", "LIST    ", "2\r\n1200\r\nLIST\r\nT\r\n"},
        ShortSettings{{"2", "2400"}, "2", "2400 ", "T", "TYPE    ", "2\r\n2400\r\nTYPE\r\nT\r\n"},
        ShortSettings{{"2"}, "2", "300  ", "T", "TYPE    ", "2\r\n300\r\nTYPE\r\nT\r\n"},
        ShortSettings{{}, "1", "300  ", "T", "TYPE    ", "1\r\n300\r\nTYPE\r\nT\r\n"}));

// All four values differ from the defaults, so a line that was swapped or ignored would show up in
// the wrong variable.
TEST_F(Flow, SettingsFileIsReadInTheOrderPortSpeedViewerMethod) {
    settings("3", "9600", "MORE", "P");
    keys({K_ESC});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_FALSE(passed(Step::CONFIGURE));
    EXPECT_EQ(app::PORT_S, "3");
    EXPECT_EQ(app::PORT, 3);   // taken as it stands; only the configuration screen checks it
    EXPECT_EQ(app::BAUD_S, "9600");
    EXPECT_EQ(app::VIEWER, "MORE");
    EXPECT_EQ(app::TONE, "P");
    EXPECT_EQ(app::BUFF, std::string(200, ' '));
}

// Files edited on Linux (LF) or on old Macs (CR) load like CR LF files.
TEST_F(Flow, SettingsWithAnyLineEndLoad) {
    for (const char* end : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        // Each round starts with an empty path and a fresh tk state, so that
        // passed(Step::CONFIGURE) speaks of this round and not of an earlier one.
        path().clear();
        tk::S() = tk::State{};
        h.write_file("telvix.cnf", joined({"2", "2400", "LIST", "P"}, end));
        keys({K_ESC});
        Outcome o = run();
        ASSERT_FALSE(o.exhausted) << o.waiting_screen;
        EXPECT_FALSE(passed(Step::CONFIGURE));
        EXPECT_EQ(app::BAUD_S, "2400");
        EXPECT_EQ(app::VIEWER, "LIST");
        EXPECT_EQ(app::TONE, "P");
    }
}

TEST_F(Flow, TitleImageIsShownWithTheTrademarkSign) {
    settings("1", "300", "TYPE", "T");
    shot("main");
    keys({K_ESC});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    plat::CellBuffer image;
    // Painting the same file into a separate buffer gives the expected cells, so a new picture
    // needs no change here.
    app::title::paint(source_file("data/TELVIX21.BSV"), image);
    for (int r = 1; r <= 8; ++r) {
        for (int c = 1; c <= 80; ++c) {
            // The program writes (TM) over the last four cells of row 7, so they differ from the
            // image and are checked on their own below.
            if (r == 7 && c >= 77) continue;
            ASSERT_EQ(shots["main"].at(r, c), image.at(r, c)) << r << "," << c;
        }
    }
    EXPECT_EQ(shot_text("main", 7, 77, 4), "(TM)");
    for (int c = 77; c <= 80; ++c) EXPECT_EQ(shot_attr("main", 7, c), 7);
}

// The image is clipped to the screen, and a file that is shorter than its
// header says, or has a wrong marker, is the wrong-directory screen.
struct Image {
    const char* what;
    int marker;
    // The length written into the header. It has two bytes there, so 65535 is the most a case can
    // give; present is the number of data bytes that really follow.
    size_t declared;
    size_t present;
    bool loads;
};

class TitleImageFile : public Flow, public ::testing::WithParamInterface<Image> {};

TEST_P(TitleImageFile, LoadsWithinTheScreenOrEndsWithTheProblemScreen) {
    const Image& p = GetParam();
    std::string file;
    file.push_back(static_cast<char>(p.marker));
    // The length 4 must be given: without it the string would end at its first zero byte and the
    // header would come out too short.
    file += std::string("\x00\xB8\x00\x00", 4);
    // Low byte first: 4000 is 0x0FA0, stored as A0 0F. With the marker and the four bytes before
    // it the header is 7 bytes long.
    file.push_back(static_cast<char>(p.declared & 0xFF));
    file.push_back(static_cast<char>(p.declared >> 8));
    // A cell is a character followed by its attribute, so even positions hold 'Z' and odd ones
    // 0x4E.
    for (size_t i = 0; i < p.present; ++i) file.push_back(i % 2 ? '\x4E' : 'Z');
    h.write_file("TELVIX21.BSV", file);
    settings("1", "300", "TYPE", "T");
    shot("main");
    keys({K_ESC});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    // A refused image ends the run before BEGIN, so the keys are not used and there is no main
    // shot to look at.
    if (!p.loads) {
        EXPECT_EQ(o.status, app::EXIT_BADPGM);
        EXPECT_TRUE(passed(Step::BADPGM_1));
        EXPECT_FALSE(passed(Step::BEGIN));
        return;
    }
    EXPECT_EQ(o.status, 0);
    EXPECT_FALSE(passed(Step::BADPGM));
    // Rows 1-6 untouched by any window: as many cells as the picture holds.
    const size_t cells = std::min<size_t>(p.declared, 4000) / 2;
    for (int r = 1; r <= 6; ++r) {
        for (int c = 1; c <= 80; ++c) {
            // Counts cells from 0 along the rows: row 2, column 1 is 80, the first cell that a
            // 160-byte picture leaves alone.
            const size_t i = static_cast<size_t>((r - 1) * 80 + c - 1);
            const plat::Cell& cell = shots["main"].at(r, c);
            if (i < cells) {
                ASSERT_EQ(cell.ch, 'Z');
                ASSERT_EQ(cell.attr, 0x4E);
            } else {
                ASSERT_EQ(cell.ch, ' ');
                ASSERT_EQ(cell.attr, 31);   // the cleared screen shows through
            }
        }
    }
}

// The edges are one byte too few (3999 of 4000), a length with no data behind it, and surplus
// bytes, which are ignored and do not make the file bad.
INSTANTIATE_TEST_SUITE_P(
    Files, TitleImageFile,
    ::testing::Values(Image{"full screen", 0xFD, 4000, 4000, true},
                      Image{"one row", 0xFD, 160, 160, true},
                      Image{"longer than the screen", 0xFD, 9000, 9000, true},
                      Image{"largest length", 0xFD, 65535, 65535, true},
                      Image{"more bytes than declared", 0xFD, 320, 5000, true},
                      Image{"shorter than declared", 0xFD, 4000, 3999, false},
                      Image{"header only, length given", 0xFD, 2, 0, false},
                      Image{"wrong marker", 0xFE, 4000, 4000, false}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "one row" becomes
        // "one_row". The cast keeps isalnum defined for negative char values.
        std::string n = info.param.what;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(Flow, MissingTitleImageShowsTheWrongDirectoryScreenAndEndsNonZero) {
    h.write_file("TELVIX21.BSV", "");
    // Removing the file makes this the case of a missing image, not of an empty one. The settings
    // are complete, so they do not bring up the configuration screen.
    std::remove((h.dir + "/TELVIX21.BSV").c_str());
    settings("1", "300", "TYPE", "T");
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_EQ(o.status, app::EXIT_BADPGM);
    EXPECT_EQ(tk::screen().cursor_row, 22);
    EXPECT_EQ(tk::screen().cursor_col, 1);
    EXPECT_TRUE(row_has(tk::screen(), 11, "PROBLEM!  You are either in the wrong"));
    EXPECT_TRUE(h.display.shown.cells == tk::screen().cells) << "the box reaches the display before the end";
}

}  // namespace
}  // namespace flow_test
