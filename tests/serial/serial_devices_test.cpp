// The serial devices a machine has, found in a /dev and a /sys of the
// test's own making: real ttyS ports only, USB modems with their stable
// names, in the order of their numbers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/serial/serial_devices.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(SerialDevices, RealPortsAndUsbModemsByTheirStableNames) {
    testfiles::TempDir root;
    const std::string dev = root.at("dev"), sys = root.at("sys");
    fs::create_directories(dev + "/serial/by-id");
    // The kernel's ttyS nodes, only two with a UART; USB devices; others.
    for (const char* n : {"ttyS0", "ttyS1", "ttyS2", "ttyS10", "ttyS31", "ttyACM0", "ttyUSB1", "ttyUSB0", "tty1",
                          "ttyACMx", "console", "ttyS"})
        std::ofstream(dev + "/" + n) << "";
    for (auto [name, type] : {std::pair{"ttyS0", "4"}, {"ttyS1", "0"}, {"ttyS2", "0"}, {"ttyS10", "4"}}) {
        fs::create_directories(sys + "/class/tty/" + name);
        std::ofstream(sys + "/class/tty/" + name + "/type") << type << "\n";
    }
    fs::create_symlink("../../ttyACM0", dev + "/serial/by-id/usb-Acme_56K-if00");
    fs::create_symlink("../../ttyUSB1", dev + "/serial/by-id/usb-FTDI_Cable_A1-if00-port0");
    fs::create_symlink("../../gone", dev + "/serial/by-id/usb-Gone-if00");

    const auto found = plat::serial::serial_devices(dev, sys);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& d : found) got.emplace_back(d.path.substr(dev.size() + 1), d.by_id);
    const std::string by_id = dev + "/serial/by-id/";
    const std::vector<std::pair<std::string, std::string>> want = {
        {"ttyACM0", by_id + "usb-Acme_56K-if00"},
        {"ttyS0", ""},
        {"ttyS10", ""},
        {"ttyUSB0", ""},
        {"ttyUSB1", by_id + "usb-FTDI_Cable_A1-if00-port0"},
    };
    EXPECT_EQ(got, want);
}

TEST(SerialDevices, NoneWithoutADevDirectory) {
    EXPECT_TRUE(plat::serial::serial_devices("/nonexistent/dev", "/nonexistent/sys").empty());
}

}  // namespace
