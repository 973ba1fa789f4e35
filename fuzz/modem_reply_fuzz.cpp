// The modem-reply scanner: the result wait DIAL.1 reading any bytes from the
// modem, in pieces of any size, at any time of day, through the busy,
// no-answer and no-dial-tone messages and their redials, until "CONNECT", a
// refusal (ERROR, DELAYED, BLACKLIST FULL, BLACKLISTED) or the end of the
// modem's output. Checked against a reading of the same bytes kept apart
// from the program: the buffer holds the last 100 characters received since
// it was last cleared, a result word is acted on once it is whole inside
// that window, BUSY before NO CARRIER (or NO ANSWER) before NO DIALTONE (or
// NO DIAL TONE) before the refusals before CONNECT; a numeric result code
// (V0) counts as its word when it is a whole line of one or two digits ended
// by CR, and a line whose start was pushed out of the window is no whole
// line; every redial message ends after its two-second pause; the buffer
// never grows past 100 characters once the modem has spoken.
//
// Input: three bytes of time of day, then pieces, each a length byte and that
// many bytes (a length of 0 is a pass with nothing received).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/dialing/dial_state.h"
#include "app/dialing/dialing.h"
#include "harness.h"

namespace {

using app::DialResult;

// The serial line: each time the program has waited and finds the receive
// queue empty, the next piece arrives.
class FeedSerial : public plat::SerialPort {
public:
    explicit FeedSerial(plat::ClockPort& clock) : clock_(clock) {}
    std::deque<std::string> pieces;
    size_t taken = 0;        // pieces the program has read
    bool any_read = false;   // some bytes have been read
    bool drained() const { return pieces.empty() && rx_.empty(); }

