#include "platform/ports.h"

#include <cstdio>
#include <cstdlib>

namespace plat {

Platform& platform() {
    static Platform p;
    return p;
}

void end_program(int status) {
    Platform& p = platform();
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
