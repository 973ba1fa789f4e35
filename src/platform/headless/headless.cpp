/*
 * Runs the program on scripted input and a clock that moves only when told to, by putting fakes
 * behind the ports of the shared Platform. Each wait advances the clock and lets the next script
 * entry arrive if its time or condition allows; when nothing arrives for longer than the idle
 * limit, the wait throws with the text of the last screen. The display keeps only the latest
 * screen, which the functions at the end turn into strings. Files are real ones, in a temporary
 * directory that lives as long as the Headless object.
 */
#include "platform/headless/headless.h"

#include "platform/headless/fake_modem.h"
#include "platform/cp437.h"
#include "text/unicode.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdlib.h>

namespace plat::headless {

// ---------------------------------------------------------------- clock

FakeClock::FakeClock() { set(2026, 12, 22, 10, 0, 0); }

// timegm here and gmtime_r in now both work in UTC, so the fields read back as they were set in
// any time zone. The monotonic time is left alone, and delays already running are not disturbed.
void FakeClock::set(int year, int month, int day, int hour, int minute, int second) {
    struct tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    epoch_ms_ = static_cast<int64_t>(timegm(&tm)) * 1000;
}

void FakeClock::advance_ms(int64_t ms) {
    epoch_ms_ += ms;
    mono_ms_ += ms;
}

LocalTime FakeClock::now() {
    time_t t = static_cast<time_t>(epoch_ms_ / 1000);
    struct tm tm {};
    gmtime_r(&t, &tm);
    return local_time_of(tm, static_cast<int>(epoch_ms_ % 1000));
}

// ---------------------------------------------------------------- display

void FakeDisplay::present(const CellBuffer& screen) {
    shown = screen;
    ++presents;
}

// ---------------------------------------------------------------- keyboard

void ScriptedInput::key(int code) {
    ScriptItem it;
    it.keys = {code};
    script_.push_back(std::move(it));
}

// One entry for each code, so a key arrives only after the one before it has been taken. burst
// puts its codes into a single entry, and they arrive together.
void ScriptedInput::keys(std::initializer_list<int> codes) {
    for (int c : codes) key(c);
}

void ScriptedInput::text(std::string_view s) {
    // UTF-8, where a byte that begins no sequence is a code page 437 character.
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            key(b);
            ++i;
        } else {
            key(keys::key_of_char(text::next_char(s, i)));
        }
    }
}

void ScriptedInput::burst(std::vector<int> codes) {
    ScriptItem it;
    it.keys = std::move(codes);
    script_.push_back(std::move(it));
}

// The delay runs from the arrival of the entry before it, not from this call.
void ScriptedInput::key_after_ms(int64_t delay_ms, int code) {
    ScriptItem it;
    it.keys = {code};
    it.after_ms = delay_ms;
    script_.push_back(std::move(it));
}

// The condition is tried only once the entry is at the head of the script, and again at each look
// until it holds, so it may be called many times.
void ScriptedInput::key_when(std::function<bool()> cond, int code) {
    ScriptItem it;
    it.keys = {code};
    it.when = std::move(cond);
    script_.push_back(std::move(it));
}

void ScriptedInput::click(int buttons) {
    ScriptItem it;
    it.kind = ScriptItem::Press;
    it.buttons = buttons;
    script_.push_back(std::move(it));
}

void ScriptedInput::click_at(int row, int col, int buttons) {
    // The move is queued first, because a press records the pointer's position at the moment it
    // arrives.
    point(row, col);
    click(buttons);
}

void ScriptedInput::point(int row, int col) {
    ScriptItem it;
    it.kind = ScriptItem::Point;
    it.row = row;
    it.col = col;
    script_.push_back(std::move(it));
}

void ScriptedInput::wheel(int turns) {
    ScriptItem it;
    it.kind = ScriptItem::Wheel;
    it.turns = turns;
    script_.push_back(std::move(it));
}

void ScriptedInput::call(std::function<void()> fn) {
    ScriptItem it;
    it.kind = ScriptItem::Call;
    it.call = std::move(fn);
    script_.push_back(std::move(it));
}

// Empty both for an empty script and for a head entry with no time of its own, such as one that
// waits for a condition; FakeWaiter::wait tells the two apart with script_empty.
std::optional<int64_t> ScriptedInput::next_due() const {
    if (script_.empty()) return std::nullopt;
    const ScriptItem& h = script_.front();
    if (h.due_ms) return h.due_ms;
    if (h.after_ms > 0) return last_arrival_ms_ + h.after_ms;
    return std::nullopt;
}

