// The plain console: writes straight into the screen cells from the cursor,
// belongs to no window and never scrolls. Also the screen itself and the
// toolkit's one way of waiting.
#include "text/unicode.h"
#include "toolkit/core/internal.h"

namespace tk {

plat::CellBuffer& screen() {
    static plat::CellBuffer cells;
    return cells;
}

void idle(int timeout_ms) {
    plat::Platform& p = plat::platform();
    if (p.display) p.display->present(screen());
    if (p.waiter) p.waiter->wait(timeout_ms);
}

void show_now() {
    if (plat::DisplayPort* d = plat::platform().display) d->present(screen());
}

namespace console {

namespace {

constexpr int COLS = plat::CellBuffer::COLS;
int attribute = 7;

// The 7 must match attribute's initial value, or a reset would differ from a fresh start.
[[maybe_unused]] const bool cleared_by_reset = on_reset([] {
    screen() = plat::CellBuffer{};
    attribute = 7;
});

// Turns a cell index into the 1-based cursor: 85 gives row 2, column 6. The end position 2000 is
// pulled back to 1999, the last cell, so the cursor stays on the screen.
void cursor_to(int index) {
    if (index >= detail::CELLS) index = detail::CELLS - 1;
    if (index < 0) index = 0;
    screen().cursor_row = index / COLS + 1;
    screen().cursor_col = index % COLS + 1;
}

}  // namespace

void text_mode() {}   // the screen is always 80 x 25 text

void color(int attr) { attribute = attr & 0xFF; }

int current_color() { return attribute; }

void cls() {
    plat::CellBuffer& scr = screen();
    for (plat::Cell& c : scr.cells) c = plat::Cell{' ', static_cast<uint8_t>(attribute), 0};
    scr.cursor_row = 1;
    scr.cursor_col = 1;
}

void locate(int row, int col) {
    screen().cursor_row = row < 1 ? 1 : row > 25 ? 25 : row;
    screen().cursor_col = col < 1 ? 1 : col > COLS ? COLS : col;
}

void print(const std::string& text, bool line_end) {
    plat::CellBuffer& scr = screen();
    int p = (scr.cursor_row - 1) * COLS + (scr.cursor_col - 1);
    const int start = p;
    const auto a = static_cast<uint8_t>(attribute);
    for (size_t i = 0; i < text.size();) {
        if (p >= detail::CELLS) break;   // the last row does not scroll
        const auto b = static_cast<unsigned char>(text[i]);
        // The shortcut needs the next byte to be ASCII as well: a letter followed by anything else
        // goes to next_glyph, which can return a mark that belongs in the same cell.
        if (b < 0x80 && (i + 1 == text.size() || static_cast<unsigned char>(text[i + 1]) < 0x80)) {
            scr.cells[p++] = plat::Cell{b, a, 0};
            ++i;
            continue;
        }
        const text::Glyph g = text::next_glyph(text, i);
        if (g.width == 0) continue;
        // A wide character takes two cells, the second marked RIGHT_HALF. With just the screen's
        // last cell left it becomes a blank, so no half character is stored.
        if (g.width == 2 && p + 1 < detail::CELLS) {
            scr.cells[p++] = plat::Cell{g.ch, a, g.mark};
            scr.cells[p++] = plat::Cell{plat::RIGHT_HALF, a, 0};
        } else {
            scr.cells[p++] = plat::Cell{g.width == 2 ? U' ' : g.ch, a, g.mark};
        }
    }
    settle_edges(start, p);
    if (line_end) {
        // A text that just filled its row already stands at the next one.
        const bool filled = !text.empty() && p % COLS == 0;
        // After 5 cells on row 1, p is 5 and next is 80; after exactly 80 cells p is already 80,
        // and rounding up again would skip a row. Past row 25 the cursor returns to that row's
        // first column.
        int next = filled ? p : (p / COLS + 1) * COLS;
        if (next >= detail::CELLS) next = (plat::CellBuffer::ROWS - 1) * COLS;
        cursor_to(next);
    } else {
        cursor_to(p);
    }
}

void print_at(int row, int col, int attr, const std::string& text, bool line_end) {
    color(attr);
    locate(row, col);
    print(text, line_end);
}

std::string number(long n) { return detail::num_text(n) + " "; }

void bell() {
    if (plat::DisplayPort* d = plat::platform().display) d->bell();
}

int inkey() {
    plat::InputPort* in = plat::platform().input;
    return in ? in->take_key() : 0;
}

int inkey_or_stop_button() {
    plat::InputPort* in = plat::platform().input;
    if (!in) return 0;
    // A key goes first and leaves the button state untouched, so a press made at the same time is
    // still reported by a later call while the button is down.
    if (const int k = in->take_key(); k != 0) return k;
    State& s = S();
    if (s.mouse_mode == 0 || !in->mouse_present()) return 0;
    const bool right = (in->mouse_buttons() & 2) != 0;
    in->mouse_pointer();   // movement and wheel turns mean nothing here
    // Only the change from up to down counts: holding the button gives K_ESC once, and the release
    // has to be stored too before another press can count.
    const bool pressed = right && !s.stop_button_held;
    s.stop_button_held = right ? 1 : 0;
    return pressed ? K_ESC : 0;
}

void wait_key() {
    while (inkey() == 0) idle(-1);
}

}  // namespace console

}  // namespace tk
