// Reading the modem's replies to a dial: its result words, the numeric
// result codes of a modem that keeps V0, and its last line.
#include <string>
#include <vector>

#include "app/dialing/dialing.h"

namespace app {

namespace {

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// What a numeric result code stands for (V0): the codes every Hayes modem
// shares, and the CONNECT codes that carry a speed (5 is CONNECT 1200, 9 to
// 19 the faster ones).
DialResult numeric_result(int code) {
    switch (code) {
    case 1: case 5: return DialResult::CONNECT;
    case 3: case 8: return DialResult::NO_ANSWER;
    case 4: return DialResult::MODEM_ERROR;
    case 6: return DialResult::NO_DIALTONE;
    case 7: return DialResult::BUSY;
    default: return code >= 9 && code <= 19 ? DialResult::CONNECT : DialResult::NONE;   // 0 OK, 2 RING
    }
}

// Every numeric result code in buff: a line of one or two digits and
// nothing else, ended by CR. A line before the first line end counts only
// when it starts at a line start.
std::vector<DialResult> numeric_results(const std::string& buff, bool first_line_whole) {
    std::vector<DialResult> out;
    size_t start = 0;
    bool whole = first_line_whole;
    for (size_t i = 0; i < buff.size(); ++i) {
        if (!is_line_end(buff[i])) continue;
        const size_t len = i - start;
        if (whole && buff[i] == '\r' && len >= 1 && len <= 2) {
            bool digits = true;
            int code = 0;
            for (size_t k = start; k < i; ++k) {
                const char c = buff[k];
                if (c < '0' || c > '9') digits = false;
                code = code * 10 + (c - '0');
            }
            if (digits) out.push_back(numeric_result(code));
        }
        start = i + 1;
        whole = true;
    }
    return out;
}

}  // namespace

DialResult find_result(const std::string& buff, bool first_line_whole) {
    const std::vector<DialResult> numeric = numeric_results(buff, first_line_whole);
    auto has = [&](const char* word, DialResult r) {
        if (buff.find(word) != std::string::npos) return true;
        for (DialResult n : numeric)
            if (n == r) return true;
        return false;
    };
    if (has("BUSY", DialResult::BUSY)) return DialResult::BUSY;
    if (has("NO CARRIER", DialResult::NO_ANSWER) || has("NO ANSWER", DialResult::NO_ANSWER))
        return DialResult::NO_ANSWER;
    if (has("NO DIALTONE", DialResult::NO_DIALTONE) || has("NO DIAL TONE", DialResult::NO_DIALTONE))
        return DialResult::NO_DIALTONE;
    if (has("ERROR", DialResult::MODEM_ERROR)) return DialResult::MODEM_ERROR;
    if (has("DELAYED", DialResult::DELAYED)) return DialResult::DELAYED;
    if (has("BLACKLIST FULL", DialResult::BLACKLIST_FULL)) return DialResult::BLACKLIST_FULL;
    if (has("BLACKLISTED", DialResult::BLACKLISTED)) return DialResult::BLACKLISTED;
    if (has("CONNECT", DialResult::CONNECT)) return DialResult::CONNECT;
    return DialResult::NONE;
}

std::string last_line(const std::string& buff) {
    size_t end = buff.size();
    while (end > 0) {
        while (end > 0 && is_line_end(buff[end - 1])) --end;
        size_t start = end;
        while (start > 0 && !is_line_end(buff[start - 1])) --start;
        std::string line = buff.substr(start, end - start);
        if (line.find_first_not_of(' ') != std::string::npos) return line;
        end = start;
    }
    return {};
}

}  // namespace app