// Lets entries in until one has delivered something. Nothing new comes while a key, a held button
// or, with a mouse, a wheel turn is still to be taken, so the program meets the entries in script
// order.
void ScriptedInput::arrive() {
    // Wheel turns are taken one a look before what came after them arrives.
    while (buffer_.empty() && held_ == 0 && (pointer_.wheel == 0 || !mouse) && !script_.empty()) {
        ScriptItem& h = script_.front();
        // With the last arrival at 2000 and a delay of 500, the entry is due at 2500.
        if (h.after_ms > 0 && !h.due_ms) h.due_ms = last_arrival_ms_ + h.after_ms;
        if (h.due_ms && clock_.monotonic_ms() < *h.due_ms) return;
        if (h.when && !h.when()) return;
        // The entry is taken out of the script before it acts, so a called function may itself add
        // entries; h must not be used after the pop.
        ScriptItem it = std::move(h);
        script_.pop_front();
        last_arrival_ms_ = clock_.monotonic_ms();
        ++arrivals;
        switch (it.kind) {
        case ScriptItem::Keys:
            for (int k : it.keys) buffer_.push_back(k);
            // Only keys that arrive during an open wait are counted; begin_key_wait drops the
            // others.
            if (wait_open_) waited_ = buffer_.size();
            return;
        case ScriptItem::Press:
            held_ = it.buttons;
            held_seen_ = false;
            if (!wait_open_) stray_clicks_ = true;
            pointer_.press_row = pointer_.row;
            pointer_.press_col = pointer_.col;
            return;
        case ScriptItem::Point:
            // Stays set until mouse_pointer reports it, even if a later entry brings the pointer
            // back.
            if (it.row != pointer_.row || it.col != pointer_.col) pointer_.moved = true;
            pointer_.row = it.row;
            pointer_.col = it.col;
            return;
        case ScriptItem::Wheel:
            pointer_.wheel += it.turns;
            if (!wait_open_) stray_clicks_ = true;
            return;
        case ScriptItem::Call:
            if (it.call) it.call();
            break;   // and let the next entry arrive too
        }
    }
}

bool ScriptedInput::key_waiting() {
    arrive();
    return !buffer_.empty();
}

// Returns 0 when no key is there. The count of keys that begin_key_wait must keep goes down with
// each one taken.
int ScriptedInput::take_key() {
    arrive();
    if (buffer_.empty()) return 0;
    int k = buffer_.front();
    buffer_.pop_front();
    if (waited_ > 0) --waited_;
    return k;
}

void ScriptedInput::begin_key_wait() {
    // The counted keys are at the front, so cutting to that length keeps the rest of a burst that
    // arrived in a wait: of three such keys with one taken, two remain.
    buffer_.resize(waited_);   // what arrived while the program was busy
    // Clicks and wheel turns made while no wait was open are dropped like the keys.
    if (stray_clicks_) {
        held_ = 0;
        held_seen_ = false;
        pointer_.wheel = 0;
    }
    stray_clicks_ = false;
    wait_open_ = true;
}

// A press is seen by one look and is released at the next, which returns 0 and so lets the script
// go on.
int ScriptedInput::mouse_buttons() {
    if (!mouse) return 0;
    if (held_ == 0) arrive();
    if (held_ == 0) return 0;
    if (held_seen_) {   // seen once: now released
        held_ = 0;
        held_seen_ = false;
        return 0;
    }
    held_seen_ = true;
    return held_;
}

MousePointer ScriptedInput::mouse_pointer() {
    if (!mouse) return {};
    arrive();
    MousePointer p = pointer_;
    pointer_.moved = false;
    // A wheel value of 3 is reported as 1 and leaves 2; a value of -2 is reported as -1 and leaves
    // -1.
    p.wheel = pointer_.wheel < 0 ? -1 : pointer_.wheel > 0 ? 1 : 0;   // one turn a look
    pointer_.wheel -= p.wheel;
    return p;
}

// ---------------------------------------------------------------- waiter

void FakeWaiter::wait(int timeout_ms) {
    ++waits;
    // Noted before on_idle runs, so an arrival it causes counts as progress. Entries it adds to an
    // empty script are already considered in the due time below.
    const int64_t before = input_.arrivals;
    if (input_.script_empty() && on_idle) on_idle();
    // A wait without an end of its own lasts until the next arrival known in
    // advance; while the script waits for a condition, or nothing is due,
    // it goes in short fake steps.
    const int64_t now = clock_.monotonic_ms();
    std::optional<int64_t> due = input_.next_due();
    if (watch_serial) {
        // The cast gives null when there is no serial port or it is not the fake modem, and the
        // wait then goes by the script alone.
        if (auto* modem = dynamic_cast<FakeModem*>(platform().serial)) {
            std::optional<int64_t> bytes = modem->next_arrival_ms();
            if (bytes && (!due || *bytes < *due)) due = bytes;
        }
    }
    // Asks the script again instead of using due, which may by now be the modem's time and would
    // hide a pending condition.
    const bool condition_waits = !input_.script_empty() && !input_.next_due();
    // At least 1 ms, so that a loop of waits with a timeout of 0 still moves the clock.
    int64_t step = timeout_ms >= 0 ? std::max(1, timeout_ms) : UNTIL_INPUT_STEP_MS;
    if (due) {
        const int64_t left = std::max<int64_t>(1, *due - now);
        // With a timeout of 100 and an arrival 30 ms away the step is 30. Without a timeout an
        // arrival 5000 ms away is reached in one step, unless a condition waits, which has to be
        // tried again in between.
        step = (timeout_ms < 0 && !condition_waits) ? left : std::min(step, left);
    }
    clock_.advance_ms(step);
    waited_ms += step;
    input_.arrive();
    // Only script entries count as progress; bytes from the modem do not reset the idle time.
    if (input_.arrivals != before) {
        idle_ms_ = 0;
    } else {
        idle_ms_ += step;
        if (idle_ms_ > idle_limit_ms) throw ScriptExhausted{screen_text(display_.shown)};
    }
}

