#include <gtest/gtest.h>

#include "platform/terminal/mouse_tracker.h"

namespace {

using plat::term::MouseReport;
using plat::term::MouseTracker;

MouseReport press(int row, int col, int button = 0) { return {button, false, false, false, col, row}; }
MouseReport release(int row, int col, int button = 0) { return {button, false, false, true, col, row}; }
MouseReport move(int row, int col) { return {3, true, false, false, col, row}; }
MouseReport drag(int row, int col, int button = 0) { return {button, true, false, false, col, row}; }
MouseReport wheel(bool up) { return {up ? 0 : 1, false, true, false, 1, 1}; }

struct Motion { int dy, dx; };
Motion motion(MouseTracker& t) {
    Motion m{};
    t.take_motion(m.dy, m.dx);
    return m;
}

TEST(MouseTracker, MotionInMickeys) {
    MouseTracker t;
    t.report(move(10, 10));   // the first position only sets the start
    EXPECT_EQ(motion(t).dy, 0);
    struct Case { int row, col, dy, dx; };
    const Case steps[] = {
        {11, 10, 16, 0},     // one row: below the 18 of an arrow
        {13, 10, 32, 0},     // two rows: an arrow
        {13, 14, 0, 32},     // four columns: below the 35 of an arrow
        {13, 19, 0, 40},     // five columns: an arrow
        {12, 18, -16, -8},
        {1, 1, -176, -136},
    };
    for (const auto& s : steps) {
        t.report(move(s.row, s.col));
        Motion m = motion(t);
        EXPECT_EQ(m.dy, s.dy) << s.row << "," << s.col;
        EXPECT_EQ(m.dx, s.dx) << s.row << "," << s.col;
    }
    // Motion adds up until it is read.
    t.report(move(2, 1));
    t.report(move(3, 1));
    EXPECT_EQ(motion(t).dy, 32);
    EXPECT_EQ(motion(t).dy, 0);
}

TEST(MouseTracker, WheelTurnsAreOneArrowEach) {
    MouseTracker t;
    t.report(wheel(true));
    EXPECT_EQ(motion(t).dy, -18);
    t.report(wheel(false));
    t.report(wheel(false));
    EXPECT_EQ(motion(t).dy, 36);
    EXPECT_EQ(t.buttons(), 0);
}

TEST(MouseTracker, ButtonsHeldUntilReleased) {
    MouseTracker t;
    t.report(press(5, 5));
    EXPECT_EQ(t.buttons(), 1);
    t.report(drag(6, 5));
    EXPECT_EQ(t.buttons(), 1);   // held while moving
    EXPECT_EQ(motion(t).dy, 16);
    t.report(press(6, 5, 2));
    EXPECT_EQ(t.buttons(), 3);
    t.report(release(6, 5));
    EXPECT_EQ(t.buttons(), 2);
    t.report(release(6, 5, 2));
    EXPECT_EQ(t.buttons(), 0);
    // The middle button is not one of the two.
    t.report(press(6, 5, 1));
    EXPECT_EQ(t.buttons(), 0);
}

TEST(MouseTracker, QuickClickIsSeenOnce) {
    MouseTracker t;
    t.report(press(5, 5));
    t.report(release(5, 5));
    EXPECT_EQ(t.buttons(), 1);
    EXPECT_EQ(t.buttons(), 0);
}

TEST(MouseTracker, OldFormReleaseLetsGoOfAll) {
    MouseTracker t;
    t.report(press(5, 5));
    t.report(press(5, 5, 2));
    EXPECT_EQ(t.buttons(), 3);
    t.report({3, false, false, true, 5, 5});
    EXPECT_EQ(t.buttons(), 0);
}

}  // namespace
