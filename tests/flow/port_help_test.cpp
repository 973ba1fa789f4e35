// Rows 24 and 25 of the configuration screen: what the ports stand for, the
// devices there are and how to use another, in 80 columns whatever the names.
#include <gtest/gtest.h>

#include "app/flow/port_help.h"

namespace {

using plat::PortGuide;

// Leaving out devices gives an empty list, the case in which row 25 says that no serial device was
// found.
PortGuide guide(PortGuide::Port one, PortGuide::Port two, std::vector<PortGuide::Device> devices = {}) {
    PortGuide g;
    g.ports = {one, two};
    g.devices = std::move(devices);
    return g;
}

const std::string HOW = "  Other: --device or TELVIX_COM1";
const std::string DEMO = "  No modem? telvix --demo";

// A port's four strings are its device, what chose it, what it stands for and why it can't be
// used. A port 2 with the fourth string set is left out of row 24, as in the first and last cases.
// The second case fills the row exactly: 55 columns up to the full stop and 25 for DEMO make 80.
// In the last, port 1 with " (TELVIX_COM1)" would need 92, so the brackets go and 78 remain.
TEST(PortHelp, RowsForTheMachinesAUserMeets) {
    // Row 25 shows the last part of this name in place of ttyACM0; a device with an empty second
    // string is shown by its short tty name.
    const std::string by_id = "/dev/serial/by-id/usb-Acme_56K_Modem-if00";
    struct Case {
        const char* what;
        PortGuide guide;
        std::string row24, row25;
    } cases[] = {
        {"a virtual machine: the console on ttyS0, no ttyS1, no USB modem",
         guide({"/dev/ttyS0", "", "the system console", ""}, {"/dev/ttyS1", "", "", "not found"},
               {{"/dev/ttyS0", ""}}),
         " Port 1 is /dev/ttyS0 (the system console)." + DEMO,
         " Found: ttyS0" + HOW},
        {"a USB modem named in TELVIX_COM1",
         guide({"/dev/ttyACM0", "TELVIX_COM1", "", ""}, {"/dev/ttyS1", "", "", ""},
               {{"/dev/ttyS0", ""}, {"/dev/ttyACM0", by_id}}),
         " Port 1 is /dev/ttyACM0 (TELVIX_COM1), 2 is /dev/ttyS1." + DEMO,
         " Found: ttyS0 usb-Acme_56K_Modem-if00" + HOW},
        {"--device for both ports",
         guide({"/dev/ttyUSB0", "--device", "", ""}, {"/dev/ttyUSB0", "--device", "", ""}),
         " Ports 1 and 2 are /dev/ttyUSB0 (--device)." + DEMO, " No serial device found." + HOW},
        {"port 2 does not fit, nor what chose port 1: port 1's device alone",
         guide({"/dev/serial/by-id/usb-Acme_56K_Modem-if00", "TELVIX_COM1", "", ""},
               {"/dev/ttyS1", "", "", "no port behind it"}),
         " Port 1 is /dev/serial/by-id/usb-Acme_56K_Modem-if00." + DEMO,
         " No serial device found." + HOW},
    };
    for (const Case& c : cases) {
        const auto rows = app::port_help_rows(c.guide);
        EXPECT_EQ(rows[0], c.row24) << c.what;
        EXPECT_EQ(rows[1], c.row25) << c.what;
    }
}

// However long the names, each row fits, row 24 still begins with port 1's
// device and ends with the demo, and row 25 with how to name another device.
TEST(PortHelp, LongNamesAreCutToTheRow) {
    // 22 + 90 + 5 = 117 characters, so one name alone is wider than the row and must be cut.
    const std::string long_name = "/dev/serial/by-id/usb-" + std::string(90, 'x') + "-if00";
    std::vector<PortGuide::Device> many;
    for (int i = 0; i < 12; ++i) many.push_back({"/dev/ttyUSB" + std::to_string(i), long_name});
    const auto rows = app::port_help_rows(guide({long_name, "TELVIX_COM1", "", ""}, {"/dev/ttyS1", "", "", ""}, many));
    for (const std::string& row : rows) EXPECT_LE(row.size(), 80u) << row;
    // rfind with position 0 matches only at the start, so this is a test for a prefix.
    EXPECT_EQ(rows[0].rfind(" Port 1 is /dev/serial/by-id/usb-xxx", 0), 0u) << rows[0];
    EXPECT_EQ(rows[0].substr(rows[0].size() - DEMO.size()), DEMO);
    EXPECT_NE(rows[0].find("..." + DEMO), std::string::npos) << "the cut is shown";
    EXPECT_EQ(rows[1].rfind(" Found: usb-xxx", 0), 0u) << rows[1];
    EXPECT_EQ(rows[1].substr(rows[1].size() - HOW.size()), HOW);
}

}  // namespace
