// The headless platform: the whole program runs inside a test with a fake
// display whose cells the test reads, a scripted keyboard and mouse, a fake
// clock that only moves when the program waits, and a temporary directory.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports.h"
#include "platform/posix/posix_files.h"

namespace plat::headless {

// Thrown by the fake waiter when the program keeps waiting with nothing left
// in the script: the test would otherwise wait for ever.
struct ScriptExhausted {
    std::string screen;   // the screen's text at that moment, for the failure message
};

class FakeClock : public ClockPort {
public:
    FakeClock();
    void set(int year, int month, int day, int hour, int minute, int second);
    void advance_ms(int64_t ms);
    LocalTime now() override;
    int64_t monotonic_ms() override { return mono_ms_; }

private:
    int64_t epoch_ms_ = 0;   // wall clock, ms since 1970 in UTC-as-local
    int64_t mono_ms_ = 1000000;
};

class FakeDisplay : public DisplayPort {
public:
    bool colour = true;
    CellBuffer shown;          // what the last present() showed
    int presents = 0;
    int bells = 0;
    bool suspended = false;
    int suspends = 0;
    bool was_shut_down = false;
    bool kept_text = false;

    bool has_colour() override { return colour; }
    void present(const CellBuffer& screen) override;
    void bell() override { ++bells; }
    void suspend() override { suspended = true; ++suspends; }
    void resume() override { suspended = false; }
    void shutdown(bool keep_text) override { was_shut_down = true; kept_text = keep_text; }
};

// One entry of the keyboard script. It arrives when the program looks at the
// keyboard (or waits) with nothing else pending, once its time has come and
// its condition holds. Keys that arrive inside the toolkit's key wait are
// kept until taken; keys that arrive elsewhere (in another wait of the
// program, which is busy then) are dropped when the next key wait begins,
// and so are a press and wheel turns that arrived there and were not seen.
struct ScriptItem {
    enum Kind { Keys, Press, Point, Wheel, Call } kind = Keys;
    std::vector<int> keys;           // Keys: arrive together
    int buttons = 0;                 // Press: held until the program has seen them once
    int row = 0, col = 0;            // Point: the cell the pointer goes to
    int turns = 0;                   // Wheel: negative up, positive down
    std::function<void()> call;      // Call: run by the script (e.g. to change a fake)
    int64_t after_ms = 0;            // arrives this long after the previous entry arrived
    std::optional<int64_t> due_ms;   // monotonic time before which it does not arrive
    std::function<bool()> when;      // condition that must hold for it to arrive
};

class ScriptedInput : public InputPort {
public:
    explicit ScriptedInput(FakeClock& clock) : clock_(clock), last_arrival_ms_(clock.monotonic_ms()) {}

    // Each call adds one script entry, in order.
    void key(int code);                          // one key
    void keys(std::initializer_list<int> codes); // one after the other, each its own entry
    void text(std::string_view s);               // each byte its own entry
    void burst(std::vector<int> codes);          // typed together: they arrive at one look
    void key_after_ms(int64_t delay_ms, int code);   // arrives delay_ms after the previous entry's arrival
    void key_when(std::function<bool()> cond, int code);
    void click(int buttons);                     // 1 left, 2 right; where the pointer is
    void click_at(int row, int col, int buttons = 1);   // the pointer goes there, then the click
    void point(int row, int col);                // the pointer moves to that cell
    void wheel(int turns);                       // negative up, positive down
    void call(std::function<void()> fn);
    void add(ScriptItem item) { script_.push_back(std::move(item)); }

    bool script_empty() const { return script_.empty() && buffer_.empty(); }
    size_t buffered() const { return buffer_.size(); }
    bool mouse = true;               // a mouse driver is present

    // InputPort
    bool key_waiting() override;
    int take_key() override;
    void begin_key_wait() override;
    void end_key_wait() override { wait_open_ = false; }
    bool mouse_present() override { return mouse; }
    int mouse_buttons() override;
    MousePointer mouse_pointer() override;

    // Next due time of the script's head, if it has one.
    std::optional<int64_t> next_due() const;
    void arrive();   // let the script's head arrive if it can

private:
    FakeClock& clock_;
    std::deque<ScriptItem> script_;
    std::deque<int> buffer_;
    size_t waited_ = 0;              // the first keys of buffer_ that arrived inside a key wait
    bool wait_open_ = false;
    int held_ = 0;
    bool held_seen_ = false;
    bool stray_clicks_ = false;      // a press or turn arrived outside a key wait
    MousePointer pointer_;
    int64_t last_arrival_ms_ = 0;

public:
    int64_t arrivals = 0;            // entries that have arrived so far
};

class FakeWaiter : public WaitPort {
public:
    FakeWaiter(FakeClock& clock, ScriptedInput& input, FakeDisplay& display)
        : clock_(clock), input_(input), display_(display) {}
    void wait(int timeout_ms) override;
    int64_t waited_ms = 0;    // fake time spent waiting
    int waits = 0;
    // Once the script is empty, this much fake time of waiting ends the test.
    int64_t idle_limit_ms = 6LL * 3600 * 1000;
    std::function<void()> on_idle;   // called at each wait while the script is empty
    // A wait without a timeout advances the clock to the next scripted
    // arrival, or by this much when nothing is due at a known time.
    static constexpr int64_t UNTIL_INPUT_STEP_MS = 40;

private:
    FakeClock& clock_;
    ScriptedInput& input_;
    FakeDisplay& display_;
    int64_t idle_ms_ = 0;
};

class FakeCommands : public CommandPort {
public:
    std::vector<std::string> log;   // "cls", "list:<text>", "pause:<prompt>", "run:<prog> <args>"
    bool run_ok = true;
    std::string run_reason = "not found";
    void clear_screen() override { log.push_back("cls"); }
    void list_text(std::string_view t) override { log.push_back("list:" + std::string(t)); }
    void pause(std::string_view p) override { log.push_back("pause:" + std::string(p)); }
    bool run(const std::string& program, const std::vector<std::string>& args,
             std::string& reason) override;
};

// Everything together, installed into plat::platform() for the test's life.
class Headless {
public:
    Headless();
    ~Headless();
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    FakeClock clock;
    FakeDisplay display;
    ScriptedInput input{clock};
    FakeWaiter waiter{clock, input, display};
    FakeCommands commands;
    std::string dir;                  // the temporary working directory
    std::unique_ptr<PosixFiles> files;

    void use_serial(SerialPort* s) { platform().serial = s; }
    void use_files(FilePort* f) { platform().files = f; }

    // Files in the working directory, as raw bytes.
    void write_file(const std::string& name, std::string_view bytes) const;
    std::string read_file(const std::string& name) const;
    bool has_file(const std::string& name) const;
    std::vector<std::string> list_dir() const;
};

// Screen reading helpers over any cell buffer (1-based rows and columns).
std::string row_text(const CellBuffer& s, int row);                 // 80 bytes, cp437 ('?' where it has none)
std::string text_at(const CellBuffer& s, int row, int col, int len);
// The same in UTF-8, the right halves of wide characters left out.
std::string row_utf8(const CellBuffer& s, int row);
std::string utf8_at(const CellBuffer& s, int row, int col, int len);
std::string screen_text(const CellBuffer& s);                       // 25 lines joined by '\n'

}  // namespace plat::headless
