// Runs the entry steps alone on the headless platform: every other step the
// chain reaches (INIT, SCROLL, BACK, the trap steps) is a stand-in that ends
// the run, and the path taken is recorded.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/flow/engine.h"
#include "app/flow/entries.h"
#include "app/flow/state.h"
#include "platform/headless/headless.h"
#include "toolkit/core/state.h"
#include "toolkit/toolkit.h"

namespace entries_test {

using Entry = std::array<std::string, 3>;   // name, note, number
using List = std::vector<Entry>;

inline std::vector<app::Step>& path() {
    static std::vector<app::Step> p;
    return p;
}

inline app::Step stand_in() { return app::Step::END; }
inline void record(app::Step s) { path().push_back(s); }

// The bytes of a phone list file, written out by hand.
inline std::string file_of(const List& list) {
    std::string out;
    for (const Entry& e : list) out += e[0] + "\r\n" + e[1] + "\r\n" + e[2] + "\r\n";
    return out;
}

inline List numbered(int n, const std::string& prefix = "N") {
    List l;
    for (int i = 1; i <= n; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%03d", i);
        l.push_back({prefix + buf, "note " + std::string(buf), "555-" + std::string(buf)});
    }
    return l;
}

class StepTest : public ::testing::Test {
protected:
    plat::headless::Headless h;

    void SetUp() override {
        tk::reset();
        app::reset();
        app::register_entry_steps();
        using S = app::Step;
        for (S s : {S::INIT, S::SCROLL, S::BACK, S::MENU, S::DISKFULL, S::BADPGM, S::NOMEMORY,
                    S::MENUERR})
            app::register_step(s, stand_in);
        path().clear();
        app::set_step_observer(record);

        tk::SETWIND(1, 0, 8);
        tk::INPTINIT(1, 1, "ER");
        tk::MOUSEON(1);
        tk::MBUTTONS(13, 27);
        tk::console::text_mode();
        tk::console::color(31);
        tk::console::cls();

        app::set_trap(app::Trap::MENUERR);
    }

    void TearDown() override { app::set_step_observer(nullptr); }

    // The table in memory and the same list in telvix.dat.
    void have(const List& list) {
        app::ENTRY = static_cast<int>(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            app::NME[i + 1] = list[i][0];
            app::DESC[i + 1] = list[i][1];
            app::PHONE[i + 1] = list[i][2];
        }
        h.write_file("telvix.dat", file_of(list));
    }

    List table() const {
        List l;
        for (int i = 1; i <= app::ENTRY; ++i) l.push_back({app::NME[i], app::DESC[i], app::PHONE[i]});
        return l;
    }

    // Runs the chain from first; the stand-ins end it.
    void run(app::Step first) {
        try {
            app::run(first);
        } catch (const plat::headless::ScriptExhausted& e) {
            FAIL() << "the program kept waiting:\n" << e.screen;
        }
    }

    std::string text(int row, int col, int len) const {
        return plat::headless::text_at(tk::screen(), row, col, len);
    }
    std::string row(int r) const { return plat::headless::row_text(tk::screen(), r); }
    int attr(int row, int col) const { return tk::screen().at(row, col).attr; }
};

}  // namespace entries_test
