// The list written for other programs: vCard 4.0 and CSV.
#include <string>

#include "app/contacts/contacts.h"

namespace contacts {

namespace {

// A text value of a vCard: backslash, comma, semicolon and line ends escaped.
std::string vcard_text(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == ',' || c == ';') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

// A content line folded after at most 75 bytes, never inside a character.
void add_folded(std::string& out, const std::string& line) {
    size_t start = 0;
    size_t room = 75;
    while (line.size() - start > room) {
        size_t cut = start + room;
        while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out.append(line, start, cut - start);
        out += "\r\n ";
        start = cut;
        room = 74;   // the blank that begins a continued line counts
    }
    out.append(line, start, std::string::npos);
    out += "\r\n";
}

std::string csv_field(std::string_view s) {
    if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace

std::string vcard_file(const std::vector<ListText>& list) {
    std::string out;
    for (const ListText& e : list) {
        out += "BEGIN:VCARD\r\nVERSION:4.0\r\n";
        add_folded(out, "FN:" + vcard_text(e.name));
        if (!e.note.empty()) add_folded(out, "NOTE:" + vcard_text(e.note));
        if (!e.number.empty()) add_folded(out, "TEL;VALUE=text:" + vcard_text(e.number));
        out += "END:VCARD\r\n";
    }
    return out;
}

std::string csv_file(const std::vector<ListText>& list) {
    std::string out = "Name,Note,Number\r\n";
    for (const ListText& e : list)
        out += csv_field(e.name) + "," + csv_field(e.note) + "," + csv_field(e.number) + "\r\n";
    return out;
}

}  // namespace contacts
