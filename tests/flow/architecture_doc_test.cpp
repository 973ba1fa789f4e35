// The chain of steps in doc/ARCHITECTURE.md is made from the sources: the
// list of steps (app/flow/step_list.h) gives every step, its group and its
// half; each step's function, found in src/app, gives its file, the steps it
// may return (through the helpers it calls) and the traps it sets; the
// engine gives where a failure goes under each trap. The test fails when the
// document says anything else; run
//   TELVIX_WRITE_DOC=1 build-test/test_flow --gtest_filter='ArchitectureDoc.*'
// to write the section anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "flow_fixture.h"

namespace flow_test {
namespace {

const std::string BEGIN_MARK =
    "<!-- The chain of steps, made from the sources by tests/flow/architecture_doc_test.cpp. -->\n";
const std::string END_MARK = "<!-- End of the chain of steps. -->\n";

std::string read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The source without comments, and with every string and character literal
// emptied, so that braces and names inside them count for nothing.
std::string code_only(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n') ++i;
            out += '\n';
        } else if (s.compare(i, 2, "/*") == 0) {
            const size_t e = s.find("*/", i + 2);
            i = e == std::string::npos ? s.size() : e + 1;
            out += ' ';
        } else if (s[i] == '"' || s[i] == '\'') {
            const char q = s[i];
            out += q;
            for (++i; i < s.size() && s[i] != q; ++i)
                if (s[i] == '\\') ++i;
            out += q;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The identifier that starts at i ("" when none does).
std::string word_at(const std::string& s, size_t i) {
    size_t e = i;
    while (e < s.size() && word_char(s[e])) ++e;
    return (i < s.size() && !std::isdigit(static_cast<unsigned char>(s[i]))) ? s.substr(i, e - i) : "";
}

// The names that stand right after each "prefix" that begins a word.
std::vector<std::string> names_after(const std::string& s, const std::string& prefix) {
    std::vector<std::string> out;
    for (size_t i = s.find(prefix); i != std::string::npos; i = s.find(prefix, i + 1)) {
        if (i > 0 && word_char(s[i - 1])) continue;
        size_t at = i + prefix.size();
        while (at < s.size() && s[at] == ' ') ++at;
        if (std::string w = word_at(s, at); !w.empty()) out.push_back(w);
    }
    return out;
}

// Every plain name in the text: not a member (after . or ->), not qualified
// (after ::).
std::vector<std::string> plain_names(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (!word_char(s[i]) || (i > 0 && word_char(s[i - 1]))) continue;
        size_t b = i;
        while (b > 0 && s[b - 1] == ' ') --b;
        const bool member = b > 0 && (s[b - 1] == '.' || s[b - 1] == ':' || s[b - 1] == '>');
        const std::string w = word_at(s, i);
        if (!w.empty() && !member) out.push_back(w);
        i += std::max<size_t>(w.size(), 1) - 1;
    }
    return out;
}

// The head of a namespace: "namespace", "namespace app", "namespace a::b".
bool opens_namespace(const std::string& head) {
    std::vector<std::string> words;
    for (size_t i = 0; i < head.size();) {
        while (i < head.size() && std::isspace(static_cast<unsigned char>(head[i]))) ++i;
        size_t e = i;
        while (e < head.size() && !std::isspace(static_cast<unsigned char>(head[e]))) ++e;
        if (e > i) words.push_back(head.substr(i, e - i));
        i = e;
    }
    const size_t n = words.size();
    return (n >= 1 && words[n - 1] == "namespace") || (n >= 2 && words[n - 2] == "namespace");
}

// The name a definition's head defines: the word before its first "(", "["
// or "="; "" for a class or anything else without one.
std::string defined_name(const std::string& head) {
    const size_t at = head.find_first_of("([=");
    if (at == std::string::npos) return "";
    size_t e = at;
    while (e > 0 && head[e - 1] == ' ') --e;
    size_t b = e;
    while (b > 0 && word_char(head[b - 1])) --b;
    return head.substr(b, e - b);
}

// A definition at namespace level: a function, or a table such as an array
// of steps, with the text of its body.
struct Definition {
    std::string name, file, body;
};

// The definitions of a file, found by their braces: a namespace's braces
// enclose definitions, every other brace at namespace level is a body.
std::vector<Definition> definitions(const std::string& file, const std::string& source) {
    const std::string s = code_only(source);
    std::vector<Definition> out;
    size_t start = 0;   // where the text of the next definition begins
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ';' || s[i] == '}') {
            start = i + 1;
        } else if (s[i] == '{') {
            const std::string head = s.substr(start, i - start);
            if (opens_namespace(head)) {
                start = i + 1;
                continue;
            }
            int depth = 0;
            size_t e = i;
            for (; e < s.size(); ++e) {
                if (s[e] == '{') ++depth;
                if (s[e] == '}' && --depth == 0) break;
            }
            if (const std::string name = defined_name(head); !name.empty())
                out.push_back({name, file, s.substr(i, e - i + 1)});
            i = e;
            start = e + 1;
        }
    }
    return out;
}

