// The program's flow: a chain of named steps driven by one loop. A step does
// its work and returns the step that follows; it never calls the next one.
// A failure of a file, the serial line, a command or memory is thrown as
// plat::Failure (or std::bad_alloc); the loop catches it and continues with
// the step of the error trap in force. Nothing else unwinds.
#pragma once

#include "platform/ports.h"

namespace app {

enum class Step {
    END,
    // start-up and settings
    PROGRAM_START, INIT, CNFERROR,
    // phone list
    BEGIN, BEGIN_1, START, START_1, START_2,
    // main screen
    MENU, MENU_1, SCROLL, BACK, DOS,
    // configuration
    CONFIGURE, CONFIGURE_1, CONFIGURE_2,
    // adding, editing, deleting
    ADD, EDIT, DEL, DEL_1, DEL_2,
    // trap steps and problem screens
    MENUERR, RESTART, DISKFULL, DISKFULL_1, BADPGM, BADPGM_1, NOMEMORY, NOMEMORY_1,
    // dialing
    DIALNUM, SET4DIAL, INITMODEM, DIAL, DIAL_1, DIAL_2, DIAL_3, DIAL_4, REDIAL, CONNECTED,
    DIAL_ABORT, MODEMOFF, RESULT_WAIT,
    // call timer and call log
    TIMER_START, MAINLOOP, CALL_END, DONEERR, DONEERR_1, FINISHED,
    // manual dialing, viewing the log
    MANUAL, VIEWLOG,
    COUNT_
};

enum class Trap {
    NONE, CNFERROR, BEGIN_1, MENUERR, RESTART, DISKFULL, BADPGM, NOMEMORY,
    MODEMOFF, RESULT_WAIT, DONEERR
};

using StepFn = Step (*)();

void register_step(Step s, StepFn fn);
const char* step_name(Step s);

// Steps of the two halves of the application; main() registers both, a test
// may register one half and stand-ins for the other.
void register_flow_steps();
void register_dialing_steps();

void set_trap(Trap t);
Trap trap();
Step trap_step(Trap t);   // where a failure goes under trap t

// Runs the chain from first until a step returns END; the program's exit
// status comes back. A step that ends the program sets it with set_exit_status().
int run(Step first);
void set_exit_status(int status);
int exit_status();

// Called before each step runs (tests use it to follow the chain).
void set_step_observer(void (*observer)(Step));

// "Close every open file and channel": with whole-file access the serial
// link is all that can be open.
void close_all();

// Screen routines shared by the flow and the dialing steps.
void CLRLR();    // window 3 gone, rows 17-24 from column 44 back to the background fill
void CLRL();     // window 2 gone, rows 9-25 columns 1-48 back to the background fill
void fill_row(int row, int col, int count);   // count "░" in attribute 127

}  // namespace app
