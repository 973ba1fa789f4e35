// Loading the phone list into the entry table, or the default entry when
// there is none.
#include "app/flow/phonelist.h"

#include "app/flow/engine.h"
#include "app/flow/file_text.h"
#include "app/flow/routines.h"
#include "app/flow/lines.h"
#include "app/flow/state.h"
#include "app/flow/steps.h"

namespace app {

namespace {

std::string padded(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

}  // namespace

std::string default_name() { return padded("Example entry - F1 to edit it", 36); }
std::string default_note() { return padded("ENTER dials; F1 adds, edits or deletes", 44); }
std::string default_number() { return "555-0100"; }

Step BEGIN() {
    set_trap(Trap::BEGIN_1);
    close_all();
    plat::FilePort& files = *plat::platform().files;
    // Only a list that is not there gives the default entry. One that is
    // there but cannot be read (no permission, no memory, not a file) is a
    // problem screen: with the default entry shown, the next save would
    // write it over the user's list.
    if (!files.exists(PHONE_LIST_FILE)) return Step::BEGIN_1;
    set_trap(Trap::BADPGM);
    try {
        phone_list_file().emplace(files.open_reader(PHONE_LIST_FILE));
    } catch (const std::bad_alloc&) {
        set_trap(Trap::NOMEMORY);
        throw;
    }
    return Step::START_1;
}

Step BEGIN_1() { return Step::START; }

Step START() {
    NME[1] = default_name();
    DESC[1] = default_note();
    PHONE[1] = default_number();
    ENTRY = 1;
    set_trap(Trap::BADPGM);
    return Step::START_2;
}

Step START_1() {
    set_trap(Trap::BADPGM);
    // An empty file holds no entry; the list screens need at least one, so
    // it is treated like a missing file.
    std::optional<LineReader>& list = phone_list_file();
    if (!list || list->at_end()) return Step::START;
    // From the second entry on, a file that ends inside an entry is the
    // not-enough-memory screen.
    if (load_entries(*list, [] { set_trap(Trap::NOMEMORY); })) set_trap(Trap::MENUERR);
    return Step::START_2;
}

namespace {

// The entries as read, 1 to ENTRY, decoded as a whole.
void decode_entries() {
    std::vector<std::string*> lines;
    lines.reserve(static_cast<size_t>(ENTRY) * 3);
    for (int i = 1; i <= ENTRY; ++i) {
        lines.push_back(&NME[i]);
        lines.push_back(&DESC[i]);
        lines.push_back(&PHONE[i]);
    }
    LIST_ENCODING = decode_lines(lines);
}

}  // namespace

bool load_entries(LineReader& in, void (*after_each)()) {
    const bool ended = load_raw_entries(in, after_each);
    decode_entries();
    return ended;
}

bool load_raw_entries(LineReader& in, void (*after_each)()) {
    ENTRY = 1;
    MAXENTRY = 300;
    for (;;) {
        if (in.at_end()) {
            ENTRY -= 1;
            return true;
        }
        // An entry cut short by the end of the file: the file as a whole is
        // wrong, and says so by its number of lines.
        if (in.remaining(3) < 3)
            throw plat::Failure(std::string(PHONE_LIST_FILE) + ": " + std::to_string(in.count()) +
                                " lines, not a whole number of entries");
        NME[ENTRY] = in.next();
        DESC[ENTRY] = in.next();
        PHONE[ENTRY] = in.next();
        ENTRY += 1;
        if (after_each) after_each();
        if (ENTRY > MAXENTRY) {
            ENTRY = MAXENTRY;
            return false;
        }
    }
}

Step START_2() {
    close_all();
    return Step::MENU;
}

}  // namespace app
