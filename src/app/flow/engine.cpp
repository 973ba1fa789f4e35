#include "app/flow/engine.h"

#include <array>
#include <iterator>
#include <new>
#include <string>

#include "app/dialing/dial_state.h"
#include "app/flow/routines.h"
#include "app/flow/state.h"

namespace app {

namespace {

constexpr int N = static_cast<int>(Step::COUNT_);
std::array<StepFn, N> g_steps{};
Trap g_trap = Trap::NONE;
int g_status = 0;
std::string g_last_failure;
std::string g_exit_note;
void (*g_observer)(Step) = nullptr;

#define TELVIX_STEP_NAME(id, name) name,
constexpr const char* NAMES[] = {"END", TELVIX_STEPS(TELVIX_STEP_NAME, TELVIX_STEP_NAME, TELVIX_STEP_NAME)};
#undef TELVIX_STEP_NAME
static_assert(std::size(NAMES) == N);

}  // namespace

void register_step(Step s, StepFn fn) { g_steps[static_cast<int>(s)] = fn; }

const char* step_name(Step s) {
    int i = static_cast<int>(s);
    return (i >= 0 && i < N) ? NAMES[i] : "?";
}

void check_steps() {
    for (int i = 1; i < N; ++i)
        if (!g_steps[i]) throw InternalError(std::string("the step ") + NAMES[i] + " is not part of the program");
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
const std::string& last_failure() { return g_last_failure; }
void set_exit_note(const std::string& note) { g_exit_note = note; }
const std::string& exit_note() { return g_exit_note; }
void set_step_observer(void (*observer)(Step)) { g_observer = observer; }

void reset() {
    g_steps.fill(nullptr);
    g_observer = nullptr;
    g_trap = Trap::NONE;
    g_status = 0;

    PORT_S.clear();
    PORT = 0;
    BAUD_S.clear();
    BAUD = 0;
    VIEWER.clear();
    TONE.clear();
    for (tk::StrArray* a : {&NME, &DESC, &PHONE}) a->assign(302, std::string());
    ENTRY = 0;
    MAXENTRY = 300;
    KY = RTRN = CHOICE = TRY = 1;
    LI = FC = X = 0;
    TINPT.assign(11, std::string());
    BUFF.clear();

    FULL_NAME.clear();
    NM.clear();
    NOTE.clear();
    PH.clear();
    LC = 0;
    DLAY = 0;
    DONE = 0;
    DONE_MS = 0;
    ABORT_S.clear();
    ABORT = ENTER = 0;
    KY_S.clear();
    PM = 0;
    DT.clear();
    T.clear();
    TEMP.clear();
    START_S.clear();
    STDATE.clear();
    START_MILLIS = 0;
    START_MS = 0;
    TMER.clear();
    DIALED = false;
    phone_list_file().reset();
}

int run(Step first) {
    Step s = first;
    while (s != Step::END) {
        if (g_observer) g_observer(s);
        StepFn fn = g_steps[static_cast<int>(s)];
        if (!fn) throw InternalError(std::string("the step ") + step_name(s) + " is not part of the program");
        try {
            s = fn();
        } catch (const plat::Failure& f) {
            g_last_failure = f.what();
            s = trap_step(g_trap);
        } catch (const std::bad_alloc&) {
            g_last_failure = "not enough memory";
            s = trap_step(g_trap);
        }
    }
    return g_status;
}

}  // namespace app
