// The session's keys (tests/support/vt_session.h) follow the modes the
// program's output sets, as a real terminal's do: a program that turns on
// application cursor keys gets ESC O B for Down, and gets ESC [ B again once
// it turns them off.
#include <gtest/gtest.h>

#include <string>

#include "support/vt_session.h"

namespace {

// A shell that writes modes, then shows the next three bytes it reads in hex.
vt::Session shows_three_bytes(const std::string& modes) {
    vt::Options o;
    o.args = {"-c", "stty raw -echo; printf '" + modes + "ready'; head -c 3 | od -An -tx1; sleep 30"};
    return vt::Session("/bin/sh", o);
}

TEST(SessionKeys, KeysFollowTheCursorKeyMode) {
    struct Case {
        const char* what;
        std::string modes;   // as printf writes them
        vt::Key key;
        std::string bytes;
    };
    const Case cases[] = {
        {"Down, normal mode", "", vt::Key::Down, "\x1b[B"},
        {"Up, normal mode", "", vt::Key::Up, "\x1b[A"},
        {"Home, normal mode", "", vt::Key::Home, "\x1b[H"},
        {"End, normal mode", "", vt::Key::End, "\x1b[F"},
        {"PgDn in either mode", "\\033[?1h", vt::Key::PageDown, "\x1b[6~"},
        {"Down, application mode", "\\033[?1h", vt::Key::Down, "\x1bOB"},
        {"Left, application mode", "\\033[?1h", vt::Key::Left, "\x1bOD"},
        {"Home, application mode", "\\033[?1h", vt::Key::Home, "\x1bOH"},
        {"Down, application mode turned off again", "\\033[?1h\\033[?1l", vt::Key::Down, "\x1b[B"},
        {"F1", "", vt::Key::F1, "\x1bOP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vt::Session s = shows_three_bytes(c.modes);
        ASSERT_EQ(s.start_error(), "");
        ASSERT_TRUE(s.wait_until([&] { return s.row_utf8(1) == "ready"; }, 5000)) << s.dump();
        EXPECT_EQ(s.key_bytes(c.key), c.bytes);
    }
}

TEST(SessionKeys, AKeyReachesTheProgramAsItsBytes) {
    vt::Session s = shows_three_bytes("\\033[?1h");
    ASSERT_EQ(s.start_error(), "");
    ASSERT_TRUE(s.wait_until([&] { return s.row_utf8(1) == "ready"; }, 5000)) << s.dump();
    s.key(vt::Key::Down);
    EXPECT_TRUE(s.wait_until([&] { return s.row_utf8(1).find("1b 4f 42") != std::string::npos; }, 5000))
        << s.dump();
}

}  // namespace
