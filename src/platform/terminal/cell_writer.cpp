#include "platform/terminal/cell_writer.h"


namespace plat::term {

namespace {

constexpr int ROWS = CellBuffer::ROWS, COLS = CellBuffer::COLS;

std::string csi(int n, char final) { return "\x1b[" + std::to_string(n) + final; }

}  // namespace

Caps ansi_caps() {
    Caps c;
    c.cup = [](int r, int col) { return "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(col + 1) + "H"; };
    c.hpa = [](int col) { return csi(col + 1, 'G'); };
    c.vpa = [](int r) { return csi(r + 1, 'd'); };
    c.cuf = [](int n) { return csi(n, 'C'); };
    c.cuf1 = "\x1b[C";
    c.clear = "\x1b[H\x1b[2J";
    c.setaf = [](int a) { return csi(a < 8 ? 30 + a : 90 + a - 8, 'm'); };
    c.setab = [](int a) { return csi(a < 8 ? 40 + a : 100 + a - 8, 'm'); };
    c.sgr0 = "\x1b[m";
    c.bold = "\x1b[1m";
    c.blink = "\x1b[5m";
    c.smul = "\x1b[4m";
    c.rev = "\x1b[7m";
    c.dim = "\x1b[2m";
    return c;
}

bool cursor_shown(const CellBuffer& screen) {
    const int row = screen.cursor_row, col = screen.cursor_col;
    return screen.cursor_visible && row >= 1 && row <= ROWS && col >= 1 && col <= COLS;
}

void CellWriter::forget() {
    shown_.forget();
    row_ = col_ = -1;
    pen_known_ = false;
}

void CellWriter::move_to(int row, int col, const CellBuffer& target, std::string& out) {
    if (row == row_ && col == col_) return;
    std::string best = caps_.cup(row, col);
    auto consider = [&](std::string s) {
        if (s.size() < best.size()) best = std::move(s);
    };
    // n columns to the right; only with cuf.
    auto right = [&](int n) { return n == 1 && !caps_.cuf1.empty() ? caps_.cuf1 : caps_.cuf(n); };
    if (row == row_ && col_ >= 0) {
        if (col > col_) {
            const int n = col - col_;
            if (caps_.cuf) consider(right(n));
            // The cells between, written again, when they need no other pen.
            std::string again;
            bool same_pen = pen_known_;
            for (int c = col_; c < col && same_pen && again.size() < best.size(); ++c) {
                const Cell cell = shown_cell(target, row * COLS + c);
                // A wide character between is not written again: its halves
                // are one glyph.
                same_pen = style_for(cell.attr, depth_) == pen_ && cell.ch != RIGHT_HALF && !wide(cell);
                append_glyph(again, cell);
            }
            if (same_pen) consider(again);
        } else {
            const int n = col_ - col;
            if (!caps_.cub1.empty() && n * caps_.cub1.size() < best.size()) {
                std::string back;
                for (int i = 0; i < n; ++i) back += caps_.cub1;
                consider(back);
            }
            if (caps_.hpa) consider(caps_.hpa(col));
            consider(caps_.cr + (col == 0 ? std::string() : caps_.cuf ? right(col) : best));
        }
    } else if (col == col_ && row_ >= 0 && caps_.vpa) {
        consider(caps_.vpa(row));
    }
    out += best;
    row_ = row;
    col_ = col;
}

void CellWriter::set_pen(const TermStyle& want, std::string& out) {
    if (pen_known_ && want == pen_) return;
    TermStyle cur = pen_;
    const bool drop = !pen_known_ || (cur.bold && !want.bold) || (cur.blink && !want.blink) ||
                      (cur.underline && !want.underline) || (cur.reverse && !want.reverse) || (cur.dim && !want.dim);
    if (drop) {
        out += caps_.sgr0;
        cur = TermStyle{};
        cur.fg = cur.bg = -2;   // the terminal's default colours: none of ours
    }
    if (want.bold && !cur.bold) out += caps_.bold;
    if (want.blink && !cur.blink) out += caps_.blink;
    if (want.underline && !cur.underline) out += caps_.smul;
    if (want.reverse && !cur.reverse) out += caps_.rev;
    if (want.dim && !cur.dim) out += caps_.dim;
    if (want.fg >= 0 && want.fg != cur.fg && caps_.setaf) out += caps_.setaf(want.fg);
    if (want.bg >= 0 && want.bg != cur.bg && caps_.setab) out += caps_.setab(want.bg);
    pen_ = want;
    pen_known_ = true;
}

std::string CellWriter::update(const CellBuffer& screen) {
    std::string out;
    if (!shown_.known()) {
        out += caps_.clear;
        row_ = col_ = 0;
    }
    shown_.change_to(screen, [&](int r, int c, const Cell& cell) {
        // A right half came out with its character.
        if (cell.ch == RIGHT_HALF) return;
        move_to(r, c, screen, out);
        set_pen(style_for(cell.attr, depth_), out);
        append_glyph(out, cell);
        // After the last column the cursor waits to wrap: only an
        // absolute move is sure to take it anywhere from there.
        const int next = c + (wide(cell) ? 2 : 1);
        if (next >= COLS) row_ = col_ = -1;
        else col_ = next;
    });
    if (cursor_shown(screen)) move_to(screen.cursor_row - 1, screen.cursor_col - 1, screen, out);
    return out;
}

}  // namespace plat::term
