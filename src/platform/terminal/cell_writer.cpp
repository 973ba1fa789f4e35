#include "platform/terminal/cell_writer.h"


namespace plat::term {

namespace {

constexpr int ROWS = CellBuffer::ROWS, COLS = CellBuffer::COLS;

std::string csi(int n, char final) { return "\x1b[" + std::to_string(n) + final; }

// Where the SGR sequence (ESC [ digits and semicolons m) at s[at] ends, 0
// when there is none.
size_t sgr_end(const std::string& s, size_t at) {
    if (s.compare(at, 2, "\x1b[") != 0) return 0;
    size_t i = at + 2;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
    return i < s.size() && s[i] == 'm' ? i + 1 : 0;
}

// The sequences of one change of the pen as one SGR sequence: their SGR
// parameters joined in order (an empty one is 0), after whatever else they
// hold (the character set choice some terminals add to sgr0), which does
// not depend on the attributes.
std::string joined_sgr(const std::string& seqs) {
    std::string out, params;
    for (size_t i = 0; i < seqs.size();) {
        if (const size_t end = sgr_end(seqs, i); end != 0) {
            if (!params.empty()) params += ';';
            params += end == i + 3 ? std::string("0") : seqs.substr(i + 2, end - i - 3);
            i = end;
        } else {
            out += seqs[i++];
        }
    }
    if (!params.empty()) out += "\x1b[" + params + "m";
    return out;
}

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
    std::string seqs;
    TermStyle cur = pen_;
    const bool drop = !pen_known_ || (cur.bold && !want.bold) || (cur.blink && !want.blink) ||
                      (cur.underline && !want.underline) || (cur.reverse && !want.reverse) || (cur.dim && !want.dim);
    if (drop) {
        seqs += caps_.sgr0;
        cur = TermStyle{};
        cur.fg = cur.bg = -2;   // the terminal's default colours: none of ours
    }
    if (want.bold && !cur.bold) seqs += caps_.bold;
    if (want.blink && !cur.blink) seqs += caps_.blink;
    if (want.underline && !cur.underline) seqs += caps_.smul;
    if (want.reverse && !cur.reverse) seqs += caps_.rev;
    if (want.dim && !cur.dim) seqs += caps_.dim;
    if (want.fg >= 0 && want.fg != cur.fg && caps_.setaf) seqs += caps_.setaf(want.fg);
    if (want.bg >= 0 && want.bg != cur.bg && caps_.setab) seqs += caps_.setab(want.bg);
    out += joined_sgr(seqs);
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
