// The demo's directory and its simulator: what a new demo directory gets,
// what an old one keeps, the sample list's shape, and the simulator from its
// start to its end.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/demo.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

using TempDir = testfiles::TempDir;

// Splits text at each CR LF and leaves the pair out of the lines. After the loop, start stands
// just past the last pair, so it equals the size only when nothing follows that pair: "a\r\nb\r\n"
// gives "a" and "b" with start at 6. A tail without its CR LF fails the check and is missing from
// the result; an empty text gives no lines and passes.
std::vector<std::string> crlf_lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        out.push_back(text.substr(start, at - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return out;
}

TEST(DemoDirectory, ANewOneGetsSettingsSampleListAndTitleImage) {
    TempDir dir, share;
    // Plain text serves as the image: the file only has to arrive with the same bytes under the
    // same name.
    share.write("TELVIX21.BSV", "image bytes");
    std::string why;
    ASSERT_TRUE(cli::demo::fill_directory(dir.path, share.path + "/TELVIX21.BSV", why)) << why;
    EXPECT_EQ(dir.read("telvix.cnf"), "1\r\n2400\r\nTYPE\r\nT\r\n");
    EXPECT_EQ(dir.read("telvix.dat"), cli::demo::sample_list_text());
    EXPECT_EQ(dir.read("TELVIX21.BSV"), "image bytes");
}

TEST(DemoDirectory, WhatIsThereAlreadyStays) {
    TempDir dir, share;
    share.write("TELVIX21.BSV", "new image");
    // All three files differ from what a new directory would get, so overwriting any of them shows
    // up below.
    dir.write("telvix.dat", "Edited\r\nnote\r\n555-0150\r\n");
    dir.write("telvix.cnf", "2\r\n9600\r\nLESS\r\nP\r\n");
    dir.write("TELVIX21.BSV", "old image");
    std::string why;
    ASSERT_TRUE(cli::demo::fill_directory(dir.path, share.path + "/TELVIX21.BSV", why)) << why;
    EXPECT_EQ(dir.read("telvix.dat"), "Edited\r\nnote\r\n555-0150\r\n");
    EXPECT_EQ(dir.read("telvix.cnf"), "2\r\n9600\r\nLESS\r\nP\r\n");
    EXPECT_EQ(dir.read("TELVIX21.BSV"), "old image");

    // Without a title image to copy the rest is still made.
    TempDir bare;
    ASSERT_TRUE(cli::demo::fill_directory(bare.path, "", why)) << why;
    EXPECT_FALSE(fs::exists(bare.path + "/TELVIX21.BSV"));
    EXPECT_TRUE(fs::exists(bare.path + "/telvix.dat"));

    // The directory itself is not created: a path that doesn't exist fails, and the message names
    // the settings file with the system's error text.
    EXPECT_FALSE(cli::demo::fill_directory(bare.path + "/missing", "", why));
    EXPECT_NE(why.find(bare.path + "/missing/telvix.cnf: No such file or directory"), std::string::npos) << why;
}

// About a dozen entries that fit the program's fields, in the order the
// program saves them, with numbers no telephone answers.
TEST(DemoDirectory, TheSampleListFitsTheProgram) {
    const std::vector<std::string> lines = crlf_lines(cli::demo::sample_list_text());
    // An entry is three lines: name, note, number. A leftover line would be lost in the division
    // below.
    ASSERT_EQ(lines.size() % 3, 0u);
    const size_t entries = lines.size() / 3;
    EXPECT_GE(entries, 10u);
    EXPECT_LE(entries, 15u);
    std::string previous;
    for (size_t i = 0; i < entries; ++i) {
        const std::string& name = lines[3 * i];
        const std::string& note = lines[3 * i + 1];
        const std::string& number = lines[3 * i + 2];
        SCOPED_TRACE(name);
        EXPECT_FALSE(name.empty());
        EXPECT_LE(name.size(), 36u);
        EXPECT_LE(note.size(), 44u);
        EXPECT_LE(number.size(), 33u);
        // Must stop the test here: with fewer than 8 characters the unsigned size() - 8 below
        // wraps around and substr throws.
        ASSERT_GE(number.size(), 8u);
        EXPECT_EQ(number.substr(number.size() - 8, 6), "555-01");
        EXPECT_EQ(number.find_first_not_of("0123456789-() "), std::string::npos);
        std::string folded;
        // toupper is undefined for negative values, which a plain char above 127 can have.
        for (char c : name) folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Strictly less, so two names that differ only in case fail too. The first name passes
        // because previous starts empty.
        EXPECT_LT(previous, folded) << "sorted by name";
        previous = folded;
    }
}

TEST(DemoSimulator, StartsOnAPseudoTerminalAndEndsWhenStopped) {
    cli::demo::Simulator sim;
    std::string why;
    const std::string line = sim.start(std::string(TELVIX_BINARY_DIR) + "/telvix-modemsim", why);
    ASSERT_FALSE(line.empty()) << why;
    // Kept now because pid() is -1 once the simulator has stopped.
    const pid_t pid = sim.pid();
    ASSERT_GT(pid, 0);
    // O_NOCTTY keeps the line from becoming the test's controlling terminal.
    const int fd = ::open(line.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << line;
    EXPECT_TRUE(::isatty(fd));
    ::close(fd);
    sim.stop();
    EXPECT_EQ(sim.pid(), -1);
    // Signal 0 only asks whether the process exists. An ended child that nobody has waited for
    // still counts as existing, so a failure here shows that stop() collected it.
    EXPECT_NE(::kill(pid, 0), 0) << "ended and waited for";
    sim.stop();   // harmless once more
}

TEST(DemoSimulator, AMissingProgramSaysSo) {
    cli::demo::Simulator sim;
    std::string why;
    EXPECT_EQ(sim.start("/nonexistent/telvix-modemsim", why), "");
    EXPECT_NE(why.find("/nonexistent/telvix-modemsim"), std::string::npos) << why;
    EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;
    EXPECT_EQ(sim.pid(), -1);
    EXPECT_EQ(cli::demo::simulator_beside("/usr/local/bin/telvix"), "/usr/local/bin/telvix-modemsim");
}

}  // namespace
