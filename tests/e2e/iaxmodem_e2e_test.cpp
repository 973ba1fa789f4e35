// Dialing through a real software modem: iaxmodem serves a Hayes modem on a
// pseudo-terminal without any telephone exchange behind it, so a dial is
// never taken and the modem gives up with NO ANSWER after about 45 seconds.
// The program must let the OKs of the preparation go by, take NO ANSWER for
// an unanswered call, redial, and come back to its list on ESC.
//
// The modem, its files and the program's files live in a directory of their
// own (see iaxmodem_pair.h). Left out where iaxmodem is not installed or the
// test does not run as root, which iaxmodem needs (see skip.h). Slow: about
// a minute.
#include <filesystem>
#include <string>

#include "e2e/harness.h"
#include "e2e/iaxmodem_pair.h"
#include "skip.h"

namespace fs = std::filesystem;

namespace {

// Where the modem sends its calls: the IAX port, where nothing listens here,
// so a call is never taken. It lies below the ports the system hands out for
// port 0, so no other test's modem has it.
constexpr int NOBODYS_PORT = 4569;

// The lock file the program keeps for the device while the line is open.
std::string lock_name_for(const std::string& device) {
    std::error_code ec;
    fs::path real = fs::canonical(device, ec);
    std::string s = real.string();
    if (ec || s.rfind("/dev/", 0) != 0) return "";
    s = s.substr(5);
    for (char& c : s)
        if (c == '/') c = '_';
    return "LCK.." + s;
}

// The text inside the dialing window, on its row.
std::string window_line(e2e::Session& s, int row) { return s.text(row, 55, 19); }

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

TEST(IaxModem, SlowNoAnswerRedials) {
    if (std::string why = iax::unavailable(); !why.empty()) TELVIX_SKIP() << why;
    iax::ModemDir dir;
    ASSERT_FALSE(dir.path().empty()) << "no directory for the modem";
    const int port = iax::free_udp_port();
    ASSERT_GT(port, 0) << "no free UDP port";
    iax::Modem modem(dir.path(), "modem", port, NOBODYS_PORT);
    ASSERT_TRUE(modem.wait_ready());
    const std::string& device = modem.device();
    const std::string lock = lock_name_for(device);
    ASSERT_FALSE(lock.empty()) << device << " does not lead to a terminal below /dev";

    const iax::ProgramDir p = iax::program_dir(dir.path(), device,
                                               "Test line\r\niaxmodem\r\n5551234\r\n"
                                               "Zulu line\r\nnot this one\r\n5559876\r\n");
    const std::string& locks = p.locks;
    e2e::Session s(e2e::binary("telvix"), p.options);

    ASSERT_TRUE(s.wait_text(10, "ENTER=dial  F1=options  ESC=done"));
    ASSERT_TRUE(s.wait_text(22, " Total entries: 2 "));
    s.type(e2e::keys::Enter);

    // The dialing window for the first entry, its note below.
    ASSERT_TRUE(s.wait_until([&] { return contains(window_line(s, 20), "Try #1"); }, "the dialing window"));
    EXPECT_EQ(s.ch(17, 54), 218) << s.dump();
    EXPECT_EQ(s.ch(21, 74), 217) << s.dump();
    EXPECT_TRUE(contains(window_line(s, 18), "Dialing from list")) << s.dump();
    EXPECT_TRUE(contains(window_line(s, 19), "5551234")) << s.dump();
    EXPECT_EQ(s.text(24, 2, 8), "iaxmodem") << s.dump();

    // The modem is prepared (each command answered OK), the number dialed,
    // and the program waits for the call with the OKs taken for nothing.
    ASSERT_TRUE(s.wait_text(25, "Dialing...", 2));
    EXPECT_TRUE(fs::exists(locks + "/" + lock)) << "no lock file " << lock << " while dialing";
    ASSERT_TRUE(s.wait_text(25, " Lift phone & press ENTER upon answer.", 1));
    EXPECT_TRUE(contains(window_line(s, 20), "Try #1")) << s.dump();

    // Nobody answers: the modem gives up after about 45 seconds. The first
    // message of a redial (or a second try) must be the modem's NO ANSWER.
    ASSERT_TRUE(s.wait_until(
        [&] { return contains(s.row_text(25), "try again") || contains(window_line(s, 20), "Try #2"); },
        "the modem giving up on the call", 90000));
    EXPECT_EQ(s.text(25, 2, 29), "No answer...  I'll try again.") << s.dump();
    EXPECT_TRUE(contains(window_line(s, 20), "Try #1")) << "redialed before the modem gave up\n" << s.dump();

    // After the pause the modem is prepared again and the number redialed.
    ASSERT_TRUE(s.wait_until([&] { return contains(window_line(s, 20), "Try #2"); }, "the second try", 20000));
    ASSERT_TRUE(s.wait_text(25, "Dialing...", 2));
    EXPECT_TRUE(contains(window_line(s, 19), "5551234")) << s.dump();

    // ESC gives the call up: back to the list (drawn afresh, without the
    // dialing window that lay over it), the line closed and its lock gone.
    s.type(e2e::keys::Esc);
    ASSERT_TRUE(s.wait_until([&] { return !contains(window_line(s, 20), "Try #"); }, "the dialing window gone",
                             15000));
    ASSERT_TRUE(s.wait_text(10, "ENTER=dial  F1=options  ESC=done"));
    ASSERT_TRUE(s.wait_text(22, " Total entries: 2 "));
    EXPECT_TRUE(s.wait_until([&] { return !fs::exists(locks + "/" + lock); }, "the lock file " + lock + " removed"));
    EXPECT_TRUE(modem.running()) << "iaxmodem ended during the test; its output:\n" << modem.log();

    s.type(e2e::keys::Esc);
    EXPECT_EQ(s.wait_exit(), 0) << s.dump();
}

}  // namespace
