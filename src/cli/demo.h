// The demonstration: the whole program with the project's modem simulator
// on a pseudo-terminal of its own instead of a modem, in a directory of its
// own with a sample phone list, so that a dial, a busy line, the redials,
// the answer, the call timer and the log can all be seen without a modem
// and without touching the user's own files.
#pragma once

#include <string>
#include <sys/types.h>

namespace cli::demo {

// Each dial in turn is answered with these, then from the first again.
inline const char* const SCRIPT = "BUSY,NO ANSWER,NO DIALTONE,CONNECT";
// The ring before each answer.
inline const char* const ANSWER_DELAY_MS = "1500";

// Shown on row 24 while the demo dials.
inline const char* const NOTICE = "Demo: the modem is simulated";

// The settings and the phone list of a new demo directory (CR LF lines).
const char* settings_text();
const char* sample_list_text();

// Puts what is missing into the demo directory: the settings, the sample
// list and a copy of the title image from title_source (when it has none
// and title_source is not empty). What is there already is left alone.
// False with the path and the reason.
bool fill_directory(const std::string& dir, const std::string& title_source, std::string& why);

// The simulator beside the program: telvix-modemsim in the executable's own
// directory.
std::string simulator_beside(const std::string& executable);

// The simulator as a child process, from start() to stop(). It ends with
// the program whatever way the program goes: stop() at its exit, and the
// system's parent-death signal when it dies without one.
class Simulator {
public:
    Simulator() = default;
    ~Simulator() { stop(); }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Starts program and reads the path of its pseudo-terminal; "" with why
    // when it does not come up.
    std::string start(const std::string& program, std::string& why);
    // Ends it and waits for it; harmless when it is not running.
    void stop() noexcept;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

}  // namespace cli::demo
