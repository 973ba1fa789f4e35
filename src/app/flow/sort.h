// The sorted save: the whole entry table written to telvix.dat in the order
// of the names, with the previous list kept as telvix.bak.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The key line of entry index: the name blank-filled or cut to 99
// characters, a blank, then the index in decimal digits.
std::string sort_key(const std::string& name, int index);

// Order of two key lines: letters of every script compare without regard
// to case (Unicode case folding; ASCII as capitals); lines that agree so
// are ordered by their bytes (capitals first).
bool key_before(std::string_view a, std::string_view b);

// Indices 1 to ENTRY in the order of their key lines.
std::vector<int> name_order();

// The text of telvix.dat holding the entries at these indices, in this
// order: name, note and number, each line ended by CR LF (UTF-8: file_bytes
// gives the file's bytes).
std::string list_file_text(const std::vector<int>& order);

// One entry as the list file holds it.
struct ListEntry {
    std::string name, note, number;
    bool operator==(const ListEntry&) const = default;
};

// A change of the list made by this instance. A save applies it to the list
// as it is on disk at that moment, so that what another instance of the
// program saved in the same directory since this one loaded the list stays:
// an edit or a deletion finds its entry by its three texts there (an edit
// whose entry has gone is added), an addition joins the list.
struct ListChange {
    enum Kind { ADD, EDIT, DELETE } kind = ADD;
    ListEntry before;   // EDIT, DELETE: the entry as it was loaded
    ListEntry after;    // ADD, EDIT: the entry as it is to be saved
    int position = 0;   // where `before` stood when loaded (1-based; 0: unknown),
                        // so that of two equal entries the one meant goes
};

// The list on disk (the entry table when there is no file), with the change
// applied; the table is left holding the list as loaded. Call with the saves
// locked. Throws on a list that cannot be read, or that ends inside an
// entry. Nothing when the change is an entry more and the list on disk
// has no room for it.
std::optional<std::vector<ListEntry>> saved_list_with(const ListChange& change);

// The message on row 25 that the list has no room for another entry; it
// stays until a key is pressed.
void room_message();

// What became of an entry brought in from outside the program.
enum class Arrival { ADDED, ALREADY_THERE, NO_ROOM };

// Adds entries to the list as a save adds one: with the saves locked, to
// the list as it is on disk at that moment (empty when there is none), each
// one that the list does not hold yet (the same name and number, blanks at
// the end aside) while there is room; then, when `write` is set and any was
// added, the old list is kept as telvix.bak and the list replaced, sorted.
// The table is left holding the list as it is (or, without `write`, would
// be) saved. Throws as the save does, and telvix.dat stays as it was.
std::vector<Arrival> add_entries(const std::vector<ListEntry>& entries, bool write);

// The entry table set to these entries (the first MAXENTRY).
void set_table(const std::vector<ListEntry>& list);

// Keeps other instances from saving while it lives.
class SavesLocked {
public:
    SavesLocked();
    ~SavesLocked();
    SavesLocked(const SavesLocked&) = delete;
    SavesLocked& operator=(const SavesLocked&) = delete;
};

// Shows the wait message in the current window, applies the change to the
// saved list, replaces telvix.dat with the sorted list and keeps the list it
// replaced as telvix.bak. A failure of the list on the way (trap DISKFULL)
// leaves both files as they were; a list with no room left gives the room
// message and changes nothing. A backup that cannot be written does not
// stop the save: the main list says why it was not. Leaves the trap at
// BADPGM.
void SORT(const ListChange& change);

}  // namespace app
