#include "platform/terminal/key_decoder.h"

#include <cstdlib>
#include <vector>

#include "platform/ports.h"
#include "text/unicode.h"

namespace plat::term {
namespace {

constexpr char ESC = '\x1b';
constexpr size_t MAX_SEQUENCE = 32;   // longer "sequences" are noise

// Keys without a character: their scan codes plain (and with Shift, which
// gives the same code for these on a PC except the function keys), with
// Ctrl and with Alt.
enum Named { UP, DOWN, LEFT, RIGHT, HOME, END, PGUP, PGDN, INS, DEL,
             F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, NONE };

struct Scan { int plain, shift, ctrl, alt; };
constexpr Scan SCANS[] = {
    {72, 72, 141, 152},  {80, 80, 145, 160},  {75, 75, 115, 155},  {77, 77, 116, 157},
    {71, 71, 119, 151},  {79, 79, 117, 159},  {73, 73, 132, 153},  {81, 81, 118, 161},
    {82, 82, 146, 162},  {83, 83, 147, 163},
    {59, 84, 94, 104},   {60, 85, 95, 105},   {61, 86, 96, 106},   {62, 87, 97, 107},
    {63, 88, 98, 108},   {64, 89, 99, 109},   {65, 90, 100, 110},  {66, 91, 101, 111},
    {67, 92, 102, 112},  {68, 93, 103, 113},  {133, 135, 137, 139}, {134, 136, 138, 140},
};

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
int named_key(Named k, int modifier) {
    if (k == NONE) return 0;
    const Scan& s = SCANS[k];
    int m = modifier > 1 ? modifier - 1 : 0;
    int code = (m & 4) ? s.ctrl : (m & (2 | 8)) ? s.alt : (m & 1) ? s.shift : s.plain;
    return code * 256;
}

Named letter_key(char final) {
    switch (final) {
    case 'A': return UP;
    case 'B': return DOWN;
    case 'C': return RIGHT;
    case 'D': return LEFT;
    case 'H': return HOME;
    case 'F': return END;
    case 'P': return F1;
    case 'Q': return F2;
    case 'R': return F3;
    case 'S': return F4;
    default: return NONE;
    }
}

Named tilde_key(int n) {
    switch (n) {
    case 1: case 7: return HOME;
    case 2: return INS;
    case 3: return DEL;
    case 4: case 8: return END;
    case 5: return PGUP;
    case 6: return PGDN;
    case 11: return F1;
    case 12: return F2;
    case 13: return F3;
    case 14: return F4;
    case 15: return F5;
    case 17: return F6;
    case 18: return F7;
    case 19: return F8;
    case 20: return F9;
    case 21: return F10;
    case 23: return F11;
    case 24: return F12;
    default: return NONE;
    }
}

std::vector<int> numbers(std::string_view params) {
    std::vector<int> out;
    int cur = -1;
    for (char c : params) {
        if (c >= '0' && c <= '9') {
            cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
            if (cur > 100000) cur = 100000;
        } else if (c == ';' || c == ':') {
            out.push_back(cur);
            cur = -1;
        }
    }
    out.push_back(cur);
    return out;
}

int param(const std::vector<int>& p, size_t i, int dflt) {
    return i < p.size() && p[i] >= 0 ? p[i] : dflt;
}

}  // namespace

int alt_key(int ch) {
    // Scan codes of the letter rows of the PC keyboard.
    static constexpr int LETTERS[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (ch >= 'a' && ch <= 'z') return LETTERS[ch - 'a'] * 256;
    if (ch >= 'A' && ch <= 'Z') return LETTERS[ch - 'A'] * 256;
    if (ch >= '1' && ch <= '9') return (120 + ch - '1') * 256;
    switch (ch) {
    case '0': return 129 * 256;
    case '-': return 130 * 256;
    case '=': return 131 * 256;
    case '[': return 26 * 256;
    case ']': return 27 * 256;
    case ';': return 39 * 256;
    case '\'': return 40 * 256;
    case '`': return 41 * 256;
    case '\\': return 43 * 256;
    case ',': return 51 * 256;
    case '.': return 52 * 256;
    case '/': return 53 * 256;
    case '\r': return 28 * 256;
    case '\t': return 165 * 256;
    case 8: case 127: return 14 * 256;
    default: return 0;
    }
}

KeyDecoder::KeyDecoder() = default;

void KeyDecoder::set_single_byte_charset(const std::array<int, 128>& high) {
    single_byte_ = true;
    high_ = high;
}

void KeyDecoder::add_sequence(std::string seq, int key) {
    if (seq.size() < 2 || seq[0] != ESC || seq.size() > MAX_SEQUENCE || key == 0) return;
    extra_[std::move(seq)] = key;
}

void KeyDecoder::feed(std::string_view bytes) { buf_.append(bytes); }

bool KeyDecoder::next(InputEvent& ev, bool flush_incomplete) {
    // A terminal in bracketed-paste mode puts pasted text between these two.
    static constexpr std::string_view PASTE_START = "\x1b[200~";
    static constexpr std::string_view PASTE_END = "\x1b[201~";
    while (!buf_.empty()) {
        size_t used = 0;
        ev = InputEvent{};
        if (std::string_view(buf_).starts_with(PASTE_START) || std::string_view(buf_).starts_with(PASTE_END)) {
            pasting_ = buf_[4] == '0';
            buf_.erase(0, PASTE_START.size());
            continue;
        }
        Result r = decode(ev, used);
        if (r == NeedMore) {
            if (!flush_incomplete) return false;
            // The rest is not coming: what is there stands for itself.
            std::string rest;
            rest.swap(buf_);
            if (rest == "\x1b") { ev.key = 27; return true; }
            if (rest == "\x1b[" || rest == "\x1bO") { ev.key = alt_key(rest[1]); return true; }
            if (rest.size() == 2 && rest[0] == ESC) {   // ESC and the start of a UTF-8 character
                ev.key = 27;
                return true;
            }
            continue;   // a cut-off sequence or character: dropped
        }
        buf_.erase(0, used);
        if (r == Done) {
            ev.pasted = pasting_ && ev.kind == InputEvent::Key;
            return true;
        }
    }
    return false;
}

KeyDecoder::Result KeyDecoder::decode(InputEvent& ev, size_t& used) const {
    auto b = static_cast<uint8_t>(buf_[0]);
    if (b == 0x1b) return decode_escape(ev, used);
    if (b >= 0x80 && single_byte_) {
        used = 1;
        // Only printable characters: the control codes of the upper half are not typed.
        const int c = high_[b - 0x80];
        if (c < 0xA0 || !text::printable(static_cast<char32_t>(c))) return Skip;
        ev.key = plat::keys::key_of_char(static_cast<char32_t>(c));
        return Done;
    }
    if (b >= 0x80) return decode_utf8(ev, used);
    used = 1;
    ev.key = b == 127 ? 8 : b == 0 ? 3 * 256 : b;   // DEL is the Backspace key; NUL is Ctrl-2
    return Done;
}

KeyDecoder::Result KeyDecoder::decode_escape(InputEvent& ev, size_t& used) const {
    // The terminal's own definitions first.
    bool prefix_of_extra = false;
    size_t best = 0;
    int best_key = 0;
    for (const auto& [seq, key] : extra_) {
        if (buf_.size() >= seq.size()) {
            if (buf_.compare(0, seq.size(), seq) == 0 && seq.size() > best) {
                best = seq.size();
                best_key = key;
            }
        } else if (seq.compare(0, buf_.size(), buf_) == 0) {
            prefix_of_extra = true;
        }
    }
    if (prefix_of_extra) return NeedMore;
    if (best > 0) {
        used = best;
        ev.key = best_key;
        return Done;
    }
    if (buf_.size() < 2) return NeedMore;
    const char c = buf_[1];
    if (c == '[') return decode_csi(ev, used);
    if (c == 'O') {
        // SS3: ESC O [modifier digits] final
        size_t i = 2;
        int mod = 0;
        while (i < buf_.size() && buf_[i] >= '0' && buf_[i] <= '9' && i < 6) mod = mod * 10 + (buf_[i++] - '0');
        if (i >= buf_.size()) return NeedMore;
        const char f = buf_[i];
        used = i + 1;
        if (Named k = letter_key(f); k != NONE) { ev.key = named_key(k, mod); return Done; }
        if (f == 'M') { ev.key = 13; return Done; }   // keypad ENTER
        if (f >= 'j' && f <= 'y') { ev.key = "*+,-./0123456789"[f - 'j']; return Done; }   // keypad
        if (f == 'X') { ev.key = '='; return Done; }
        return Skip;
    }
    if (int k = alt_key(static_cast<uint8_t>(c)); k != 0) {
        used = 2;
        ev.key = k;
        return Done;
    }
    // ESC before anything else is ESC on its own; the rest is decoded anew.
    used = 1;
    ev.key = 27;
    return Done;
}

KeyDecoder::Result KeyDecoder::decode_csi(InputEvent& ev, size_t& used) const {
    if (buf_.size() < 3) return NeedMore;
    // Linux console F1-F5: ESC [ [ A-E
    if (buf_[2] == '[') {
        if (buf_.size() < 4) return NeedMore;
        used = 4;
        char f = buf_[3];
        if (f >= 'A' && f <= 'E') { ev.key = named_key(static_cast<Named>(F1 + (f - 'A')), 1); return Done; }
        return Skip;
    }
    // The old X10 mouse report: ESC [ M and three bytes of button, column, row + 32.
    if (buf_[2] == 'M') {
        if (buf_.size() < 6) return NeedMore;
        used = 6;
        int b = static_cast<uint8_t>(buf_[3]) - 32;
        ev.kind = InputEvent::Mouse;
        ev.mouse.motion = (b & 32) != 0;
        ev.mouse.wheel = (b & 64) != 0;
        ev.mouse.button = b & 3;
        ev.mouse.release = !ev.mouse.wheel && !ev.mouse.motion && (b & 3) == 3;
        ev.mouse.col = static_cast<uint8_t>(buf_[4]) - 32;
        ev.mouse.row = static_cast<uint8_t>(buf_[5]) - 32;
        return Done;
    }
    // Parameters 0x30-0x3F, intermediates 0x20-0x2F, then the final byte.
    size_t i = 2;
    while (i < buf_.size()) {
        auto ch = static_cast<uint8_t>(buf_[i]);
        if (ch >= 0x40 && ch <= 0x7E) break;
        if (ch < 0x20 || ch > 0x3F || i >= MAX_SEQUENCE) {
            used = i;   // broken off: drop what came so far
            return Skip;
        }
        ++i;
    }
    if (i >= buf_.size()) return NeedMore;
    used = i + 1;
    const char f = buf_[i];
    std::string_view params(buf_.data() + 2, i - 2);
    if (!params.empty() && params[0] == '<') {
        // SGR mouse: ESC [ < button ; column ; row M (press, motion) or m (release)
        if (f != 'M' && f != 'm') return Skip;
        auto p = numbers(params.substr(1));
        if (p.size() < 3) return Skip;
        int b = param(p, 0, 0);
        ev.kind = InputEvent::Mouse;
        ev.mouse.button = b & 3;
        ev.mouse.motion = (b & 32) != 0;
        ev.mouse.wheel = (b & 64) != 0;
        ev.mouse.release = f == 'm';
        ev.mouse.col = param(p, 1, 1);
        ev.mouse.row = param(p, 2, 1);
        return Done;
    }
    if (!params.empty() && (params[0] < '0' || params[0] > ';')) return Skip;   // private replies
    auto p = numbers(params);
    if (f == '~') {
        ev.key = named_key(tilde_key(param(p, 0, 0)), param(p, 1, 1));
        return ev.key ? Done : Skip;
    }
    if (f == 'Z') { ev.key = 15 * 256; return Done; }   // Shift-TAB
    if (Named k = letter_key(f); k != NONE) {
        ev.key = named_key(k, param(p, 1, 1));
        return Done;
    }
    return Skip;
}

KeyDecoder::Result KeyDecoder::decode_utf8(InputEvent& ev, size_t& used) const {
    auto b = static_cast<uint8_t>(buf_[0]);
    size_t len = (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0) { used = 1; return Skip; }
    size_t have = std::min(len, buf_.size());
    for (size_t k = 1; k < have; ++k) {
        if ((static_cast<uint8_t>(buf_[k]) & 0xC0) != 0x80) { used = k; return Skip; }
    }
    if (buf_.size() < len) return NeedMore;
    used = len;
    size_t at = 0;
    const std::string_view seq(buf_.data(), len);
    const char32_t cp = text::next_char(seq, at);
    // A malformed sequence, or a character that is not typed (the control
    // codes, formats and unassigned code points).
    if (at != len || !text::printable(cp)) return Skip;
    ev.key = plat::keys::key_of_char(cp);
    return Done;
}

}  // namespace plat::term
