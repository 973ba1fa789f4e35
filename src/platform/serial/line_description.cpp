/*
 * Turns a line description into a port and a speed, and a port into a device path. One table
 * serves both the check and the conversion of speeds, so a speed the parser accepts has a terminal
 * code. The device chosen for the run is kept in process-wide strings, which both lookups read
 * before the environment.
 */
#include "platform/serial/line_description.h"

#include <array>
#include <cstdlib>

#include "platform/ports.h"

namespace plat::serial {

namespace {

struct Speed {
    int bps;
    speed_t code;
};
constexpr std::array<Speed, 11> kSpeeds{{{75, B75}, {110, B110}, {150, B150}, {300, B300}, {600, B600},
                                         {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800},
                                         {9600, B9600}, {19200, B19200}}};

[[noreturn]] void refuse(const std::string& description, const char* why) {
    throw Failure("serial line \"" + description + "\": " + why);
}

}  // namespace

bool speed_supported(int speed) {
    for (const Speed& s : kSpeeds)
        if (s.bps == speed) return true;
    return false;
}

speed_t speed_code(int speed) {
    for (const Speed& s : kSpeeds)
        if (s.bps == speed) return s.code;
    throw Failure("speed not supported: " + std::to_string(speed));
}

LineDescription parse_line_description(const std::string& d) {
    // COM <digit> : <digits> ,E,7 -- nothing before, between or after.
    const std::string head = "COM";
    const std::string tail = ",E,7";
    // The shortest length let through is 3 + 3 + 4 = 10, which keeps the index and the lengths
    // below inside the string.
    if (d.size() < head.size() + 3 + tail.size() || d.compare(0, head.size(), head) != 0 ||
        d.compare(d.size() - tail.size(), tail.size(), tail) != 0)
        refuse(d, "not of the form COMn:speed,E,7");
    std::string port = d.substr(head.size(), 1);
    if (d[head.size() + 1] != ':') refuse(d, "not of the form COMn:speed,E,7");
    // "COM1:2400,E,7" has 13 characters; 13 - 4 - 3 - 2 = 4 leaves "2400".
    std::string speed = d.substr(head.size() + 2, d.size() - tail.size() - head.size() - 2);
    if (port != "1" && port != "2") refuse(d, "only COM1 and COM2 exist");
    // At most five digits: no overflow, and 19200 is the highest speed.
    if (speed.empty() || speed.size() > 5) refuse(d, "speed not supported");
    int value = 0;
    for (char c : speed) {
        if (c < '0' || c > '9') refuse(d, "speed not supported");
        // "2400" grows as 2, 24, 240, 2400. Leading zeros pass within the five digits: "00300" is
        // 300.
        value = value * 10 + (c - '0');
    }
    if (!speed_supported(value)) refuse(d, "speed not supported");
    return LineDescription{port[0] - '0', value};
}

namespace {
std::string g_device;     // use_device()'s
std::string g_named_by;   // and what it says chose it
}  // namespace

void use_device(const std::string& path, const std::string& named_by) {
    g_device = path;
    g_named_by = path.empty() ? "" : named_by;
}

// Tests the same sources in the same order as device_for_port(); change both together, or the user
// is told of a source that was not used.
std::string device_named_by(int port) {
    if (!g_device.empty()) return g_named_by;
    const std::string var = "TELVIX_COM" + std::to_string(port);
    if (const char* v = std::getenv(var.c_str()); v && *v) return var;
    return "";
}

std::string device_for_port(int port) {
    if (!g_device.empty()) return g_device;
    const std::string var = "TELVIX_COM" + std::to_string(port);
    if (const char* v = std::getenv(var.c_str()); v && *v) return v;
    return "/dev/ttyS" + std::to_string(port - 1);
}

}  // namespace plat::serial
