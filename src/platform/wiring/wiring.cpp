/*
 * Fills the shared Platform record with pointers to one terminal and to function statics, which
 * outlive install, and gives it the callback that ends the program in order: serial line,
 * terminal, process.
 */
#include "platform/wiring/wiring.h"

#include <cstdlib>

#include "platform/commands/terminal_commands.h"
#include "platform/ports.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/trace_file.h"
#include "platform/serial/posix_serial.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal.h"

namespace plat::wiring {

bool install(std::string& error) {
    static SystemClock clock;
    term::Terminal* t = term::Terminal::open(error, clock);
    if (!t) return false;
    static PosixFiles files(".");
    static serial::PosixSerial serial;
    static TerminalCommands commands;
    Platform& p = platform();
    p.input = t;
    p.display = t;
    p.waiter = t;
    p.clock = &clock;
    p.files = &files;
    p.serial = &serial;
    p.commands = &commands;
    p.signal_fd = term::signals::wake_fd();
    p.ending_signal = [] { return term::signals::ending(); };
    p.end_program = [t](int status) {
        // Shared by every call: when a step below fails and comes back here, _Exit ends the
        // process without exit handlers or static destructors.
        static bool ending = false;
        if (ending) std::_Exit(status);   // a failure while ending: do not loop
        ending = true;
        Platform& pl = platform();
        // A throw from the serial line must not keep the terminal from being restored.
        try {
            if (pl.serial && pl.serial->is_open()) pl.serial->close();
        } catch (...) {
        }
        // Problem exits leave their last screen readable; a signal's end
        // prints nothing onto the shell.
        t->shutdown(status != 0 && status < 128);
        std::exit(status);
    };
    return true;
}

bool trace_to(const std::string& path, std::string& error) {
    platform().trace = open_trace_file(path, error);
    // Empty after a failed open, which also replaces any earlier trace.
    return static_cast<bool>(platform().trace);
}

}  // namespace plat::wiring