    void open(const std::string&) override { open_ = true; }
    void write(std::string_view) override {}
    int available() override {
        if (rx_.empty() && !pieces.empty() && clock_.monotonic_ms() != last_ms_) {
            rx_ = pieces.front();
            pieces.pop_front();
            last_ms_ = clock_.monotonic_ms();
            if (rx_.empty()) ++taken;   // a silent pass counts as read
        }
        return static_cast<int>(rx_.size());
    }
    std::string read(int count) override {
        std::string out = rx_.substr(0, static_cast<size_t>(count));
        rx_.erase(0, static_cast<size_t>(count));
        if (!out.empty()) any_read = true;
        if (!out.empty() && rx_.empty()) ++taken;
        return out;
    }
    void close() override { open_ = false; }
    bool is_open() const override { return open_; }

private:
    plat::ClockPort& clock_;
    bool open_ = false;
    std::string rx_;
    int64_t last_ms_ = -1;
};

// The same scan, kept apart from the program.
DialResult code_meaning(int code) {
    if (code == 1 || code == 5 || (code >= 9 && code <= 19)) return DialResult::CONNECT;
    if (code == 3 || code == 8) return DialResult::NO_ANSWER;
    if (code == 4) return DialResult::MODEM_ERROR;
    if (code == 6) return DialResult::NO_DIALTONE;
    if (code == 7) return DialResult::BUSY;
    return DialResult::NONE;
}

DialResult expected_word(const std::string& window, bool first_line_whole) {
    std::vector<DialResult> codes;
    size_t line_start = 0;
    bool whole = first_line_whole;
    for (size_t i = 0; i < window.size(); ++i) {
        const char c = window[i];
        if (c != '\r' && c != '\n') continue;
        const std::string line = window.substr(line_start, i - line_start);
        if (whole && c == '\r' && !line.empty() && line.size() <= 2 &&
            line.find_first_not_of("0123456789") == std::string::npos)
            codes.push_back(code_meaning(std::stoi(line)));
        line_start = i + 1;
        whole = true;
    }
    auto said = [&](DialResult r, std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (window.find(w) != std::string::npos) return true;
        return std::find(codes.begin(), codes.end(), r) != codes.end();
    };
    if (said(DialResult::BUSY, {"BUSY"})) return DialResult::BUSY;
    if (said(DialResult::NO_ANSWER, {"NO CARRIER", "NO ANSWER"})) return DialResult::NO_ANSWER;
    if (said(DialResult::NO_DIALTONE, {"NO DIALTONE", "NO DIAL TONE"})) return DialResult::NO_DIALTONE;
    if (said(DialResult::MODEM_ERROR, {"ERROR"})) return DialResult::MODEM_ERROR;
    if (said(DialResult::DELAYED, {"DELAYED"})) return DialResult::DELAYED;
    if (said(DialResult::BLACKLIST_FULL, {"BLACKLIST FULL"})) return DialResult::BLACKLIST_FULL;
    if (said(DialResult::BLACKLISTED, {"BLACKLISTED"})) return DialResult::BLACKLISTED;
    if (said(DialResult::CONNECT, {"CONNECT"})) return DialResult::CONNECT;
    return DialResult::NONE;
}

bool ends_the_call(DialResult r) {
    return r == DialResult::CONNECT || r == DialResult::MODEM_ERROR || r == DialResult::DELAYED ||
           r == DialResult::BLACKLIST_FULL || r == DialResult::BLACKLISTED;
}

std::vector<DialResult> g_seen;       // the results the program acted on
std::vector<int64_t> g_message_ms;    // when each redial message began
plat::headless::Headless* g_h = nullptr;
FeedSerial* g_serial = nullptr;

void check_buffer() {
    if (g_serial->any_read) FUZZ_CHECK(app::BUFF.size() <= app::BUFF_KEEP, std::to_string(app::BUFF.size()));
    FUZZ_CHECK(app::BUFF.size() <= 200, std::to_string(app::BUFF.size()));
}

app::Step observed(app::Step s) {
    check_buffer();
    return s;
}

app::Step on_message(DialResult r, app::Step (*real)()) {
    g_seen.push_back(r);
    g_message_ms.push_back(g_h->clock.monotonic_ms());
    return observed(real());
}

app::Step dial_1() { return observed(app::DIAL_1()); }
app::Step dial_2() { return on_message(DialResult::BUSY, app::DIAL_2); }
app::Step dial_3() { return on_message(DialResult::NO_ANSWER, app::DIAL_3); }
app::Step dial_4() { return on_message(DialResult::NO_DIALTONE, app::DIAL_4); }

app::Step redial() {
    // The message's pause is two seconds, cut short only by a key.
    const int64_t took = g_h->clock.monotonic_ms() - g_message_ms.back();
    FUZZ_CHECK(took >= 2000 && took <= 2200, "the redial pause took " + std::to_string(took) + " ms");
    const int before = app::TRY;
    const app::Step next = app::REDIAL();
    FUZZ_CHECK(next == app::Step::INITMODEM && app::TRY == before + 1, fuzz::path_text());
    return next;
}

// The modem's preparation and the dial are not what is looked at here: the
// next attempt goes straight to the result wait, as after the dial.
app::Step initmodem() { return app::Step::DIAL_1; }

app::Step connected() {
    g_seen.push_back(DialResult::CONNECT);
    return app::Step::END;
}

// A refusal ends the call with a message that the user must take note of;
// which refusal is the one its message names.
app::Step refused() {
    g_seen.push_back(app::find_result(app::BUFF, !app::BUFF_CUT));
    return app::Step::END;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    plat::headless::Headless h;
    g_h = &h;
    FeedSerial serial(h.clock);
    g_serial = &serial;
    h.use_serial(&serial);
    fuzz::reset_state();

    const int second_of_day = (data[0] | data[1] << 8 | (data[2] & 1) << 16) % 86400;
    h.clock.set(1993, 3, 5, second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60);
    h.clock.advance_ms(data[2] >> 1);

    std::vector<std::string> pieces;
    for (size_t i = 3; i < size;) {
        const size_t len = std::min<size_t>(data[i], size - i - 1);
        pieces.emplace_back(reinterpret_cast<const char*>(data + i + 1), len);
        i += 1 + len;
    }
    serial.pieces.assign(pieces.begin(), pieces.end());
    // Once the modem's output is all read, three seconds more (a pass, a
    // redial pause and a pass again) end the run; the waiter's own limit is
    // only a backstop.
    h.waiter.idle_limit_ms = static_cast<int64_t>(pieces.size()) * 2500 + 10000;
    int64_t drained_ms = -1;
    h.waiter.on_idle = [&] {
        if (!serial.drained()) return;
        const int64_t now = h.clock.monotonic_ms();
        if (drained_ms < 0) drained_ms = now;
        if (now - drained_ms > 3000) throw plat::headless::ScriptExhausted{};
    };

    fuzz::stand_ins_for_flow();
    app::register_dialing_steps();
    app::register_step(app::Step::DIAL_1, dial_1);
    app::register_step(app::Step::DIAL_2, dial_2);
    app::register_step(app::Step::DIAL_3, dial_3);
    app::register_step(app::Step::DIAL_4, dial_4);
    app::register_step(app::Step::REDIAL, redial);
    app::register_step(app::Step::INITMODEM, initmodem);
    app::register_step(app::Step::CONNECTED, connected);
    app::register_step(app::Step::DIAL_5, refused);
    for (app::Step s : {app::Step::INIT, app::Step::SCROLL, app::Step::BACK, app::Step::MENU})
        app::register_step(s, fuzz::stand_in_end);

    tk::console::color(31);
    tk::console::cls();
    app::TONE = "T";
    app::PH = "5551234";
    app::X = 20;
    app::set_trap(app::Trap::MENUERR);
    serial.open("COM1:2400,E,7");
    g_seen.clear();
    g_message_ms.clear();

    const fuzz::Outcome o = fuzz::run_from(app::Step::DIAL_1);
    const std::string seen = fuzz::path_text() + "\n" + o.screen;
    FUZZ_CHECK(!o.ended, "the toolkit reported misuse\n" + seen);
    FUZZ_CHECK(o.exhausted || (o.returned && !g_seen.empty() && ends_the_call(g_seen.back())), seen);
    if (o.exhausted) {
        // Waiting for more: only the result wait may be waiting.
        FUZZ_CHECK(!fuzz::path().empty() && fuzz::path().back() == app::Step::DIAL_1, seen);
        FUZZ_CHECK(serial.pieces.empty(), "the modem's output was not all read\n" + seen);
    }

    // The expected results, piece by piece, from the pieces the program read.
    std::vector<DialResult> want;
    std::string window(200, ' ');
    bool first_line_whole = true;
    for (size_t i = 0; i < serial.taken && i < pieces.size(); ++i) {
        window += pieces[i];
        if (window.size() > 100) {
            const char before = window[window.size() - 101];
            first_line_whole = before == '\r' || before == '\n';
            window.erase(0, window.size() - 100);
        }
        const DialResult r = expected_word(window, first_line_whole);
        if (r == DialResult::NONE) continue;
        want.push_back(r);
        if (ends_the_call(r)) break;
        window.clear();
        first_line_whole = true;
    }
    std::string got_text, want_text;
    for (DialResult r : g_seen) got_text += std::to_string(static_cast<int>(r)) + " ";
    for (DialResult r : want) want_text += std::to_string(static_cast<int>(r)) + " ";
    FUZZ_CHECK(g_seen == want, "results " + got_text + "expected " + want_text + "\n" + seen);
    fuzz::check_toolkit_sane(o);
    app::set_step_observer(nullptr);
    g_h = nullptr;
    g_serial = nullptr;
    return 0;
}