struct StepInfo {
    std::string id, name, half, group, file;
    std::vector<std::string> next;    // ids
    std::vector<std::string> traps;
};

void add_once(std::vector<std::string>& list, const std::string& item) {
    for (const std::string& x : list)
        if (x == item) return;
    list.push_back(item);
}

class Chain {
public:
    Chain() {
        const std::string src = std::string(TELVIX_SOURCE_DIR) + "/src/";
        for (const auto& e : std::filesystem::recursive_directory_iterator(src + "app")) {
            if (e.path().extension() != ".cpp") continue;
            const std::string rel = e.path().string().substr(src.size());
            // The engine's own functions run every step; none of them is a
            // step's helper.
            if (rel == "app/flow/engine.cpp") continue;
            for (Definition& d : definitions(rel, read(e.path().string()))) defs_.push_back(d);
        }
    }
    explicit Chain(std::vector<Definition> defs) : defs_(std::move(defs)) {}

    // The steps and traps that the definition named, in file, and the
    // helpers it calls (those of its own file first) lead to.
    void follow(const std::string& name, const std::string& file, StepInfo& info,
                std::set<std::string>& seen) const {
        const Definition* d = find(name, file);
        if (!d || !seen.insert(d->file + ":" + d->name).second) return;
        for (const std::string& step : names_after(d->body, "Step::")) add_once(info.next, step);
        for (const std::string& trap : names_after(d->body, "set_trap(Trap::")) add_once(info.traps, trap);
        // The other definitions it names.
        for (const std::string& called : plain_names(d->body))
            if (called != d->name && !is_step(called)) follow(called, d->file, info, seen);
    }

    const Definition* find(const std::string& name, const std::string& file) const {
        const Definition* other = nullptr;
        int others = 0;
        for (const Definition& d : defs_) {
            if (d.name != name) continue;
            if (d.file == file) return &d;
            other = &d;
            ++others;
        }
        return others == 1 ? other : nullptr;
    }

    bool is_step(const std::string& id) const { return steps_.count(id) != 0; }
    std::set<std::string> steps_;

private:
    std::vector<Definition> defs_;
};

std::string step_display_name(const std::map<std::string, std::string>& names, const std::string& id) {
    auto it = names.find(id);
    return "`" + (it == names.end() ? id : it->second) + "`";
}

std::string joined_names(const std::map<std::string, std::string>& names, const std::vector<std::string>& ids) {
    std::string out;
    for (const std::string& id : ids) out += (out.empty() ? "" : ", ") + step_display_name(names, id);
    return out;
}

