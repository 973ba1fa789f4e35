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

TEST(MouseTracker, ThePointerIsWhereTheTerminalSaysInCells) {
    MouseTracker t;
    plat::MousePointer p = t.pointer();
    EXPECT_EQ(p.row, 0);   // not known before the first report
    EXPECT_FALSE(p.moved);
    struct Case { MouseReport r; int row, col; bool moved; };
    const Case steps[] = {
        {move(10, 10), 10, 10, true},    // the first report is where it is
        {move(11, 10), 11, 10, true},    // one row is one row: no thresholds
        {move(11, 10), 11, 10, false},   // the same cell again is no move
        {move(3, 79), 3, 79, true},      // jumps are absolute
        {drag(4, 79), 4, 79, true},      // with a button held too
        {press(4, 79), 4, 79, false},
    };
    for (const auto& c : steps) {
        t.report(c.r);
        p = t.pointer();
        EXPECT_EQ(p.row, c.row);
        EXPECT_EQ(p.col, c.col);
        EXPECT_EQ(p.moved, c.moved) << c.row << "," << c.col;
        EXPECT_FALSE(t.pointer().moved) << "a move is told once";
    }
    // Moves between two looks add up to one.
    t.report(move(5, 5));
    t.report(move(6, 6));
    p = t.pointer();
    EXPECT_TRUE(p.moved);
    EXPECT_EQ(p.row, 6);
}

TEST(MouseTracker, ThePressCellStaysWhileThePointerMovesOn) {
    MouseTracker t;
    t.report(press(7, 12));
    t.report(drag(9, 30));
    t.report(release(9, 30));
    EXPECT_EQ(t.buttons(), 1);
    const plat::MousePointer p = t.pointer();
    EXPECT_EQ(p.press_row, 7);
    EXPECT_EQ(p.press_col, 12);
    EXPECT_EQ(p.row, 9);
    EXPECT_EQ(p.col, 30);
    // The middle button presses nothing and leaves the press cell alone.
    t.report(press(2, 2, 1));
    EXPECT_EQ(t.pointer().press_row, 7);
}

TEST(MouseTracker, WheelTurnsComeOneALook) {
    MouseTracker t;
    t.report(wheel(true));
    EXPECT_EQ(t.pointer().wheel, -1);
    EXPECT_EQ(t.pointer().wheel, 0);
    t.report(wheel(false));
    t.report(wheel(false));
    t.report(wheel(true));
    t.report(wheel(false));
    EXPECT_EQ(t.pointer().wheel, 1);
    EXPECT_EQ(t.pointer().wheel, 1);
    EXPECT_EQ(t.pointer().wheel, 0);
    EXPECT_EQ(t.buttons(), 0);
    EXPECT_FALSE(t.pointer().moved) << "the wheel does not move the pointer";
    // Handing the terminal away forgets turns not taken yet.
    t.report(wheel(true));
    t.release_all();
    EXPECT_EQ(t.pointer().wheel, 0);
}

TEST(MouseTracker, ButtonsHeldUntilReleased) {
    MouseTracker t;
    t.report(press(5, 5));
    EXPECT_EQ(t.buttons(), 1);
    t.report(drag(6, 5));
    EXPECT_EQ(t.buttons(), 1);   // held while moving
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

TEST(MouseTracker, DroppedClicksAreGoneAndAHeldButtonWaitsToBeLetGo) {
    MouseTracker t;
    t.report(press(5, 5));
    t.report(release(5, 5));
    t.report(press(6, 6, 2));        // still held
    t.report(wheel(false));
    t.drop_clicks();
    EXPECT_EQ(t.buttons(), 0);
    EXPECT_EQ(t.pointer().wheel, 0);
    t.report(press(7, 7));           // a new press of the other button counts
    EXPECT_EQ(t.buttons(), 1);
    t.report(release(7, 7));
    EXPECT_EQ(t.buttons(), 0) << "the right button is still the old press";
    t.report({3, false, false, true, 7, 7});   // the old form's release: all up
    t.report(press(8, 8, 2));
    EXPECT_EQ(t.buttons(), 2);
    EXPECT_EQ(t.pointer().press_row, 8);
}

}  // namespace
