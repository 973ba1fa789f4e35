/*
 * Checks a file's raw bytes against the layout the program keeps under that name. A leading
 * byte-order mark is dropped, the rest is cut into lines, and the name selects the one test they
 * must pass. Nothing is decoded, so the tests see the bytes as stored.
 */
#include "app/flow/file_kinds.h"

#include <vector>

#include "app/flow/file_names.h"
#include "app/flow/lines.h"
#include "text/codec.h"
#include "toolkit/toolkit.h"

namespace app {

namespace {

bool digits_alone(const std::string& line) {
    const std::string t = tk::trim_blanks(line);
    return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
}

bool holds_settings(const std::vector<std::string>& lines) {
    // Only the first two lines must be digits, blanks around them allowed; a third and fourth may
    // hold anything.
    return lines.size() >= 2 && lines.size() <= 4 && digits_alone(lines[0]) && digits_alone(lines[1]);
}

// An empty number passes; a lower-case letter or a byte outside ASCII does not.
bool dialable(const std::string& number) {
    for (char c : number) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == ' ' ||
                        std::string_view("-()+.,/*#~").find(c) != std::string_view::npos;
        if (!ok) return false;
    }
    return true;
}

// With six lines the numbers are at indices 2 and 5: both must be dialable, but a digit in one is
// enough.
bool holds_list(const std::vector<std::string>& lines) {
    if (lines.empty() || lines.size() % 3 != 0) return false;
    bool a_digit = false;
    for (size_t i = 2; i < lines.size(); i += 3) {
        if (!dialable(lines[i])) return false;
        a_digit = a_digit || lines[i].find_first_of("0123456789") != std::string::npos;
    }
    return a_digit;
}

bool holds_log(const std::vector<std::string>& lines) {
    return !lines.empty() && tk::trim_blanks(lines[0]) == tk::trim_blanks(LOG_TITLES);
}

}  // namespace

std::string file_kind_mismatch(const std::string& name, std::string_view bytes) {
    if (bytes.starts_with(text::BOM)) bytes.remove_prefix(text::BOM.size());
    const std::vector<std::string> lines = split_lines(bytes);
    if (name == SETTINGS_FILE) return holds_settings(lines) ? "" : "settings";
    if (name == PHONE_LIST_FILE || name == PHONE_LIST_BACKUP) return holds_list(lines) ? "" : "a phone list";
    if (name == LOG_NAME) return holds_log(lines) ? "" : "a call log";
    return "anything of the program's";
}

}  // namespace app
