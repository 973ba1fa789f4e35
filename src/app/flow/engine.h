// The program's flow: a chain of named steps driven by one loop. A step does
// its work and returns the step that follows; it never calls the next one.
// A failure of a file, the serial line, a command or memory is thrown as
// plat::Failure (or std::bad_alloc); the loop catches it and continues with
// the step of the error trap in force. Nothing else unwinds.
#pragma once

#include <stdexcept>
#include <string>

#include "app/flow/step_list.h"
#include "platform/ports.h"

namespace app {

#define TELVIX_STEP_ENUM(id, name) id,
enum class Step { END, TELVIX_STEPS(TELVIX_STEP_ENUM, TELVIX_STEP_ENUM, TELVIX_STEP_ENUM) COUNT_ };
#undef TELVIX_STEP_ENUM

enum class Trap {
    NONE, CNFERROR, BEGIN_1, MENUERR, RESTART, DISKFULL, BADPGM, NOMEMORY,
    MODEMOFF, RESULT_WAIT, DONEERR
};

using StepFn = Step (*)();

// A fault of the program itself, such as a step that nothing registered. The
// loop does not catch it: it ends the program with its message.
struct InternalError : std::logic_error {
    using std::logic_error::logic_error;
};

void register_step(Step s, StepFn fn);
const char* step_name(Step s);

// Steps of the two halves of the application; main() registers both, a test
// may register one half and stand-ins for the other.
void register_flow_steps();
void register_dialing_steps();

// Throws InternalError naming the first step that has no function.
void check_steps();

void set_trap(Trap t);
Trap trap();
Step trap_step(Trap t);   // where a failure goes under trap t
const char* trap_name(Trap t);   // "MODEMOFF"

// Runs the chain from first until a step returns END; the program's exit
// status comes back. A step without a function throws InternalError. A step that ends the program sets it with set_exit_status().
int run(Step first);
void set_exit_status(int status);
int exit_status();

// What the last failure the loop caught said ("telvix.dat: 4 lines, not a
// whole number of entries"), and the line a problem screen that ends the
// program leaves for standard error once the terminal is restored.
const std::string& last_failure();
// Whether that failure was a write that found no room (a full disk, a
// quota, a file size limit) rather than one refused for another cause.
bool last_failure_no_room();
// What the loop does with a failure it catches, before the trap's step.
void record_failure(const std::string& what, bool no_room);
void set_exit_note(const std::string& note);
// Words for row 24 of the main list: a standing one shown at every drawing
// (the working directory named with --dir belongs to another user), and
// one-time ones shown at the next drawing only (a save cut short undone, a
// backup not written).
void set_standing_notice(const std::string& text);
void add_list_notice(const std::string& text);
// The words to show now, "" for none; the one-time ones are then gone.
std::string take_list_notices();
const std::string& exit_note();

// Called before each step runs (tests use it to follow the chain).
void set_step_observer(void (*observer)(Step));

// The line the step trace (plat::Platform::trace) gets before step s runs:
//   DIAL.2 trap=RESULT_WAIT failure="COM1: the line went away"
// with the trap in force and the last failure caught so far ("" before the
// first), its control characters, quotes and backslashes written as \xNN.
std::string trace_line(Step s);

// The application back as the program starts: no step registered, no
// observer, no trap, exit status 0, no failure caught, and every global of the flow and of
// dialing (app/flow/state.h, app/dialing/dial_state.h) at its first value.
// Tests and fuzzers begin with it, then register the steps they run.
void reset();

// Each part of the application that keeps state of its own hands reset() the
// function that clears it, from a static initialiser next to that state (so
// the engine knows none of it, and a part that is not linked in has nothing
// to clear). Returns true.
bool on_reset(void (*clear)());

}  // namespace app
