// vCard 2.1, 3.0 and 4.0: the cards of a file, each with its names, its
// organisation, its note and its numbers. Every other property is passed
// over. A card that cannot be read is reported by the line it begins on and
// left out; the other cards are read.
#include <string>
#include <vector>

#include "app/contacts/contacts.h"
#include "app/contacts/text.h"

namespace contacts {

namespace {

// The lines of the file one after another, each with its number; a line
// ends at CR LF, LF or CR. Looked at one ahead, never all kept at once.
class Lines {
public:
    explicit Lines(std::string_view data) : data_(data) { advance(); }

    bool at_end() const { return !has_; }
    std::string_view peek() const { return text_; }
    int number() const { return number_; }
    void take() { advance(); }

private:
    void advance() {
        has_ = pos_ < data_.size();
        if (!has_) return;
        ++number_;
        size_t end = pos_;
        while (end < data_.size() && data_[end] != '\r' && data_[end] != '\n') ++end;
        text_ = data_.substr(pos_, end - pos_);
        pos_ = end;
        if (pos_ < data_.size() && data_[pos_] == '\r') {
            ++pos_;
            if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
        } else if (pos_ < data_.size()) {
            ++pos_;   // LF
        }
    }

    std::string_view data_;
    std::string_view text_;
    size_t pos_ = 0;
    int number_ = 0;
    bool has_ = false;
};

struct Parameter {
    std::string name;                  // upper case; "TYPE" for a bare 2.1 value such as CELL
    std::vector<std::string> values;   // as written, quotes removed, split at commas
};

struct ContentLine {
    int line = 0;
    std::string name;                  // upper case, group removed
    std::vector<Parameter> params;
    std::string value;                 // raw: still encoded and escaped
};

std::string upper_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// A line of more parameters, or a parameter of more values, than any
// exporter writes is not read.
constexpr size_t MAX_PARAMETERS = 100;

// The values of a parameter, split at commas outside quotes (at most
// MAX_PARAMETERS; the last one takes the rest).
std::vector<std::string> parameter_values(std::string_view v) {
    std::vector<std::string> values;
    std::string item;
    bool quoted = false;
    for (char c : v) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted && values.size() + 1 < MAX_PARAMETERS) {
            values.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    values.push_back(item);
    return values;
}

// name;param;param:value. False when there is no colon outside quotes.
bool parse_content_line(std::string_view line, ContentLine& out) {
    size_t i = 0;
    while (i < line.size() && line[i] != ';' && line[i] != ':') ++i;
    if (i == line.size()) return false;
    std::string_view name = line.substr(0, i);
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name.remove_prefix(dot + 1);   // item1.TEL
    out.name = upper_ascii(text::trim(name));
    while (i < line.size() && line[i] == ';') {
        const size_t start = ++i;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ';' && line[i] != ':'))) {
            if (line[i] == '"') quoted = !quoted;
            ++i;
        }
        if (i == line.size()) return false;
        const std::string_view p = line.substr(start, i - start);
        if (p.empty()) continue;
        Parameter param;
        const size_t eq = p.find('=');
        if (eq == std::string_view::npos) {
            param.name = "TYPE";
            param.values = {std::string(p)};
            const std::string up = upper_ascii(p);
            if (up == "QUOTED-PRINTABLE" || up == "BASE64" || up == "8BIT" || up == "7BIT") param.name = "ENCODING";
        } else {
            param.name = upper_ascii(text::trim(p.substr(0, eq)));
            param.values = parameter_values(p.substr(eq + 1));
        }
        out.params.push_back(std::move(param));
        if (out.params.size() > MAX_PARAMETERS) return false;
    }
    out.value = std::string(line.substr(i + 1));
    return true;
}

std::string parameter(const ContentLine& l, std::string_view name) {
    for (const Parameter& p : l.params)
        if (p.name == name && !p.values.empty()) return p.values.front();
    return {};
}

bool is_quoted_printable(std::string_view raw_line) {
    // Only the part before the value decides; a QP soft line break is then
    // a '=' at the end of the line.
    size_t colon = raw_line.find(':');
    const std::string head = upper_ascii(raw_line.substr(0, colon));
    return head.find("QUOTED-PRINTABLE") != std::string::npos;
}

