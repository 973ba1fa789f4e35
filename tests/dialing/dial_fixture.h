// Runs the dialing steps on the headless platform with the fake modem on the
// serial port. The steps of the program's own flow that a call reaches
// (INIT, MENU, SCROLL, BACK and the trap steps) are stand-ins that end the
// run; every step taken is recorded.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/dialing/dial_state.h"
#include "app/dialing/dialing.h"
#include "app/flow/engine.h"
#include "app/flow/routines.h"
#include "app/flow/state.h"
#include "platform/headless/fake_modem.h"
#include "platform/headless/headless.h"
#include "toolkit/toolkit.h"

namespace dialtest {

using app::Step;
using plat::headless::text_at;

inline std::vector<Step>& path() {
    static std::vector<Step> p;
    return p;
}
inline std::function<void(Step)>& on_step() {
    static std::function<void(Step)> f;
    return f;
}

inline void record(Step s) {
    path().push_back(s);
    // A loop that never waits would never let the fake clock move.
    if (path().size() > 400000) throw std::runtime_error("the steps run away without waiting");
    if (on_step()) on_step()(s);
}

inline Step stand_in_end() { return Step::END; }
// The restart point closes every open file and channel, then the run ends.
inline Step stand_in_init() {
    app::close_all();
    return Step::END;
}
inline Step stand_in_restart() { return Step::INIT; }
inline Step stand_in_menuerr() { return Step::MENU; }

// The live screen's row r, and whether it holds a text.
inline std::string row(int r) { return text_at(tk::screen(), r, 1, 80); }
inline bool row_has(int r, const std::string& t) { return row(r).find(t) != std::string::npos; }

inline std::string blanks(size_t n) { return std::string(n, ' '); }

// What a call that has been dialed ends with on the line: a character that
// stops a dial in progress, then the hang-up command.
inline const std::string HANG_UP = "\rATH0\r";
// The same for a modem that has connected: the escape sequence first, which
// must stand between guard times of silence to be more than data.
inline const std::string DATA_HANG_UP = "+++ATH0\r";

// The commands of one dial attempt as the modem receives them.
inline std::string attempt(const std::string& dial) {
    return "ATZ\r" "ATH0\r\r" "AT S8=2 S7=45 X4 M1 V1 Q0\r" "ATD" + dial + "\r\r";
}

class DialFixture : public ::testing::Test {
protected:
    plat::headless::Headless h;
    plat::headless::FakeModem modem{h.clock};

    void SetUp() override {
        tk::reset();
        app::reset();
        h.waiter.idle_limit_ms = 2LL * 3600 * 1000;
        h.use_serial(&modem);
        h.clock.set(1993, 3, 5, 9, 5, 33);
        tk::SETWIND(1, 0, 8);
        tk::INPTINIT(1, 1, "ER");
        tk::MOUSEON(1);
        tk::MBUTTONS(13, 27);
        tk::console::color(31);
        tk::console::cls();

        app::register_dialing_steps();
        // The rest of the program ends the run where dialing hands over to it.
#define DIALTEST_STAND_IN(id, name) app::register_step(Step::id, stand_in_end);
        TELVIX_STEPS(DIALTEST_STAND_IN, DIALTEST_STAND_IN, TELVIX_STEP_NONE)
#undef DIALTEST_STAND_IN
        app::register_step(Step::INIT, stand_in_init);
        app::register_step(Step::RESTART, stand_in_restart);
        app::register_step(Step::MENUERR, stand_in_menuerr);

        app::PORT_S = "1";
        app::PORT = 1;
        app::BAUD_S = "2400";
        app::BAUD = 2400;
        app::TONE = "T";
        app::VIEWER = "TYPE";
        app::BUFF.assign(200, ' ');
        app::TRY = 1;
        app::KY = 1;
        app::ENTRY = 1;
        app::NME[1] = "Alice Example";
        app::DESC[1] = "";
        app::PHONE[1] = "555-1234";
        app::set_trap(app::Trap::MENUERR);
        app::ABORT = app::ENTER = app::DLAY = 0;
        app::TMER.clear();

        path().clear();
        on_step() = nullptr;
        app::set_step_observer(record);
    }

    void TearDown() override {
        app::set_step_observer(nullptr);
        on_step() = nullptr;
    }

    Step run_from(Step first) {
        app::run(first);
        return path().empty() ? Step::END : path().back();
    }
    int count(Step s) const { return static_cast<int>(std::count(path().begin(), path().end(), s)); }
    bool reached(Step s) const { return count(s) > 0; }

    int64_t now_ms() { return h.clock.monotonic_ms(); }

    // Runs fn once the condition holds, at the moment the program next looks
    // at the keyboard; later script entries wait for it.
    void when_seen(std::function<bool()> cond, std::function<void()> fn) {
        plat::headless::ScriptItem it;
        it.kind = plat::headless::ScriptItem::Call;
        it.call = std::move(fn);
        it.when = std::move(cond);
        h.input.add(std::move(it));
    }
    // A key that arrives once ms of the clock have passed from now.
    void key_at(int64_t ms, int key) {
        plat::headless::ScriptItem it;
        it.keys = {key};
        it.due_ms = now_ms() + ms;
        h.input.add(std::move(it));
    }
    void key_on_row(int r, const std::string& text, int key) {
        h.input.key_when([r, text] { return row_has(r, text); }, key);
    }
    void key_on_prompt(int key) { key_on_row(25, " Lift phone & press ENTER upon answer.", key); }

    std::string log() const { return h.read_file("telvix.log"); }
};

}  // namespace dialtest
