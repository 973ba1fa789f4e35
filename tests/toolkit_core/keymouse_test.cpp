// The key wait: key codes, keys that arrive together against keys that came
// while the program was busy, mouse buttons with their cells, the pointer
// and the wheel, and the limit sound.
#include <deque>
#include <vector>

#include "core_fixture.h"

namespace core_test {
namespace {

using tk::S;

class KeyMouse : public Core {
protected:
    KeyMouse() {
        tk::MOUSEON(1);
        tk::MBUTTONS(13, 27);
    }
};

TEST_F(KeyMouse, KeysComeAsTheirCodes) {
    const int codes[] = {tk::K_ENTER, tk::K_ESC, 'a', 'Z', tk::K_F1, tk::K_F10, tk::K_UP, tk::K_SHIFT_TAB,
                         11520 /* Alt-X */, tk::K_DEL, 255};
    for (int code : codes) {
        h.input.key(code);
        S().mouse_event = 1;
        EXPECT_EQ(tk::KEYMOUSE(), code);
        EXPECT_EQ(S().mouse_event, 0);
    }
}

TEST_F(KeyMouse, KeysArrivingTogetherAreAllTypedInOrder) {
    h.input.burst({'2', '4', '0', '0', tk::K_ENTER});
    h.input.key('d');
    const int typed[] = {'2', '4', '0', '0', tk::K_ENTER, 'd'};
    for (int k : typed) EXPECT_EQ(tk::KEYMOUSE(), k);
}

TEST_F(KeyMouse, KeysThatCameWhileTheProgramWasBusyAreDropped) {
    h.input.key('a');
    EXPECT_EQ(tk::KEYMOUSE(), 'a');
    // Busy with other work: a wait of the program that is not a key wait
    // (the modem preparation, a pause), during which keys come.
    h.input.burst({'x', 'y'});
    h.waiter.wait(500);
    ASSERT_EQ(h.input.buffered(), 2u);
    h.input.key('d');
    EXPECT_EQ(tk::KEYMOUSE(), 'd');
    EXPECT_TRUE(h.input.script_empty());
}

TEST_F(KeyMouse, KeysOfAWaitStayUntilTakenThroughBusyWork) {
    // What came during a key wait was typed for the program and is not
    // thrown away because the first key of it started some work.
    h.input.burst({tk::K_F1, 'q'});
    EXPECT_EQ(tk::KEYMOUSE(), tk::K_F1);
    h.waiter.wait(500);
    EXPECT_EQ(tk::KEYMOUSE(), 'q');
}

TEST_F(KeyMouse, WaitsThroughTheWaiterUntilAKeyComes) {
    const int64_t start = h.clock.monotonic_ms();
    h.input.key_when([&] { return h.clock.monotonic_ms() >= start + 2000; }, 'q');
    EXPECT_EQ(tk::KEYMOUSE(), 'q');
    EXPECT_GE(h.waiter.waited_ms, 2000);
    EXPECT_GT(h.display.presents, 0) << "the screen is shown while waiting";
}

// A screen that waits for a key sleeps until it comes: one wait for a key a
// minute away, not one for every round of a poll.
TEST_F(KeyMouse, WaitsInOneSleepForAKeyLongAway) {
    h.input.key_after_ms(60000, 'q');
    const int waits = h.waiter.waits;
    EXPECT_EQ(tk::KEYMOUSE(), 'q');
    EXPECT_EQ(h.waiter.waits - waits, 1);
    EXPECT_EQ(h.waiter.waited_ms, 60000);
}

TEST_F(KeyMouse, ButtonsGiveTheirKeysAndTheCellOfThePress) {
    struct Case {
        int left, right, buttons, code;
    } cases[] = {
        {13, 27, 1, 13}, {13, 27, 2, 27}, {13, 27, 3, 13},
        {269, 27, 1, 13},                 // only the low 8 bits
        {65, 66, 1, 65}, {65, 66, 2, 66},
    };
    int row = 2;
    for (const auto& c : cases) {
        tk::MBUTTONS(c.left, c.right);
        h.input.click_at(row, 3 * row, c.buttons);
        EXPECT_EQ(tk::KEYMOUSE(), c.code);
        EXPECT_EQ(S().mouse_event, 1);
        EXPECT_EQ(S().mouse_row, row);
        EXPECT_EQ(S().mouse_col, 3 * row);
        ++row;
    }
}

TEST_F(KeyMouse, MovementGivesACodeOnlyWhileAListFollowsThePointer) {
    // Nothing follows it: movement does nothing, however far.
    h.input.point(3, 3);
    h.input.point(20, 70);
    h.input.key('z');
    EXPECT_EQ(tk::KEYMOUSE(), 'z');
    EXPECT_EQ(S().mouse_event, 0);

    S().pointer_wanted = 1;
    h.input.point(7, 12);
    EXPECT_EQ(tk::KEYMOUSE(), tk::POINTER_MOVED);
    EXPECT_EQ(S().mouse_event, 1);
    EXPECT_EQ(S().mouse_row, 7);
    EXPECT_EQ(S().mouse_col, 12);
    // Within the same cell it has not moved.
    h.input.point(7, 12);
    h.input.key('k');
    EXPECT_EQ(tk::KEYMOUSE(), 'k');
    EXPECT_EQ(S().mouse_event, 0);
    h.input.point(8, 12);
    EXPECT_EQ(tk::KEYMOUSE(), tk::POINTER_MOVED);
    EXPECT_EQ(S().mouse_row, 8);
}

TEST_F(KeyMouse, EachWheelTurnIsOneLine) {
    h.input.wheel(-2);   // two turns between two looks
    h.input.key('k');
    EXPECT_EQ(tk::KEYMOUSE(), tk::K_UP);
    EXPECT_EQ(S().mouse_event, 1);
    EXPECT_EQ(tk::KEYMOUSE(), tk::K_UP);
    EXPECT_EQ(tk::KEYMOUSE(), 'k');
    h.input.wheel(1);
    EXPECT_EQ(tk::KEYMOUSE(), tk::K_DOWN);
    EXPECT_EQ(S().mouse_event, 1);
}

TEST_F(KeyMouse, EachClickCountsOnce) {
    h.input.click(1);
    h.input.click(2);
    h.input.key('k');
    EXPECT_EQ(tk::KEYMOUSE(), 13);
    EXPECT_EQ(tk::KEYMOUSE(), 27);
    EXPECT_EQ(tk::KEYMOUSE(), 'k');
}

TEST_F(KeyMouse, ButtonsOnlyModeIgnoresMovementAndTheWheel) {
    tk::MOUSEON(2);
    S().pointer_wanted = 1;
    h.input.point(5, 5);
    h.input.wheel(3);
    h.input.point(9, 40);
    h.input.click(2);
    EXPECT_EQ(tk::KEYMOUSE(), 27);
    h.input.click(1);
    EXPECT_EQ(tk::KEYMOUSE(), 13);
    EXPECT_EQ(S().mouse_row, 9);
}

TEST_F(KeyMouse, MouseLeftOutWithoutDriverOrInModeZero) {
    for (int variant = 0; variant < 2; ++variant) {
        S() = tk::State{};
        tk::SETWIND(1, 0, 8);
        tk::MOUSEON(variant == 0 ? 0 : 1);
        S().pointer_wanted = 1;
        h.input.mouse = variant == 0;
        h.input.point(5, 5);
        h.input.key('k');
        EXPECT_EQ(tk::KEYMOUSE(), 'k') << variant;
        EXPECT_EQ(S().mouse_present, variant == 0 ? 1 : 0);
    }
}

// An input whose buttons stay down for a number of looks, to see what the
// wait does while a button is held.
class HeldInput : public plat::InputPort {
public:
    std::deque<int> keys;
    int held_looks = 0;   // the buttons read 1 this many more times
    bool key_taken_while_held = false;
    int button_looks = 0;

