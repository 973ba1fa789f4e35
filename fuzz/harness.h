// Shared pieces of the fuzz targets: a fresh headless platform and global
// state for every input, the real steps with stand-ins around them, the run
// with its ways of ending, an independent reading of text-file lines, and the
// checks that hold after any input. A broken check prints what it saw and
// aborts, which libFuzzer reports as a finding.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialing/dial_state.h"
#include "app/flow/engine.h"
#include "app/flow/state.h"
#include "platform/headless/headless.h"
#include "toolkit/core/state.h"
#include "toolkit/input/field_state.h"
#include "toolkit/scrlwind/picklist.h"
#include "toolkit/toolkit.h"

namespace fuzz {

[[noreturn]] inline void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "\n*** fuzz check failed: %s\n%s\n", what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(cond, detail)                                  \
    do {                                                          \
        if (!(cond)) ::fuzz::fail(#cond, (detail));               \
    } while (0)

// ---------------------------------------------------------------- steps taken

inline std::vector<app::Step>& path() {
    static std::vector<app::Step> p;
    return p;
}

// A chain that runs this many steps for one input without ending has lost
// its way (a trap that leads back to the failing step, a loop that never
// waits).
constexpr size_t MAX_STEPS = 200000;

inline void observe(app::Step s) {
    path().push_back(s);
    if (path().size() > MAX_STEPS) fail("the steps run on without end", app::step_name(s));
}

inline bool passed(app::Step s) {
    for (app::Step p : path())
        if (p == s) return true;
    return false;
}

inline std::string path_text() {
    std::string out;
    size_t from = path().size() > 40 ? path().size() - 40 : 0;
    if (from) out = "... ";
    for (size_t i = from; i < path().size(); ++i) {
        out += app::step_name(path()[i]);
        out += ' ';
    }
    return out;
}

inline app::Step stand_in_end() { return app::Step::END; }

// Stand-ins that end the run for every step of one half of the program.
#define FUZZ_STAND_IN(id, name) app::register_step(app::Step::id, stand_in_end);
inline void stand_ins_for_flow() { TELVIX_STEPS(FUZZ_STAND_IN, FUZZ_STAND_IN, TELVIX_STEP_NONE) }
inline void stand_ins_for_dialing() { TELVIX_STEPS(TELVIX_STEP_NONE, TELVIX_STEP_NONE, FUZZ_STAND_IN) }
#undef FUZZ_STAND_IN

// The whole flow, with dialing as stand-ins; the caller adds its own
// stand-ins on top.
inline void register_flow() {
    stand_ins_for_dialing();
    app::register_flow_steps();
}

// ---------------------------------------------------------------- global state

inline void reset_state() {
    tk::reset();
    app::reset();
    // The toolkit as the program's start sets it up.
    tk::SETWIND(1, 0, 8);
    tk::INPTINIT(1, 1, "ER");
    tk::MOUSEON(1);
    tk::MBUTTONS(13, 27);
    app::BUFF.assign(200, ' ');

    path().clear();
    app::set_step_observer(observe);
}

// ---------------------------------------------------------------- the run

struct Outcome {
    bool returned = false;      // app::run came back (a step returned END)
    int status = -1;            // its status, or that of end_program
    bool ended = false;         // end_program was called (the toolkit's fatal error box)
    bool exhausted = false;     // the program was still waiting for a key
    std::string screen;         // the screen's text when it stopped
};

inline Outcome run_from(app::Step first) {
    Outcome o;
    try {
        o.status = app::run(first);
        o.returned = true;
    } catch (const plat::ProgramEnded& e) {
        o.ended = true;
        o.status = e.status;
    } catch (const plat::headless::ScriptExhausted& e) {
        o.exhausted = true;
    }
    o.screen = plat::headless::screen_text(tk::screen());
    // TELVIX_FUZZ_TRACE=1 shows the steps taken and the last screen of each
    // input, for looking at a kept input by hand.
    if (std::getenv("TELVIX_FUZZ_TRACE")) {
        std::fprintf(stderr, "steps: %s\nstatus %d%s%s%s\n%s\n", path_text().c_str(), o.status,
                     o.returned ? " returned" : "", o.ended ? " ended" : "", o.exhausted ? " exhausted" : "",
                     o.screen.c_str());
    }
    return o;
}

// ---------------------------------------------------------------- text lines

// The lines of a text file as its format defines them, read independently of
// the program's reader: end-of-file bytes (26) at the very end are not text
// (anywhere else the byte is an ordinary character); a line ends at CR LF, a
// lone LF or a lone CR; a last line without an end counts; nothing after the
// last end is no line.
inline std::vector<std::string> file_lines(std::string_view data) {
    while (!data.empty() && data[data.size() - 1] == '\x1a') data = data.substr(0, data.size() - 1);
    std::vector<std::string> out;
    std::string cur;
    bool open = false;   // a line has begun and not ended
    for (size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            out.push_back(cur);
            cur.clear();
            open = false;
            if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
        } else {
            cur.push_back(c);
            open = true;
        }
    }
    if (open) out.push_back(cur);
    return out;
}

// ---------------------------------------------------------------- invariants

// The toolkit's own state after any run: a current window that exists, a
// window table within the screen, the cursor on the screen.
inline void check_toolkit_sane(const Outcome& o) {
    const tk::State& s = tk::S();
    const plat::CellBuffer& scr = tk::screen();
    FUZZ_CHECK(scr.cursor_row >= 1 && scr.cursor_row <= 25 + 1, o.screen);
    FUZZ_CHECK(scr.cursor_col >= 1 && scr.cursor_col <= 80 + 1, o.screen);
    FUZZ_CHECK(s.current_window >= -1 && s.current_window <= 25, std::to_string(s.current_window));
    // Slot 25 only marks the area under the info line; its place is the
    // info line's.
    for (int w = 0; w <= 24; ++w) {
        const tk::WindowRecord& r = s.rec[w];
        if (r.row == 0) continue;
        const std::string where = "window " + std::to_string(w) + " at " + std::to_string(r.row) +
                                  "," + std::to_string(r.col) + " " + std::to_string(r.width) + "x" +
                                  std::to_string(r.rows);
        FUZZ_CHECK(r.row >= 1 && r.col >= 1 && r.width >= 1 && r.rows >= 1, where);
        FUZZ_CHECK(r.row + r.rows - 1 <= 25 && r.col + r.width - 1 <= 80, where);
    }
    if (s.info_row != 0) {   // an info line is defined
        FUZZ_CHECK(s.info_row >= 1 && s.info_row <= 25 && s.info_col >= 1 &&
                       s.info_col + s.info_width - 1 <= 80,
                   "info line");
    }
}

}  // namespace fuzz
