// Padding marks are taken out of capabilities, and nothing else is.
#include <gtest/gtest.h>

#include "platform/terminal/terminfo_padding.h"

namespace {

TEST(TerminfoPadding, MarksGoAndEverythingElseStays) {
    struct Case {
        const char* cap;
        const char* want;
    } cases[] = {
        {"\x1b[%i%p1%d;%p2%dH$<5>", "\x1b[%i%p1%d;%p2%dH"},   // vt100's cursor address
        {"\x1b[m\x0f$<2>", "\x1b[m\x0f"},                      // and its sgr0
        {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},
        {"$<2>\x1b[1m$<2>", "\x1b[1m"},                        // before, between, after
        {"\x1b[L$<3*>", "\x1b[L"},                             // per line affected
        {"\x07$<100/>", "\x07"},                               // mandatory
        {"\x1b[M$<1.5*/>", "\x1b[M"},                          // a tenth, both flags
        {"$<>", "$<>"},                                        // no digits: not a mark
        {"$<5", "$<5"},                                        // not closed
        {"$<x>", "$<x>"},
        {"price $5", "price $5"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::term::without_padding(c.cap), c.want) << c.cap;
}

}  // namespace
