#include "app/flow/routines.h"

#include <string>

#include "platform/ports.h"
#include "toolkit/toolkit.h"

namespace app {

void close_all() {
    plat::SerialPort* serial = plat::platform().serial;
    if (serial && serial->is_open()) serial->close();
}

void fill_row(int row, int col, int count) {
    tk::console::print_at(row, col, 127, std::string(static_cast<size_t>(count), '\xB0'));
}

void CLRLR() {
    tk::DELWIND(3);
    for (int r = 17; r <= 24; ++r) fill_row(r, 44, 37);
}

void CLRL() {
    tk::DELWIND(2);
    for (int r = 9; r <= 25; ++r) fill_row(r, 1, 48);
}

}  // namespace app
