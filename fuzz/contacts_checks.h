// What holds after the contact readers took any bytes: a file is refused
// with a reason or gives contacts; every line named is a line of the file;
// the entries made of the contacts are composed UTF-8 without control
// characters, within their fields' cells, their numbers dial characters
// only; and the entries written out as vCard and as CSV read back as the
// same entries.
#pragma once

#include <string>
#include <string_view>

#include "app/contacts/contacts.h"
#include "app/contacts/text.h"
#include "harness.h"
#include "text/unicode.h"

namespace fuzz {

inline int lines_of(std::string_view data) {
    int n = 1;
    for (size_t i = 0; i < data.size(); ++i)
        if (data[i] == '\n' || (data[i] == '\r' && (i + 1 == data.size() || data[i + 1] != '\n'))) ++n;
    return n;
}

inline void check_text(const std::string& s, size_t width, const char* what) {
    FUZZ_CHECK(contacts::text::valid_utf8(s), std::string(what) + " not UTF-8: " + s);
    FUZZ_CHECK(::text::width(s) <= static_cast<int>(width), std::string(what) + " wider than its field: " + s);
    FUZZ_CHECK(::text::nfc(s) == s, std::string(what) + " not composed: " + s);
    FUZZ_CHECK(s == contacts::text::clean(s), std::string(what) + " with controls or blanks at an end: " + s);
}

inline void check_read(const contacts::ReadResult& r, int lines) {
    FUZZ_CHECK(r.refusal.empty() != r.contacts.empty(), "a refusal with contacts, or neither: " + r.refusal);
    for (const contacts::Contact& c : r.contacts)
        FUZZ_CHECK(c.line >= 1 && c.line <= lines, "contact at line " + std::to_string(c.line));
    for (const contacts::Problem& p : r.problems)
        FUZZ_CHECK(p.line >= 1 && p.line <= lines, "problem at line " + std::to_string(p.line) + ": " + p.what);
}

inline std::string entries_text(const contacts::Entries& e) {
    std::string out;
    for (const contacts::Entry& x : e.entries) out += x.name + " | " + x.note + " | " + x.number + "\n";
    return out;
}

inline void check_entries(const contacts::ReadResult& r, std::string_view prefix) {
    const contacts::Entries e = contacts::entries_of(r.contacts, prefix);
    std::vector<contacts::ListText> list;
    for (const contacts::Entry& x : e.entries) {
        FUZZ_CHECK(!x.name.empty(), "an entry without a name");
        check_text(x.name, contacts::NAME_WIDTH, "name");
        check_text(x.note, contacts::NOTE_WIDTH, "note");
        FUZZ_CHECK(x.number.size() <= contacts::NUMBER_WIDTH, "number too long: " + x.number);
        FUZZ_CHECK(x.number.find_first_not_of("0123456789 -()~") == std::string::npos, "number: " + x.number);
        FUZZ_CHECK(x.number.find_first_of("0123456789") != std::string::npos, "number without digits: " + x.number);
        list.push_back({x.name, x.note, x.number});
    }
    if (list.empty()) return;
    for (const std::string& file : {contacts::vcard_file(list), contacts::csv_file(list)}) {
        const contacts::ReadResult back = contacts::read_contacts(file);
        FUZZ_CHECK(back.refusal.empty() && back.problems.empty(), "written and refused: " + back.refusal + "\n" + file);
        const contacts::Entries again = contacts::entries_of(back.contacts, "");
        FUZZ_CHECK(again.entries.size() == list.size(), "written and read back:\n" + entries_text(again) + file);
        for (size_t i = 0; i < list.size(); ++i) {
            const contacts::Entry& y = again.entries[i];
            FUZZ_CHECK(y.name == list[i].name && y.note == list[i].note && y.number == list[i].number,
                       "written as\n" + list[i].name + " | " + list[i].note + " | " + list[i].number +
                           "\nread back as\n" + y.name + " | " + y.note + " | " + y.number + "\n" + file);
        }
    }
}

}  // namespace fuzz
