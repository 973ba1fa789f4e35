// A fresh toolkit on the headless platform for every test, set up as the
// program sets it up (SETWIND 1, 0, 8 and INPTINIT 1, 1, "ER"), with helpers
// to script keys, run one field, read the screen and catch the error box.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "toolkit/core/state.h"
#include "toolkit/input/field_state.h"

namespace input_test {

using Keys = std::vector<int>;

// Keys given as text, each byte one key.
inline Keys typed(const std::string& s) {
    Keys k;
    for (unsigned char c : s) k.push_back(c);
    return k;
}

inline Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ErrorBox {
    bool ended = false;
    std::string line;   // the message line between the bars
};

struct Result {
    std::string value;
    int key = -1;
    std::string allowed;
};

class Input : public ::testing::Test {
protected:
    plat::headless::Headless h;

    Input() {
        tk::reset();
        // a script that runs dry ends the test quickly instead of after hours of fake time
        h.waiter.idle_limit_ms = 2000;
        tk::SETWIND(1, 0, 8);
        tk::INPTINIT(1, 1, "ER");
    }

    plat::CellBuffer& scr() { return tk::screen(); }
    std::string text(int row, int col, int len) { return plat::headless::text_at(scr(), row, col, len); }
    int attr(int row, int col) { return scr().at(row, col).attr; }

    void press(const Keys& keys) {
        for (int k : keys) h.input.key(k);
    }

    // One single-field input as the configuration screen makes it: no title,
    // style 0, attribute 112, at row 5, column 1; the input window is
    // released afterwards with RSTRINPT (0).
    Result single(const std::string& code, int width, const std::string& value, const Keys& keys,
                  const std::string& allowed = "") {
        press(keys);
        Result r;
        r.value = value;
        r.allowed = allowed;
        guarded([&] {
            tk::INPTWIND("", code, 5, 1, width, 112, r.allowed, r.value, r.key, 0);
            tk::RSTRINPT(0);
        });
        return r;
    }

    // Runs f and turns a script that ran dry or an unexpected end of the
    // program into a test failure that shows the screen.
    void guarded(const std::function<void()>& f) {
        try {
            f();
        } catch (const plat::headless::ScriptExhausted& e) {
            ADD_FAILURE() << "the keys ran out; the screen:\n" << e.screen;
        } catch (const plat::ProgramEnded&) {
            ADD_FAILURE() << "the program ended; the screen:\n" << plat::headless::screen_text(scr());
        }
    }

    // Runs f, which must end the program through the error box; a key is
    // scripted for the box's wait.
    ErrorBox fatal_box(const std::function<void()>& f) {
        ErrorBox box;
        h.input.key('x');
        try {
            f();
        } catch (const plat::ProgramEnded&) {
            box.ended = true;
        } catch (const plat::headless::ScriptExhausted&) {
            return box;
        }
        int first = 0, n = 0;
        for (int c = 1; c <= 80; ++c) {
            if (attr(13, c) == 240) {
                if (!first) first = c;
                ++n;
            }
        }
        // between "│ " and " │"
        if (n > 4) box.line = text(13, first + 2, n - 4);
        return box;
    }
};

}  // namespace input_test
