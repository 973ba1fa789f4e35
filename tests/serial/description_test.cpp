/*
 * Checks the pure text steps that come before a line is opened: a description such as
 * "COM1:2400,E,7" is parsed into port and speed, the port is turned into a device path, and the
 * path into a lock file name. No device is opened here. The only shared state is the process
 * environment, which the port test changes and clears again.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ports.h"
#include "platform/serial/line_description.h"
#include "platform/serial/uucp_lock.h"

using namespace plat::serial;

// Only 2400 is tried on both ports; each other speed has a single row, on one port.
TEST(LineDescription, AcceptsEveryPortAndSpeedOfTheLine) {
    struct Case {
        const char* text;
        int port, speed;
    } cases[] = {
        {"COM1:2400,E,7", 1, 2400}, {"COM2:2400,E,7", 2, 2400}, {"COM1:75,E,7", 1, 75},
        {"COM1:110,E,7", 1, 110},   {"COM1:150,E,7", 1, 150},   {"COM1:300,E,7", 1, 300},
        {"COM1:600,E,7", 1, 600},   {"COM1:1200,E,7", 1, 1200}, {"COM1:1800,E,7", 1, 1800},
        {"COM2:4800,E,7", 2, 4800}, {"COM2:9600,E,7", 2, 9600}, {"COM2:19200,E,7", 2, 19200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LineDescription d = parse_line_description(c.text);
        EXPECT_EQ(d.port, c.port);
        EXPECT_EQ(d.speed, c.speed);
    }
}

// The match is exact: case, blanks, signs and trailing characters all count. "COM12" must not pass
// as port 1, and the twenty-digit speed exceeds 64 bits, so an overflow must end in Failure too.
TEST(LineDescription, RefusesEverythingElse) {
    const char* cases[] = {
        "",               "COM",            "COM1",           "COM1:",          "COM1:2400",
        "COM1:2400,E",    "COM1:2400,E,8",  "COM1:2400,N,8",  "COM1:2400,O,7",  "COM1:2400,e,7",
        "com1:2400,E,7",  "COM0:2400,E,7",  "COM3:2400,E,7",  "COM4:2400,E,7",  "COM12:2400,E,7",
        "COM:2400,E,7",   "COMx:2400,E,7",  "COM1;2400,E,7",  "COM1:,E,7",      "COM1:2401,E,7",
        "COM1:0,E,7",     "COM1:38400,E,7", "COM1:115200,E,7", "COM1:-300,E,7", "COM1:+300,E,7",
        "COM1: 2400,E,7", "COM1:2400 ,E,7", " COM1:2400,E,7", "COM1:2400,E,7 ", "COM1:2400,E,7,X",
        "COM1:24OO,E,7",  "COM1:99999999999999999999,E,7", "LPT1:2400,E,7", "COM1:2400,E,7\r",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        EXPECT_THROW(parse_line_description(c), plat::Failure);
    }
}

// Variables inherited from the caller's shell would change the defaults, so both are cleared
// first.
TEST(LineDescription, PortsMapToTheirDevicesUnlessTheEnvironmentNamesAnother) {
    ::unsetenv("TELVIX_COM1");
    ::unsetenv("TELVIX_COM2");
    EXPECT_EQ(device_for_port(1), "/dev/ttyS0");
    EXPECT_EQ(device_for_port(2), "/dev/ttyS1");
    ::setenv("TELVIX_COM2", "/dev/ttyACM0", 1);
    // The environment is read at each call, so a cached path would fail here; setting one port's
    // variable leaves the other alone.
    EXPECT_EQ(device_for_port(1), "/dev/ttyS0");
    EXPECT_EQ(device_for_port(2), "/dev/ttyACM0");
    ::setenv("TELVIX_COM1", "", 1);   // empty counts as not set
    EXPECT_EQ(device_for_port(1), "/dev/ttyS0");
    ::unsetenv("TELVIX_COM1");
    ::unsetenv("TELVIX_COM2");
}

// Below /dev the whole remaining path counts, with slashes turned to underscores, so /dev/pts/3
// gives pts_3; elsewhere only the last component is kept.
TEST(LockFileName, NamesTheDeviceBelowDev) {
    struct Case {
        const char* device;
        const char* name;
    } cases[] = {
        {"/dev/ttyS0", "LCK..ttyS0"},
        {"/dev/ttyACM0", "LCK..ttyACM0"},
        {"/dev/pts/3", "LCK..pts_3"},
        {"/tmp/modem", "LCK..modem"},
        {"modem", "LCK..modem"},
    };
    for (const auto& c : cases) EXPECT_EQ(lock_file_name(c.device), c.name) << c.device;
}
