// The Telvix: a telephone dialer for a text terminal. main() puts the real
// machine under the program (terminal, serial line, files of the working
// directory, other programs) and runs the flow from its first step.
#include <cstdio>
#include <string>

#include "app/flow/engine.h"
#include "platform/commands/terminal_commands.h"
#include "platform/ports.h"
#include "platform/serial/posix_serial.h"
#include "platform/terminal/terminal.h"

namespace {

// A fault of the program itself, as an internal window error.
constexpr int EXIT_INTERNAL = 3;

}  // namespace

int main() {
    std::string error;
    if (!plat::term::install(error)) {
        std::fprintf(stderr, "telvix: %s\n", error.c_str());
        return 1;
    }
    static plat::serial::PosixSerial serial;
    static plat::TerminalCommands commands;
    plat::platform().serial = &serial;
    plat::platform().commands = &commands;

    app::register_flow_steps();
    app::register_dialing_steps();
    try {
        app::check_steps();
        plat::end_program(app::run(app::Step::PROGRAM_START));
    } catch (const app::InternalError& e) {
        plat::end_program(EXIT_INTERNAL, std::string("internal error: ") + e.what());
    }
}