// ---------------------------------------------------------------- commands

bool FakeCommands::run(const std::string& program, const std::vector<std::string>& args,
                       std::string& reason) {
    std::string line = "run:" + program;
    for (const auto& a : args) line += " " + a;
    log.push_back(line);
    // The reason is written only on failure and is otherwise left as the caller had it.
    if (!run_ok) reason = run_reason;
    return run_ok;
}

// ---------------------------------------------------------------- all together

Headless::Headless() {
    // mkdtemp writes the name into its argument, so this has to be a writable array.
    char tmpl[] = "/tmp/telvix-test-XXXXXX";
    const char* d = mkdtemp(tmpl);
    dir = d ? d : "/tmp";
    files = std::make_unique<PosixFiles>(dir);
    Platform& p = platform();
    p.input = &input;
    p.display = &display;
    p.clock = &clock;
    p.waiter = &waiter;
    p.files = files.get();
    p.commands = &commands;
    p.serial = nullptr;
    // Throwing takes control back to the test, where a real exit would end the test process.
    p.end_program = [](int status) { throw ProgramEnded{status}; };
}

Headless::~Headless() {
    // The shared Platform points at members of this object, so it is reset before they go.
    platform() = Platform{};
    std::error_code ec;
    // The prefix test keeps the fallback directory /tmp from being deleted. Errors go into ec, as
    // an exception leaving a destructor would end the process.
    if (dir.rfind("/tmp/telvix-test-", 0) == 0) std::filesystem::remove_all(dir, ec);
}

void Headless::write_file(const std::string& name, std::string_view bytes) const {
    std::ofstream f(dir + "/" + name, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string; has_file tells the two cases apart.
std::string Headless::read_file(const std::string& name) const {
    std::ifstream f(dir + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool Headless::has_file(const std::string& name) const {
    return std::filesystem::exists(dir + "/" + name);
}

std::vector<std::string> Headless::list_dir() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename());
    // The directory is walked in no set order, so the names are sorted to give tests a stable
    // list.
    std::sort(out.begin(), out.end());
    return out;
}

// ---------------------------------------------------------------- reading the screen

std::string text_at(const CellBuffer& s, int row, int col, int len) {
    // One byte for each cell, so an offset in the string is an offset in the row. Columns count
    // from 1, and the text is shorter than len where the row ends first.
    std::string out;
    for (int c = col; c < col + len && c <= CellBuffer::COLS; ++c) {
        const char32_t ch = s.at(row, c).ch;
        const int b = ch < 0x80 ? static_cast<int>(ch) : unicode_to_cp437(ch);
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

std::string utf8_at(const CellBuffer& s, int row, int col, int len) {
    std::string out;
    for (int c = col; c < col + len && c <= CellBuffer::COLS; ++c) {
        const Cell& cell = s.at(row, c);
        // The character was already written from the cell to its left, so the result can hold
        // fewer characters than cells.
        if (cell.ch == RIGHT_HALF) continue;
        // Control codes come out as their pictures, such as the bullet for 7, and an empty cell of
        // 0 as a space.
        if (cell.ch < 0x20 || cell.ch == 0x7F) out += cp437_to_utf8(static_cast<uint8_t>(cell.ch));
        else text::append_utf8(out, cell.ch);
        if (cell.mark) text::append_utf8(out, cell.mark);
    }
    return out;
}

std::string row_utf8(const CellBuffer& s, int row) { return utf8_at(s, row, 1, CellBuffer::COLS); }

std::string row_text(const CellBuffer& s, int row) { return text_at(s, row, 1, CellBuffer::COLS); }

std::string screen_text(const CellBuffer& s) {
    std::string out;
    for (int r = 1; r <= CellBuffer::ROWS; ++r) {
        out += row_text(s, r);
        // Newlines stand between rows only, with none after the last.
        if (r < CellBuffer::ROWS) out += '\n';
    }
    return out;
}

}  // namespace plat::headless
