#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/ports.h"
#include "platform/terminal/key_decoder.h"

namespace {

// The key code of a character beyond ASCII.
int K(char32_t cp) { return plat::keys::key_of_char(cp); }


using plat::term::InputEvent;
using plat::term::KeyDecoder;
using plat::term::MouseReport;

// All keys of a complete input; incomplete tails are flushed when asked.
std::vector<int> keys_of(KeyDecoder& d, std::string_view bytes, bool flush = true) {
    d.feed(bytes);
    std::vector<int> out;
    InputEvent ev;
    while (d.next(ev, flush))
        if (ev.kind == InputEvent::Key) out.push_back(ev.key);
    return out;
}

std::vector<int> keys_of(std::string_view bytes) {
    KeyDecoder d;
    return keys_of(d, bytes);
}

TEST(KeyDecoder, SequencesOfTheCommonTerminals) {
    struct Case { const char* name; std::string bytes; int code; };
    const Case cases[] = {
        {"F1 xterm", "\x1bOP", 15104},          {"F4 xterm", "\x1bOS", 15872},
        {"F1 vt220", "\x1b[11~", 15104},        {"F5", "\x1b[15~", 16128},
        {"F6", "\x1b[17~", 16384},              {"F10", "\x1b[21~", 17408},
        {"F1 linux", "\x1b[[A", 15104},         {"F5 linux", "\x1b[[E", 16128},
        {"Up", "\x1b[A", 18432},                {"Up app", "\x1bOA", 18432},
        {"Down", "\x1b[B", 20480},              {"Left", "\x1b[D", 19200},
        {"Right", "\x1b[C", 19712},             {"Home", "\x1b[H", 18176},
        {"Home vt", "\x1b[1~", 18176},          {"Home rxvt", "\x1b[7~", 18176},
        {"End", "\x1b[F", 20224},               {"End vt", "\x1b[4~", 20224},
        {"End app", "\x1bOF", 20224},           {"PgUp", "\x1b[5~", 18688},
        {"PgDn", "\x1b[6~", 20736},             {"Ins", "\x1b[2~", 20992},
        {"Del", "\x1b[3~", 21248},              {"Shift-TAB", "\x1b[Z", 3840},
        {"Ctrl-Home", "\x1b[1;5H", 30464},      {"Ctrl-End", "\x1b[1;5F", 29952},
        {"Ctrl-Left", "\x1b[1;5D", 29440},      {"Ctrl-Right", "\x1b[1;5C", 29696},
        {"Ctrl-PgUp", "\x1b[5;5~", 33792},      {"Ctrl-PgDn", "\x1b[6;5~", 30208},
        {"Shift-Up", "\x1b[1;2A", 18432},       {"Shift-F1", "\x1b[1;2P", 84 * 256},
        {"Ctrl-F5", "\x1b[15;5~", 98 * 256},    {"Alt-F4", "\x1b[1;3S", 107 * 256},
        {"F11", "\x1b[23~", 133 * 256},         {"F12", "\x1b[24~", 134 * 256},
        {"keypad Enter", "\x1bOM", 13},         {"keypad 5", "\x1bOu", '5'},
        {"Alt-X", "\x1bx", 11520},              {"Alt-X shifted", "\x1bX", 11520},
        {"Alt-Q", "\x1bq", 16 * 256},           {"Alt-M", "\x1bm", 50 * 256},
        {"Alt-1", "\x1b" "1", 120 * 256},       {"Alt-0", "\x1b" "0", 129 * 256},
        {"Alt-Enter", "\x1b\r", 28 * 256},      {"Enter", "\r", 13},
        {"Tab", "\t", 9},                       {"Backspace DEL", "\x7f", 8},
        {"Backspace ^H", "\b", 8},              {"Ctrl-A", "\x01", 1},
        {"letter", "a", 'a'},                   {"digit", "7", '7'},
        {"e acute", "\xc3\xa9", K(U'é')},        {"pound", "\xc2\xa3", K(U'£')},
        {"box char", "\xe2\x95\x94", K(U'╔')},  {"sharp s", "\xc3\x9f", K(U'ß')},
        {"euro sign", "\xe2\x82\xac", K(U'€')}, {"Greek", "\xce\xa9", K(U'Ω')},
        {"Chinese", "\xe4\xb8\xad", K(U'中')},   {"emoji", "\xf0\x9f\x98\x80", K(0x1F600)},
        {"combining mark", "\xcc\x81", K(0x0301)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keys_of(c.bytes), std::vector<int>{c.code}) << c.name;
    }
}

TEST(KeyDecoder, DroppedInput) {
    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        {"a control code of the upper half", "\xc2\x85"},
        {"a format character", "\xe2\x80\xae"},   // right-to-left override
        {"a private-use character", "\xee\x80\x80"},
        {"overlong form", "\xc0\xaf"},
        {"surrogate", "\xed\xa0\x80"},
        {"stray continuation", "\x80"},
        {"unknown CSI", "\x1b[99~"},
        {"focus report", "\x1b[I"},
        {"private reply", "\x1b[?1;2c"},
        {"cut-off CSI", "\x1b[1;5"},
        {"cut-off UTF-8", "\xe2\x95"},
    };
    for (const auto& c : cases) EXPECT_EQ(keys_of(c.bytes), std::vector<int>{}) << c.name;
}

