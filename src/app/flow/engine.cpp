#include "app/flow/engine.h"

#include <array>
#include <new>

#include "toolkit/toolkit.h"

namespace app {

namespace {

constexpr int N = static_cast<int>(Step::COUNT_);
std::array<StepFn, N> g_steps{};
Trap g_trap = Trap::NONE;
int g_status = 0;
void (*g_observer)(Step) = nullptr;

constexpr const char* NAMES[N] = {
    "END",
    "PROGRAM_START", "INIT", "CNFERROR",
    "BEGIN", "BEGIN.1", "START", "START.1", "START.2",
    "MENU", "MENU.1", "SCROLL", "BACK", "DOS",
    "CONFIGURE", "CONFIGURE.1", "CONFIGURE.2",
    "ADD", "EDIT", "DEL", "DEL.1", "DEL.2",
    "MENUERR", "RESTART", "DISKFULL", "DISKFULL.1", "BADPGM", "BADPGM.1", "NOMEMORY", "NOMEMORY.1",
    "DIALNUM", "SET4DIAL", "INITMODEM", "DIAL", "DIAL.1", "DIAL.2", "DIAL.3", "DIAL.4", "REDIAL",
    "CONNECTED", "DIAL.ABORT", "MODEMOFF", "RESULT_WAIT",
    "TIMER_START", "MAINLOOP", "CALL_END", "DONEERR", "DONEERR.1", "FINISHED",
    "MANUAL", "VIEWLOG",
};

}  // namespace

void register_step(Step s, StepFn fn) { g_steps[static_cast<int>(s)] = fn; }

const char* step_name(Step s) {
    int i = static_cast<int>(s);
    return (i >= 0 && i < N) ? NAMES[i] : "?";
}

void set_trap(Trap t) { g_trap = t; }
Trap trap() { return g_trap; }

Step trap_step(Trap t) {
    switch (t) {
    case Trap::CNFERROR: return Step::CNFERROR;
    case Trap::BEGIN_1: return Step::BEGIN_1;
    case Trap::MENUERR: return Step::MENUERR;
    case Trap::RESTART: return Step::RESTART;
    case Trap::DISKFULL: return Step::DISKFULL;
    case Trap::BADPGM: return Step::BADPGM;
    case Trap::NOMEMORY: return Step::NOMEMORY;
    case Trap::MODEMOFF: return Step::MODEMOFF;
    case Trap::RESULT_WAIT: return Step::RESULT_WAIT;
    case Trap::DONEERR: return Step::DONEERR;
    case Trap::NONE: break;
    }
    return Step::BADPGM;
}

void set_exit_status(int status) { g_status = status; }
int exit_status() { return g_status; }
void set_step_observer(void (*observer)(Step)) { g_observer = observer; }

int run(Step first) {
    Step s = first;
    while (s != Step::END) {
        if (g_observer) g_observer(s);
        StepFn fn = g_steps[static_cast<int>(s)];
        if (!fn) {
            // A step that is not part of this build: back to the main list.
            s = (s == Step::SCROLL) ? Step::END : Step::BACK;
            if (!g_steps[static_cast<int>(s)]) s = Step::END;
            continue;
        }
        try {
            s = fn();
        } catch (const plat::Failure&) {
            s = trap_step(g_trap);
        } catch (const std::bad_alloc&) {
            s = trap_step(g_trap);
        }
    }
    return g_status;
}

void close_all() {
    plat::SerialPort* serial = plat::platform().serial;
    if (serial && serial->is_open()) serial->close();
}

void fill_row(int row, int col, int count) {
    tk::console::print_at(row, col, 127, std::string(static_cast<size_t>(count), '\xB0'));
}

void CLRLR() {
    tk::DELWIND(3);
    for (int r = 17; r <= 24; ++r) fill_row(r, 44, 37);
}

void CLRL() {
    tk::DELWIND(2);
    for (int r = 9; r <= 25; ++r) fill_row(r, 1, 48);
}

}  // namespace app
