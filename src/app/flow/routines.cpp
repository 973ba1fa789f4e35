/*
 * Releases the phone list reader and the serial line, and repaints the main screen's shading where
 * windows 2 and 3 stood.
 */
#include "app/flow/routines.h"

#include <string>

#include "app/flow/engine.h"
#include "platform/ports.h"
#include "toolkit/toolkit.h"

namespace app {

std::optional<LineReader>& phone_list_file() {
    static std::optional<LineReader> file;
    return file;
}

namespace {
[[maybe_unused]] const bool closed_by_reset = on_reset([] { phone_list_file().reset(); });
}  // namespace

void close_all() {
    phone_list_file().reset();
    plat::Platform& p = plat::platform();
    if (p.serial && p.serial->is_open()) {
        // A modem the dialing left off-hook is put on-hook before its line goes.
        if (p.hang_up) {
            // A hang-up that throws is swallowed, so that the port is still closed.
            try {
                p.hang_up();
            } catch (...) {
            }
        }
        p.serial->close();
    }
}

void fill_row(int row, int col, int count) {
    std::string shade;
    // The shade character is several bytes in UTF-8, so it is appended once per cell.
    for (int i = 0; i < count; ++i) shade += "░";
    tk::console::print_at(row, col, tk::WHITE_ON_LIGHT_GREY, shade);
}

void CLRLR() {
    tk::DELWIND(3);
    // 37 cells from column 44 end at column 80, the screen's last.
    for (int r = 17; r <= 24; ++r) fill_row(r, 44, 37);
}

void CLRL() {
    tk::DELWIND(2);
    for (int r = 9; r <= 25; ++r) fill_row(r, 1, 48);
}

}  // namespace app
