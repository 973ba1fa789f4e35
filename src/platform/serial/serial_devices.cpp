/*
 * Judges device paths and lists the serial ports present. port_guide() brings this together: for
 * both ports it takes the configured device, what chose it, why it would be refused and why it
 * seems absent, then adds the devices found. In the checks an empty string means no objection.
 * refused_device() is also asked by the open before it takes the lock file, so its reasons must
 * read on after the device's name.
 */
#include "platform/serial/serial_devices.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/serial/line_description.h"
#include "platform/shown.h"

namespace plat::serial {

namespace fs = std::filesystem;

std::string refused_device(const std::string& path) {
    struct stat st {};
    // A path that cannot be examined, or is no character device, is left for the open to report.
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return "";
    const dev_t dev = st.st_rdev;
    // Device numbers are compared, not paths, so a link or a second name for the terminal is
    // caught too.
    for (int fd : {0, 1, 2}) {
        struct stat own {};
        if (::fstat(fd, &own) == 0 && S_ISCHR(own.st_mode) && own.st_rdev == dev)
            return "is the terminal the program runs on";
    }
    // This is /dev/tty, whose own number differs from that of the terminal it stands for, so the
    // loop above can miss it.
    if (dev == makedev(5, 0)) return "is the terminal the program runs on";
    if (dev == makedev(5, 1)) return "is the system console";
    // Major 4 is shared: the ttyS ports start at minor 64 and must get past this test.
    if (major(dev) == 4 && minor(dev) < 64) return "is a virtual console";
    // The devices the kernel writes its console to (a serial port on many
    // virtual machines).
    std::ifstream active("/sys/class/tty/console/active");
    std::string name;
    while (active >> name) {
        struct stat c {};
        if (::stat(("/dev/" + name).c_str(), &c) == 0 && S_ISCHR(c.st_mode) && c.st_rdev == dev)
            return "is the system console";
    }
    return "";
}

namespace {

// "ttyS10" sorts after "ttyS2": the family, then the number.
bool by_name(const PortGuide::Device& a, const PortGuide::Device& b) {
    const auto split = [](const std::string& path) {
        // "/dev/ttyS10" splits into "/dev/ttyS" and 10. A path of digits alone gives npos + 1,
        // which is 0; one without a number gets -1 and sorts before number 0.
        size_t digits = path.find_last_not_of("0123456789") + 1;
        const std::string number = path.substr(digits);
        return std::make_pair(path.substr(0, digits), number.empty() ? -1L : std::strtol(number.c_str(), nullptr, 10));
    };
    return split(a.path) < split(b.path);
}

// A ttyS port the kernel knows a UART for: its type is not 0 (unknown).
bool has_uart(const std::string& sys, const std::string& name) {
    std::ifstream type(sys + "/class/tty/" + name + "/type");
    long t = 0;
    // A type file that is missing or unreadable counts as no UART.
    return (type >> t) && t != 0;
}

// Why there is no serial port at the path: nothing there, or a ttyS port
// without a UART. Empty when there seems to be one.
std::string absent_because(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return "not found";
    // Links are resolved first, so a link to a ttyS port is judged by the port's own name.
    const std::string name = fs::canonical(path, ec).filename().string();
    if (!ec && name.rfind("ttyS", 0) == 0 && name.size() > 4 &&
        name.find_first_not_of("0123456789", 4) == std::string::npos && !has_uart("/sys", name))
        return "no port behind it";
    return "";
}

}  // namespace

std::vector<PortGuide::Device> serial_devices(const std::string& dev, const std::string& sys) {
    std::vector<PortGuide::Device> out;
    std::error_code ec;
    // With the error code, a directory that cannot be opened yields no entries instead of an
    // exception.
    for (const auto& e : fs::directory_iterator(dev, ec)) {
        const std::string name = e.path().filename().string();
        const auto family = [&](const char* prefix) {
            const size_t n = std::char_traits<char>::length(prefix);
            return name.size() > n && name.compare(0, n, prefix) == 0 &&
                   name.find_first_not_of("0123456789", n) == std::string::npos;
        };
        if (family("ttyACM") || family("ttyUSB") || (family("ttyS") && has_uart(sys, name)))
            out.push_back({dev + "/" + name, ""});
    }
    // The stable names, links to the devices above.
    std::map<std::string, std::string> by_id;
    for (const auto& e : fs::directory_iterator(dev + "/serial/by-id", ec)) {
        std::error_code ec2;
        const fs::path target = fs::canonical(e.path(), ec2);
        // Keyed by the target's name, such as "ttyUSB0". Dangling links are skipped, and of
        // several links to one device the first met is kept.
        if (!ec2) by_id.emplace(target.filename().string(), e.path().string());
    }
    for (PortGuide::Device& d : out) {
        const auto it = by_id.find(fs::path(d.path).filename().string());
        if (it != by_id.end()) d.by_id = it->second;
    }
    std::sort(out.begin(), out.end(), by_name);
    return out;
}

PortGuide port_guide() {
    PortGuide g;
    for (int port = 1; port <= 2; ++port) {
        PortGuide::Port& p = g.ports[static_cast<size_t>(port - 1)];
        const std::string device = device_for_port(port);
        p.device = shown(device);
        p.named_by = device_named_by(port);
        p.refused = refused_device(device);
        // "is the system console" becomes "the system console" here; the open's message needs the
        // verb.
        if (p.refused.rfind("is ", 0) == 0) p.refused.erase(0, 3);
        p.absent = absent_because(device);
    }
    g.devices = serial_devices();
    for (PortGuide::Device& d : g.devices) d.by_id = shown(d.by_id);
    return g;
}

}  // namespace plat::serial
