// The first start of the real program on a pseudo-terminal: the
// configuration screen, then the main screen, then the exit.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/harness.h"
#include "e2e/workdir.h"

namespace {

using Dir = e2e::WorkDir;

TEST(StartupE2E, FirstStartConfigurationThenTheMainScreen) {
    Dir dir;
    std::filesystem::copy_file(std::string(TELVIX_SOURCE_DIR) + "/data/TELVIX21.BSV", dir.path + "/TELVIX21.BSV");
    e2e::Options opts;
    opts.cwd = dir.path;
    opts.env = {{"TELVIX_COM1", "/dev/ttyACM7"}};
    e2e::Session s(e2e::binary("telvix"), opts);

    // the configuration window over the background fill
    ASSERT_TRUE(s.wait_text(10, "Configure The Telvix"));
    ASSERT_TRUE(s.wait_text(13, "1", 58));
    EXPECT_EQ(s.ch(9, 18), 201) << s.dump();
    EXPECT_EQ(s.attr(9, 18), 31);
    EXPECT_EQ(s.attr(12, 30), 31);
    EXPECT_EQ(s.text(13, 23, 34), "What COM port does your modem use?");
    EXPECT_EQ(s.attr(13, 58), 112);
    EXPECT_EQ(s.ch(12, 5), 176);
    EXPECT_EQ(s.attr(12, 5), 127);
    // Rows 24 and 25: what port 1 is here, the demo, and how to name another.
    EXPECT_EQ(s.row_utf8(24), " Port 1 is /dev/ttyACM7 (TELVIX_COM1; not found).  No modem? telvix --demo")
        << s.dump();
    EXPECT_NE(s.row_utf8(25).find("Other: --device or TELVIX_COM1"), std::string::npos) << s.dump();
    EXPECT_EQ(s.attr(24, 1), 31);

    s.type(e2e::keys::Enter);
    ASSERT_TRUE(s.wait_text(15, "300", 56));
    s.type(e2e::keys::Enter);
    ASSERT_TRUE(s.wait_text(17, "T", 59));
    s.type(e2e::keys::Enter);
    ASSERT_TRUE(s.wait_text(20, "TYPE", 44));
    EXPECT_EQ(s.attr(20, 44), 112);
    s.type(e2e::keys::Enter);

    // the main screen: version window, list window, info line
    ASSERT_TRUE(s.wait_text(22, " Total entries: 1 "));
    ASSERT_TRUE(s.wait_text(10, "Version 2.1"));
    EXPECT_NE(s.row_text(10).find("ENTER=dial  F1=options  ESC=done"), std::string::npos) << s.dump();
    EXPECT_EQ(s.ch(9, 2), 201);
    EXPECT_EQ(s.attr(9, 2), 31);
    EXPECT_EQ(s.attr(9, 49), 78);
    EXPECT_EQ(s.attr(10, 42), 8);      // the list window's shadow
    EXPECT_EQ(s.text(12, 4, 13), "Example entry");
    EXPECT_EQ(s.attr(12, 4), 113);     // the bar
    EXPECT_EQ(s.text(25, 1, 12), "ENTER dials;");
    EXPECT_EQ(s.attr(25, 1), 31);
    EXPECT_EQ(s.ch(16, 60), 176);      // the background fill
    EXPECT_EQ(s.attr(16, 60), 127);
    EXPECT_EQ(s.text(7, 77, 4), "(TM)");
    EXPECT_EQ(s.attr(7, 77), 7);
    EXPECT_EQ(dir.read("telvix.cnf"), "1\r\n300\r\nTYPE\r\nT\r\n");

    // the options menu and back
    s.type(e2e::keys::F1);
    ASSERT_TRUE(s.wait_text(18, "Manually dial a number", 51));
    EXPECT_EQ(s.ch(17, 49), 201);
    s.type(e2e::keys::Esc);
    ASSERT_TRUE(s.wait_until([&] { return s.ch(18, 51) == 176; }, "the menu area filled again"));
    EXPECT_EQ(s.attr(18, 51), 127);

    s.type(e2e::keys::Esc);
    EXPECT_EQ(s.wait_exit(), 0) << s.dump();
    EXPECT_TRUE(s.line_mode());
}

TEST(StartupE2E, MissingTitleImageEndsWithTheProblemScreenAndStatusTwo) {
    Dir dir, home;
    e2e::Options opts;
    opts.cwd = dir.path;
    // No title image in the data directory below HOME, nor in the one place
    // of the shared data.
    opts.env = {{"HOME", home.path}, {"XDG_DATA_HOME", ""}, {"TELVIX_DATADIR", dir.at("no-data")}};
    e2e::Session s(e2e::binary("telvix"), opts);
    EXPECT_EQ(s.wait_exit(), 2) << s.dump();
    EXPECT_NE(s.output().find("PROBLEM!"), std::string::npos);
    EXPECT_TRUE(s.line_mode());
    EXPECT_TRUE(dir.names().empty());
}

}  // namespace