// The section as the sources have it.
std::string generated_section() {
    const std::string list = read(std::string(TELVIX_SOURCE_DIR) + "/src/app/flow/step_list.h");
    std::vector<StepInfo> steps;
    std::string group;
    for (size_t i = list.find("#define TELVIX_STEPS"); i < list.size(); ++i) {
        if (list.compare(i, 2, "/*") == 0) {
            const size_t e = list.find("*/", i);
            group = list.substr(i + 2, e - i - 2);
            group = group.substr(group.find_first_not_of(' '));
            group = group.substr(0, group.find_last_not_of(' ') + 1);
            i = e + 1;
            continue;
        }
        const std::string half = word_at(list, i);
        if ((i > 0 && word_char(list[i - 1])) || half.empty()) continue;
        const size_t open = i + half.size();
        if ((half == "FLOW" || half == "ENTRY" || half == "DIALING") && list[open] == '(') {
            const size_t comma = list.find(',', open);
            const size_t q1 = list.find('"', comma), q2 = list.find('"', q1 + 1);
            steps.push_back({list.substr(open + 1, comma - open - 1), list.substr(q1 + 1, q2 - q1 - 1), half,
                             group, "", {}, {}});
            i = q2;
        } else {
            i += half.size() - 1;
        }
    }
    Chain chain;
    std::map<std::string, std::string> names{{"END", "END"}};
    for (const StepInfo& s : steps) {
        chain.steps_.insert(s.id);
        names[s.id] = s.name;
    }
    const std::map<std::string, std::string> halves{
        {"FLOW", "app/flow/steps.h"}, {"ENTRY", "app/flow/entries.h"}, {"DIALING", "app/dialing/dialing.h"}};

    std::string out = BEGIN_MARK;
    std::string last_group;
    for (StepInfo& s : steps) {
        std::set<std::string> seen;
        chain.follow(s.id, "", s, seen);
        const Definition* d = chain.find(s.id, "");
        s.file = d ? d->file : "?";
        // In the order of their names: the table changes only when a step's
        // ways do, not when its code is moved about.
        std::sort(s.next.begin(), s.next.end(),
                  [&](const std::string& a, const std::string& b) { return names[a] < names[b]; });
        std::sort(s.traps.begin(), s.traps.end());
        if (s.group != last_group) {
            out += "\n**" + s.group + "** (declared in `" + halves.at(s.half) + "`)\n\n";
            out += "| step | defined in | goes on to | sets the trap |\n|---|---|---|---|\n";
            last_group = s.group;
        }
        std::string traps;
        for (const std::string& t : s.traps) traps += (traps.empty() ? "" : ", ") + ("`" + t + "`");
        out += "| `" + s.name + "` | `src/" + s.file + "` | " + joined_names(names, s.next) + " | " + traps + " |\n";
    }
    out += "\nWhere a failure goes under each trap (`trap_step` in `src/app/flow/engine.cpp`):\n\n";
    out += "| trap in force | the failure goes to |\n|---|---|\n";
    for (int i = 0; std::string(app::trap_name(static_cast<app::Trap>(i))) != "?"; ++i) {
        const auto t = static_cast<app::Trap>(i);
        out += std::string("| `") + app::trap_name(t) + "` | `" + app::step_name(app::trap_step(t)) + "` |\n";
    }
    return out + "\n" + END_MARK;
}

TEST(ArchitectureDoc, TheChainOfStepsIsTheOneTheSourcesHave) {
    const std::string path = std::string(TELVIX_SOURCE_DIR) + "/doc/ARCHITECTURE.md";
    std::string doc = read(path);
    const size_t b = doc.find(BEGIN_MARK), e = doc.find(END_MARK);
    ASSERT_NE(b, std::string::npos) << path << " has lost the line that opens the chain of steps";
    ASSERT_NE(e, std::string::npos) << path << " has lost the line that ends the chain of steps";
    const std::string now = doc.substr(b, e + END_MARK.size() - b);
    const std::string wanted = generated_section();
    if (now != wanted && std::getenv("TELVIX_WRITE_DOC")) {
        doc.replace(b, now.size(), wanted);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << doc;
        return;
    }
    EXPECT_EQ(now, wanted) << "doc/ARCHITECTURE.md's chain of steps is not the one of the sources; write it "
                              "anew with TELVIX_WRITE_DOC=1 build-test/test_flow --gtest_filter='ArchitectureDoc.*'";
}

