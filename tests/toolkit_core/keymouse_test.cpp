// The key wait: key codes, no type-ahead, mouse buttons and the mouse
// movement thresholds, and the limit sound.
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

TEST_F(KeyMouse, KeysTypedAheadAreDropped) {
    h.input.burst({'a', 'b', 'c'});
    h.input.key('d');
    EXPECT_EQ(tk::KEYMOUSE(), 'a');
    EXPECT_EQ(tk::KEYMOUSE(), 'd');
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

struct MoveCase {
    std::vector<std::pair<int, int>> moves;   // dy, dx
    int code;                                 // 0: no arrow, the trailing key comes
};

TEST_F(KeyMouse, MovementBeyondTheThresholdsGivesArrows) {
    const MoveCase cases[] = {
        {{{-18, 0}}, tk::K_UP},
        {{{-17, 0}}, 0},
        {{{18, 0}}, tk::K_DOWN},
        {{{17, 0}}, 0},
        {{{0, -35}}, tk::K_LEFT},
        {{{0, -34}}, 0},
        {{{0, 35}}, tk::K_RIGHT},
        {{{0, 34}}, 0},
        {{{18, 100}}, tk::K_DOWN},      // vertical is tested first
        {{{-18, -100}}, tk::K_UP},
        {{{17, 35}}, tk::K_RIGHT},
        {{{10, 0}, {10, 0}}, tk::K_DOWN},   // summed within one wait
        {{{-20, 0}, {20, 0}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.moves[0].first << "," << c.moves[0].second);
        for (const auto& [dy, dx] : c.moves) h.input.move(dy, dx);
        h.input.key('z');
        const int got = tk::KEYMOUSE();
        if (c.code) {
            EXPECT_EQ(got, c.code);
            EXPECT_EQ(S().mouse_event, 1);
            EXPECT_EQ(tk::KEYMOUSE(), 'z');
        } else {
            EXPECT_EQ(got, 'z');
        }
        EXPECT_EQ(S().mouse_event, 0);
        ASSERT_TRUE(h.input.script_empty());
    }
}

TEST_F(KeyMouse, MovementSumsStartAfreshEachWait) {
    h.input.move(10, 0);
    h.input.key('a');
    h.input.move(10, 0);
    h.input.key('b');
    EXPECT_EQ(tk::KEYMOUSE(), 'a');
    EXPECT_EQ(tk::KEYMOUSE(), 'b');
}

TEST_F(KeyMouse, ButtonsGiveTheirKeys) {
    struct Case {
        int left, right, buttons, code;
    } cases[] = {
        {13, 27, 1, 13}, {13, 27, 2, 27}, {13, 27, 3, 13},
        {269, 27, 1, 13},                 // only the low 8 bits
        {65, 66, 1, 65}, {65, 66, 2, 66},
    };
    for (const auto& c : cases) {
        tk::MBUTTONS(c.left, c.right);
        h.input.click(c.buttons);
        EXPECT_EQ(tk::KEYMOUSE(), c.code);
        EXPECT_EQ(S().mouse_event, 1);
    }
}

TEST_F(KeyMouse, EachClickCountsOnce) {
    h.input.click(1);
    h.input.click(2);
    h.input.key('k');
    EXPECT_EQ(tk::KEYMOUSE(), 13);
    EXPECT_EQ(tk::KEYMOUSE(), 27);
    EXPECT_EQ(tk::KEYMOUSE(), 'k');
}

TEST_F(KeyMouse, ButtonsOnlyModeIgnoresMovement) {
    tk::MOUSEON(2);
    h.input.move(-50, 0);
    h.input.move(0, 80);
    h.input.click(2);
    EXPECT_EQ(tk::KEYMOUSE(), 27);
    h.input.click(1);
    EXPECT_EQ(tk::KEYMOUSE(), 13);
}

TEST_F(KeyMouse, MouseLeftOutWithoutDriverOrInModeZero) {
    for (int variant = 0; variant < 2; ++variant) {
        S() = tk::State{};
        tk::SETWIND(1, 0, 8);
        tk::MOUSEON(variant == 0 ? 0 : 1);
        h.input.mouse = variant == 0;
        h.input.move(-50, 0);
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
    void flush_keys() override { keys.clear(); }
    bool mouse_present() override { return true; }
    int mouse_buttons() override {
        ++button_looks;
        if (held_looks > 0) {
            --held_looks;
            return 1;
        }
        return 0;
    }
    void mouse_motion(int& dy, int& dx) override { dy = dx = 0; }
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
