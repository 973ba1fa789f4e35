/*
 * Simulates a modem driven by the caller's clock, with no timer or thread of its own. Bytes enter
 * through receive, which either collects a command line or, while online, sorts data from the
 * escape sequence. A dial command only stores a script word and a due time; the result comes out
 * of tick, so the caller must ask due_ms when to call it. Replies are returned as strings, while
 * the course of the call is recorded separately in events_.
 */
#include "modem.h"

#include <cctype>

namespace modemsim {

namespace {

constexpr size_t kMaxLine = 255;   // a longer command is thrown away

std::string upper(std::string_view s) {
    std::string out(s);
    // toupper is undefined for negative values other than EOF, so the char goes through unsigned
    // char first.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

bool known_word(const std::string& w) {
    for (const char* k : {"BUSY", "NO CARRIER", "NO ANSWER", "NO DIALTONE", "NO DIAL TONE", "ERROR", "DELAYED",
                          "BLACKLISTED", "BLACKLIST FULL", "CONNECT", "SILENT"})
        if (w == k) return true;
    // The prefix with its space is 8 characters, so at least one digit must follow: "CONNECT 2400"
    // passes, "CONNECT 2400/ARQ" does not.
    if (w.rfind("CONNECT ", 0) == 0 && w.size() > 8) {
        for (size_t i = 8; i < w.size(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(w[i]))) return false;
        return true;
    }
    return false;
}

// The numeric code of a result (V0); -1 for the words that have none shared
// by all modems, which go out as words then.
int numeric_code(const std::string& w) {
    if (w == "OK") return 0;
    if (w == "CONNECT 1200") return 5;
    if (w == "CONNECT 2400") return 10;
    if (w == "CONNECT 4800") return 11;
    if (w == "CONNECT 9600") return 12;
    // Must come after the exact speeds above, since it matches them too; a speed not listed, such
    // as "CONNECT 19200", gets 1 here.
    if (w.rfind("CONNECT", 0) == 0) return 1;
    if (w == "NO CARRIER") return 3;
    if (w == "ERROR") return 4;
    if (w == "NO DIALTONE" || w == "NO DIAL TONE") return 6;
    if (w == "BUSY") return 7;
    if (w == "NO ANSWER") return 8;
    return -1;
}

}  // namespace

// An empty text or a trailing comma yields an empty item, which fails with bad empty. On failure
// items keeps the words accepted before the bad one.
bool parse_script(std::string_view text, std::vector<std::string>& items, std::string& bad) {
    items.clear();
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        std::string item = upper(trim(text.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (!known_word(item)) {
            bad = item;
            return false;
        }
        items.push_back(item);
        if (comma == std::string_view::npos) return true;
        start = comma + 1;
    }
}

Modem::Modem(ModemConfig config) : config_(std::move(config)) { reset(); }

// Leaves the call, the script position and the dial count alone, so ATZ between dials does not
// start the script over.
void Modem::reset() {
    echo_ = config_.echo;
    quiet_ = false;
    verbose_ = true;
}

// BUSY becomes "\r\nBUSY\r\n" in words and "7\r" as a number. DELAYED has no number, so in numeric
// mode it goes out as "DELAYED\r\n".
std::string Modem::result(const std::string& word) const {
    if (quiet_ || config_.mute) return {};
    const bool words = verbose_ && !config_.numeric;
    const int code = numeric_code(word);
    if (words) return "\r\n" + word + "\r\n";
    if (code < 0) return word + "\r\n";
    return std::to_string(code) + "\r";
}

// Returns the earlier of the two deadlines; -1 means unset in both fields and must not win the
// comparison.
int64_t Modem::due_ms() const {
    if (escape_ms_ >= 0) {
        const int64_t t = escape_ms_ + config_.guard_ms;
        return due_ms_ < 0 || t < due_ms_ ? t : due_ms_;
    }
    return due_ms_;
}

std::string Modem::next_script_item() {
    const auto& s = config_.script;
    if (s.empty()) return "SILENT";
    if (script_pos_ < s.size()) return s[script_pos_++];
    switch (config_.script_end) {
        case ScriptEnd::RepeatLast: return s.back();
        // The first item is handed out right here, so the next dial continues at index 1. With a
        // single item that index is already past the end, and the same word comes again.
        case ScriptEnd::Restart: script_pos_ = 1; return s.front();
        case ScriptEnd::Silent: return "SILENT";
    }
    return "SILENT";
}

void Modem::line_dropped() {
    dialing_ = false;
    due_ms_ = -1;
    pending_.clear();
    line_.clear();
    if (in_call_) events_.push_back("on-hook");
    in_call_ = online_ = false;
    pluses_ = 0;
    escape_ms_ = -1;
    data_.clear();
}

// A byte while online: data, unless it is part of an escape sequence. The
// first "+" must follow a guard time of silence, the next come within it.
void Modem::online_byte(char c, int64_t now_ms) {
    const bool quiet_before = now_ms - last_rx_ms_ >= config_.guard_ms;
    if (c == '+' && pluses_ < 3 && (pluses_ == 0 ? quiet_before : !quiet_before)) {
        // Plus signs are only counted, not stored, until it is clear whether they belong to an
        // escape.
        if (++pluses_ == 3) escape_ms_ = now_ms;
    } else {
        // The sequence is broken, so the held plus signs are given back as data ahead of this
        // byte: "+", "+", "a" becomes "++a".
        data_.append(pluses_, '+');
        data_ += c;
        pluses_ = 0;
        escape_ms_ = -1;
    }
    last_rx_ms_ = now_ms;
}

std::string Modem::receive(std::string_view bytes, int64_t now_ms) {
    std::string out;
    if (config_.mute) return out;
    for (char c : bytes) {
        if (online_) {
            online_byte(c, now_ms);
            continue;
        }
        last_rx_ms_ = now_ms;
        // While a call is being set up nothing is echoed.
        if (echo_ && !dialing_) out += c;
        if (c == '\r') {
            std::string line = trim(line_);
            line_.clear();
            // The command may change online_, so the state is tested afresh for each byte and
            // whatever follows ATO in the same buffer is data.
            if (!line.empty()) out += command(line, now_ms);
            // ATO: what follows is data again.
            if (online_) continue;
        } else if (c == '\b' || c == 127) {
            if (!line_.empty()) line_.pop_back();
        } else if (c != '\n') {
            if (line_.size() < kMaxLine) line_ += c;
            else line_.clear();
        }
    }
    // Data is reported once per call, not per byte; plus signs still held back are left for a
    // later call.
    if (!data_.empty()) events_.push_back("data " + data_);
    data_.clear();
    return out;
}

std::string Modem::command(const std::string& line, int64_t now_ms) {
    log_.push_back(line);
    // A command line ends a call in progress, as on a real modem.
    if (dialing_) {
        // Done before the AT check, so any non-empty line cancels the dial. Its result is never
        // sent, and its script word stays used up.
        dialing_ = false;
        due_ms_ = -1;
        pending_.clear();
    }
    std::string u = upper(line);
    if (u.size() < 2 || u.compare(0, 2, "AT") != 0) return {};   // not for the modem
    size_t i = 2;
    auto digits = [&]() {
        int v = 0;
        bool any = false;
        while (i < u.size() && std::isdigit(static_cast<unsigned char>(u[i]))) {
            v = v * 10 + (u[i++] - '0');
            // Clamping at every step keeps v from overflowing however many digits come. A missing
            // number counts as 0, so ATE means ATE0.
            if (v > 999) v = 999;
            any = true;
        }
        return any ? v : 0;
    };
    while (i < u.size()) {
        char c = u[i++];
        if (c == ' ') continue;
        switch (c) {
            case 'D': {
                ++dials_;
                events_.push_back("dial");
                std::string word = next_script_item();
                dialing_ = true;
                if (word == "SILENT") {
                    due_ms_ = -1;   // the call goes on until a command ends it
                    pending_.clear();
                } else {
                    // A negative delay counts as none, and the result is then due at the next
                    // tick.
                    due_ms_ = now_ms + (config_.delay_ms < 0 ? 0 : config_.delay_ms);
                    pending_ = word;
                }
                return {};   // the rest of the line is the number
            }
            case 'Z':
                digits();
                reset();
                break;
            case 'H':
                // digits() stands first so that the number is consumed even with no call to end.
                if (digits() == 0 && in_call_) {
                    in_call_ = false;
                    events_.push_back("on-hook");
                }
                break;
            case 'O':
                digits();
                if (in_call_) {
                    online_ = true;
                    events_.push_back("online");
                    return result("CONNECT");
                }
                return result("NO CARRIER");
            case 'E': echo_ = digits() != 0; break;
            case 'Q': quiet_ = digits() != 0; break;
            case 'V': verbose_ = digits() != 0; break;
            case 'S': {
                // Registers are parsed but not kept: for S12=50 both numbers are read and dropped.
                digits();
                while (i < u.size() && u[i] == ' ') ++i;
                if (i < u.size() && u[i] == '=') {
                    ++i;
                    digits();
                } else if (i < u.size() && u[i] == '?') {
                    ++i;
                } else {
                    return result("ERROR");
                }
                break;
            }
            case '&':
                if (i >= u.size() || !std::isalpha(static_cast<unsigned char>(u[i]))) return result("ERROR");
                ++i;
                digits();
                break;
            default:
                if (!std::isalpha(static_cast<unsigned char>(c))) return result("ERROR");
                digits();   // H0, M1, X4, L2 and the like: accepted as they are
                break;
        }
    }
    // Formatted after the whole line has taken effect, so ATV0 is itself answered with "0\r" and
    // ATQ1 with nothing.
    return result("OK");
}

std::string Modem::tick(int64_t now_ms) {
    if (escape_ms_ >= 0 && now_ms >= escape_ms_ + config_.guard_ms) {
        // The guard time after the escape sequence has passed in silence.
        if (!data_.empty()) events_.push_back("data " + data_);
        data_.clear();
        escape_ms_ = -1;
        // The three plus signs are dropped here without reaching data_. in_call_ stays set, which
        // lets ATO go back online.
        pluses_ = 0;
        online_ = false;
        events_.push_back("command state");
        return result("OK");
    }
    if (due_ms_ < 0 || now_ms < due_ms_) return {};
    std::string word = pending_;
    due_ms_ = -1;
    pending_.clear();
    dialing_ = false;
    events_.push_back("result " + word);
    if (word.rfind("CONNECT", 0) == 0) {
        in_call_ = online_ = true;
        pluses_ = 0;
        // Makes the guard time count from the connection: with 1000 ms and a connect at 5000, a
        // "+" before 6000 is data.
        last_rx_ms_ = now_ms;
        events_.push_back("online");
    }
    return result(word);
}

}  // namespace modemsim
