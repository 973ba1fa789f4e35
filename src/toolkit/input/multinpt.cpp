// Running an input screen: MULTINPT with PRNTINPT (drawing fields), PREINPT
// (finding and loading the next field) and AFTINPT (moving after a field).
#include "text/unicode.h"
#include "toolkit/input/field_state.h"
#include "toolkit/input/screen_keys.h"

namespace tk {

namespace input {

namespace {

constexpr int COLS = plat::CellBuffer::COLS;

// A 7-byte field record unpacked; flags joins bytes 5 and 6, low byte first, and holds the flag
// bits together with the field's place in the restrict table.
struct Record {
    int letter, row, col, width, attr, flags;
};

// Fields count from 1, so field 3 starts at byte 14. The number is not checked here; callers must
// keep it within 1 to the field count.
Record record(const ScreenTable& sc, int field) {
    const size_t at = static_cast<size_t>(field - 1) * REC_SIZE;
    auto b = [&](size_t i) { return static_cast<int>(static_cast<uint8_t>(sc.fields[at + i])); };
    return {b(0), b(1), b(2), b(3), b(4), b(5) | (b(6) << 8)};
}

bool is_number_letter(int letter) { return letter >= '0' && letter <= '@'; }   // 48..64
// These letters lie ten above '0' to '6', so taking 10 off gives the plain number letter with the
// same decimals.
bool is_zerofill_letter(int letter) { return letter >= ':' && letter <= '@'; }  // 58..64

// SETFLDS keeps each field inside the screen width, so a lower row gives a larger position
// whatever the column.
int screen_position(const ScreenTable& sc, int field) {
    Record r = record(sc, field);
    return r.row * COLS + r.col;
}

// Formats one value by its field's letter when the screen starts.
void format_value(const ScreenTable& sc, int field, std::string& value) {
    int letter = record(sc, field).letter;
    if (letter >= DISPLAY_ONLY) letter -= DISPLAY_ONLY;
    value = clean_value(value);
    if (value.empty()) return;
    if (letter == 'L') {
        value = fold_case(value, -1);
    } else if (letter == 'U') {
        value = fold_case(value, 1);
    } else if (is_number_letter(letter)) {
        const bool zf = is_zerofill_letter(letter);
        // TRUNCATE reads the decimals from the field state, so they must be set first. With a
        // point as decimal character, letter '2' turns 3.5 into 3.50, and '<' in a field 6 wide
        // turns it into 003.50.
        F().decimals = zf ? letter - ':' : letter - '0';
        TRUNCATE(value, record(sc, field).width, zf ? 1 : 0);
    }
}

void PRNTINPT(const ScreenTable& sc, const StrArray& values, int first, int count) {
    FieldState& f = F();
    for (int i = first; i < first + count; ++i) {
        Record r = record(sc, i);
        const int letter = r.letter >= DISPLAY_ONLY ? r.letter - DISPLAY_ONLY : r.letter;
        f.row = r.row;
        f.col = r.col;
        f.width = r.width;
        SCRNINDEX();
        paint_attr(r.attr);
        const std::string& v = values[static_cast<size_t>(i)];
        const auto w = static_cast<size_t>(r.width);
        const auto vw = static_cast<size_t>(text::width(v));
        std::string text;
        if (vw > w) {
            // A number too wide for its field shows as asterisks, since cut digits would read as
            // another number.
            text = is_number_letter(letter) ? std::string(w, '*') : v;
        } else if (is_number_letter(letter) && !is_zerofill_letter(letter)) {
            text = std::string(w - vw, ' ') + v;
        } else {
            text = v;
        }
        write_text(text);
    }
}

// Steps the current field over display-only fields in the direction of the
// last move, wrapping at both ends.
void PREINPT_search(const ScreenTable& sc) {
    RunState& r = R();
    // The loop ends because SETFLDS refuses a table in which no field can be visited. With 5
    // fields, a forward step from 5 gives 6 and wraps to 1.
    while (record(sc, r.current).letter >= DISPLAY_ONLY) {
        r.current += r.direction ? 1 : -1;
        if (r.current > r.field_count) r.current = 1;
        if (r.current < 1) r.current = r.field_count;
    }
}

// Loads the current field's record into the field state.
void PREINPT_load(const ScreenTable& sc) {
    RunState& r = R();
    FieldState& f = F();
    r.ret_field = 0;
    f.auto_advance = 0;
    f.zerofill = 0;
    r.restrict_pos = 0;
    r.ret_state = 0;
    f.view_only = 0;
    Record rec = record(sc, r.current);
    // ret_state 1 makes MULTINPT return once the field is left, changed or not. The other flags
    // but the restrict position are passed over for a view-only field.
    if (rec.flags & FLAG_VIEW) {
        f.view_only = 1;
        r.ret_state = 1;
        r.ret_field = r.current;
    } else {
        if (rec.flags & FLAG_AUTO) f.auto_advance = 1;
        if (rec.flags & FLAG_LEAVE) {
            r.ret_field = r.current;
            r.ret_state = 1;
        }
        // With ret_state 0 the return depends on the value differing from r.before.
        if (rec.flags & FLAG_CHANGE) {
            r.ret_field = r.current;
            r.ret_state = 0;
        }
    }
    r.letter = rec.letter;
    if (is_zerofill_letter(r.letter)) {
        // ';' becomes '1' here; edit_field expresses the zero-fill as a "P" before the letter
        // instead.
        r.letter -= 10;
        f.zerofill = 1;
    }
    f.row = rec.row;
    f.col = rec.col;
    f.width = rec.width;
    f.attr = rec.attr;
    r.restrict_pos = rec.flags & FLAG_RESTRICT;
}

// TAB and Shift-TAB go by screen position; the nearest field after (or
// before) the current one's, the lower number winning a tie.
int by_position(const ScreenTable& sc, bool after) {
    RunState& r = R();
    const int here = screen_position(sc, r.current);
    int best = 0, best_pos = 0;
    for (int i = 1; i <= r.field_count; ++i) {
        if (record(sc, i).letter >= DISPLAY_ONLY) continue;
        const int p = screen_position(sc, i);
        if (after ? (p > here && (best == 0 || p < best_pos)) : (p < here && (best == 0 || p > best_pos))) {
            best = i;
            best_pos = p;
        }
    }
    // There is no wrapping here: from the last field on the screen, a move on stays where it is.
    return best ? best : r.current;
}

// Runs the current field with INPTWIND: its code and allowed characters
// from the screen's record, the screen's highlight while it is edited.
// Returns the code the field ended with.
int edit_field(const ScreenTable& sc, std::string& value) {
    RunState& r = R();
    FieldState& f = F();
    std::string code;
    if (f.zerofill) code = "P";
    code += static_cast<char>(r.letter);
    std::string allowed;
    // restrict_pos counts from 1 and points at a length byte, with the allowed characters right
    // behind it; 0 means the field has none.
    if (r.restrict_pos > 0 && static_cast<size_t>(r.restrict_pos) <= sc.restricts.size()) {
        const auto at = static_cast<size_t>(r.restrict_pos - 1);
        allowed = sc.restricts.substr(at + 1, static_cast<uint8_t>(sc.restricts[at]));
    }
    // The field's own attribute is kept aside so that redraw_field in INPTWIND can paint the field
    // back in it when editing ends. A highlight of 0 means none.
    if (sc.highlight != 0) {
        r.remembered_attr = f.attr;
        r.has_remembered = true;
        f.attr = sc.highlight;
    }
    std::string copy = value;
    int k = 0;
    INPTWIND("", code, f.row, f.col, f.width, f.attr, allowed, copy, k, 1);
    value = copy;
    r.has_remembered = false;
    r.remembered_attr = 0;
    return k;
}

// AFTINPT: goes where after_field() says; true when the screen goes on.
bool AFTINPT(const ScreenTable& sc, int code, bool up_down) {
    RunState& r = R();
    const ScreenPlace place{r.current, r.field_count, r.clicked, by_position(sc, true), by_position(sc, false),
                            up_down};
    const ScreenStep step = after_field(place, code);
    if (step.move) {
        r.current = step.move->current;
        r.direction = step.move->forward ? 1 : 0;
    }
    return step.goes_on;
}

const ScreenTable* running = nullptr;   // the screen MULTINPT is editing

}  // namespace

// Gives 0 when no screen is being edited or no field that can be visited lies there. A field at
// column 10 with width 8 covers columns 10 to 17.
int field_at(int row, int col) {
    if (!running) return 0;
    const int count = static_cast<int>(running->fields.size() / REC_SIZE);
    for (int i = 1; i <= count; ++i) {
        const Record r = record(*running, i);
        if (r.letter >= DISPLAY_ONLY) continue;
        if (row == r.row && col >= r.col && col < r.col + r.width) return i;
    }
    return 0;
}

}  // namespace input

// On entry a retfield above 0 reformats and redraws just that field, and 0 does so for the whole
// screen. On return it names the field that caused the return, or 0, while field is the one to go
// on with. Mode "VIEW" draws and leaves both as they were.
void MULTINPT(int screen, int& field, const std::string& mode, int& retfield, int& key,
              StrArray& values) {
    using namespace input;
    RunState& r = R();
    FieldState& f = F();
    r.ret_field = retfield;
    key = 0;

    if (screen < 1 || screen > 10) fatal(50, 1);
    const ScreenTable& sc = screen_table(screen);
    r.field_count = static_cast<int>(sc.fields.size() / REC_SIZE);
    if (r.field_count == 0) fatal(50, 3);
    // values is indexed by field number and slot 0 is not used, so 5 fields need at least 6
    // strings.
    if (static_cast<int>(values.size()) - 1 < r.field_count) fatal(50, 2);
    if (field < 1 || r.ret_field < 0 || field > r.field_count || r.ret_field > r.field_count) fatal(50, 4);
    if (sc.width != COLS) fatal(50, 5);

    // INPTWIND opens its own window unless this is set, so both ways out of this function clear it
    // again.
    f.screen_mode = 1;
    f.exit_set = sc.exit_set;

    const int first = r.ret_field == 0 ? 1 : r.ret_field;
    const int n = r.ret_field == 0 ? r.field_count : 1;
    for (int i = first; i < first + n; ++i) format_value(sc, i, values[static_cast<size_t>(i)]);
    PRNTINPT(sc, values, first, n);
    // The loop tests ret_field before the first field is loaded, so the caller's number must be
    // gone by then.
    r.ret_field = 0;
    r.direction = 1;

    if (mode == "VIEW") {
        f.screen_mode = 0;
        return;
    }

    GETCUR();
    r.current = field;
    running = &sc;
    for (;;) {
        PREINPT_search(sc);
        // ret_field and r.before still belong to the field just left, while r.current is already
        // the next one. If field 3 has FLAG_CHANGE and goes from 5 to 7 with ENTER, and field 4
        // can be visited, the screen ends with retfield 3 and field 4.
        if (r.ret_field > 0 &&
            (r.ret_state > 0 || values[static_cast<size_t>(r.ret_field)] != r.before)) {
            // PREINPT_load sets just 0 or 1, so a 2 was put there while the field was being
            // edited.
            if (f.auto_advance == 2) key = ends::ADVANCED;
            break;
        }
        PREINPT_load(sc);
        std::string& value = values[static_cast<size_t>(r.current)];
        r.before = value;
        key = edit_field(sc, value);
        if (AFTINPT(sc, key, mode == "U")) continue;
        // An exit key ended the screen: a field that returns on change is not reported if its
        // value stayed the same.
        if (r.ret_state == 0 && r.ret_field > 0 && values[static_cast<size_t>(r.ret_field)] == r.before)
            r.ret_field = 0;
        break;
    }

    running = nullptr;
    SETCUR();
    retfield = r.ret_field;
    field = r.current;
    r.has_remembered = false;
    r.remembered_attr = 0;
    f.screen_mode = 0;
}

}  // namespace tk
