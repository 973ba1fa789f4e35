// The serial devices of the machine, as the user choosing a port needs to
// know them, and the devices that are never taken as the modem.
#pragma once

#include <string>
#include <vector>

#include "platform/ports.h"

namespace plat::serial {

// Why the device must never be taken as the modem, as the user is told
// ("is the system console", "is the terminal the program runs on"): AT
// commands would go to it and its settings would be changed. Empty when it
// may be taken.
std::string refused_device(const std::string& path);

// The serial devices below dev: every ttyS port with a UART behind it (the
// kernel makes ttyS0 to ttyS31 whether or not there is one; sys/class/tty
// tells which are real), and every ttyACM and ttyUSB device (USB modems and
// adapters), each with its name in dev/serial/by-id, which stays the same
// whichever order devices are plugged in. In name order, ttyS2 before ttyS10.
std::vector<PortGuide::Device> serial_devices(const std::string& dev = "/dev", const std::string& sys = "/sys");

// What ports 1 and 2 stand for now (device_for_port(), device_named_by(),
// refused_device()) and serial_devices(), names escaped by plat::shown().
PortGuide port_guide();

}  // namespace plat::serial
