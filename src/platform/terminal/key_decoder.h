// Turns the bytes a terminal sends into PC key codes and mouse reports.
// Pure: it knows xterm, VT220 and Linux console sequences, and takes more
// from the terminal's own key definitions (add_sequence). Feed it bytes as
// they arrive; a sequence cut off at the end of the bytes waits for the rest
// until the caller says the escape time is over (flush_incomplete).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

namespace plat::term {

// One xterm mouse report (SGR 1006 or the old X10 form), in 1-based cells.
struct MouseReport {
    int button = 0;      // 0 left, 1 middle, 2 right, 3 none (X10 release / plain motion)
    bool motion = false; // the report is a movement (bit 32)
    bool wheel = false;  // button 0/1 is wheel up/down (bit 64)
    bool release = false;
    int col = 1, row = 1;
    bool operator==(const MouseReport&) const = default;
};

struct InputEvent {
    enum Kind { Key, Mouse } kind = Key;
    int key = 0;          // PC key code
    MouseReport mouse;
    bool pasted = false;  // the key came inside a bracketed paste
};

// The PC scan code x 256 of Alt with a letter, digit or one of the few other
// keys that have one (-, =, [, ], ;, ', `, \, ",", ., /, ENTER, TAB,
// BACKSPACE); 0 for others.
int alt_key(int ch);

class KeyDecoder {
public:
    KeyDecoder();

    // A sequence this terminal sends for a key (from its key definitions).
    // It is matched before the built-in ones.
    void add_sequence(std::string seq, int key);

    // A terminal whose character set is not UTF-8 sends one byte a
    // character: high[b - 128] is the code page 437 byte that byte b stands
    // for, or -1 for none (the byte is dropped). Until this is called,
    // bytes from 128 on start UTF-8 characters.
    void set_single_byte_charset(const std::array<int, 128>& high);

    void feed(std::string_view bytes);

    // The next decoded event, false when none is complete. With
    // flush_incomplete, bytes waiting for the rest of a sequence are taken
    // as they are: a lone ESC is ESC, ESC O or ESC [ are Alt-O and Alt-[,
    // a cut-off sequence or UTF-8 character is dropped.
    bool next(InputEvent& ev, bool flush_incomplete = false);

    // Bytes are waiting for the rest of a sequence.
    bool incomplete() const { return !buf_.empty(); }

    // Inside a bracketed paste; end_paste() ends one whose end mark is lost.
    bool pasting() const { return pasting_; }
    void end_paste() { pasting_ = false; }

private:
    enum Result { Done, NeedMore, Skip };   // Skip: bytes used, no event
    Result decode(InputEvent& ev, size_t& used) const;
    Result decode_escape(InputEvent& ev, size_t& used) const;
    Result decode_csi(InputEvent& ev, size_t& used) const;
    Result decode_utf8(InputEvent& ev, size_t& used) const;

    std::string buf_;
    std::map<std::string, int, std::less<>> extra_;
    bool single_byte_ = false;
    std::array<int, 128> high_{};
    bool pasting_ = false;   // between the terminal's paste-start and paste-end marks
};

}  // namespace plat::term
