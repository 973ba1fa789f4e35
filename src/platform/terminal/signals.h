// The signals the terminal layer handles. The handlers only note the signal
// and write a byte into a pipe, which the waiter polls; the program's main
// line then redraws (SIGWINCH), stops with the terminal given back
// (SIGTSTP) or ends cleanly (SIGTERM, SIGHUP, SIGINT, SIGQUIT) with the
// terminal restored. Fatal signals (SIGSEGV, SIGABRT, SIGBUS, SIGFPE,
// SIGILL) put the terminal back with a prepared reset and end the program
// with the signal.
#pragma once

#include <string>
#include <termios.h>

namespace plat::term::signals {

// Installs the handlers and makes the pipe (once). Installed before curses
// starts, so that curses leaves SIGWINCH and SIGTSTP to us.
void install();

// What a fatal signal writes to out_fd, and the terminal modes it sets on
// in_fd (none when modes is null), before the program dies.
void prepare_fatal_reset(int out_fd, const std::string& bytes, int in_fd, const struct termios* modes);

// The read end of the pipe, for poll(); -1 before install().
int wake_fd();

// Empties the pipe and tells what arrived since the last call: the returned
// value is the first terminating signal (0 for none), resized is set when
// the window size changed, stop when Ctrl-Z (SIGTSTP) asked for a stop.
int take(bool& resized, bool& stop);

// The first terminating signal so far (0 for none), the pipe left alone.
int ending();

// A terminating signal or a stop has come and was not taken yet.
bool end_or_stop_pending();

// Empties the pipe and leaves what arrived noted for take(): for a wait of
// its own that goes on after a resize.
void drain();

// Stops the program as SIGTSTP does by default; returns once continued.
void stop_now();

// While another program has the terminal, the interrupt, quit and stop keys
// are its own: their signals, sent by the terminal to both, are not ours.
// Sent by kill(), they still are.
void viewer_running(bool on);

}  // namespace plat::term::signals
