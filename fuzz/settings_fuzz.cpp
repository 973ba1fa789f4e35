// The settings loader: any bytes as telvix.cnf, read by INIT after the
// program's start. A file of four
// lines or more is taken as it stands (port, speed, viewer, method) and the
// main screen follows; a shorter one leads to the configuration screen with
// the lines read so far as its answers. That screen is answered with ENTER,
// and with valid values where it refuses one, and must then write a settings
// file of exactly four lines with an accepted port and speed. Whatever
// settings result, the serial line's description made of them is either
// refused as a line failure or names exactly that port and speed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/dialing/dialing.h"
#include "app/flow/steps.h"
#include "app/flow/titleimage.h"
#include "harness.h"
#include "text/codec.h"
#include "text/unicode.h"
#include "platform/serial/line_description.h"

namespace {

std::vector<std::string> g_lines;
int g_configures = 0;
bool g_menu = false;

// The number at the start of a text (blanks, a sign, digits), when it has at
// most nine digits.
bool small_number(const std::string& t, long& value) {
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    long v = 0;
    int digits = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++digits) {
        if (digits == 9) return false;
        v = v * 10 + (t[i] - '0');
    }
    value = negative ? -v : v;
    return true;
}

const std::string& line(size_t i) {
    static const std::string none;
    return i < g_lines.size() ? g_lines[i] : none;
}

app::Step checked_configure() {
    if (g_configures++ == 0) {
        // The lines read before the file ran out are the screen's answers;
        // the others are still empty.
        FUZZ_CHECK(g_lines.size() < 4, "a complete settings file led to the configuration screen");
        FUZZ_CHECK(app::PORT_S == line(0) && app::BAUD_S == line(1) && app::VIEWER == line(2) &&
                       app::TONE == line(3),
                   "the values read so far are not kept");
    }
    return app::CONFIGURE();
}

app::Step checked_menu() {
    g_menu = true;
    if (g_configures == 0) {
        FUZZ_CHECK(g_lines.size() >= 4, "a short settings file was taken");
        FUZZ_CHECK(app::PORT_S == line(0) && app::BAUD_S == line(1) && app::VIEWER == line(2) &&
                       app::TONE == line(3),
                   "the settings are not the file's lines");
        long port = 0;
        if (small_number(app::PORT_S, port))
            FUZZ_CHECK(app::PORT == port, "PORT " + std::to_string(app::PORT) + " from '" + app::PORT_S + "'");
    }
    return app::Step::END;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    plat::headless::Headless h;
    h.waiter.idle_limit_ms = 2000;
    fuzz::reset_state();
    fuzz::register_flow();
    app::register_step(app::Step::CONFIGURE, checked_configure);
    app::register_step(app::Step::MENU, checked_menu);
    // The file's text: UTF-8 when it is valid UTF-8 (a byte-order mark
    // skipped), else code page 437, composed; whatever mix of encodings and
    // broken sequences its bytes hold.
    std::string_view body = file;
    if (body.starts_with(text::BOM)) body.remove_prefix(text::BOM.size());
    const bool utf8 = text::valid_utf8(body);
    const std::string decoded = text::nfc(utf8 ? std::string(body) : text::cp437_to_utf8(body));
    FUZZ_CHECK(text::valid_utf8(decoded), "settings that are not UTF-8");
    g_lines = fuzz::file_lines(decoded);
    g_configures = 0;
    g_menu = false;
    h.write_file("TELVIX21.BSV", app::title::build(plat::CellBuffer{}));
    h.write_file("telvix.cnf", file);

    // ENTER to every question; where the answer is refused, valid ones.
    h.input.keys({tk::K_ENTER, tk::K_ENTER, tk::K_ENTER, tk::K_ENTER});
    h.input.text("1\r2400\rT\rVIEW\r");

    const fuzz::Outcome o = fuzz::run_from(app::Step::PROGRAM_START);
    const std::string seen = fuzz::path_text() + "\n" + o.screen;
    FUZZ_CHECK(!o.ended, "the toolkit reported misuse\n" + seen);
    FUZZ_CHECK(!o.exhausted, "the configuration screen was never done\n" + seen);
    FUZZ_CHECK(o.returned && g_menu, seen);
    FUZZ_CHECK(!fuzz::passed(app::Step::BADPGM) && !fuzz::passed(app::Step::NOMEMORY), seen);
    FUZZ_CHECK((g_configures > 0) == (g_lines.size() < 4), seen);

    if (g_configures > 0) {
        // The file the screen wrote: four lines, port, speed, viewer, method,
        // the values now in force.
        // Written back as they were read while code page 437 holds them.
        const std::string raw = h.read_file("telvix.cnf");
        const bool fits = text::fits_cp437(app::PORT_S + app::BAUD_S + app::VIEWER + app::TONE);
        std::string cnf = raw;
        if (!utf8 && fits) {
            cnf = text::cp437_to_utf8(raw);
        } else {
            FUZZ_CHECK(text::valid_utf8(raw), "settings written in UTF-8 that are not UTF-8");
            if (cnf.starts_with(text::BOM)) cnf.erase(0, text::BOM.size());
        }
        const std::vector<std::string> written = fuzz::file_lines(cnf);
        FUZZ_CHECK(written.size() == 4, cnf);
        FUZZ_CHECK(cnf.size() >= 2 && cnf.substr(cnf.size() - 2) == "\r\n", cnf);
        FUZZ_CHECK(written[0] == app::PORT_S && written[1] == app::BAUD_S && written[2] == app::VIEWER &&
                       written[3] == app::TONE,
                   cnf);
        FUZZ_CHECK(app::PORT_S == "1" || app::PORT_S == "2", app::PORT_S);
        FUZZ_CHECK(app::PORT == 1 || app::PORT == 2, std::to_string(app::PORT));
        long baud = 0;
        FUZZ_CHECK(small_number(app::BAUD_S, baud) &&
                       (baud == 300 || baud == 1200 || baud == 2400 || baud == 9600),
                   app::BAUD_S);
        FUZZ_CHECK(app::BAUD == baud, std::to_string(app::BAUD));
        FUZZ_CHECK(!app::VIEWER.empty() && !app::TONE.empty(), cnf);
    }

    // The line the dial would open: only a line failure may refuse it.
    const std::string description = app::link_description();
    try {
        const plat::serial::LineDescription line = plat::serial::parse_line_description(description);
        FUZZ_CHECK(app::PORT_S == std::to_string(line.port) && (line.port == 1 || line.port == 2),
                   description);
        long speed = 0;
        FUZZ_CHECK(small_number(app::BAUD_S, speed) && speed == line.speed &&
                       app::BAUD_S.find_first_not_of("0123456789") == std::string::npos,
                   description);
        FUZZ_CHECK(plat::serial::speed_supported(line.speed), description);
    } catch (const plat::Failure&) {
        FUZZ_CHECK(g_configures == 0, "the configuration screen let through " + description);
    }
    fuzz::check_toolkit_sane(o);
    app::set_step_observer(nullptr);
    return 0;
}
