// The configuration screen: port, speed, dialing method and viewer, asked one
// after the other and written to telvix.cnf (port, speed, viewer, method).
#include <string>

#include "app/flow/engine.h"
#include "app/flow/file_text.h"
#include "app/flow/routines.h"
#include "app/flow/lines.h"
#include "app/flow/port_help.h"
#include "app/flow/state.h"
#include "app/flow/steps.h"
#include "text/unicode.h"
#include "toolkit/toolkit.h"

namespace app {

namespace {

// One question's field: edited in place, the input window released without
// repainting so the answer stays in its field.
void ask(int row, int col, int width, std::string allowed, std::string& value) {
    tk::INPTWIND("", "U", row, col, width, tk::BLACK_ON_LIGHT_GREY, allowed, value, RTRN, 0);
    tk::RSTRINPT(0);
}

// A value put in by the program shows in the field's place.
void show_in_field(const std::string& value, int row, int col) {
    tk::NEWCOLOR(tk::BLACK_ON_LIGHT_GREY);
    tk::PRINTW(value, row, col);
    tk::NEWCOLOR(tk::WHITE_ON_BLUE);
}

// Rows 24 and 25 say what the ports stand for on this machine while the
// screen is up; its closing fill covers them.
void show_port_help() {
    const plat::SerialPort* serial = plat::platform().serial;
    if (!serial) return;
    int row = 24;
    for (std::string text : port_help_rows(serial->guide())) {
        text.resize(80, ' ');
        tk::console::print_at(row++, 1, tk::WHITE_ON_BLUE, text);
    }
}

bool accepted_speed(long baud) {
    return baud == 300 || baud == 1200 || baud == 2400 || baud == 9600;
}

}  // namespace

Step CONFIGURE() {
    set_trap(Trap::CNFERROR);
    for (int r = 9; r <= 25; ++r) fill_row(r, 1, 80);
    tk::DELWIND(1);
    tk::MAKEWIND(1, "@Configure The Telvix", 9, tk::CENTRED, 46, 14, tk::WHITE_ON_BLUE, tk::window_style(tk::Border::DOUBLE, tk::Shadow::BOTTOM_RIGHT, tk::Title::OWN_LINE));
    tk::PRINTW("What COM port does your modem use?", 2, 5);
    show_port_help();
    if (PORT_S.empty()) PORT_S = "1";
    ask(13, 58, 1, "12", PORT_S);
    const long port = text_value(PORT_S);
    PORT = (port < 0 || port > 9) ? -1 : static_cast<int>(port);   // out of range either way
    if (PORT == 0) {
        PORT = 1;
        PORT_S = "1";
        show_in_field(PORT_S, 2, 40);
    }
    if (PORT < 1 || PORT > 2) {
        tk::console::bell();
        return Step::CONFIGURE;
    }
    // The field is one cell, and a combining mark from the settings file
    // shares the digit's cell: what is kept is the digit alone.
    PORT_S = std::to_string(PORT);
    return Step::CONFIGURE_1;
}

Step CONFIGURE_1() {
    tk::PRINTW("What baud rate do you want to use?", 4, 3);
    if (BAUD_S.empty()) BAUD_S = "300";
    ask(15, 56, 5, "0123469", BAUD_S);
    // Any value outside the four speeds, however large, is refused the same
    // way: two beeps and the question again with the rejected text. The text
    // goes into the serial line's description as it stands, so it must be
    // digits alone (one from the settings file may carry more after them).
    const long baud = text_value(BAUD_S);
    const bool digits_only = BAUD_S.find_first_not_of("0123456789") == std::string::npos;
    if (!digits_only || !accepted_speed(baud)) {
        tk::console::bell();
        tk::console::bell();
        return Step::CONFIGURE_1;
    }
    BAUD = static_cast<int>(baud);
    return Step::CONFIGURE_2;
}

Step CONFIGURE_2() {
    tk::PRINTW("Do you prefer Pulse or Tone dialing?", 6, 4);
    if (TONE.empty()) TONE = "T";
    ask(17, 59, 1, "PT", TONE);
    // As for the port: a mark sharing the letter's cell is not kept, since
    // the letter goes to the modem as it stands.
    if (!TONE.empty()) {
        size_t first = 0;
        text::next_char(TONE, first);
        TONE.resize(first);
    }
    if (TONE.empty()) {
        TONE = "P";
        show_in_field(TONE, 6, 41);
    }

    tk::PRINTW("What is the name of the file viewer you", 8, tk::CENTRED);
    tk::PRINTW("normally use?", 9, 12);
    if (VIEWER.empty()) VIEWER = "TYPE";
    ask(20, 44, 8, "", VIEWER);
    if (VIEWER.empty()) {
        VIEWER = "TYPE";
        show_in_field(VIEWER, 9, 26);
    }

    close_all();
    set_trap(Trap::BADPGM);
    std::string cnf;
    add_line(cnf, PORT_S);
    add_line(cnf, BAUD_S);
    add_line(cnf, VIEWER);
    add_line(cnf, TONE);
    tk::show_now();
    plat::platform().files->replace(SETTINGS_FILE, file_bytes(cnf, SETTINGS_ENCODING, SETTINGS_FILE));

    for (int r = 9; r <= 25; ++r) fill_row(r, 1, 80);
    KY = 1;
    return Step::BEGIN;
}

}  // namespace app
