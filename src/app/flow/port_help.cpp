#include "app/flow/port_help.h"

#include <vector>

namespace app {

namespace {

constexpr size_t WIDTH = 80;

// "/dev/ttyS0 (TELVIX_COM1; the system console)": the device, what chose it,
// why it cannot be the modem and whether it is there at all.
std::string port_text(const plat::PortGuide::Port& p) {
    std::string why = p.named_by;
    for (const std::string* word : {&p.refused, &p.absent})
        if (!word->empty()) why += (why.empty() ? "" : "; ") + *word;
    return p.device + (why.empty() ? "" : " (" + why + ")");
}

std::string base_name(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cut to room characters, the cut shown by "...".
std::string fitted(const std::string& text, size_t room) {
    if (text.size() <= room) return text;
    return room < 3 ? text.substr(0, room) : text.substr(0, room - 3) + "...";
}

}  // namespace

std::array<std::string, 2> port_help_rows(const plat::PortGuide& guide) {
    const plat::PortGuide::Port& one = guide.ports[0];
    const plat::PortGuide::Port& two = guide.ports[1];

    // Row 24: the most of what the ports stand for that fits beside the
    // demo; port 1 first, as it is the one offered, and its device before
    // anything said of it.
    const std::string demo = "  No modem? telvix --demo";
    std::vector<std::string> tries;
    if (one.device == two.device && !one.named_by.empty() && one.named_by == two.named_by)
        tries.push_back("Ports 1 and 2 are " + port_text(one) + ".");
    else
        tries.push_back("Port 1 is " + port_text(one) + ", 2 is " + port_text(two) + ".");
    tries.push_back("Port 1 is " + port_text(one) + ".");
    tries.push_back("Port 1 is " + one.device + ".");
    const size_t room24 = WIDTH - 1 - demo.size();
    std::string ports = tries.back();
    for (const std::string& t : tries)
        if (t.size() <= room24) {
            ports = t;
            break;
        }
    const std::string row24 = " " + fitted(ports, room24) + demo;

    // Row 25: the devices there are, a USB modem by its stable name, and
    // how to use one of them.
    const std::string how = "  Other: --device or TELVIX_COM1";
    std::string found;
    for (const plat::PortGuide::Device& d : guide.devices) {
        if (!found.empty()) found += ' ';
        found += base_name(d.by_id.empty() ? d.path : d.by_id);
    }
    found = found.empty() ? "No serial device found." : "Found: " + found;
    const std::string row25 = " " + fitted(found, WIDTH - 1 - how.size()) + how;
    return {row24, row25};
}

}  // namespace app
