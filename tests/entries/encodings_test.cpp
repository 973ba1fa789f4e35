// The list file in either encoding: read as UTF-8 when it is UTF-8, else as
// code page 437; written back as it was read unless it can no longer be.
#include "entries/fixture.h"

#include "app/flow/file_text.h"
#include "app/flow/lines.h"
#include "app/flow/phonelist.h"
#include "app/flow/sort.h"

namespace entries_test {
namespace {

using app::Step;

class Encodings : public StepTest {
protected:
    // Edits entry `choice` (its name replaced by `name`, typed) and saves.
    void edit_name(int choice, const std::string& name) {
        app::CHOICE = choice;
        h.input.text(name);
        h.input.key(tk::K_F1);
        run(Step::EDIT);
    }
    // The list file read as the start reads it.
    void load(const std::string& bytes) {
        h.write_file("telvix.dat", bytes);
        app::LineReader in(bytes);
        app::load_entries(in);
    }
};

TEST_F(Encodings, ACodePageListLoadsAsItsLettersAndIsWrittenBackByteForByte) {
    // Written by the DOS program: ü, é, ß as their code page 437 bytes.
    const std::string dos = file_of({{"J\x81rgen M\x81ller", "Z\x81rich office", "555-0001"},
                                     {"Ren\x82", "caf\x82", "555-0002"},
                                     {"Stra\xE1" "e", "", "555-0003"}});
    load(dos);
    EXPECT_EQ(app::NME[1], "Jürgen Müller");
    EXPECT_EQ(app::DESC[1], "Zürich office");
    EXPECT_EQ(app::NME[3], "Straße");
    EXPECT_EQ(app::LIST_ENCODING.kind, text::Encoding::Cp437);

    edit_name(2, "Ren\x82 Dupont");   // typed é, a letter code page 437 has
    EXPECT_EQ(h.read_file("telvix.dat"), file_of({{"J\x81rgen M\x81ller", "Z\x81rich office", "555-0001"},
                                                  {"Ren\x82 Dupont", "caf\x82", "555-0002"},
                                                  {"Stra\xE1" "e", "", "555-0003"}}));
    EXPECT_EQ(h.read_file("telvix.bak"), dos);
    EXPECT_EQ(app::take_encoding_notice(), "");
}

TEST_F(Encodings, ACodePageListTakingALetterItLacksBecomesUtf8AndSaysSoOnce) {
    load(file_of({{"J\x81rgen", "", "555-0001"}, {"Zed", "", "555-0002"}}));
    app::CHOICE = 2;
    h.input.keys({plat::keys::key_of_char(U'王'), plat::keys::key_of_char(U'小'), tk::K_F1});
    run(Step::EDIT);
    EXPECT_EQ(h.read_file("telvix.dat"), file_of({{"Jürgen", "", "555-0001"}, {"王小", "", "555-0002"}}));
    EXPECT_EQ(app::LIST_ENCODING.kind, text::Encoding::Utf8);
    EXPECT_NE(app::take_encoding_notice().find("telvix.dat is now written in UTF-8"), std::string::npos);
    EXPECT_EQ(app::take_encoding_notice(), "");
}

TEST_F(Encodings, Utf8ListsStayUtf8AndKeepTheirByteOrderMark) {
    struct Case { const char* what; std::string file; std::string first_name; };
    const Case cases[] = {
        {"plain UTF-8", file_of({{"Σωκράτης", "Αθήνα", "1"}, {"Дмитрий", "", "2"}}), "Σωκράτης"},
        {"with a byte-order mark", std::string(text::BOM) + file_of({{"Łukasz", "", "1"}, {"山田", "", "2"}}),
         "Łukasz"},
        // Decomposed letters (as some systems write them) are composed.
        {"decomposed", file_of({{"Nguye\xCC\x82\xCC\x83n", "", "1"}, {"Zz", "", "2"}}), "Nguyễn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.file);
        EXPECT_EQ(app::NME[1], c.first_name);
        EXPECT_EQ(app::LIST_ENCODING.kind, text::Encoding::Utf8);
        edit_name(2, "Zoë");
        const std::string saved = h.read_file("telvix.dat");
        EXPECT_TRUE(text::valid_utf8(saved));
        EXPECT_EQ(saved.starts_with(text::BOM), std::string(c.file).starts_with(text::BOM));
        EXPECT_NE(saved.find(c.first_name), std::string::npos);
        EXPECT_NE(saved.find("Zoë"), std::string::npos);
    }
}

// A DOS list whose bytes after a deletion happen to be UTF-8 as well: what
// was just written is read back as what it is, not taken for UTF-8.
TEST_F(Encodings, ADeletionReadsTheListBackInItsOwnEncoding) {
    load("\xC3\xBC\r\n\r\n1\r\nZ\x81\r\n\r\n2\r\n");   // "├╝" and "Zü"
    ASSERT_EQ(app::NME[1], "├╝");
    app::CHOICE = 1;
    h.input.keys({tk::K_DOWN, tk::K_F10, tk::K_ESC});
    run(Step::DEL);
    EXPECT_EQ(h.read_file("telvix.dat"), "\xC3\xBC\r\n\r\n1\r\n");
    EXPECT_EQ(app::ENTRY, 1);
    EXPECT_EQ(app::NME[1], "├╝");
}

TEST_F(Encodings, ANewListIsUtf8) {
    app::ENTRY = 1;
    app::NME[1] = "Example";
    app::CHOICE = 1;
    h.input.text("Müller");
    h.input.key(tk::K_F1);
    run(Step::EDIT);
    EXPECT_EQ(h.read_file("telvix.dat"), file_of({{"Müller", "", ""}}));
}

// Case-blind for every script: small and capital letters of one name stand
// together, "straße" with "STRASSE"; ASCII as it always was.
TEST_F(Encodings, TheSortedSaveOrdersNamesOfSeveralScriptsCaseBlind) {
    const List names = {{"Émile", "", "1"}, {"zoe", "", "2"}, {"σοφία", "", "3"}, {"STRASSE", "", "4"},
                        {"émile", "", "5"}, {"Ωmega", "", "6"}, {"ΣΟΦΊΑ", "", "7"}, {"straße", "", "8"},
                        {"Adams", "", "9"}, {"дмитрий", "", "10"}, {"Дмитрий", "", "11"}};
    app::ENTRY = static_cast<int>(names.size());
    for (size_t i = 0; i < names.size(); ++i) app::NME[i + 1] = names[i][0];
    std::vector<std::string> order;
    for (int i : app::name_order()) order.push_back(app::NME[i]);
    // Names that agree so keep the order of their index text, as ever.
    EXPECT_EQ(order, (std::vector<std::string>{"Adams", "STRASSE", "straße", "zoe", "Émile", "émile", "σοφία",
                                               "ΣΟΦΊΑ", "Ωmega", "дмитрий", "Дмитрий"}));
}

}  // namespace
}  // namespace entries_test

// The log's encoding from its first bytes. A character cut off by the end
// of a read that stopped short of the log's end is forgiven; broken bytes
// are not, nor a cut at the end of the whole log.
TEST(LogEncoding, IsToldByItsFirstBytes) {
    using text::Encoding;
    const std::string line = " \xE2\x95\x90\xE2\x95\x90";  // " ══" in UTF-8
    struct Case {
        std::string head;
        bool whole;
        Encoding want;
    } const cases[] = {
        {line, true, Encoding::Utf8},
        {line, false, Encoding::Utf8},
        {" \xCD\xCD", true, Encoding::Cp437},                 // " ══" in code page 437
        {line + "\xE2\x95", false, Encoding::Utf8},           // cut inside a character
        {line + "\xE2\x95", true, Encoding::Cp437},           // the log itself ends there
        {line + "\xC3\xE2\xF3", false, Encoding::Cp437},      // broken, not cut
        {line + "\xC3\xA9\x95", false, Encoding::Cp437},      // a stray continuation byte
        {line + "\xF0\x9F\x98", false, Encoding::Utf8},       // three of an emoji's four
        {line + "\xC3", false, Encoding::Utf8},
        {std::string("\x95\x95"), false, Encoding::Cp437},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::log_encoding(c.head, c.whole), c.want) << ::testing::PrintToString(c.head) << " whole=" << c.whole;
}
