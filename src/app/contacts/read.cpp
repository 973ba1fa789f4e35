// Telling the formats apart, and what every file must be to be read at all.
#include <cstdint>
#include <string>

#include "app/contacts/contacts.h"
#include "app/contacts/text.h"

namespace contacts {

namespace {

// The line of the first byte that text does not hold (NUL and the control
// codes other than tab, line ends, form feed and a DOS end-of-file byte at
// the very end); 0 when there is none.
int first_binary_line(std::string_view data, uint8_t& byte) {
    while (!data.empty() && data.back() == '\x1a') data.remove_suffix(1);
    int line = 1;
    for (size_t i = 0; i < data.size(); ++i) {
        const auto c = static_cast<uint8_t>(data[i]);
        if (c == '\n' || (c == '\r' && (i + 1 == data.size() || data[i + 1] != '\n'))) ++line;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') {
            byte = c;
            return line;
        }
    }
    return 0;
}

bool begins_a_card(std::string_view data) {
    size_t i = 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n')) ++i;
    std::string_view rest = data.substr(i);
    if (!text::istarts_with(rest, "BEGIN")) return false;
    rest.remove_prefix(5);
    rest = text::trim(rest.substr(0, rest.find_first_of("\r\n")));
    if (rest.empty() || rest[0] != ':') return false;
    return text::iequals(text::trim(rest.substr(1)), "VCARD");
}

}  // namespace

ReadResult read_contacts(std::string_view bytes) {
    ReadResult refused;
    std::string decoded;
    std::string_view data = bytes;
    if (data.size() >= 2 && ((static_cast<uint8_t>(data[0]) == 0xFF && static_cast<uint8_t>(data[1]) == 0xFE) ||
                             (static_cast<uint8_t>(data[0]) == 0xFE && static_cast<uint8_t>(data[1]) == 0xFF))) {
        if (!text::utf16_to_utf8(data, decoded)) {
            refused.refusal = "UTF-16 (by its byte-order mark) that is cut short or broken";
            return refused;
        }
        data = decoded;
    } else if (data.substr(0, 3) == "\xEF\xBB\xBF") {
        data.remove_prefix(3);
    }
    bool blank = true;
    for (char c : data)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\x1a') {
            blank = false;
            break;
        }
    if (blank) {
        refused.refusal = "an empty file";
        return refused;
    }
    uint8_t byte = 0;
    if (const int line = first_binary_line(data, byte)) {
        static constexpr char HEX[] = "0123456789ABCDEF";
        refused.refusal = std::string("not a text file: line ") + std::to_string(line) + " holds the byte 0x" +
                          HEX[byte >> 4] + HEX[byte & 15];
        return refused;
    }
    while (!data.empty() && data.back() == '\x1a') data.remove_suffix(1);

    ReadResult result;
    if (begins_a_card(data)) {
        result = read_vcards(data);
    } else {
        // A CSV file is in one character set: UTF-8 when it is valid, else
        // the Windows code page office programs write.
        const std::string text = text::as_utf8(data);
        result = read_csv(text);
    }
    if (result.refusal.empty() && result.contacts.empty()) {
        result.refusal = result.format == Format::VCard ? "no card that can be read" : "no contact in the rows";
    }
    if (!result.refusal.empty()) result.contacts.clear();
    return result;
}

}  // namespace contacts
