// Runs the program's flow from its start on the headless platform: the files
// go into the test's directory, keys are scripted, and the steps that belong
// to dialing (DIALNUM, MANUAL, VIEWLOG) are stand-ins that record that they
// ran and end the run.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/flow/engine.h"
#include "text/codec.h"
#include "app/flow/state.h"
#include "platform/headless/headless.h"
#include "toolkit/core/state.h"
#include "toolkit/toolkit.h"

namespace flow_test {

// The steps and the keys that the flow tests speak of.
using app::Step;
using tk::K_DOWN;
using tk::K_ENTER;
using tk::K_ESC;
using tk::K_F1;

constexpr char SHADE = '\xB0';

inline std::vector<app::Step>& path() {
    static std::vector<app::Step> p;
    return p;
}
inline void record(app::Step s) { path().push_back(s); }
inline app::Step stand_in() { return app::Step::END; }

inline std::string source_file(const std::string& rel) {
    std::ifstream f(std::string(TELVIX_SOURCE_DIR) + "/" + rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Lines joined with an ending of the caller's choice.
inline std::string joined(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::string out;
    for (const auto& l : lines) out += l + end;
    return out;
}

// n entries, three lines each, named so that they stay in file order.
inline std::vector<std::string> entry_lines(int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) {
        char buf[16];   // room for any int, so the number is never cut
        std::snprintf(buf, sizeof buf, "%03d", i);
        out.push_back(std::string("Name ") + buf);
        out.push_back(std::string("Note ") + buf);
        out.push_back(std::string("555-") + buf);
    }
    return out;
}

struct Outcome {
    int status = -1;          // app::run's result, or the status of end_program
    bool exhausted = false;   // the program was still waiting for keys
    std::string waiting_screen;
};

class Flow : public ::testing::Test {
protected:
    plat::headless::Headless h;
    std::map<std::string, plat::CellBuffer> shots;
    std::map<std::string, int> bells_at;

    void SetUp() override {
        tk::reset();
        app::reset();
        app::register_flow_steps();
        for (app::Step s : {app::Step::DIALNUM, app::Step::MANUAL, app::Step::VIEWLOG})
            app::register_step(s, stand_in);
        path().clear();
        app::set_step_observer(record);
        h.waiter.idle_limit_ms = 60 * 1000;

        h.write_file("TELVIX21.BSV", source_file("data/TELVIX21.BSV"));
    }

    void TearDown() override { app::set_step_observer(nullptr); }

    void settings(const std::string& port, const std::string& baud, const std::string& viewer,
                  const std::string& tone) {
        h.write_file("telvix.cnf", joined({port, baud, viewer, tone}));
    }
    void phone_list(const std::vector<std::string>& lines) { h.write_file("telvix.dat", joined(lines)); }

    // Takes a copy of the screen (and the bell count) when the program next
    // looks for a key.
    void shot(const std::string& name) {
        h.input.call([this, name] {
            shots[name] = tk::screen();
            bells_at[name] = h.display.bells;
        });
    }
    void keys(std::initializer_list<int> codes) { h.input.keys(codes); }
    void type(const std::string& s) { h.input.text(s); }

    Outcome run(app::Step first = app::Step::PROGRAM_START) {
        Outcome o;
        try {
            o.status = app::run(first);
        } catch (const plat::ProgramEnded& e) {
            o.status = e.status;
        } catch (const plat::headless::ScriptExhausted& e) {
            o.exhausted = true;
            o.waiting_screen = e.screen;
        }
        return o;
    }

    bool passed(app::Step s) const {
        for (app::Step p : path())
            if (p == s) return true;
        return false;
    }

    static std::string text(const plat::CellBuffer& s, int row, int col, int len) {
        return plat::headless::text_at(s, row, col, len);
    }
    std::string text(int row, int col, int len) const { return text(tk::screen(), row, col, len); }
    std::string shot_text(const std::string& name, int row, int col, int len) {
        EXPECT_TRUE(shots.count(name)) << "no screen taken at " << name;
        return text(shots[name], row, col, len);
    }
    int shot_attr(const std::string& name, int row, int col) {
        EXPECT_TRUE(shots.count(name)) << "no screen taken at " << name;
        return shots[name].at(row, col).attr;
    }
    static bool row_has(const plat::CellBuffer& s, int row, const std::string& what) {
        return plat::headless::row_text(s, row).find(what) != std::string::npos;
    }
    // Every cell of the rectangle holds the background fill.
    static bool all_fill(const plat::CellBuffer& s, int r1, int c1, int r2, int c2) {
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c)
                if (s.at(r, c).ch != text::cp437_cell(0xB0) || s.at(r, c).attr != 127) return false;
        return true;
    }
};

}  // namespace flow_test
