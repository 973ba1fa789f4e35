// What end-to-end tests share besides the terminal harness: a temporary
// working directory for the program, the way out of it that every test
// takes at the end, and the modem simulator as a child process that links
// its pseudo-terminal at a given path.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "temp_dir.h"
#include "support/child.h"

namespace e2e {

// The program's working directory in a test.
using WorkDir = testfiles::TempDir;

// ESC on the main list ends the program with status 0.
inline ::testing::AssertionResult esc_ends(Session& s) {
    s.type(keys::Esc);
    const int status = s.wait_exit();
    if (status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ESC ended the program with " << status << "\n" << s.dump();
}

// telvix-modemsim from its start to its end, whatever way the test leaves:
// its terminal linked at link, every byte it receives kept in record, dials
// answered from script (then silence) after delay_ms.
class ModemSim {
public:
    ModemSim(const std::string& link, const std::string& record, const std::string& script, int delay_ms = 300)
        : link_(link),
          child_(binary("telvix-modemsim"), {"--link", link, "--record", record, "--script", script, "--script-end",
                                             "silent", "--delay-ms", std::to_string(delay_ms)}) {}

    ::testing::AssertionResult wait_ready() {
        namespace fs = std::filesystem;
        for (int i = 0; i < 500; ++i) {
            std::error_code ec;
            if (fs::is_symlink(fs::symlink_status(link_, ec)) && fs::exists(link_, ec))
                return ::testing::AssertionSuccess();
            if (child_.ended()) {
                auto r = ::testing::AssertionFailure() << "telvix-modemsim ended before making " << link_;
                if (!child_.error().empty()) r << " (" << child_.error() << ")";
                return r;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ::testing::AssertionFailure() << "no " << link_ << " from telvix-modemsim";
    }

private:
    std::string link_;
    vt::Child child_;
};

}  // namespace e2e