bool is_base64(std::string_view raw_line) {
    size_t colon = raw_line.find(':');
    const std::string head = upper_ascii(raw_line.substr(0, colon));
    return head.find("ENCODING=B") != std::string::npos || head.find(";BASE64") != std::string::npos;
}

bool quoted_printable_decode(std::string_view in, std::string& out) {
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '=') {
            out += in[i];
            continue;
        }
        if (i + 1 == in.size()) return true;   // a soft line break left at the very end
        if (i + 2 >= in.size()) return false;
        const int h = hex(in[i + 1]), l = hex(in[i + 2]);
        if (h < 0 || l < 0) return false;
        out += static_cast<char>(h * 16 + l);
        i += 2;
    }
    return true;
}

// The first `count` parts of a structured value (N, ORG), split at the
// semicolons that are not escaped; fewer when it has fewer.
std::vector<std::string> components(std::string_view v, size_t count) {
    std::vector<std::string> parts;
    std::string item;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            item += v[i];
            item += v[++i];
        } else if (v[i] == ';') {
            parts.push_back(item);
            if (parts.size() == count) return parts;
            item.clear();
        } else {
            item += v[i];
        }
    }
    parts.push_back(item);
    return parts;
}

// Backslash escapes of a text value: \n a line end, \, \; \\ themselves.
std::string unescaped(std::string_view v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const char n = v[++i];
        if (n == 'n' || n == 'N') {
            out += '\n';
        } else if (n == ',' || n == ';' || n == '\\' || n == ':') {
            out += n;
        } else {
            out += '\\';
            out += n;
        }
    }
    return out;
}

// The kind of a number from its TYPE values (cell, work, home, fax, pager).
std::string phone_kind(const ContentLine& l) {
    bool mobile = false, work = false, home = false, fax = false, pager = false;
    for (const Parameter& p : l.params) {
        if (p.name != "TYPE") continue;
        // TYPE="voice,work" of 4.0 is two values in one quoted string.
        std::vector<std::string> words;
        for (const std::string& v : p.values)
            for (const std::string& w : parameter_values(v)) words.push_back(w);
        for (const std::string& v : words) {
            const std::string t = text::lower_ascii(text::trim(v));
            if (t == "cell" || t == "mobile" || t == "iphone") mobile = true;
            if (t == "work") work = true;
            if (t == "home") home = true;
            if (t == "fax") fax = true;
            if (t == "pager") pager = true;
        }
    }
    if (fax) return work ? "work fax" : home ? "home fax" : "fax";
    if (mobile) return "mobile";
    if (pager) return "pager";
    if (work) return "work";
    if (home) return "home";
    return {};
}

class CardReader {
public:
    explicit CardReader(ReadResult& result) : result_(result) {}

    void take(const ContentLine& l) {
        if (depth_ == 0) {
            if (l.name == "BEGIN" && text::iequals(text::trim(l.value), "VCARD")) {
                if (++cards_ > MAX_RECORDS) {
                    result_.problems.push_back({l.line, "more than " + std::to_string(MAX_RECORDS) +
                                                            " cards: this one and the rest are not read"});
                    full_ = true;
                    return;
                }
                depth_ = 1;
                card_ = Contact{};
                card_.line = l.line;
                bad_.clear();
                numbers_cut_ = false;
                stray_ = false;
            } else if (!stray_) {
                result_.problems.push_back({l.line, "outside of any card (BEGIN:VCARD ... END:VCARD): passed over"});
                stray_ = true;
            }
            return;
        }
        if (l.name == "BEGIN" && text::iequals(text::trim(l.value), "VCARD")) {
            ++depth_;   // a card inside a card (a 2.1 AGENT): passed over whole
            return;
        }
        if (l.name == "END" && text::iequals(text::trim(l.value), "VCARD")) {
            if (--depth_ == 0) finish();
            return;
        }
        if (depth_ > 1) return;
        property(l);
    }

    void malformed(int line, const std::string& what) {
        if (depth_ == 0) {
            if (!stray_) result_.problems.push_back({line, what + ", outside of any card: passed over"});
            stray_ = true;
            return;
        }
        if (depth_ == 1 && bad_.empty()) bad_ = "line " + std::to_string(line) + ": " + what;
    }

    // The file holds more cards than are read.
    bool full() const { return full_; }

