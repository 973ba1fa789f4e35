/*
 * Pins down how a string is made fit to show: control bytes turn into visible escapes such as \e
 * or \x9b, and the rest passes unchanged. One table of inputs drives both tests, the first
 * comparing exact results for the two kinds of character set, the second feeding each result back
 * in.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/shown.h"

namespace {

struct ShownCase {
    const char* what;
    std::string in;
    std::string utf8;     // shown where the character set is UTF-8
    std::string single;   // shown where it is one of single bytes
};

// The same bytes can differ by character set: C4 9B is one UTF-8 letter and stays whole, but read
// as single bytes 9B lies in the control range 80 to 9F and becomes \x9b. C2 9B is well-formed
// UTF-8 too, yet it encodes the control U+009B, so both its bytes are escaped.
const ShownCase CASES[] = {
    {"plain path", "/home/ann/telvix", "/home/ann/telvix", "/home/ann/telvix"},
    {"ESC of a clear", "a\x1b[2Jb", "a\\e[2Jb", "a\\e[2Jb"},
    {"OSC title ended by BEL", "\x1b]0;owned\x07", "\\e]0;owned\\x07", "\\e]0;owned\\x07"},
    {"named C0", "1\t2\n3\r4", "1\\t2\\n3\\r4", "1\\t2\\n3\\r4"},
    {"other C0 and DEL", std::string("\0\x01\x1f\x7f", 4), "\\x00\\x01\\x1f\\x7f", "\\x00\\x01\\x1f\\x7f"},
    {"C1 CSI as UTF-8", "x\xc2\x9b" "2J", "x\\xc2\\x9b2J", "x\xc2\\x9b" "2J"},
    {"C1 range ends", "\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f", "\xc2\\x80\xc2\\x9f"},
    {"lone C1 byte", "x\x9b" "2J", "x\\x9b2J", "x\\x9b2J"},
    {"NBSP is no control", "a\xc2\xa0" "b", "a\xc2\xa0" "b", "a\xc2\xa0" "b"},
    {"letters of other scripts", "M\xc3\xbcller \xd0\x96 \xe2\x82\xac \xf0\x9f\x93\x9e",
     "M\xc3\xbcller \xd0\x96 \xe2\x82\xac \xf0\x9f\x93\x9e", "M\xc3\xbcller \xd0\\x96 \xe2\\x82\xac \xf0\\x9f\\x93\\x9e"},
    {"continuation 0x9b inside a letter", "\xc4\x9b", "\xc4\x9b", "\xc4\\x9b"},
    {"overlong ESC is no letter", "\xc0\x9b", "\xc0\\x9b", "\xc0\\x9b"},
    {"surrogate is no letter", "\xed\xa0\x80", "\xed\xa0\\x80", "\xed\xa0\\x80"},
    {"cut-off letter before ESC", "\xe2\x82\x1b", "\xe2\\x82\\e", "\xe2\\x82\\e"},
    {"Latin-1 byte above C1", "caf\xe9", "caf\xe9", "caf\xe9"},
    {"backslash kept", "C:\\dir\\e", "C:\\dir\\e", "C:\\dir\\e"},
};

TEST(Shown, ControlsAreEscapedTheRestKept) {
    for (const ShownCase& c : CASES) {
        EXPECT_EQ(plat::shown(c.in, true), c.utf8) << c.what;
        EXPECT_EQ(plat::shown(c.in, false), c.single) << c.what;
    }
}

// Text may be passed through at more than one layer; what is shown once
// shows the same again, and nothing of a control is left in it.
TEST(Shown, OnceShownStaysTheSameAndHoldsNoControl) {
    for (const ShownCase& c : CASES) {
        for (bool utf8 : {true, false}) {
            const std::string once = plat::shown(c.in, utf8);
            // This needs the backslash itself to be left alone; escaping it would make \e grow on
            // a second pass.
            EXPECT_EQ(plat::shown(once, utf8), once) << c.what;
            for (unsigned char b : once) {
                EXPECT_FALSE(b < 0x20 || b == 0x7f) << c.what;
                // In UTF-8 these byte values stay legal as the tail of a letter, as in C4 9B, so
                // only single-byte output is checked for them.
                EXPECT_FALSE(!utf8 && b >= 0x80 && b <= 0x9f) << c.what;
            }
        }
    }
}

}  // namespace
