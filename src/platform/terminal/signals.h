// The signals the terminal layer handles. The handlers only note the signal
// and write a byte into a pipe, which the waiter polls; the program's main
// line then redraws (SIGWINCH) or ends cleanly (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT) with the terminal restored.
#pragma once

namespace plat::term::signals {

// Installs the handlers and makes the pipe (once). Installed before curses
// starts, so that curses leaves SIGWINCH to us.
void install();

// The read end of the pipe, for poll(); -1 before install().
int wake_fd();

// Empties the pipe and tells what arrived since the last call: the returned
// value is the first terminating signal (0 for none), resized is set when
// the window size changed.
int take(bool& resized);

}  // namespace plat::term::signals
