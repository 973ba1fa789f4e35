#include "platform/terminal/input_queue.h"

#include <algorithm>

namespace plat::term {

void InputQueue::feed(std::string_view bytes, int64_t now_ms) {
    decoder_.feed(bytes);
    last_byte_ms_ = now_ms;
}

void InputQueue::decode(int64_t now_ms, bool screen_hidden) {
    const bool escape_over = now_ms - last_byte_ms_ >= ESCAPE_MS;
    // A paste whose end mark never came ends when the input has been quiet
    // for a while, so the keys do not stay taken for pasted text.
    if (decoder_.pasting() && now_ms - last_byte_ms_ >= PASTE_QUIET_MS) decoder_.end_paste();
    InputEvent ev;
    while (decoder_.next(ev, escape_over)) {
        if (screen_hidden) continue;
        if (ev.kind == InputEvent::Mouse) {
            if (!mouse_) continue;
            tracker_.report(ev.mouse);
            if (!key_wait_open_ && !ev.mouse.motion) stray_clicks_ = true;
        } else if (ev.pasted) {
            // Pasted text is typed for the user one character after the
            // other; line ends and other control keys in it are dropped so
            // that a paste cannot press ENTER or ESC.
            if (keys::typed_char(ev.key) != 0 && paste_.size() < PASTE_MAX) paste_.push_back(ev.key);
        } else if (keys_.size() < KEY_MAX) {
            keys_.push_back(ev.key);
            if (key_wait_open_) waited_keys_ = keys_.size();
        }
    }
}

int InputQueue::take() {
    if (!keys_.empty()) {
        const int k = keys_.front();
        keys_.pop_front();
        if (waited_keys_ > 0) --waited_keys_;
        return k;
    }
    if (paste_.empty()) return 0;
    const int k = paste_.front();
    paste_.pop_front();
    return k;
}

void InputQueue::begin_key_wait(int64_t now_ms) {
    key_wait_open_ = now_ms - key_wait_ended_ms_ < ESCAPE_MS;
}

void InputQueue::drop_typed_ahead() {
    keys_.resize(waited_keys_);   // what came while nobody waited for it
    if (stray_clicks_) tracker_.drop_clicks();
    stray_clicks_ = false;
    key_wait_open_ = true;
}

void InputQueue::end_key_wait(int64_t now_ms) {
    key_wait_open_ = false;
    key_wait_ended_ms_ = now_ms;
}

int64_t InputQueue::wait_limit(int timeout_ms, int64_t now_ms) const {
    int64_t t = timeout_ms < 0 ? -1 : timeout_ms;
    auto end_by = [&](int64_t quiet_ms) {
        const int64_t left = std::max<int64_t>(0, quiet_ms - (now_ms - last_byte_ms_));
        t = t < 0 ? left : std::min(t, left);
    };
    if (decoder_.incomplete()) end_by(ESCAPE_MS);
    if (decoder_.pasting()) end_by(PASTE_QUIET_MS);
    return t;
}

}  // namespace plat::term
