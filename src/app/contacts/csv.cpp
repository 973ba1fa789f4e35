// CSV as RFC 4180 defines it: records of fields separated by commas and
// ended by line ends; a field in double quotes may hold commas, line ends
// and doubled quotes. The first record is the header row, whose names say
// which column holds what: the columns of a mail service's contacts export
// ("Name", "Given Name", "Phone 1 - Type", "Phone 1 - Value"), a desktop
// mail program's ("First Name", "Mobile Number", "Work Phone") and this
// program's own ("Name", "Note", "Number"). A header row without a comma
// but with semicolons or tabs separates its fields by those, as some
// spreadsheets write it.
#include <cctype>
#include <string>
#include <vector>

#include "app/contacts/contacts.h"
#include "app/contacts/text.h"

namespace contacts {

namespace {

// Exports have a hundred columns or so; a record of more is not read.
constexpr size_t MAX_FIELDS = 1000;

struct Record {
    int line = 0;
    std::vector<std::string> fields;
    std::string problem;   // why the record cannot be read
};

class RecordReader {
public:
    RecordReader(std::string_view data, char separator, int first_line) : data_(data), sep_(separator), line_(first_line) {}

    bool at_end() const { return pos_ >= data_.size(); }

    Record next() {
        Record r;
        r.line = line_;
        std::string field;
        for (;;) {
            if (pos_ >= data_.size()) {
                r.fields.push_back(std::move(field));
                return r;
            }
            const char c = data_[pos_];
            if (c == '"' && field.empty() && !quoted_field_) {
                if (!quoted(field, r)) return r;
                quoted_field_ = true;
                continue;
            }
            if (c == sep_) {
                r.fields.push_back(std::move(field));
                field.clear();
                quoted_field_ = false;
                ++pos_;
                if (r.fields.size() >= MAX_FIELDS) {
                    r.problem = "more than " + std::to_string(MAX_FIELDS) + " fields";
                    skip_line();
                    return r;
                }
                continue;
            }
            if (c == '\r' || c == '\n') {
                end_line();
                r.fields.push_back(std::move(field));
                quoted_field_ = false;
                return r;
            }
            if (quoted_field_ || c == '"') {
                // Text after a closing quote, or a quote inside a field
                // that does not begin with one.
                r.problem = "a double quote inside a field that is not quoted as a whole";
                skip_line();
                quoted_field_ = false;
                return r;
            }
            field += c;
            ++pos_;
        }
    }

private:
    void end_line() {
        if (data_[pos_] == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n') ++pos_;
        ++pos_;
        ++line_;
    }

    void skip_line() {
        while (pos_ < data_.size() && data_[pos_] != '\r' && data_[pos_] != '\n') ++pos_;
        if (pos_ < data_.size()) end_line();
    }

    // A quoted field from its opening quote to its closing one.
    bool quoted(std::string& field, Record& r) {
        const int opened = line_;
        ++pos_;
        for (;;) {
            if (pos_ >= data_.size()) {
                r.problem = "a quoted field opened on line " + std::to_string(opened) +
                            " is not closed before the end of the file";
                return false;
            }
            const char c = data_[pos_];
            if (c == '"') {
                if (pos_ + 1 < data_.size() && data_[pos_ + 1] == '"') {
                    field += '"';
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return true;
            }
            if (c == '\r' || c == '\n') {
                field += '\n';
                end_line();
                continue;
            }
            field += c;
            ++pos_;
        }
    }

    std::string_view data_;
    char sep_;
    size_t pos_ = 0;
    int line_;
    bool quoted_field_ = false;   // the field being read was quoted and has ended
};

// What a column of the header row holds.
struct Column {
    enum Role { OTHER, NAME, GIVEN, FAMILY, ORGANISATION, NOTE, PHONE, PHONE_TYPE } role = OTHER;
    std::string kind;   // PHONE: the kind its name gives
    std::string pair;   // PHONE, PHONE_TYPE of "Phone 2 - Value": "phone 2"
};

bool has_word(const std::string& name, std::string_view word) {
    size_t at = 0;
    while ((at = name.find(word, at)) != std::string::npos) {
        const bool start = at == 0 || !std::isalpha(static_cast<unsigned char>(name[at - 1]));
        const size_t end = at + word.size();
        const bool stop = end == name.size() || !std::isalpha(static_cast<unsigned char>(name[end]));
        if (start && stop) return true;
        ++at;
    }
    return false;
}

std::string kind_of_words(const std::string& words) {
    const bool fax = has_word(words, "fax");
    const bool work = has_word(words, "work") || has_word(words, "business") || has_word(words, "company");
    const bool home = has_word(words, "home");
    if (fax) return work ? "work fax" : home ? "home fax" : "fax";
    if (has_word(words, "mobile") || has_word(words, "cell") || has_word(words, "cellular")) return "mobile";
    if (has_word(words, "pager")) return "pager";
    if (work) return "work";
    if (home) return "home";
    return {};
}

Column column_of(std::string_view header) {
    const std::string h = text::lower_ascii(text::trim(header));
    Column c;
    // "Phone 1 - Type" and "Phone 1 - Value" (or "- Label"): a pair.
    const size_t dash = h.find(" - ");
    if (dash != std::string::npos && text::istarts_with(h, "phone")) {
        const std::string what = h.substr(dash + 3);
        c.pair = h.substr(0, dash);
        if (what == "value") c.role = Column::PHONE;
        if (what == "type" || what == "label") c.role = Column::PHONE_TYPE;
        return c;
    }
    if (h == "organization 1 - name") {
        c.role = Column::ORGANISATION;
        return c;
    }
    if (h == "name" || h == "display name" || h == "full name" || h == "formatted name" || h == "fn") {
        c.role = Column::NAME;
    } else if (h == "first name" || h == "given name") {
        c.role = Column::GIVEN;
    } else if (h == "last name" || h == "family name" || h == "surname") {
        c.role = Column::FAMILY;
    } else if (h == "organization" || h == "organisation" || h == "company" || h == "organization name") {
        c.role = Column::ORGANISATION;
    } else if (h == "notes" || h == "note") {
        c.role = Column::NOTE;
    } else if (h == "number" || h == "phone number" || h == "tel" || has_word(h, "phone") ||
               has_word(h, "telephone") || has_word(h, "mobile") || has_word(h, "fax") || has_word(h, "pager") ||
               has_word(h, "cell")) {
        c.role = Column::PHONE;
        c.kind = kind_of_words(h);
    }
    return c;
}

char separator_of(std::string_view data) {
    const size_t end = data.find_first_of("\r\n");
    const std::string_view first = data.substr(0, end);
    if (first.find(',') != std::string_view::npos) return ',';
    if (first.find(';') != std::string_view::npos) return ';';
    if (first.find('\t') != std::string_view::npos) return '\t';
    return ',';
}

bool blank_record(const Record& r) {
    for (const std::string& f : r.fields)
        if (!text::trim(f).empty()) return false;
    return true;
}

}  // namespace

ReadResult read_csv(std::string_view data) {
    ReadResult result;
    result.format = Format::Csv;
    // A spreadsheet's "sep=;" first line names the separator.
    char separator = separator_of(data);
    int skipped = 0;
    if (text::istarts_with(data, "sep=") && data.size() > 4 && data[4] != '\r' && data[4] != '\n' &&
        (data.size() == 5 || data[5] == '\r' || data[5] == '\n')) {
        separator = data[4];
        data.remove_prefix(data.size() > 6 && data[5] == '\r' && data[6] == '\n' ? 7 : std::min<size_t>(data.size(), 6));
        skipped = 1;
    }
    RecordReader reader(data, separator, 1 + skipped);
    Record header;
    do {
        header = reader.next();
    } while (header.problem.empty() && blank_record(header) && !reader.at_end());
    if (!header.problem.empty()) {
        result.refusal = "line " + std::to_string(header.line) + ", the header row: " + header.problem;
        return result;
    }
    std::vector<Column> columns;
    bool any_phone = false;
    for (const std::string& h : header.fields) {
        columns.push_back(column_of(h));
        any_phone = any_phone || columns.back().role == Column::PHONE;
    }
    if (!any_phone) {
        result.refusal = "not vCard, and not CSV with a header row that names a column of phone numbers";
        return result;
    }
    for (int rows = 0; !reader.at_end();) {
        Record r = reader.next();
        if (blank_record(r) && r.problem.empty()) continue;
        if (++rows > MAX_RECORDS) {
            result.problems.push_back({r.line, "more than " + std::to_string(MAX_RECORDS) +
                                                   " rows: this one and the rest are not read"});
            break;
        }
        if (!r.problem.empty()) {
            result.problems.push_back({r.line, "a row that cannot be read (" + r.problem + "): left out"});
            continue;
        }
        if (r.fields.size() > columns.size()) {
            result.problems.push_back({r.line, "a row of " + std::to_string(r.fields.size()) +
                                                   " fields, more than the header row's " +
                                                   std::to_string(columns.size()) + ": left out"});
            continue;
        }
        Contact c;
        c.line = r.line;
        bool numbers_cut = false;
        for (size_t i = 0; i < r.fields.size(); ++i) {
            const std::string& f = r.fields[i];
            const Column& col = columns[i];
            // Of two columns of one kind ("Name" and "Display Name") the
            // first that is filled in counts.
            const auto take = [&](std::string& into) {
                if (into.empty()) into = f;
            };
            switch (col.role) {
            case Column::NAME: take(c.formatted_name); break;
            case Column::GIVEN: take(c.given); break;
            case Column::FAMILY: take(c.family); break;
            case Column::ORGANISATION: take(c.organisation); break;
            case Column::NOTE: take(c.note); break;
            case Column::PHONE: {
                std::string kind = col.kind;
                if (!col.pair.empty()) {
                    for (size_t k = 0; k < columns.size() && k < r.fields.size(); ++k)
                        if (columns[k].role == Column::PHONE_TYPE && columns[k].pair == col.pair)
                            kind = kind_of_words(text::lower_ascii(r.fields[k]));
                }
                // One field may hold several numbers: "555-0100 ::: 555-0101".
                std::string_view rest = f;
                for (;;) {
                    const size_t sep = rest.find(":::");
                    const std::string_view one = text::trim(rest.substr(0, sep));
                    if (!one.empty()) {
                        if (c.phones.size() < MAX_NUMBERS) {
                            c.phones.push_back({std::string(one), kind});
                        } else {
                            numbers_cut = true;
                        }
                    }
                    if (sep == std::string_view::npos) break;
                    rest.remove_prefix(sep + 3);
                }
                break;
            }
            case Column::PHONE_TYPE:
            case Column::OTHER: break;
            }
        }
        if (numbers_cut)
            result.problems.push_back({r.line, "a row of more than " + std::to_string(MAX_NUMBERS) +
                                                   " numbers: the rest are left out"});
        result.contacts.push_back(std::move(c));
    }
    return result;
}

}  // namespace contacts
