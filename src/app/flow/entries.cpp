#include "app/flow/entries.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/flow/engine.h"
#include "app/flow/file_text.h"
#include "app/flow/routines.h"
#include "app/flow/lines.h"
#include "app/flow/phonelist.h"
#include "app/flow/pick_list.h"
#include "app/flow/sort.h"
#include "app/flow/state.h"
#include "text/unicode.h"
#include "toolkit/toolkit.h"

namespace app {

namespace {

// The add/edit screen's fields: code, row, column, width, attribute, the
// check value 99 and the allowed characters; 9999 ends the list.
constexpr const char* DEFINITION[] = {
    "7,17,9,36,112,99,\"\"",    // name
    "7,19,9,44,112,99,\"\"",    // note
    "7,21,11,33,112,99,\"\"",   // number
    "9999",
};

// The items of the definition lines one after another, read in order as
// numbers or texts. A quoted item is a text without its quotes.
class DefinitionReader {
public:
    DefinitionReader() {
        for (const char* line : DEFINITION) split(line);
    }

    int number() {
        const std::string item = next();
        if (item.empty()) throw plat::Failure("definition: empty number");
        int value = 0;
        size_t i = 0;
        bool negative = false;
        if (item[0] == '-') {
            negative = true;
            i = 1;
        }
        if (i == item.size()) throw plat::Failure("definition: bad number " + item);
        for (; i < item.size(); ++i) {
            if (item[i] < '0' || item[i] > '9' || value > 100000)
                throw plat::Failure("definition: bad number " + item);
            value = value * 10 + (item[i] - '0');
        }
        return negative ? -value : value;
    }

    std::string text() { return next(); }

private:
    void split(std::string_view line) {
        std::string item;
        bool quoted = false;
        for (char c : line) {
            if (c == '"') {
                quoted = !quoted;
            } else if (c == ',' && !quoted) {
                items_.push_back(tk::trim_blanks(item));
                item.clear();
            } else {
                item += c;
            }
        }
        items_.push_back(tk::trim_blanks(item));
    }

    std::string next() {
        if (pos_ >= items_.size()) throw plat::Failure("definition: out of data");
        return items_[pos_++];
    }