// The reader of the sources finds what a step leads to through its helpers,
// and is not misled by comments, strings or members of the same name.
TEST(ArchitectureDoc, TheSourceReaderFollowsHelpersAndSkipsWhatIsNotCode) {
    const std::string source = R"(
namespace app {
namespace {
// return Step::MENU;  a comment
Step helper() { set_trap(Trap::MODEMOFF); return Step::REDIAL; }
const Step TABLE[2] = {Step::ADD, Step::EDIT};
}  // namespace
Step DIAL_2() {
    const char* s = "Step::DOS { }";
    p.helper();
    if (x) return TABLE[0];
    return helper();
}
}  // namespace app
)";
    std::vector<Definition> defs = definitions("app/x.cpp", source);
    std::vector<std::string> names;
    for (const Definition& d : defs) names.push_back(d.name);
    EXPECT_EQ(names, (std::vector<std::string>{"helper", "TABLE", "DIAL_2"}));

    Chain chain(defs);
    chain.steps_ = {"DIAL_2", "REDIAL", "ADD", "EDIT", "DOS", "MENU"};
    StepInfo info;
    std::set<std::string> seen;
    chain.follow("DIAL_2", "", info, seen);
    EXPECT_EQ(info.next, (std::vector<std::string>{"ADD", "EDIT", "REDIAL"}));
    EXPECT_EQ(info.traps, (std::vector<std::string>{"MODEMOFF"}));
}

// What a file of each layer may include of the project: the layer's own
// folder and the layers below it; the toolkit and the application reach the
// machine only through platform/ports.h.
bool include_allowed(const std::string& file, const std::string& included) {
    static const std::vector<std::pair<std::string, std::vector<std::string>>> RULES{
        {"text/", {"text/", "platform/cp437.h"}},
        {"app/contacts/", {"app/contacts/", "text/"}},
        {"toolkit/", {"toolkit/", "platform/ports.h", "text/"}},
        {"app/flow/", {"app/flow/", "toolkit/toolkit.h", "platform/ports.h", "text/"}},
        {"app/dialing/", {"app/dialing/", "app/flow/", "toolkit/toolkit.h", "platform/ports.h", "text/", "platform/shown.h"}},
        {"platform/", {"platform/", "text/"}},
        {"cli/", {"cli/", "platform/", "text/", "app/flow/", "app/contacts/"}},
        {"main.cpp", {""}},
    };
    for (const auto& [layer, allowed] : RULES) {
        if (file.rfind(layer, 0) != 0) continue;
        for (const std::string& a : allowed)
            if (included.rfind(a, 0) == 0) return true;
        return false;
    }
    return false;   // a file of no known layer: give it one above
}

TEST(ArchitectureDoc, IncludesGoOnlyDown) {
    struct Case {
        const char* file;
        const char* included;
        bool allowed;
    };
    const Case cases[] = {
        {"platform/wiring/wiring.cpp", "cli/title_files.h", false},
        {"app/flow/engine.cpp", "app/dialing/dial_state.h", false},
        {"toolkit/core/keymouse.cpp", "platform/terminal/terminal.h", false},
        {"app/dialing/dialing.cpp", "platform/posix/posix_files.h", false},
        {"app/dialing/dialing.cpp", "app/flow/state.h", true},
        {"toolkit/scrlwind/rows.cpp", "toolkit/core/state.h", true},
        {"main.cpp", "platform/wiring/wiring.h", true},
        {"text/codec.cpp", "platform/ports.h", false},
        {"text/unicode.cpp", "platform/cp437.h", true},
        {"toolkit/core/screen.cpp", "platform/cp437.h", false},
        {"app/contacts/vcard.cpp", "app/contacts/text.h", true},
        {"app/contacts/vcard.cpp", "platform/ports.h", false},
        {"cli/contacts_command.cpp", "app/flow/sort.h", true},
        {"cli/contacts_command.cpp", "app/dialing/dial_state.h", false},
    };
    for (const Case& c : cases) EXPECT_EQ(include_allowed(c.file, c.included), c.allowed) << c.file << " " << c.included;

    const std::string src = std::string(TELVIX_SOURCE_DIR) + "/src/";
    for (const auto& e : std::filesystem::recursive_directory_iterator(src)) {
        if (!e.is_regular_file()) continue;
        const std::string rel = e.path().string().substr(src.size());
        std::istringstream in(read(e.path().string()));
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("#include \"", 0) != 0) continue;
            const std::string included = line.substr(10, line.find('"', 10) - 10);
            EXPECT_TRUE(include_allowed(rel, included)) << "src/" << rel << " includes " << included
                                                        << ", which is not below it (see doc/ARCHITECTURE.md)";
        }
    }
}

}  // namespace
}  // namespace flow_test
