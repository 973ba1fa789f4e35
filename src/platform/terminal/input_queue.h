// What the terminal has sent, decoded and held until the program takes it:
// the keys in the order they came, pasted text beside them, and the mouse.
// Pure: the bytes and the time are handed in, so it runs without a terminal.
//
// Keys that came while the program was busy (not waiting for a key) are
// dropped when it next waits for one, so that they cannot act on a screen
// nobody has seen yet; keys typed in one burst while it waits are all kept,
// and so is pasted text. Mouse presses, releases and wheel turns follow the
// same rule: one that came while no key wait was open drops the clicks and
// turns held for the program when the next one opens, and a button held
// since then counts only once it has been let go, so a click on one screen
// never acts on the next. A key sequence whose bytes stop coming is taken
// for what it has once the escape time is over; a paste whose end mark
// never comes ends once the input has been quiet for a while.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/ports.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/mouse_tracker.h"

namespace plat::term {

// How long the bytes of one key sequence may lie apart. ESC on its own is
// ESC once this has passed without more.
constexpr int ESCAPE_MS = 25;

class InputQueue {
public:
    static constexpr int64_t PASTE_QUIET_MS = 500;
    static constexpr size_t KEY_MAX = 256;     // keys beyond this are dropped, as a full PC buffer does
    static constexpr size_t PASTE_MAX = 4096;

    // For the terminal's own key sequences and its character set.
    KeyDecoder& decoder() { return decoder_; }

    // Whether the terminal reports the mouse; without, reports are dropped.
    void set_mouse(bool present) { mouse_ = present; }

    // Bytes the terminal sent, read at now_ms.
    void feed(std::string_view bytes, int64_t now_ms);

    // Takes every complete event into the queues. While the screen is
    // hidden (the terminal is too small, a notice is shown) they are
    // dropped: keys and the mouse must not act on a screen nobody sees.
    void decode(int64_t now_ms, bool screen_hidden);

    bool waiting() const { return !keys_.empty() || !paste_.empty(); }
    int take();   // the next typed key, else the next pasted one; 0 when none

    // A key wait begins: begin_key_wait, decode what the terminal sent
    // meanwhile, then drop_typed_ahead. What came since the last wait ended
    // belongs to the keys being typed when the program came straight back
    // (within the escape time); after longer work it came while the
    // program was busy and is dropped, keys and clicks alike. Pasted text
    // stays.
    void begin_key_wait(int64_t now_ms);
    void drop_typed_ahead();
    void end_key_wait(int64_t now_ms);

    int mouse_buttons() { return tracker_.buttons(); }
    MousePointer mouse_pointer() { return tracker_.pointer(); }
    void release_mouse() { tracker_.release_all(); }   // the terminal was handed away

    // How long a wait of timeout_ms (negative: until something comes) may
    // sleep at now_ms: no longer than it takes to end a key sequence begun
    // or a paste without its end mark.
    int64_t wait_limit(int timeout_ms, int64_t now_ms) const;

private:
    KeyDecoder decoder_;
    MouseTracker tracker_;
    bool mouse_ = false;
    std::deque<int> keys_;
    size_t waited_keys_ = 0;       // the first keys of keys_ that came during a key wait
    bool key_wait_open_ = false;
    bool stray_clicks_ = false;    // a button or wheel report came while no key wait was open
    int64_t key_wait_ended_ms_ = 0;
    std::deque<int> paste_;        // pasted characters: kept when the typed-ahead keys are dropped
    int64_t last_byte_ms_ = 0;
};

}  // namespace plat::term