TEST(KeyDecoder, OneByteACharacterOnTerminalsThatAreNotUtf8) {
    // Latin-1: byte b is the character U+00b.
    std::array<int, 128> latin1{};
    for (int b = 0x80; b <= 0xFF; ++b) latin1[static_cast<size_t>(b - 0x80)] = b;
    KeyDecoder d;
    d.set_single_byte_charset(latin1);
    // e acute, n tilde, the pound sign, the copyright sign; the control
    // codes of the upper half are dropped; keys and sequences are as ever.
    EXPECT_EQ(keys_of(d, "caf\xE9 \xF1\xA3\xA9\x85!\x1b[A"),
              (std::vector<int>{'c', 'a', 'f', K(U'é'), ' ', K(U'ñ'), K(U'£'), K(U'©'), '!', 18432}));
    // Read as UTF-8 the same byte starts a character that never comes whole.
    EXPECT_EQ(keys_of("caf\xE9 "), (std::vector<int>{'c', 'a', 'f', ' '}));
}

TEST(KeyDecoder, SeveralKeysInOneRead) {
    EXPECT_EQ(keys_of("ab\x1b[A\r\x1bOP\xc3\xa9z"),
              (std::vector<int>{'a', 'b', 18432, 13, 15104, K(U'é'), 'z'}));
    // ESC ESC: the first is ESC on its own.
    EXPECT_EQ(keys_of("\x1b\x1b[B"), (std::vector<int>{27, 20480}));
    // Garbage in a sequence ends it; what follows is read again.
    EXPECT_EQ(keys_of("\x1b[1\x01x"), (std::vector<int>{1, 'x'}));
}

// Pasted text comes between the paste marks; its keys are flagged, the
// marks themselves give no key, also when they arrive in pieces.
TEST(KeyDecoder, BracketedPasteMarksItsKeys) {
    KeyDecoder d;
    d.feed("a\x1b[200~5-\x1b[2");
    std::vector<std::pair<int, bool>> got;
    InputEvent ev;
    while (d.next(ev, false)) got.emplace_back(ev.key, ev.pasted);
    d.feed("01~b");
    while (d.next(ev, false)) got.emplace_back(ev.key, ev.pasted);
    EXPECT_EQ(got, (std::vector<std::pair<int, bool>>{{'a', false}, {'5', true}, {'-', true}, {'b', false}}));
}

TEST(KeyDecoder, EscapeWaitsForTheRestOfASequence) {
    KeyDecoder d;
    // Without the escape time over, a lone ESC is held back ...
    EXPECT_EQ(keys_of(d, "\x1b", false), std::vector<int>{});
    EXPECT_TRUE(d.incomplete());
    // ... and joins the bytes that follow it.
    EXPECT_EQ(keys_of(d, "[", false), std::vector<int>{});
    EXPECT_EQ(keys_of(d, "2", false), std::vector<int>{});
    EXPECT_EQ(keys_of(d, "~", false), std::vector<int>{20992});
    EXPECT_FALSE(d.incomplete());
    // A UTF-8 character split over two reads.
    EXPECT_EQ(keys_of(d, "\xc3", false), std::vector<int>{});
    EXPECT_EQ(keys_of(d, "\xa9", false), std::vector<int>{K(U'é')});
}

