// The window stack: numbered windows 0-20 (21 for the single-field input,
// 25 for the area under the info line), each drawn over the screen with the
// covered rectangle (window plus shadow) saved in its slot.
#include <algorithm>
#include <cstring>
#include <string>

#include "text/unicode.h"
#include "toolkit/core/internal.h"

namespace tk {

namespace {

constexpr int SCREEN_COLS = plat::CellBuffer::COLS;
constexpr int SCREEN_ROWS = plat::CellBuffer::ROWS;
constexpr int SAVED_ONLY = 1000;   // frame colour of a slot holding only a saved area

// The star pins the end of the number but not its start, so 42 is found inside 142* and passes
// like 142, while 14 or 3 fails. A style reads as border type in the ones, shadow side in the
// tens, and 100 more for a title row with a line below it.
bool style_accepted(int style) {
    static const char* const LIST = "140*141*142*130*131*132*120*121*122*110*111*112*100*101*102*";
    if (style < 0) return false;
    const std::string key = std::to_string(style) + "*";
    return std::strstr(LIST, key.c_str()) != nullptr;
}

// Places the window (row or column CENTRED centres it) and tests that it and its
// shadow fit on the screen; area becomes the rectangle they cover. Returns 0,
// or the error sub-number (4 or 3).
int CNTRSIZE(int& row, int& col, int width, int rows, int shadow, bool drawn, Rect& area) {
    if (row < 1 || col < 1 || (drawn && (rows < 3 || width < 3))) return 4;
    // Centring rounds down: 10 rows start at row 8 and cover 8 to 17. From 24 rows up the start is
    // row 1, and the test below refuses what still doesn't fit.
    if (row == CENTRED) row = rows > SCREEN_ROWS - 2 ? 1 : (SCREEN_ROWS - rows) / 2 + 1;
    if (col == CENTRED) col = width + 1 < SCREEN_COLS ? (SCREEN_COLS - width) / 2 + 1 : 1;
    if (row + rows > SCREEN_ROWS + 1 || col + width - 1 > SCREEN_COLS) return 4;
    area = Rect{row, col, width, rows};
    // The shadow adds two columns and one row on the side the digit names: 1 below right, 2 below
    // left, 3 above left, 4 above right. A 20 x 6 window at row 5, column 10 with shadow 3 covers
    // 22 x 7 from row 4, column 8.
    if (shadow >= 1 && shadow <= 4) {
        area.width += 2;
        area.rows += 1;
        if (shadow == 2 || shadow == 3) area.col -= 2;
        if (shadow == 3 || shadow == 4) area.row -= 1;
        if (area.col < 1 || area.row < 1 || area.row + area.rows > SCREEN_ROWS + 1 ||
            area.col + area.width - 1 > SCREEN_COLS)
            return 3;
    }
    return 0;
}

void shadow_cells(int row, int col, int m) { colour_run(screen_index(row - 1, col - 1), m); }

// Draws the frame and the shadow of a placed window, row by row.
void draw_window(int R, int C, int W, int H, int side) {
    const uint8_t* f = FRAME_CHARS[border_type() == 1 || border_type() == 2 ? border_type() : 0];
    const uint8_t TL = f[0], TR = f[1], HZ = f[2], VT = f[3], BL = f[4], BR = f[5];
    // Shadow cells only change colour, so the text beneath stays. They lie outside the frame but
    // within the rectangle CNTRSIZE worked out; a cell shaded beyond it would not come back when
    // the window is restored.
    if (side == 3) shadow_cells(R - 1, C - 2, W);
    if (side == 4) shadow_cells(R - 1, C + 2, W);
    if (side == 3) shadow_cells(R, C - 2, 2);
    frame_line(R, C, W, TL, HZ, TR);
    if (side == 4) shadow_cells(R, C + W, 2);
    for (int r = R + 1; r <= R + H - 2; ++r) {
        if (side == 2 || side == 3) shadow_cells(r, C - 2, 2);
        frame_line(r, C, W, VT, ' ', VT);
        if (side == 1 || side == 4) shadow_cells(r, C + W, 2);
    }
    if (side == 2) shadow_cells(R + H - 1, C - 2, 2);
    frame_line(R + H - 1, C, W, BL, HZ, BR);
    if (side == 1) shadow_cells(R + H - 1, C + W, 2);
    if (side == 1) shadow_cells(R + H, C + 2, W);
    if (side == 2) shadow_cells(R + H, C - 2, W);
}

}  // namespace

namespace detail {

void window_error(int window, int sub) {
    S().err_window = window;
    fatal(70, sub);
}

void isset_from(int window, int lowest) {
    State& s = S();
    int sub = 0;
    if (!s.initialised) sub = 1;
    // Out of range outranks not initialised. A nonzero caller_context lets the toolkit's own
    // windows above 20 through.
    if (s.caller_context == 0 && (window < lowest || window > 20)) sub = 2;
    // Whatever the caller, a number without a slot is out of range.
    if (window < 0 || window > 25) sub = 2;
    if (sub) window_error(window, sub);
}

}  // namespace detail

void ISSET(int window) { detail::isset_from(window, 1); }

int border_type() { return S().style % 10; }

int WAVAIL(int window) {
    // Window 0 and numbers without a slot count as free, so MAKEWIND can make window 0 again
    // without a DELWIND.
    if (window < 1 || window > 25) return 1;
    return S().rec[window].row > 0 ? 0 : 1;
}

void WINDMGMNT(int window, int action, const Rect& area) {
    State& s = S();
    if (action == -1) {
        for (int i = 0; i < 26; ++i) {
            s.rec[i] = WindowRecord{};
            s.saved[i] = {};
        }
        return;
    }
    if (window < 0 || window > 25) return;
    if (action == 1) {
        if (window < 1) return;
        Rect r = area;
        if (window == 25) r = Rect{s.info_row, s.info_col, s.info_width, 1};
        // A fresh buffer for the area; an allocation failure propagates.
        std::vector<plat::Cell> area(static_cast<size_t>(std::max(r.rows, 0)) * static_cast<size_t>(std::max(r.width, 0)));
        block_save(r.row, r.col, r.width, r.rows, area);
        s.saved[window] = std::move(area);
        if (window == 25) {
            // The row only marks the slot as taken; the area's place is read from the info line's
            // fields, which must not change between save and restore.
            s.rec[25].row = 1;
            s.rec[25].frame_colour = SAVED_ONLY;
        }
    } else if (action == 0) {
        Rect r{s.rec[window].row, s.rec[window].col, s.rec[window].width, s.rec[window].rows};
        if (window == 25) r = Rect{s.rec[25].row > 0 ? s.info_row : 0, s.info_col, s.info_width, 1};
        if (r.row == 0) return;
        const size_t need = static_cast<size_t>(r.rows) * static_cast<size_t>(r.width);
        if (r.rows <= 0 || r.width <= 0 || s.saved[window].size() < need) return;   // nothing saved
        block_restore(r.row, r.col, r.width, r.rows, s.saved[window]);
    } else if (action == 2) {
        s.saved[window] = {};
        s.rec[window] = WindowRecord{};
    }
}

// The record holds the saved rectangle, so the shadow is taken off again: row 4, column 8, 22 x 7
// with shadow 3 gives origin 5, 10 and 20 x 6. A style from 100 up also moves the origin down 2
// and takes 2 rows. The result must equal what MAKEWIND sets directly.
void ASMCHNG(int window) {
    State& s = S();
    const WindowRecord& r = s.rec[window];
    s.frame_colour = r.frame_colour;
    s.origin_row = r.row;
    s.origin_col = r.col;
    s.frame_width = r.width;
    s.text_height = r.rows;
    s.text_colour = r.text_colour;
    s.style = r.style;
    if (s.style >= 100) {
        s.origin_row += 2;
        s.text_height -= 2;
    }
    if (r.shadow >= 1 && r.shadow <= 4) {
        s.frame_width -= 2;
        s.text_height -= 1;
        if (r.shadow == 2) s.origin_col += 2;
        if (r.shadow == 3) {
            s.origin_row += 1;
            s.origin_col += 2;
        }
        if (r.shadow == 4) s.origin_row += 1;
    }
}

void MAKEWIND(int window, const std::string& title, int& row, int& col, int width, int rows, int attr,
              int style) {
    State& s = S();
    s.text_colour = attr & 0xFF;
    s.style = style;
    if (!style_accepted(style) || (style >= 100 && rows < 5)) detail::window_error(window, 5);
    const int side = (style % 100) / 10;   // the tens digit
    // An undrawn window still gets its save and record, and may be smaller than 3 x 3.
    const bool drawn = !(s.caller_context > 2 && style == 0);

    // SAVEWIND: test, place, save.
    detail::isset_from(window, 0);
    if (WAVAIL(window) == 0) detail::window_error(window, 8);
    int R = row, C = col;
    Rect saved;
    if (int sub = CNTRSIZE(R, C, width, rows, side, drawn, saved)) detail::window_error(window, sub);
    // The save has to come before the drawing, or the window's own frame would be saved as the
    // background.
    if (window != 0) WINDMGMNT(window, 1, saved);

    // Drawing and recording.
    s.origin_row = R;
    s.origin_col = C;
    s.frame_width = width;
    s.text_height = rows;
    s.frame_colour = attr & 0xFF;
    if (style >= 100) {
        s.origin_row = R + 2;
        s.text_height = rows - 2;
    }
    if (drawn) draw_window(R, C, width, rows, side);
    WindowRecord& rec = s.rec[window];
    rec.row = saved.row;
    rec.col = saved.col;
    rec.width = saved.width;
    rec.rows = saved.rows;
    rec.text_colour = attr & 0xFF;
    rec.frame_colour = attr & 0xFF;
    rec.style = style;
    rec.shadow = side;

    // The title: "@" in front centres it; it is cut to the inside width.
    std::string shown = !title.empty() && title[0] == '@' ? title.substr(1) : title;
    int tcol = !title.empty() && title[0] == '@' ? 100 : 1;
    int trow = 0;
    shown = text::cut_to_width(shown, std::max(0, width - 2));
    s.current_window = window;
    if (style >= 100) {
        int linetype = border_type();
        // A nonzero index switches off aprintw's row and column tests, which would refuse rows 0
        // and -1. A composed line has at most 80 cells, so an 81st character is never reached and
        // no letter is highlighted.
        s.highlight_index = 81;
        LINEW(0, linetype);
        // With the origin at R + 2, row 0 is the separator line at R + 2 and row -1 the title row
        // at R + 1.
        trow = -1;
    }
    if (s.caller_context > 2) {
        // A single row has no frame: the text starts in column C itself and may use the full
        // width.
        if (rows == 1) {
            tcol = 0;
            shown = !title.empty() && title[0] == '@' ? title.substr(1) : title;
            shown = text::cut_to_width(shown, std::max(0, width));
        } else {
            s.text_colour &= 0x7F;
        }
        if (rows == 3) {
            trow = 1;
            tcol = 2;
        }
        row = R;
        col = C;
    }
    s.highlight_index = 81;
    PRINTW(shown, trow, tcol);
}

// Frees the slot but leaves the window's cells on the screen.
void DELWIND(int window) {
    detail::isset_from(window, 1);
    WINDMGMNT(window, 2);
    if (S().current_window == window) S().current_window = -1;
}

// Windows that overlap must be restored in the reverse order of their making, or a later one's
// saved area brings back parts of the earlier one.
void RSTRWIND(int window, int del) {
    detail::isset_from(window, 1);
    WINDMGMNT(window, 0);
    if (del != 0) DELWIND(window);
}

void CHNGWIND(int window) {
    detail::isset_from(window, 0);
    const WindowRecord& r = S().rec[window];
    if (r.row == 0 || r.frame_colour == SAVED_ONLY) detail::window_error(window, 6);
    // Nothing is redrawn: only the geometry and colours for later writes change.
    ASMCHNG(window);
    S().current_window = window;
}

}  // namespace tk
