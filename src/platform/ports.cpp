#include "platform/ports.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace plat {

Platform& platform() {
    static Platform p;
    return p;
}

void end_program(int status) {
    Platform& p = platform();
    // A called phone must not go on ringing after the program has ended.
    if (p.hang_up) {
        std::function<void()> hang_up = std::move(p.hang_up);
        p.hang_up = nullptr;
        try {
            hang_up();
        } catch (...) {
        }
    }
    if (p.end_program) p.end_program(status);
    // end_program of a real platform exits; should it return, end here.
    std::_Exit(status);
}

void end_program(int status, const std::string& why) {
    // The real platform restores the terminal and then exits, which runs this.
    static std::string last_words;
    static const bool registered = std::atexit([] { std::fprintf(stderr, "telvix: %s\n", last_words.c_str()); }) == 0;
    (void)registered;
    last_words = why;
    end_program(status);
}

}  // namespace plat
