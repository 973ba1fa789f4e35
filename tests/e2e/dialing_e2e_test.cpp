// Dialing through the real program and the software modem on a
// pseudo-terminal: a busy line and its redial, the answer, the call timer on
// row 25 and the record it leaves in the call log; and a serial device that
// is not there.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/harness.h"
#include "e2e/workdir.h"

namespace fs = std::filesystem;

namespace {

using TempDir = e2e::WorkDir;

using e2e::ModemSim;

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

// Writes what the program needs in its working directory. The phone list holds one entry of three
// lines: name, note, number. The settings begin with port 1, so the tests name the device through
// TELVIX_COM1.
void lay_out(const TempDir& work) {
    work.write("telvix.cnf", "1\r\n2400\r\nTYPE\r\nT\r\n");
    work.write("telvix.dat", "Test line\r\nthe simulator\r\n(555) 123-4567\r\n");
    fs::copy_file(std::string(TELVIX_SOURCE_DIR) + "/data/TELVIX21.BSV", work.path + "/TELVIX21.BSV");
}

TEST(DialingE2E, BusyRedialAnswerTimerAndLog) {
    // dir holds the modem link, the lock directory and the received bytes; work is the program's
    // own directory, so its log is looked for there.
    TempDir dir, work;
    ASSERT_FALSE(dir.path.empty());
    ASSERT_FALSE(work.path.empty());
    fs::create_directory(dir.path + "/locks");
    const std::string link = dir.at("modem");
    // The script answers the first dial with BUSY and leaves the second without a result, which
    // leads to the redial and then to the wait for a key.
    ModemSim sim(link, dir.at("received"), "BUSY,SILENT", 500);
    // TELVIX_COM1 names the simulator's link, so the program must not start before the simulator
    // is ready.
    ASSERT_TRUE(sim.wait_ready());
    lay_out(work);

    e2e::Options opts;
    opts.cwd = work.path;
    opts.env = {{"TELVIX_COM1", link}, {"TELVIX_LOCKDIR", dir.path + "/locks"}};
    e2e::Session s(e2e::binary("telvix"), opts);
    ASSERT_TRUE(s.wait_text(10, "ENTER=dial  F1=options  ESC=done"));
    s.type(e2e::keys::Enter);

    ASSERT_TRUE(s.wait_text(25, "Preparing your modem...", 2));
    // These reads do not wait: the dialing box and the note on row 24 must already stand when row
    // 25 shows its first message.
    EXPECT_TRUE(contains(s.text(18, 54, 21), "Dialing from list")) << s.dump();
    EXPECT_TRUE(contains(s.text(20, 54, 21), "Try #1")) << s.dump();
    EXPECT_EQ(s.text(24, 2, 13), "the simulator");

    ASSERT_TRUE(s.wait_text(25, "Busy!  I'll try again.", 2, 30000));
    // No key is sent between the tries, so the count going from 1 to 2 shows that the program
    // redials by itself.
    ASSERT_TRUE(s.wait_until([&] { return contains(s.text(20, 54, 21), "Try #2"); }, "the second try", 15000));
    ASSERT_TRUE(s.wait_text(25, " Lift phone & press ENTER upon answer.", 1, 20000));
    // The clock block stays current on row 25 while the result is awaited.
    EXPECT_EQ(s.text(25, 61, 8), "\xB3 Time: ") << s.dump();
    // With no result from the modem, ENTER is what tells the program that the call was answered.
    s.type(e2e::keys::Enter);

    // The timer shows the letter O for zero. The last digit is left out of the text, so any of the
    // first ten seconds matches.
    ASSERT_TRUE(s.wait_text(25, "Call timer: OO:OO:O", 2, 10000));
    // The timer text starts in column 2, its eight-character time fills columns 14 to 21, and this
    // part follows at 22.
    EXPECT_EQ(s.text(25, 22, 17), " \xB3 ESC when done ") << s.dump();
    ASSERT_TRUE(s.wait_until([&] { return s.text(25, 14, 8) >= "OO:OO:O2"; }, "the timer counting", 10000));
    EXPECT_EQ(s.text(25, 61, 8), "\xB3 Time: ");
    s.type(e2e::keys::Esc);

    // The record is written and the main screen comes back, its info line
    // in place of the timer.
    ASSERT_TRUE(s.wait_until([&] { return !contains(s.row_text(25), "Call timer"); }, "the end of the call", 10000));
    ASSERT_TRUE(s.wait_text(10, "ENTER=dial  F1=options  ESC=done", 0, 10000));
    const std::string log = work.read("telvix.log");
    const std::string header1 = " Name" + std::string(41, ' ') + "Date           Time       Length\r\n";
    // A new log is UTF-8.
    std::string header2 = " ";
    // Each of these characters takes three bytes in UTF-8, so header2 has 1 + 78 * 3 + 2 = 237
    // bytes; the offsets below count bytes, not columns.
    for (int i = 0; i < 78; ++i) header2 += "═";
    header2 += "\r\n";
    // One record is 79 characters and CR LF, 81 bytes. The exact size shows that the busy try left
    // no record of its own, and it must hold before the substr calls below.
    ASSERT_EQ(log.size(), header1.size() + header2.size() + 81) << log;
    EXPECT_EQ(log.substr(0, header1.size() + header2.size()), header1 + header2);
    const std::string rec = log.substr(header1.size() + header2.size());
    EXPECT_EQ(rec.substr(0, 42), " Test line" + std::string(32, ' '));
    EXPECT_EQ(rec.substr(79), "\r\n");
    // The length fills offsets 71 to 78. Its seconds depend on the run, so only the hours and
    // minutes are compared.
    EXPECT_EQ(rec.substr(71, 6), "OO:OO:") << rec;

    // The number "(555) 123-4567" is sent as "555 1234567": the parentheses and the dash are
    // dropped, the space stays.
    const std::string attempt = "ATZ\rATH0\r\rAT S8=2 S7=45 X4 M1 V1 Q0\rATDT555 1234567\r\r";
    // Both tries must send the whole sequence, reset and setup included, with one more ATH0 at the
    // end; a single extra byte fails the test.
    EXPECT_EQ(dir.read("received"), attempt + attempt + "\rATH0\r");

    EXPECT_TRUE(e2e::esc_ends(s));
}

TEST(DialingE2E, MissingDeviceShowsTheModemMessageUntilEnter) {
    TempDir dir, work;
    ASSERT_FALSE(work.path.empty());
    // The lock directory exists here, so the missing device is the only thing that can stop the
    // dial.
    fs::create_directory(dir.path + "/locks");
    lay_out(work);
    e2e::Options opts;
    opts.cwd = work.path;
    opts.env = {{"TELVIX_COM1", dir.path + "/no-such-device"}, {"TELVIX_LOCKDIR", dir.path + "/locks"}};
    e2e::Session s(e2e::binary("telvix"), opts);
    ASSERT_TRUE(s.wait_text(10, "ENTER=dial  F1=options  ESC=done"));
    s.type(e2e::keys::Enter);

    const std::string message = " Modem doesn't respond to any commands. Fix and press ENTER to restart program.";
    ASSERT_TRUE(s.wait_text(25, message, 1, 15000));
    // Row 24 says which device and why.
    const std::string why = dir.path + "/no-such-device: No such file or directory";
    // One blank, the reason and the padding make 80 columns, so remains of an earlier text on the
    // row would show. The reason must fit in 79.
    EXPECT_EQ(s.text(24, 1, 80), " " + why + std::string(79 - why.size(), ' ')) << s.dump();
    EXPECT_EQ(s.attr(24, 2), 31);
    EXPECT_EQ(s.attr(25, 2), 31);
    s.type("x");
    // Gives the program time to react to the key; without the pause the check below could pass
    // before a wrong reaction is drawn.
    s.settle(300);
    s.type(e2e::keys::Esc);
    s.settle(300);
    EXPECT_EQ(s.text(25, 1, 79), message) << "only ENTER leaves the message\n" << s.dump();
    s.type(e2e::keys::Enter);
    ASSERT_TRUE(s.wait_text(10, "ENTER=dial  F1=options  ESC=done", 0, 10000));
    // No call took place, so not even a log with only its header may appear.
    EXPECT_FALSE(fs::exists(work.path + "/telvix.log"));
    EXPECT_TRUE(e2e::esc_ends(s));
}

// With nowhere to put a lock file the device is still used (held by the
// program alone), and row 24 says the lock file is missing and why.
TEST(DialingE2E, NoLockDirectoryIsSaidOnRow24AndTheCallGoesOn) {
    TempDir dir, work;
    ASSERT_FALSE(dir.path.empty());
    const std::string link = dir.at("modem");
    ModemSim sim(link, dir.at("received"), "SILENT", 500);
    ASSERT_TRUE(sim.wait_ready());
    lay_out(work);
    // This directory is never created, and the last check of the test makes sure the program does
    // not create it either.
    const std::string no_locks = dir.path + "/no-locks";
    e2e::Options opts;
    opts.cwd = work.path;
    opts.env = {{"TELVIX_COM1", link}, {"TELVIX_LOCKDIR", no_locks}};
    e2e::Session s(e2e::binary("telvix"), opts);
    ASSERT_TRUE(s.wait_text(10, "ENTER=dial  F1=options  ESC=done"));
    s.type(e2e::keys::Enter);

    ASSERT_TRUE(s.wait_text(25, "Preparing your modem...", 2));
    const std::string word = "no lock file (" + no_locks + " missing)";
    EXPECT_EQ(s.text(24, 2, 13), "the simulator") << s.dump();
    // The text is set to end in column 79 whatever its length: one of 40 characters would start in
    // column 40. The note keeps its place at the left of the same row.
    EXPECT_EQ(s.text(24, 80 - static_cast<int>(word.size()), static_cast<int>(word.size())), word) << s.dump();
    EXPECT_EQ(s.attr(24, 79), 31);
    // ATZ is the first command of a dial, so its arrival proves that the device was opened without
    // a lock file.
    ASSERT_TRUE(s.wait_until([&] { return contains(dir.read("received"), "ATZ\r"); }, "the modem spoken to", 10000));
    s.type(e2e::keys::Esc);
    ASSERT_TRUE(s.wait_text(10, "ENTER=dial  F1=options  ESC=done", 0, 10000));
    EXPECT_TRUE(e2e::esc_ends(s));
    EXPECT_FALSE(fs::exists(no_locks));
}

}  // namespace
