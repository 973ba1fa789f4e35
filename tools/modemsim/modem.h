// A Hayes modem as far as a dialer sees it: it echoes what it is sent, answers
// AT commands with OK, and answers each dial command, after a delay, with the
// next result word of a script. After CONNECT it is online: what it is sent
// is data for the other side, until the escape sequence "+++" with a guard
// time of a second's silence before and after it brings it back to its
// command state (OK), where ATH0 ends the call and ATO goes online again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace modemsim {

enum class ScriptEnd { RepeatLast, Restart, Silent };

struct ModemConfig {
    bool echo = true;                        // echo at reset (ATZ); E0/E1 change it
    std::vector<std::string> script{"BUSY", "CONNECT"};   // "SILENT" gives no reply
    ScriptEnd script_end = ScriptEnd::RepeatLast;
    int delay_ms = 1500;                     // from the dial command to its result
    bool mute = false;                       // says nothing at all, as a modem that is not there
    int guard_ms = 1000;                     // the escape sequence's guard time (S12=50)
    bool numeric = false;                    // numeric result codes whatever ATV says
};

// Splits "BUSY, no carrier,CONNECT" into its items, upper case. Returns false
// with the offending item in bad when one is not a result word the modem
// knows: BUSY, NO CARRIER, NO ANSWER, NO DIALTONE, NO DIAL TONE, ERROR,
// DELAYED, BLACKLISTED, BLACKLIST FULL, CONNECT (optionally with a speed,
// "CONNECT 2400"), SILENT.
bool parse_script(std::string_view text, std::vector<std::string>& items, std::string& bad);

class Modem {
public:
    explicit Modem(ModemConfig config);

    // Bytes from the line at time now_ms; returns the bytes to send back at
    // once (echo, OK, ERROR).
    std::string receive(std::string_view bytes, int64_t now_ms);
    // The time the pending dial result (or the end of an escape's guard
    // time) is due, or -1 when none is pending.
    int64_t due_ms() const;
    // The dial result if its time has come, else nothing.
    std::string tick(int64_t now_ms);
    // The other side has let go of the line (closed it, dropped DTR): a call
    // in progress ends unreported and a half-typed command is forgotten.
    void line_dropped();

    int dials() const { return dials_; }           // dial commands received so far
    const std::vector<std::string>& log() const { return log_; }   // commands, for --verbose
    void clear_log() { log_.clear(); }
    // What became of the call since the last clear, a line each: "dial",
    // "result WORD", "online", "data BYTES" (sent while online),
    // "command state", "on-hook".
    const std::vector<std::string>& events() const { return events_; }
    void clear_events() { events_.clear(); }
    bool online() const { return online_; }

private:
    std::string command(const std::string& line, int64_t now_ms);
    std::string result(const std::string& word) const;
    std::string next_script_item();
    void reset();
    void online_byte(char c, int64_t now_ms);

    ModemConfig config_;
    bool echo_ = true;
    bool quiet_ = false;
    bool verbose_ = true;
    std::string line_;
    bool dialing_ = false;
    int64_t due_ms_ = -1;
    std::string pending_;
    size_t script_pos_ = 0;
    int dials_ = 0;
    std::vector<std::string> log_;
    std::vector<std::string> events_;
    bool in_call_ = false;       // connected, online or not, until ATH or the line drops
    bool online_ = false;
    int64_t last_rx_ms_ = -1000000;   // when the last byte came
    int pluses_ = 0;             // "+" of an escape sequence so far
    int64_t escape_ms_ = -1;     // when its third "+" came, -1 when none stands
    std::string data_;           // bytes received online, for the events
};

}  // namespace modemsim
