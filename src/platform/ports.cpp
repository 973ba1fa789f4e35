#include "platform/ports.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/cp437.h"
#include "platform/shown.h"

namespace plat {

char32_t keys::typed_char(int key) {
    if (key >= 32 && key < 127) return static_cast<char32_t>(key);
    if (key >= 128 && key <= 255) return cp437_to_unicode(static_cast<uint8_t>(key));
    if (key > CHAR_KEY && key <= CHAR_KEY + 0x10FFFF) return static_cast<char32_t>(key - CHAR_KEY);
    return 0;
}

Platform& platform() {
    static Platform p;
    return p;
}

std::unique_ptr<FilePort::Reader> FilePort::open_reader(const std::string& name) {
    struct Whole : Reader {
        std::string data;
        size_t pos = 0;
        size_t read(char* buf, size_t n) override {
            n = std::min(n, data.size() - pos);
            std::memcpy(buf, data.data() + pos, n);
            pos += n;
            return n;
        }
    };
    auto r = std::make_unique<Whole>();
    r->data = read_all(name);
    return r;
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
    // The cause names paths and system texts from outside: its control
    // characters must not reach the user's terminal raw.
    static const bool registered =
        std::atexit([] { std::fprintf(stderr, "telvix: %s\n", shown(last_words).c_str()); }) == 0;
    (void)registered;
    last_words = why;
    end_program(status);
}

}  // namespace plat
