// The program run as a plain command, without a terminal: its status and
// what it wrote to standard output and standard error.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {

struct Ran {
    int status = -1;
    std::string out, err;
};

// Runs telvix with args as a plain command: standard input /dev/null (or
// the file stdin_path), no TERM, the environment only as given, output
// collected.
inline Ran run_plain(const std::vector<std::string>& args, const std::string& cwd,
                     const std::vector<std::string>& env, const std::string& stdin_path = "/dev/null") {
    Ran r;
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return r;
    const std::string program = e2e::binary("telvix");
    pid_t pid = ::fork();
    if (pid == 0) {
        int in = ::open(stdin_path.c_str(), O_RDONLY);
        if (in < 0) _exit(126);
        ::dup2(in, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        if (::chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<std::string> a{program};
        a.insert(a.end(), args.begin(), args.end());
        std::vector<char*> argv, envp;
        for (auto& s : a) argv.push_back(s.data());
        argv.push_back(nullptr);
        std::vector<std::string> e = env;
        e.push_back("ASAN_OPTIONS=detect_leaks=0");
        for (auto& s : e) envp.push_back(s.data());
        envp.push_back(nullptr);
        ::execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open_fds = 2;
    while (open_fds > 0 && ::poll(fds, 2, 10000) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_fds;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    int st = 0;
    ::waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

}  // namespace e2e