TEST(KeyDecoder, WhenTheEscapeTimeIsOver) {
    struct Case { std::string bytes; std::vector<int> keys; };
    const Case cases[] = {
        {"\x1b", {27}},
        {"\x1b[", {26 * 256}},      // Alt-[
        {"\x1bO", {24 * 256}},      // Alt-O
        {"x\x1b", {'x', 27}},
        {"\x1b[1;", {}},
    };
    for (const auto& c : cases) {
        KeyDecoder d;
        std::vector<int> got = keys_of(d, c.bytes, false);   // the escape time not yet over
        std::vector<int> rest = keys_of(d, "", true);        // now it is
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_EQ(got, c.keys) << c.bytes;
        EXPECT_FALSE(d.incomplete());
    }
}

TEST(KeyDecoder, TerminalDefinedSequencesComeFirst) {
    KeyDecoder d;
    d.add_sequence("\x1b[11^", 15104);   // some terminal's F1
    d.add_sequence("\x1b[1;2Q", 17408);  // overriding a built-in one
    d.add_sequence("x", 5);              // not an escape sequence: ignored
    EXPECT_EQ(keys_of(d, "\x1b[11^"), std::vector<int>{15104});
    EXPECT_EQ(keys_of(d, "\x1b[1;2Q"), std::vector<int>{17408});
    EXPECT_EQ(keys_of(d, "x"), std::vector<int>{'x'});
    EXPECT_EQ(keys_of(d, "\x1b[A"), std::vector<int>{18432});
    // A prefix of a defined sequence waits for more.
    EXPECT_EQ(keys_of(d, "\x1b[11", false), std::vector<int>{});
    EXPECT_EQ(keys_of(d, "^", false), std::vector<int>{15104});
}

TEST(KeyDecoder, MouseReports) {
    struct Case { const char* name; std::string bytes; MouseReport m; };
    const Case cases[] = {
        {"SGR left press", "\x1b[<0;10;5M", {0, false, false, false, 10, 5}},
        {"SGR left release", "\x1b[<0;10;5m", {0, false, false, true, 10, 5}},
        {"SGR right press", "\x1b[<2;1;1M", {2, false, false, false, 1, 1}},
        {"SGR motion", "\x1b[<35;120;40M", {3, true, false, false, 120, 40}},
        {"SGR drag", "\x1b[<32;3;4M", {0, true, false, false, 3, 4}},
        {"SGR wheel up", "\x1b[<64;3;4M", {0, false, true, false, 3, 4}},
        {"SGR wheel down", "\x1b[<65;3;4M", {1, false, true, false, 3, 4}},
        {"X10 press", std::string("\x1b[M") + char(32) + char(33 + 9) + char(33 + 4), {0, false, false, false, 10, 5}},
        {"X10 release", std::string("\x1b[M") + char(35) + char(33) + char(33), {3, false, false, true, 1, 1}},
    };
    for (const auto& c : cases) {
        KeyDecoder d;
        d.feed(c.bytes);
        InputEvent ev;
        ASSERT_TRUE(d.next(ev, true)) << c.name;
        EXPECT_EQ(ev.kind, InputEvent::Mouse) << c.name;
        EXPECT_EQ(ev.mouse, c.m) << c.name;
        EXPECT_FALSE(d.next(ev, true)) << c.name;
    }
    // A report split over reads, with a key after it.
    KeyDecoder d;
    d.feed("\x1b[<0;1");
    InputEvent ev;
    EXPECT_FALSE(d.next(ev, false));
    d.feed("2;7Mq");
    ASSERT_TRUE(d.next(ev, false));
    EXPECT_EQ(ev.kind, InputEvent::Mouse);
    EXPECT_EQ(ev.mouse.col, 12);
    ASSERT_TRUE(d.next(ev, false));
    EXPECT_EQ(ev.key, 'q');
}

TEST(KeyDecoder, AltKeysFollowThePcScanCodes) {
    const char* letters = "qwertyuiop";
    for (int i = 0; i < 10; ++i) EXPECT_EQ(plat::term::alt_key(letters[i]), (16 + i) * 256) << letters[i];
    const char* home = "asdfghjkl";
    for (int i = 0; i < 9; ++i) EXPECT_EQ(plat::term::alt_key(home[i]), (30 + i) * 256) << home[i];
    const char* bottom = "zxcvbnm";
    for (int i = 0; i < 7; ++i) EXPECT_EQ(plat::term::alt_key(bottom[i]), (44 + i) * 256) << bottom[i];
    EXPECT_EQ(plat::term::alt_key('~'), 0);
}

}  // namespace
