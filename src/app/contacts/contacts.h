// Contacts brought in from other programs and sent out to them: the readers
// of vCard (2.1, 3.0, 4.0) and CSV exports, the making of list entries from
// their contacts (names, notes and dialable numbers), and the writers of the
// list as vCard 4.0 and CSV. Bytes in, bytes out: nothing here touches a
// file, the terminal or the clock, so all of it runs in a table test or a
// fuzzer as it runs in the program. Texts here are UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace contacts {

// The widths of the add screen's fields, in cells (a wide character takes
// two).
constexpr size_t NAME_WIDTH = 36;
constexpr size_t NOTE_WIDTH = 44;
constexpr size_t NUMBER_WIDTH = 33;

// Files larger than this are refused before they are read whole. A phone's
// export of a few thousand contacts with their photos stays well below it.
constexpr size_t MAX_FILE_BYTES = 64u << 20;

// At most this many cards or rows are read from one file, and this many
// numbers of one contact: address books are far smaller (and the list
// holds 300), and a hostile file cannot make the reading run away.
constexpr int MAX_RECORDS = 10000;
constexpr size_t MAX_NUMBERS = 20;

// Something wrong at a line of the file (1-based, the line where the card,
// row or contact begins).
struct Problem {
    int line = 0;
    std::string what;
};

struct Phone {
    std::string value;   // as the file gives it: "+49 30 1234", "tel:+1-555-0100;ext=7"
    std::string kind;    // "mobile", "work", "home", "fax", "work fax", "pager" or ""
};

// One contact as the file has it.
struct Contact {
    int line = 0;
    std::string formatted_name;   // vCard FN, a CSV "Name" or "Display Name"
    std::string given, family;    // vCard N, CSV "First Name" and "Last Name"
    std::string organisation;
    std::string note;
    std::vector<Phone> phones;
};

enum class Format { None, VCard, Csv };

struct ReadResult {
    Format format = Format::None;
    std::vector<Contact> contacts;
    std::vector<Problem> problems;   // cards or rows skipped, each with its reason
    std::string refusal;             // the whole file refused: why (nothing in contacts then)
};

// Reads an export, telling vCard from CSV by its content: a file whose first
// line that is not blank is BEGIN:VCARD is vCard, anything else must be CSV
// with a header row that names a column of numbers. A byte-order mark
// (UTF-8, or UTF-16, which is decoded) is skipped; CR LF, LF and CR all end
// lines. An empty file, a binary one (a NUL byte or another control byte
// that text does not hold) or one without any contact is refused.
ReadResult read_contacts(std::string_view bytes);

ReadResult read_vcards(std::string_view text);
ReadResult read_csv(std::string_view text);

// ---------------------------------------------------------------- numbers

struct Number {
    std::string digits;   // the dial string; empty when refused
    std::string problem;  // why it was refused
    bool international = false;   // refused for want of a prefix
};

// A number as the program dials it: digits, blanks, "-", "(", ")" and "~"
// (a pause). A tel: URI is read as its number; "." and "/" between digits
// become "-", and "," or a lone p or w after a digit a pause; an extension (x123, ext. 123, ;ext=123)
// becomes a pause and its digits; a leading "+" is replaced by the
// international prefix (refused when there is none); letters after the
// first digit are the keypad's digits (1-800-FLOWERS). Anything else left,
// no digit at all or more than NUMBER_WIDTH characters is refused.
Number dial_string(std::string_view written, std::string_view international_prefix);

// Whether a prefix given on the command line can be dialed before a
// country code: 1 to 8 digits and pauses, starting with a digit.
bool valid_international_prefix(std::string_view prefix);

// ---------------------------------------------------------------- entries

struct Entry {
    std::string name, note, number;
    int line = 0;
    bool cut = false;   // the name or the note was longer than its field
};

struct Entries {
    std::vector<Entry> entries;      // in the order of the file
    int without_number = 0;          // contacts with no number at all
    std::vector<Problem> left_out;   // contacts without a name, numbers refused
    int international_left_out = 0;  // of those: international numbers without a prefix
};

// One entry for each number of each contact. The name is FN, else the
// given and family names, else the organisation; the note is the number's
// kind and the organisation, else the contact's note. Control characters
// become blanks, blanks at the ends go, each text is composed (NFC) and
// cut to its field.
Entries entries_of(const std::vector<Contact>& contacts, std::string_view international_prefix);

// ---------------------------------------------------------------- writing

struct ListText {
    std::string name, note, number;
};

// The entries as vCard 4.0 (FN, NOTE, TEL as text) or as RFC 4180 CSV with
// the header row Name,Note,Number; CR LF line ends, UTF-8.
std::string vcard_file(const std::vector<ListText>& list);
std::string csv_file(const std::vector<ListText>& list);

}  // namespace contacts
