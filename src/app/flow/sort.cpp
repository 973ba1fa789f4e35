#include "app/flow/sort.h"

#include <algorithm>
#include <cstdint>

#include "app/flow/engine.h"
#include "app/flow/file_text.h"
#include "app/flow/routines.h"
#include "app/flow/lines.h"
#include "app/flow/phonelist.h"
#include "app/flow/state.h"
#include "text/unicode.h"
#include "toolkit/toolkit.h"

namespace app {

namespace {

constexpr int KEY_NAME_WIDTH = 99;

// Folded names compare as if blank-filled to the same length (folding may
// make a name longer: "ß" is "SS").
int compare_padded(std::string_view a, std::string_view b) {
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const uint8_t x = i < a.size() ? static_cast<uint8_t>(a[i]) : ' ';
        const uint8_t y = i < b.size() ? static_cast<uint8_t>(b[i]) : ' ';
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

int compare_bytes(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        uint8_t x = static_cast<uint8_t>(a[i]);
        uint8_t y = static_cast<uint8_t>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

}  // namespace

std::string sort_key(const std::string& name, int index) {
    // The first 99 characters (not bytes), blank-filled.
    size_t end = 0;
    int chars = 0;
    while (end < name.size() && chars < KEY_NAME_WIDTH) {
        text::next_char(name, end);
        ++chars;
    }
    std::string key = name.substr(0, end);
    key.append(static_cast<size_t>(KEY_NAME_WIDTH - chars), ' ');
    key += ' ';
    key += std::to_string(index);
    return key;
}

bool key_before(std::string_view a, std::string_view b) {
    // The name part: all but the blank and the index at the end.
    auto name_of = [](std::string_view k) { return k.substr(0, std::min(k.size(), k.rfind(' '))); };
    const std::string_view na = name_of(a), nb = name_of(b);
    int c = compare_padded(text::sort_fold(na), text::sort_fold(nb));
    // Names that agree so go by the index text, then by their bytes.
    if (c == 0) c = compare_bytes(a.substr(na.size()), b.substr(nb.size()));
    if (c != 0) return c < 0;
    return compare_bytes(a, b) < 0;
}

std::vector<int> name_order() {
    struct Keyed {
        std::string key;
        std::string folded;
        int index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(static_cast<size_t>(std::max(ENTRY, 0)));
    for (int i = 1; i <= ENTRY; ++i) {
        std::string key = sort_key(NME[i], i);
        std::string folded = text::sort_fold(std::string_view(key).substr(0, key.rfind(' ')));
        keyed.push_back({std::move(key), std::move(folded), i});
    }
    // Key lines differ in their index, so the order is total.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        int c = compare_padded(a.folded, b.folded);
        if (c == 0) c = compare_bytes(std::string_view(a.key).substr(a.key.rfind(' ')),
                                      std::string_view(b.key).substr(b.key.rfind(' ')));
        return c != 0 ? c < 0 : compare_bytes(a.key, b.key) < 0;
    });
    std::vector<int> order;
    order.reserve(keyed.size());
    for (const Keyed& k : keyed) order.push_back(k.index);
    return order;
}

std::string list_file_text(const std::vector<int>& order) {
    std::string out;
    for (int i : order) {
        add_line(out, NME[i]);
        add_line(out, DESC[i]);
        add_line(out, PHONE[i]);
    }
    return out;
}

SavesLocked::SavesLocked() { plat::platform().files->lock_saves(); }
SavesLocked::~SavesLocked() { plat::platform().files->unlock_saves(); }

namespace {

// The list on disk, loaded as the start loads it; without one the table is
// the list.
std::vector<ListEntry> saved_list() {
    plat::FilePort& files = *plat::platform().files;
    if (files.exists(PHONE_LIST_FILE)) {
        LineReader in(files.open_reader(PHONE_LIST_FILE));
        load_entries(in);
    } else {
        LIST_ENCODING = {};   // a new list is UTF-8
    }
    std::vector<ListEntry> list;
    for (int i = 1; i <= ENTRY; ++i) list.push_back({NME[i], DESC[i], PHONE[i]});
    return list;
}

// The table written sorted over telvix.dat, then the list there before
// kept as telvix.bak (none when there was none). Call with the saves
// locked.
void replace_list_sorted() {
    plat::FilePort& files = *plat::platform().files;
    const std::string data = list_file_text(name_order());
    // The list as it was saved the time before; none when there was none.
    std::optional<std::string> old;
    if (files.exists(PHONE_LIST_FILE)) old = files.read_all(PHONE_LIST_FILE);
    // A new file put in place whole: on any failure the old list stays, and
    // so does the backup.
    files.replace(PHONE_LIST_FILE, file_bytes(data, LIST_ENCODING, PHONE_LIST_FILE));
    // Only once the list is saved is the backup replaced, with the old
    // file's bytes as they were; one that cannot be written costs the
    // backup, never the save.
    if (old) {
        try {
            files.keep_copy(PHONE_LIST_FILE, PHONE_LIST_BACKUP, *old);
        } catch (const plat::Failure& f) {
            add_list_notice(std::string("The list was saved, its backup not: ") + f.what());
        }
    }
}

std::string_view without_end_blanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool same_name_and_number(const ListEntry& a, const ListEntry& b) {
    return without_end_blanks(a.name) == without_end_blanks(b.name) &&
           without_end_blanks(a.number) == without_end_blanks(b.number);
}

}  // namespace

std::optional<std::vector<ListEntry>> saved_list_with(const ListChange& change) {
    std::vector<ListEntry> list = saved_list();
    auto found = list.end();
    const auto at = static_cast<size_t>(change.position);
    if (at >= 1 && at <= list.size() && list[at - 1] == change.before) {
        found = list.begin() + static_cast<std::ptrdiff_t>(at - 1);
    } else {
        found = std::find(list.begin(), list.end(), change.before);
    }
    switch (change.kind) {
    case ListChange::ADD:
        if (list.size() >= static_cast<size_t>(MAXENTRY)) return std::nullopt;
        list.push_back(change.after);
        break;
    case ListChange::EDIT:
        if (found != list.end()) {
            *found = change.after;
        } else {
            if (list.size() >= static_cast<size_t>(MAXENTRY)) return std::nullopt;
            list.push_back(change.after);
        }
        break;
    case ListChange::DELETE:
        // The last entry stays, as the delete screen keeps it.
        if (found != list.end() && list.size() > 1) list.erase(found);
        break;
    }
    return list;
}

void set_table(const std::vector<ListEntry>& list) {
    ENTRY = 0;
    for (const ListEntry& e : list) {
        if (ENTRY >= MAXENTRY) break;
        ++ENTRY;
        NME[ENTRY] = e.name;
        DESC[ENTRY] = e.note;
        PHONE[ENTRY] = e.number;
    }
}

void SORT(const ListChange& change) {
    tk::NEWCOLOR(tk::BLINKING_YELLOW_ON_BLUE);
    tk::PRINTW(" Working.  Please wait... ", 8, tk::CENTRED);
    tk::show_now();   // seen while the files are at work

    set_trap(Trap::BADPGM);
    close_all();

    // From here to the end any failure is the disk-full problem screen.
    set_trap(Trap::DISKFULL);
    bool full = false;
    {
        SavesLocked locked;
        const std::optional<std::vector<ListEntry>> merged = saved_list_with(change);
        full = !merged;
        if (merged) {
            set_table(*merged);
            replace_list_sorted();
        }
    }
    // Another instance filled the list since this one loaded it: as for an
    // addition to a full list, nothing is saved.
    if (full) room_message();

    set_trap(Trap::BADPGM);
}

std::vector<Arrival> add_entries(const std::vector<ListEntry>& entries, bool write) {
    SavesLocked locked;
    std::vector<ListEntry> list = saved_list();
    std::vector<Arrival> arrivals;
    bool added = false;
    for (const ListEntry& e : entries) {
        const bool there = std::any_of(list.begin(), list.end(),
                                       [&](const ListEntry& in) { return same_name_and_number(in, e); });
        if (there) {
            arrivals.push_back(Arrival::ALREADY_THERE);
        } else if (list.size() >= static_cast<size_t>(MAXENTRY)) {
            arrivals.push_back(Arrival::NO_ROOM);
        } else {
            list.push_back(e);
            arrivals.push_back(Arrival::ADDED);
            added = true;
        }
    }
    set_table(list);
    if (write && added) replace_list_sorted();
    return arrivals;
}

void room_message() {
    tk::console::bell();
    tk::console::bell();
    tk::console::print_at(25, 1, tk::WHITE_ON_BLUE, std::string(80, ' '));
    tk::console::print_at(25, 2, tk::WHITE_ON_BLUE,
                          "There is only enough room for" + tk::console::number(MAXENTRY) +
                              "entries.   Press a key to continue.");
    tk::console::wait_key();
}

}  // namespace app