    bool key_waiting() override { return !keys.empty(); }
    int take_key() override {
        if (keys.empty()) return 0;
        if (held_looks > 0) key_taken_while_held = true;
        int k = keys.front();
        keys.pop_front();
        return k;
    }
    void begin_key_wait() override {}
    void end_key_wait() override {}
    bool mouse_present() override { return true; }
    int mouse_buttons() override {
        ++button_looks;
        if (held_looks > 0) {
            --held_looks;
            return 1;
        }
        return 0;
    }
    plat::MousePointer mouse_pointer() override { return {}; }
};

class HeldButton : public KeyMouse {
protected:
    HeldInput held;
    HeldButton() { plat::platform().input = &held; }
    ~HeldButton() override { plat::platform().input = &h.input; }
};

TEST_F(HeldButton, KeyWhileTheButtonIsStillDownWaitsForTheRelease) {
    held.held_looks = 5;
    EXPECT_EQ(tk::KEYMOUSE(), 13);
    held.keys.push_back('a');
    const int waits = h.waiter.waits;
    EXPECT_EQ(tk::KEYMOUSE(), 'a');
    EXPECT_FALSE(held.key_taken_while_held);
    EXPECT_EQ(held.held_looks, 0);
    EXPECT_GT(h.waiter.waits, waits) << "the release is waited for, not spun for";
}

TEST_F(HeldButton, APressThatBeginsDuringTheWaitCounts) {
    held.keys.push_back('a');
    EXPECT_EQ(tk::KEYMOUSE(), 'a');
    held.held_looks = 1;
    EXPECT_EQ(tk::KEYMOUSE(), 13);
}

TEST_F(Core, LimitSoundRingsTheBellForClickAndBell) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {-1, 0}};
    for (const auto& [sound, bells] : cases) {
        tk::SETWIND(1, sound, 8);
        const int before = h.display.bells;
        tk::DOSOUND();
        EXPECT_EQ(h.display.bells - before, bells) << sound;
    }
}

}  // namespace
}  // namespace core_test
