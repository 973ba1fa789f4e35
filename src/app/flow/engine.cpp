/*
 * Drives the program as a loop over a table of functions indexed by step: each function returns
 * the next step, and the loop ends at END with the stored exit status. A failure thrown by a step
 * is recorded first, then the trap in force picks the step that follows, so that step can read
 * what went wrong. Trap, failure text, notices and exit status are globals shared by all steps and
 * keep their values from one step to the next. The table must be filled before the loop starts.
 */
#include "app/flow/engine.h"

#include <array>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace app {

namespace {

constexpr int N = static_cast<int>(Step::COUNT_);
std::array<StepFn, N> g_steps{};
Trap g_trap = Trap::NONE;
int g_status = 0;
std::string g_last_failure;
bool g_last_failure_no_room = false;
std::string g_exit_note;
std::string g_standing_notice;
std::vector<std::string> g_list_notices;
void (*g_observer)(Step) = nullptr;

// A local static is built at the first call, so on_reset() works from static initialisers of other
// files, whichever runs first.
std::vector<void (*)()>& resets() {
    static std::vector<void (*)()> clears;
    return clears;
}

#define TELVIX_STEP_NAME(id, name) name,
// END is put in by hand at index 0, as in the enum; the list then gives every step's name in enum
// order.
constexpr const char* NAMES[] = {"END", TELVIX_STEPS(TELVIX_STEP_NAME, TELVIX_STEP_NAME, TELVIX_STEP_NAME)};
#undef TELVIX_STEP_NAME
static_assert(std::size(NAMES) == N);

}  // namespace

bool on_reset(void (*clear)()) {
    resets().push_back(clear);
    return true;
}

void register_step(Step s, StepFn fn) { g_steps[static_cast<int>(s)] = fn; }

const char* step_name(Step s) {
    int i = static_cast<int>(s);
    return (i >= 0 && i < N) ? NAMES[i] : "?";
}

void check_steps() {
    // Starts at 1 because END has no function: the loop stops before looking it up.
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
    // A failure before any trap is set still needs a step to go to.
    return Step::BADPGM;
}

const char* trap_name(Trap t) {
    switch (t) {
    case Trap::NONE: return "NONE";
    case Trap::CNFERROR: return "CNFERROR";
    case Trap::BEGIN_1: return "BEGIN_1";
    case Trap::MENUERR: return "MENUERR";
    case Trap::RESTART: return "RESTART";
    case Trap::DISKFULL: return "DISKFULL";
    case Trap::BADPGM: return "BADPGM";
    case Trap::NOMEMORY: return "NOMEMORY";
    case Trap::MODEMOFF: return "MODEMOFF";
    case Trap::RESULT_WAIT: return "RESULT_WAIT";
    case Trap::DONEERR: return "DONEERR";
    }
    return "?";
}

std::string trace_line(Step s) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string line = std::string(step_name(s)) + " trap=" + trap_name(g_trap) + " failure=\"";
    for (char ch : g_last_failure) {
        // Where char is signed, bytes from 128 up would be negative and pass the test below 32;
        // unsigned, they are written unchanged. A quote, 34, gives 34 >> 4 = 2 and 34 & 15 = 2, so
        // \x22.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127 || c == '"' || c == '\\') {
            line += "\\x";
            line += HEX[c >> 4];
            line += HEX[c & 15];
        } else {
            line += ch;
        }
    }
    return line + '"';
}

void set_exit_status(int status) { g_status = status; }
int exit_status() { return g_status; }
const std::string& last_failure() { return g_last_failure; }
bool last_failure_no_room() { return g_last_failure_no_room; }

void record_failure(const std::string& what, bool no_room) {
    g_last_failure = what;
    g_last_failure_no_room = no_room;
}
void set_exit_note(const std::string& note) { g_exit_note = note; }
const std::string& exit_note() { return g_exit_note; }
void set_standing_notice(const std::string& text) { g_standing_notice = text; }
void add_list_notice(const std::string& text) { g_list_notices.push_back(text); }

std::string take_list_notices() {
    std::string out = g_standing_notice;
    // A standing "A" and a one-time "B" give "A; B"; with no standing notice the separator is left
    // out.
    for (const std::string& n : g_list_notices) out += (out.empty() ? "" : "; ") + n;
    g_list_notices.clear();
    return out;
}
void set_step_observer(void (*observer)(Step)) { g_observer = observer; }

void reset() {
    g_steps.fill(nullptr);
    g_observer = nullptr;
    g_trap = Trap::NONE;
    g_status = 0;
    g_last_failure.clear();
    g_exit_note.clear();
    g_last_failure_no_room = false;
    g_standing_notice.clear();
    g_list_notices.clear();

    // The list of clearing functions is itself kept, since static initialisers run only once and
    // reset() may be called again.
    for (void (*clear)() : resets()) clear();
}

int run(Step first) {
    Step s = first;
    while (s != Step::END) {
        if (g_observer) g_observer(s);
        if (const auto& trace = plat::platform().trace) trace(trace_line(s));
        StepFn fn = g_steps[static_cast<int>(s)];
        if (!fn) throw InternalError(std::string("the step ") + step_name(s) + " is not part of the program");
        try {
            s = fn();
        } catch (const plat::Failure& f) {
            record_failure(f.what(), f.no_room);
            // The trap is read after the throw, so a step's own set_trap() calls count: VIEWLOG
            // goes to RESTART if opening the log fails, but to BADPGM for later failures. The trap
            // stays set, so a trap step that fails before changing it is entered again.
            s = trap_step(g_trap);
        } catch (const std::bad_alloc&) {
            record_failure("not enough memory", false);
            s = trap_step(g_trap);
        }
    }
    return g_status;
}

}  // namespace app