    std::vector<std::string> items_;
    size_t pos_ = 0;
};

void two_beeps() {
    tk::console::bell();
    tk::console::bell();
}

// The add/edit screen, emptied, in a window of its own titled for adding
// or editing.
void open_entry_screen(const std::string& title) {
    tk::DELWIND(2);
    CLRL();
    CLRLR();
    tk::MAKEWIND(2, title, 15, 2, 53, 9, tk::WHITE_ON_BLUE, tk::window_style(tk::Border::DOUBLE, tk::Shadow::BOTTOM_RIGHT));
    tk::PRINTW("Name:", 2, 2);
    tk::PRINTW("Note:", 4, 2);
    tk::PRINTW("Number:", 6, 2);
    tk::PRINTW(" F1=Save  ESC=Abort ", 8, tk::CENTRED);
    SETUP_MULTI();
}

// The widths of the name, note and number fields.
constexpr int FIELD_WIDTHS[] = {36, 44, 33};

// Runs the add/edit screen over the values in INPT_S[1] to [3] and saves
// them as the change's new entry. ESC, or a screen left without a name,
// saves nothing.
Step edit_and_save(ListChange change) {
    int field = 1;
    int retfield = 0;
    tk::MULTINPT(2, field, "V", retfield, KY, INPT_S);
    if (KY == tk::K_ESC || INPT_S[1].empty()) {
        KY = 1;
        return Step::INIT;
    }
    // What is saved is what the fields show: a text longer than its field
    // (from a list written by another program) is cut to it, also in a
    // field that was never entered.
    for (size_t i = 1; i <= 3; ++i) {
        std::string& text = INPT_S[i];
        if (text::width(text) > FIELD_WIDTHS[i - 1])
            text = tk::trim_blanks(text::cut_to_width(text, FIELD_WIDTHS[i - 1]));
    }
    set_trap(Trap::BADPGM);
    change.after = {INPT_S[1], INPT_S[2], INPT_S[3]};
    SORT(change);
    return Step::INIT;
}

Step ADD() {
    if (ENTRY >= MAXENTRY) {
        room_message();
        CLRLR();
        return Step::SCROLL;
    }
    open_entry_screen("@ Add to The Telvix's list ");
    INPT_S[1] = INPT_S[2] = INPT_S[3] = "";
    ListChange change;
    change.kind = ListChange::ADD;
    return edit_and_save(change);
}

Step EDIT() {
    open_entry_screen("@ Edit an entry ");
    // The main list hands over an entry of the table; anything else is
    // left alone.
    if (CHOICE < 1 || CHOICE > ENTRY) {
        KY = 1;
        return Step::INIT;
    }
    INPT_S[1] = NME[CHOICE];
    INPT_S[2] = DESC[CHOICE];
    INPT_S[3] = PHONE[CHOICE];
    ListChange change;
    change.kind = ListChange::EDIT;
    change.before = {NME[CHOICE], DESC[CHOICE], PHONE[CHOICE]};
    return edit_and_save(change);
}

Step DEL() {
    CLRL();
    CLRLR();
    return Step::DEL_1;
}

Step DEL_1() {
    tk::DELWIND(2);
    tk::MAKEWIND(2, "", 9, 2, 40, 14, tk::WHITE_ON_RED,
                 tk::window_style(tk::Border::SINGLE, tk::Shadow::NONE, tk::Title::OWN_LINE));
    tk::INFOLINE(25, 1, 80, tk::WHITE_ON_BLUE);
    tk::console::print_at(10, 11, tk::YELLOW_ON_RED, "F10=delete    ESC=Quit", true);
    tk::console::print_at(22, 12, tk::YELLOW_ON_RED, " Total entries: " + tk::console::number(ENTRY), true);

    if (ENTRY <= 1) {
        two_beeps();
        tk::PRINTW("You must keep at least one", 3, tk::CENTRED);
        tk::PRINTW("entry in the list at all times.", 5, tk::CENTRED);
        tk::PRINTW("Press a key to continue.", 7, tk::CENTRED);
        tk::console::wait_key();
        return Step::BACK;
    }

    pick_from(NME, DESC, ENTRY, "E0");
    if (RTRN == tk::ended_by::ESC) return Step::BACK;
    if (KY < 1 || KY > ENTRY) return Step::DEL_1;

    // F10: the highlighted entry goes at once, from the list as it is on
    // disk now. The list file is replaced whole, so a failure leaves the old
    // list on disk.
    set_trap(Trap::BADPGM);
    close_all();
    tk::show_now();
    ListChange change;
    change.kind = ListChange::DELETE;
    change.before = {NME[KY], DESC[KY], PHONE[KY]};
    change.position = KY;
    plat::FilePort& files = *plat::platform().files;
    {
        SavesLocked locked;
        set_table(*saved_list_with(change));   // a deletion always has room
        std::vector<int> kept;
        for (int i = 1; i <= ENTRY; ++i) kept.push_back(i);
        files.replace(PHONE_LIST_FILE, file_bytes(list_file_text(kept), LIST_ENCODING, PHONE_LIST_FILE));
    }
    read_back_entries(files.read_all(PHONE_LIST_FILE));
    return Step::DEL_2;
}

Step DEL_2() { return Step::DEL_1; }

}  // namespace

void SETUP_MULTI() {
    set_trap(Trap::NOMEMORY);
    DefinitionReader reader;
    for (int k = 1, field = 1;; k += 6, ++field) {
        if (k + 5 >= static_cast<int>(INPT.size()) || field >= static_cast<int>(INPT_S.size()))
            throw plat::Failure("definition: too many fields");
        INPT[k] = reader.number();
        if (INPT[k] == 9999) break;
        for (int j = 1; j <= 5; ++j) INPT[k + j] = reader.number();
        INPT_S[field] = reader.text();
    }
    tk::SETINPT(2, 80, "E1", INPT, INPT_S, 0);
    std::fill(INPT.begin(), INPT.end(), 0);
    std::fill(INPT_S.begin(), INPT_S.end(), std::string());
}

void read_back_entries(std::string_view data) {
    // In the encoding it was just written in: bytes of code page 437 that
    // happen to be UTF-8 as well are still the letters they were.
    const text::FileEncoding written = LIST_ENCODING;
    LineReader in(data);
    load_raw_entries(in);
    if (ENTRY >= 1 && written.bom && NME[1].starts_with(text::BOM)) NME[1].erase(0, text::BOM.size());
    for (int i = 1; i <= ENTRY; ++i)
        for (std::string* t : {&NME[i], &DESC[i], &PHONE[i]}) *t = text::nfc(text::decode(*t, written.kind));
}

void register_entry_steps() { TELVIX_STEPS(TELVIX_STEP_NONE, TELVIX_STEP_REGISTER, TELVIX_STEP_NONE) }

}  // namespace app
