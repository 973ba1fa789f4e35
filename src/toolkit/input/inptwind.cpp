// Single-field input (INPTWIND) with its window 21, and RSTRINPT. INPTWIND is
// also the field editor of the input screens, which call it in screen mode.
#include <cmath>

#include "text/unicode.h"
#include "toolkit/input/field_state.h"
#include "toolkit/input/screen_keys.h"

namespace tk {

namespace {

using namespace input;

constexpr int INPUT_WINDOW = 21;

// Makes window 21 for the field, or takes up the one still on the screen,
// and sets the field's position, width and attribute.
void open_input_window(const std::string& title, int row, int col, int attr, int style) {
    FieldState& f = F();
    InputWindowGeometry& g = input_window();
    if (!WAVAIL(INPUT_WINDOW)) {
        CHNGWIND(INPUT_WINDOW);
        f.row = g.row;
        f.col = g.col;
        f.width = g.width;
        f.attr = g.attr;
        return;
    }
    const int t = text::width(title);
    const int w = f.width;
    int rows = 1, width = t + w, e = 0;
    if (style >= 100) {
        e = t > w ? t - w : 0;
        rows = 5;
        width = e + w + 4;
    } else if (style > 0) {
        rows = 3;
        width = t + w + 4;
    }
    int r = row, c = col;
    MAKEWIND(INPUT_WINDOW, title, r, c, width, rows, (attr % 1000) & 255, style);
    if (style >= 100) {
        f.row = r + 3;
        f.col = c + 2 + static_cast<int>(std::nearbyint(e / 2.0));   // halves to even
    } else if (style > 0) {
        f.row = r + 1;
        f.col = c + t + 2;
    } else {
        f.row = r;
        f.col = c + t;
    }
    // the field shows the window's colours exchanged, except in a bare field
    if (style != 0 || t != 0) {
        const int a = (attr % 1000) & 127;
        f.attr = (a & 7) * 16 + (a & 112) / 16 + f.bright;
    }
    g = {f.row, f.col, f.width, f.attr};
}

// Draws the field's final value over its whole width in its own attribute.
void redraw_field(const std::string& value) {
    FieldState& f = F();
    RunState& r = R();
    std::string text = text::cut_to_width(value, f.width);
    std::string pad(static_cast<size_t>(f.width - text::width(text)), ' ');
    text = f.type == TYPE_NUMBER ? pad + text : text + pad;
    APRINT(text, f.row, f.col, r.has_remembered ? r.remembered_attr : f.attr);
}

// The value as the field shows it: cleaned, and cut to the field (a number
// too long for it is no value at all).
std::string fitted(std::string value) {
    const FieldState& f = F();
    value = clean_value(value);
    if (f.type == TYPE_NUMBER) {
        if (!value.empty()) {
            TRUNCATE(value, f.width, f.zerofill);
            if (static_cast<int>(value.size()) > f.width) value.clear();
        }
    } else if (text::width(value) > f.width) {
        value = text::cut_to_width(value, f.width);
    }
    return value;
}

// The check of a value the field is left with: a number that fits (made to
// its decimals), a date that exists. False when the field must be edited
// again.
bool passes(std::string& value) {
    const FieldState& f = F();
    if (f.type == TYPE_NUMBER) {
        std::string t = value;
        TRUNCATE(t, f.width, f.zerofill);
        if (static_cast<int>(t.size()) > f.width) return false;
        value = t;
    }
    return !(f.type == TYPE_DATE && !value.empty() && !date_valid(value));
}

}  // namespace

void INPTWIND(const std::string& title, const std::string& code, int row, int col, int width,
              int attr, std::string& allowed, std::string& value, int& key, int style) {
    State& s = S();
    FieldState& f = F();
    if (s.date_format == 0) fatal(9, 0);

    f.bright = attr > 999 ? 8 : 0;
    f.width = width;
    f.attr = (attr % 1000) & 127;

    std::string ucode = code;
    for (char& ch : ucode)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    ATTRCODE(ucode);
    if (f.type == TYPE_BAD_WIDTH) fatal(40, 1);
    if (f.type == TYPE_BAD_CODE) fatal(40, 2);

    if (f.type == TYPE_NUMBER) allowed = std::string("1234567890-") + static_cast<char>(s.decimal_char);
    else if (f.type == TYPE_DATE) allowed = std::string("1234567890") + date_separator();

    value = fold_case(value, f.casemode);

    int previous_window = -1;
    if (!f.screen_mode) {
        previous_window = s.current_window;
        f.exit_set = s.single_exit_set;
        f.exit_filter = f.exit_set != 0 ? 1 : 0;
        s.caller_context = 3;
        open_input_window(title, row, col, attr, style);
        GETCUR();
    } else {
        f.row = row;
        f.col = col;
    }

    value = fitted(value);
    const std::string start = value;
    // A view-only field cannot be typed in, so its value is not checked
    // again on leaving: a stored value that fails the check must not hold
    // the user in a field they cannot change.
    const bool view_only = f.view_only != 0;

    std::string work;
    for (;;) {
        work.assign(static_cast<size_t>(f.width) + 10, ' ');
        FILLFLD(value, work, allowed);
        const int kc = f.key_code;
        key = kc == input::ends::ESC_AS_EXIT ? input::ends::ESC : kc;
        if (kc == input::ends::ESC) {
            // ESC without E: the changes to this field are undone
            value = start;
            if (f.screen_mode || f.exit_filter) continue;
            break;
        }
        value = trim_blanks(work);
        if (view_only || passes(value)) break;
        DOSOUND();
    }

    if (f.screen_mode) {
        redraw_field(value);
        return;
    }
    SETCUR();
    f.exit_filter = 0;
    s.caller_context = 0;
    s.current_window = previous_window;
    if (previous_window != -1) CHNGWIND(previous_window);
}

void RSTRINPT(int restore) {
    if (restore > 0) WINDMGMNT(INPUT_WINDOW, 0);
    WINDMGMNT(INPUT_WINDOW, 2);
}

}  // namespace tk
