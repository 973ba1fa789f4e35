// A helper program (the modem simulator, mostly) as a child process, from
// its start to its end whatever way its user leaves: the destructor ends it
// with SIGTERM and, when it has not gone 3 seconds later, with SIGKILL, and
// reaps it. It is also sent SIGTERM when this process dies without that
// (a crash, a kill), so that none is left running after a test or a
// benchmark that fails half-way.
//
//   vt::Child sim("build/telvix-modemsim", {"--script", "BUSY"}, 5000);
//   if (!sim.error().empty()) ...          // did not start, or named nothing
//   open(sim.first_line().c_str(), ...);   // what it printed first
//   sim.stop(SIGKILL);                     // and reaped
//
// Its standard input is /dev/null, its standard error this process's own.
// Failures are told by error(), never thrown.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace vt {

class Child {
public:
    static constexpr int NO_LINE = -1;
    static constexpr int GRACE_MS = 3000;

    // Starts program (a path) with args. With line_ms at 0 or more, its
    // standard output is read up to the end of its first line for at most
    // line_ms milliseconds and then closed (what it writes after that is
    // lost); with NO_LINE it goes to /dev/null.
    Child(const std::string& program, const std::vector<std::string>& args, int line_ms = NO_LINE);
    ~Child() { stop(SIGTERM); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Why it was not started, or why no (non-empty) first line came when
    // one was asked for; empty otherwise.
    const std::string& error() const { return error_; }
    // The first line without its line end; empty when none came.
    const std::string& first_line() const { return line_; }
    // -1 once it has been reaped, or when it never started.
    pid_t pid() const { return pid_; }

    // Reaps it without waiting when it has ended; true then (and after).
    bool ended();
    // Sends sig and waits for the end; SIGKILL when it has not ended
    // grace_ms later. Nothing when it has ended already.
    void stop(int sig, int grace_ms = GRACE_MS);

private:
    void read_line(int fd, int line_ms);

    pid_t pid_ = -1;
    std::string line_;
    std::string error_;
};

}  // namespace vt
