// Contacts made into list entries: one for each number.
#include <string>

#include "app/contacts/contacts.h"
#include "app/contacts/text.h"
#include "text/unicode.h"

namespace contacts {

namespace {

std::string joined(const std::string& a, const std::string& b, std::string_view between) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + std::string(between) + b;
}

// A text as the list keeps it: composed (NFC), as every text of the
// program is, and cut to the cells of its field (a wide character takes
// two) without splitting a character; cut is set when something was left
// off.
std::string fitted(const std::string& s, size_t cells, bool& cut) {
    const std::string composed = ::text::nfc(s);
    if (::text::width(composed) <= static_cast<int>(cells)) return composed;
    cut = true;
    return std::string(text::trim(::text::cut_to_width(composed, static_cast<int>(cells))));
}

}  // namespace

Entries entries_of(const std::vector<Contact>& contacts, std::string_view international_prefix) {
    Entries out;
    for (const Contact& c : contacts) {
        std::string name = text::clean(c.formatted_name);
        if (name.empty()) name = text::clean(joined(text::clean(c.given), text::clean(c.family), " "));
        const std::string organisation = text::clean(c.organisation);
        if (name.empty()) name = organisation;
        bool any_number = false;
        for (const Phone& p : c.phones)
            if (!text::clean(p.value).empty()) any_number = true;
        if (!any_number) {
            ++out.without_number;
            continue;
        }
        if (name.empty()) {
            out.left_out.push_back({c.line, "a contact without a name (no FN, N or organisation): left out"});
            continue;
        }
        const std::string about = organisation.empty() ? text::clean(c.note) : organisation;
        for (const Phone& p : c.phones) {
            const std::string written = text::clean(p.value);
            if (written.empty()) continue;
            const Number n = dial_string(written, international_prefix);
            if (n.digits.empty()) {
                if (n.international) ++out.international_left_out;
                out.left_out.push_back({c.line, name + ": " + written + ": " + n.problem + ": left out"});
                continue;
            }
            Entry e;
            e.line = c.line;
            e.name = fitted(name, NAME_WIDTH, e.cut);
            e.note = fitted(joined(p.kind, about, ", "), NOTE_WIDTH, e.cut);
            e.number = n.digits;
            out.entries.push_back(std::move(e));
        }
    }
    return out;
}

}  // namespace contacts