    void end_of_file() {
        if (depth_ > 0)
            result_.problems.push_back({card_.line, "a card that the file ends inside (no END:VCARD): left out"});
    }

private:
    // The value of a text property as UTF-8, decoded as its parameters say.
    bool decoded(const ContentLine& l, std::string& out) {
        std::string bytes = l.value;
        const std::string encoding = text::lower_ascii(parameter(l, "ENCODING"));
        if (encoding == "quoted-printable" || encoding == "q") {
            std::string plain;
            if (!quoted_printable_decode(bytes, plain)) {
                bad_ = bad_.empty() ? "line " + std::to_string(l.line) + ": broken quoted-printable in " + l.name : bad_;
                return false;
            }
            bytes = plain;
        } else if (!encoding.empty() && encoding != "8bit" && encoding != "7bit") {
            if (bad_.empty()) bad_ = "line " + std::to_string(l.line) + ": " + l.name + " in an encoding not read (" + encoding + ")";
            return false;
        }
        const std::string charset = parameter(l, "CHARSET");
        if (!text::to_utf8(charset, bytes, out)) {
            if (bad_.empty()) bad_ = "line " + std::to_string(l.line) + ": " + l.name + " in a character set not read (" + charset + ")";
            return false;
        }
        return true;
    }

    void property(const ContentLine& l) {
        const std::string& n = l.name;
        if (n != "FN" && n != "N" && n != "ORG" && n != "NOTE" && n != "TEL") return;
        std::string v;
        if (!decoded(l, v)) return;
        if (n == "FN") {
            if (card_.formatted_name.empty()) card_.formatted_name = unescaped(v);
        } else if (n == "N") {
            const std::vector<std::string> parts = components(v, 2);
            card_.family = unescaped(parts[0]);
            if (parts.size() > 1) card_.given = unescaped(parts[1]);
        } else if (n == "ORG") {
            if (card_.organisation.empty()) card_.organisation = unescaped(components(v, 1)[0]);
        } else if (n == "NOTE") {
            if (card_.note.empty()) card_.note = unescaped(v);
        } else if (card_.phones.size() < MAX_NUMBERS) {
            card_.phones.push_back({unescaped(v), phone_kind(l)});
        } else if (!numbers_cut_) {
            result_.problems.push_back({card_.line, "a card of more than " + std::to_string(MAX_NUMBERS) +
                                                        " numbers: the rest are left out"});
            numbers_cut_ = true;
        }
    }

    void finish() {
        if (!bad_.empty()) {
            result_.problems.push_back({card_.line, "a card that cannot be read (" + bad_ + "): left out"});
            return;
        }
        result_.contacts.push_back(std::move(card_));
    }

    ReadResult& result_;
    Contact card_;
    int depth_ = 0;
    std::string bad_;     // why the card being read cannot be used
    bool stray_ = false;  // a line outside of any card was reported since the last card
    int cards_ = 0;
    bool full_ = false;
    bool numbers_cut_ = false;   // the card has more numbers than are kept, and this was said
};

}  // namespace

ReadResult read_vcards(std::string_view data) {
    ReadResult result;
    result.format = Format::VCard;
    CardReader cards(result);
    Lines lines(data);
    while (!lines.at_end()) {
        const int number = lines.number();
        std::string logical(lines.peek());
        lines.take();
        // A line that begins with a blank or a tab goes on the one before;
        // in quoted-printable a '=' at the end says the next line goes on
        // it; base64 of a 2.1 card may run on unindented up to a blank line.
        const bool qp = is_quoted_printable(logical);
        const bool b64 = is_base64(logical);
        while (!lines.at_end()) {
            const std::string_view next = lines.peek();
            if (qp && !logical.empty() && logical.back() == '=') {
                logical.pop_back();
                logical += next;
            } else if (!next.empty() && (next[0] == ' ' || next[0] == '\t')) {
                logical += next.substr(1);
            } else if (b64 && !next.empty() && next.find(':') == std::string_view::npos) {
                logical += next;
            } else {
                break;
            }
            lines.take();
        }
        if (text::trim(logical).empty()) continue;
        ContentLine l;
        l.line = number;
        if (!parse_content_line(logical, l)) {
            cards.malformed(number, "a line that is not a property (a name, its parameters, ':' and the value)");
            continue;
        }
        cards.take(l);
        if (cards.full()) return result;
    }
    cards.end_of_file();
    return result;
}

}  // namespace contacts
