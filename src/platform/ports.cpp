#include "platform/ports.h"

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

}  // namespace plat
