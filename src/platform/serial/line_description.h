// The program names its serial line by a short description, "COM1:2400,E,7":
// port, speed, even parity, 7 data bits. This reads it and finds the device
// behind the port.
#pragma once

#include <termios.h>

#include <string>

namespace plat::serial {

struct LineDescription {
    int port = 0;    // 1 or 2
    int speed = 0;   // bits per second
};

// The speeds a line accepts: 75 to 19200.
bool speed_supported(int speed);

// The terminal's code of a speed the line accepts (B2400 for 2400). Throws
// Failure for any other.
speed_t speed_code(int speed);

// Reads "COM" port ":" speed ",E,7". Throws Failure for anything else, for a
// port other than 1 and 2, and for a speed the line does not accept.
LineDescription parse_line_description(const std::string& description);

// The device behind COM1 or COM2: the device chosen for this run with
// use_device() when there is one, else the device named by the environment
// variable TELVIX_COM1 or TELVIX_COM2 when it is set and not empty, else
// /dev/ttyS0 or /dev/ttyS1.
std::string device_for_port(int port);

// The device for this run (the command line's), whichever port the
// settings name; "" goes back to the ports' own devices. named_by is what
// the user is told chose it.
void use_device(const std::string& path, const std::string& named_by = "--device");

// What chose the device behind the port, for the user: use_device()'s
// named_by, "TELVIX_COM1" or "TELVIX_COM2", or "" for the port's own.
std::string device_named_by(int port);

}  // namespace plat::serial
