// Faults first shown by the fuzz targets (fuzz/), kept as ordinary tests.
#include <algorithm>

#include "flow_fixture.h"

namespace flow_test {
namespace {

// A short settings file leads to the configuration screen with the speed
// read from it as the answer. A speed with something after its digits has
// the value of one of the four speeds, but the serial line cannot be opened
// with it: the screen refuses it like any other wrong speed.
class SpeedFromShortFile : public Flow, public ::testing::WithParamInterface<const char*> {};

TEST_P(SpeedFromShortFile, IsRefusedAndAskedAgain) {
    h.write_file("telvix.cnf", joined({"1", GetParam()}));
    keys({K_ENTER, K_ENTER});   // the port, then the speed from the file
    type("2400");
    keys({K_ENTER, K_ENTER, K_ENTER, K_ESC});   // speed, method, viewer; leave the main list
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(std::count(path().begin(), path().end(), Step::CONFIGURE_1), 2);
    EXPECT_EQ(h.display.bells, 2);
    EXPECT_EQ(h.read_file("telvix.cnf"), joined({"1", "2400", "TYPE", "T"}));
    EXPECT_TRUE(passed(Step::DOS));
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedFromShortFile, ::testing::Values("9600X", "1200;", "300-1"),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace flow_test
