/*
 * Plays a modem in memory, with the given clock deciding when its answers come. Everything it will
 * send is queued with an absolute due time, and available and read first move what is due into the
 * receive queue. Bytes written are collected into a command line up to its CR or, once a CONNECT
 * has been delivered, taken as data or as part of an escape sequence. The line has to be open for
 * reading and writing, and opening or closing it empties the queue of bytes on their way, but not
 * the scripted dial replies.
 */
#include "platform/headless/fake_modem.h"

#include <algorithm>
#include <cstdlib>

namespace plat::headless {

namespace {

// The speeds the channel accepts.
bool speed_ok(int speed) {
    static const int speeds[] = {75, 110, 150, 300, 600, 1200, 1800, 2400, 4800, 9600, 19200};
    return std::find(std::begin(speeds), std::end(speeds), speed) != std::end(speeds);
}

}  // namespace

void FakeModem::on_dial(const std::string& word, int64_t after_ms) {
    // Silence is queued as a reply without pieces, so it uses up one dial like any other reply.
    if (word.empty()) {
        dial_replies_.push_back({});
    } else {
        dial_replies_.push_back({{after_ms, "\r\n" + word + "\r\n"}});
    }
}

void FakeModem::on_dial_pieces(Reply pieces) { dial_replies_.push_back(std::move(pieces)); }

// The due time is fixed here, from the current clock. Bytes queued before open are lost, because
// open clears the queue.
void FakeModem::arrive(const std::string& bytes, int64_t after_ms) {
    pending_.push_back({clock_.monotonic_ms() + after_ms, bytes});
}

size_t FakeModem::dials() const {
    return static_cast<size_t>(std::count_if(commands.begin(), commands.end(), [](const std::string& c) {
        return c.rfind("ATD", 0) == 0;
    }));
}

void FakeModem::open(const std::string& description) {
    // Opening an open line first closes it, and that counts as a close. The description is
    // recorded before the checks, so refused opens are in the list too.
    if (open_) close();
    opens.push_back(description);
    // "COMn:speed,E,7"
    if (description.size() < 5 || description.rfind("COM", 0) != 0 ||
        (description[3] != '1' && description[3] != '2') || description[4] != ':') {
        throw Failure("no serial device for " + description);
    }
    // atoi stops at the comma, so "COM1:2400,E,7" gives 2400. Without digits it gives 0, which
    // speed_ok refuses.
    int speed = std::atoi(description.c_str() + 5);
    if (!speed_ok(speed)) throw Failure("line speed not accepted: " + description);
    if (!dsr) throw Failure("the modem does not raise DSR");
    open_ = true;
    hung_up_ = false;
    online = in_call_ = false;
    pluses_ = 0;
    escape_ms_ = -1;
    line_.clear();
    rx_.clear();
    pending_.clear();
}

// Completes an escape whose silence has lasted long enough. With the third "+" at 3000, a call at
// 5000 still dates the OK 4000, the moment the guard time ended.
void FakeModem::end_escape(int64_t now) {
    if (escape_ms_ < 0 || now < escape_ms_ + GUARD_MS) return;
    pending_.push_back({escape_ms_ + GUARD_MS, "\r\nOK\r\n"});
    escape_ms_ = -1;
    pluses_ = 0;
    online = false;
    ++escapes;
}

// A byte while online: data, unless it is part of an escape sequence, whose
// first "+" follows a guard time of silence and the others come within it.
void FakeModem::online_byte(char c, int64_t now) {
    // All bytes of one write carry the same time, so "+++" sent at once after a second of silence
    // passes: the first "+" sees the gap, the other two see none.
    const bool quiet_before = now - last_byte_ms_ >= GUARD_MS;
    if (c == '+' && pluses_ < 3 && (pluses_ == 0 ? quiet_before : !quiet_before)) {
        if (++pluses_ == 3) escape_ms_ = now;
        return;
    }
    // The sequence is broken, so the "+" held back so far were data and go in ahead of this byte.
    // A fourth "+" also ends up here and cancels the escape.
    data.append(static_cast<size_t>(pluses_), '+');
    data.push_back(c);
    pluses_ = 0;
    escape_ms_ = -1;
}

void FakeModem::write(std::string_view bytes) {
    if (!open_) throw Failure("write on a closed line");
    if (hung_up_ || !dsr) throw Failure("DSR dropped");
    const int64_t now = clock_.monotonic_ms();
    // This comes before the bytes are looked at, so the first command after a completed escape is
    // not mistaken for data.
    end_escape(now);
    for (char c : bytes) {
        written.push_back(c);
        if (online) {
            online_byte(c, now);
            last_byte_ms_ = now;
            continue;
        }
        last_byte_ms_ = now;
        // Echoed before the command runs, so the echo of the CR is queued ahead of a reply due at
        // the same time.
        if (echo) arrive(std::string(1, c));
        if (c == '\r') {
            command(line_);
            line_.clear();
        } else {
            line_.push_back(c);
        }
    }
}

void FakeModem::command(const std::string& line) {
    if (line.empty()) return;   // a bare CR
    commands.push_back(line);
    command_ms.push_back(clock_.monotonic_ms());
    if (line.rfind("ATD", 0) == 0) {
        if (dial_replies_.empty()) return;   // nothing scripted: silence
        Reply r = std::move(dial_replies_.front());
        dial_replies_.pop_front();
        // Each delay counts from the dial, not from the piece before it.
        for (auto& p : r) arrive(p.bytes, p.after_ms);
        return;
    }
    if (in_call_ && line.rfind("ATH0", 0) == 0) {
        in_call_ = false;
        ++calls_ended;
    }
    if (answer_ok && line.rfind("AT", 0) == 0) arrive("\r\nOK\r\n", ok_after_ms);
}

std::optional<int64_t> FakeModem::next_arrival_ms() const {
    if (!open_) return std::nullopt;
    std::optional<int64_t> first;
    // The OK of a standing escape is not in the queue yet, so its time is worked out here.
    if (escape_ms_ >= 0) first = escape_ms_ + GUARD_MS;   // its OK
    for (const Pending& p : pending_)
        if (!first || p.at_ms < *first) first = p.at_ms;
    return first;
}

void FakeModem::deliver() {
    int64_t now = clock_.monotonic_ms();
    end_escape(now);
    // The stable sort keeps pieces due at the same moment in the order they were queued.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Pending& a, const Pending& b) { return a.at_ms < b.at_ms; });
    size_t n = 0;
    while (n < pending_.size() && pending_[n].at_ms <= now) {
        rx_ += pending_[n].bytes;
        // The word must lie whole within one piece to put the modem online.
        if (!in_call_ && pending_[n].bytes.find("CONNECT") != std::string::npos) {
            in_call_ = online = true;
            last_byte_ms_ = pending_[n].at_ms;
        }
        ++n;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
}

int FakeModem::available() {
    if (!open_) throw Failure("byte count on a closed line");
    if (hung_up_) throw Failure("the line has hung up");
    deliver();
    return static_cast<int>(rx_.size());
}

std::string FakeModem::read(int count) {
    if (!open_) throw Failure("read on a closed line");
    deliver();
    // A negative count becomes 0 before the cast, which would otherwise make it a huge number.
    size_t n = std::min(rx_.size(), static_cast<size_t>(std::max(0, count)));
    std::string out = rx_.substr(0, n);
    rx_.erase(0, n);
    return out;
}

void FakeModem::close() {
    if (!open_) return;
    open_ = false;
    ++closes;
    closed_after.push_back(written.size());
    close_ms.push_back(clock_.monotonic_ms());
    line_.clear();
    rx_.clear();
    pending_.clear();
}

}  // namespace plat::headless
