// CSV exports: RFC 4180 records and the header rows of the programs that
// write them.
#include <gtest/gtest.h>

#include <string>

#include "app/contacts/contacts.h"

namespace {

// Text for failure messages: the refusal of the whole file first, then a line such as "4: ..." for
// each problem, so that a wrong count of contacts shows which rows were dropped.
std::string problems_of(const contacts::ReadResult& r) {
    std::string out = r.refusal;
    for (const auto& p : r.problems) out += "\n" + std::to_string(p.line) + ": " + p.what;
    return out;
}

TEST(Csv, AMailServicesExport) {
    const std::string file =
        "Name,Given Name,Additional Name,Family Name,Yomi Name,Given Name Yomi,Additional Name Yomi,"
        "Family Name Yomi,Name Prefix,Name Suffix,Initials,Nickname,Short Name,Maiden Name,Birthday,Gender,"
        "Location,Billing Information,Directory Server,Mileage,Occupation,Hobby,Sensitivity,Priority,Subject,"
        "Notes,Language,Photo,Group Membership,E-mail 1 - Type,E-mail 1 - Value,Phone 1 - Type,Phone 1 - Value,"
        "Phone 2 - Type,Phone 2 - Value,Organization 1 - Type,Organization 1 - Name,Organization 1 - Title\r\n"
        "Ada Lovelace,Ada,,Lovelace,,,,,,,,,,,,,,,,,,,,,,\"Likes engines, \"\"analytical\"\" ones\",,,"
        "* myContacts,* Work,ada@example.com,Mobile,+44 20 7946 0000 ::: +44 20 7946 0001,Work,020 7946 0958,,"
        "Engines Ltd,\r\n"
        ",Charles,,Babbage,,,,,,,,,,,,,,,,,,,,,,\"Two\r\nlines\",,,* myContacts,,,Home,555-0100,,,,,\r\n";
    // The text goes in without a word on its format, so this also tests that read_contacts takes
    // it for CSV.
    const contacts::ReadResult r = contacts::read_contacts(file);
    ASSERT_EQ(r.refusal, "");
    ASSERT_EQ(r.contacts.size(), 2u) << problems_of(r);
    const contacts::Contact& ada = r.contacts[0];
    EXPECT_EQ(ada.line, 2);
    EXPECT_EQ(ada.formatted_name, "Ada Lovelace");
    // Inside a quoted field a doubled quote stands for one, and the comma belongs to the text.
    EXPECT_EQ(ada.note, "Likes engines, \"analytical\" ones");
    EXPECT_EQ(ada.organisation, "Engines Ltd");
    // Two columns give three numbers: " ::: " separates several values in one cell. The one kind
    // beside that cell goes with its first number, and the kinds come out in small letters.
    ASSERT_EQ(ada.phones.size(), 3u);
    EXPECT_EQ(ada.phones[0].value, "+44 20 7946 0000");
    EXPECT_EQ(ada.phones[1].value, "+44 20 7946 0001");
    EXPECT_EQ(ada.phones[0].kind, "mobile");
    EXPECT_EQ(ada.phones[2].value, "020 7946 0958");
    EXPECT_EQ(ada.phones[2].kind, "work");
    const contacts::Contact& charles = r.contacts[1];
    EXPECT_EQ(charles.line, 3);
    // An empty Name column stays empty here. Putting a name together from its parts is left to
    // entries_of.
    EXPECT_EQ(charles.formatted_name, "");
    EXPECT_EQ(charles.given, "Charles");
    EXPECT_EQ(charles.family, "Babbage");
    // A line break inside quotes is kept, but CR LF becomes a single newline.
    EXPECT_EQ(charles.note, "Two\nlines");
    // The second pair of phone columns is empty in this row and gives no phone.
    ASSERT_EQ(charles.phones.size(), 1u);
    EXPECT_EQ(charles.phones[0].kind, "home");
}

TEST(Csv, ADesktopMailProgramsExportInItsCodePage) {
    // Fixed columns named by kind; written in Windows-1252.
    const std::string file =
        "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Screen Name,Work Phone,"
        "Home Phone,Fax Number,Pager Number,Mobile Number,Home Address,Home Address 2,Home City,Home State,"
        "Home ZipCode,Home Country,Work Address,Work Address 2,Work City,Work State,Work ZipCode,Work Country,"
        "Job Title,Department,Organization,Web Page 1,Web Page 2,Birth Year,Birth Month,Birth Day,Custom 1,"
        "Custom 2,Custom 3,Custom 4,Notes,\n"
        "Ren\xE9,Dupont,Ren\xE9 Dupont,,rene@example.fr,,,01 23 45 67 89,,01 23 45 67 00,,06 12 34 56 78,"
        "\"1 rue de la Paix\nB\xE2timent B\",,Paris,,75001,France,,,,,,,,,Soci\xE9t\xE9 X,,,,,,,,,,,\n";
    // The header and the row both end in a comma, which makes a last column without a name; it has
    // to be passed over.
    const contacts::ReadResult r = contacts::read_contacts(file);
    ASSERT_EQ(r.contacts.size(), 1u) << problems_of(r);
    const contacts::Contact& c = r.contacts[0];
    // The single byte E9 is é in Windows-1252 and not valid UTF-8 where it stands. It comes out as
    // the two bytes C3 A9.
    EXPECT_EQ(c.formatted_name, "Ren\xC3\xA9 Dupont");
    EXPECT_EQ(c.organisation, "Soci\xC3\xA9t\xC3\xA9 X");
    // Five columns can hold numbers. Home and pager are empty, so work, fax and mobile remain, in
    // the order of the columns.
    ASSERT_EQ(c.phones.size(), 3u);
    EXPECT_EQ(c.phones[0].kind, "work");
    EXPECT_EQ(c.phones[1].kind, "fax");
    EXPECT_EQ(c.phones[2].kind, "mobile");
    EXPECT_TRUE(r.problems.empty()) << problems_of(r);
}

TEST(Csv, OfTwoColumnsOfOneKindTheFirstFilledInCounts) {
    // Name and Display Name both give the formatted name, Notes and Note both the note. Ada's row
    // leaves the first of each pair empty, so "Ada L." and "second" are taken; Grace's fills all
    // four, and the later ones are ignored.
    const contacts::ReadResult r = contacts::read_csv(
        "Name,Display Name,Phone,Notes,Note\n"
        ",Ada L.,1,,second\n"
        "Grace,G. H.,2,first,second\n");
    ASSERT_EQ(r.contacts.size(), 2u) << r.refusal;
    EXPECT_EQ(r.contacts[0].formatted_name, "Ada L.");
    EXPECT_EQ(r.contacts[0].note, "second");
    EXPECT_EQ(r.contacts[1].formatted_name, "Grace");
    EXPECT_EQ(r.contacts[1].note, "first");
}

TEST(Csv, HeaderNamesAndTheKindsTheyGive) {
    struct Case {
        const char* header;
        // An empty kind differs from null: Car Phone is a column of numbers that has no kind to
        // tell.
        const char* kind;   // nullptr: not a column of numbers
    };
    // Looking for a word inside the header is not enough: "Phonetic" begins with the letters of
    // "Phone", and "Government ID Number" ends in a word that alone does name a phone column. A
    // fax keeps the place it belongs to, as in "work fax".
    const Case cases[] = {
        {"Business Phone", "work"}, {"Business Phone 2", "work"}, {"Business Fax", "work fax"},
        {"Home Fax", "home fax"},   {"Mobile Phone", "mobile"},  {"Car Phone", ""},
        {"Company Main Phone", "work"}, {"Primary Phone", ""}, {"Pager", "pager"},
        {"Number", ""},             {"Telephone", ""},           {"Cell", "mobile"},
        {"Phonetic First Name", nullptr}, {"Government ID Number", nullptr}, {"E-mail Address", nullptr},
        {"Organizational ID Number", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        // The tested header is the only one that could hold numbers, so what happens to the file
        // depends on it alone.
        const contacts::ReadResult r = contacts::read_csv(std::string("Name,") + c.header + "\nAda,555-0100\n");
        if (!c.kind) {
            // Without a column of numbers the whole file is refused, rather than read as contacts
            // that have none.
            EXPECT_NE(r.refusal, "");
            continue;
        }
        ASSERT_EQ(r.contacts.size(), 1u) << r.refusal;
        ASSERT_EQ(r.contacts[0].phones.size(), 1u);
        EXPECT_EQ(r.contacts[0].phones[0].kind, c.kind);
    }
}

TEST(Csv, MalformedRowsAreReportedByTheirLineAndTheRestRead) {
    const std::string file =
        "Name,Note,Number\r\n"            // 1
        "Ada,\"a note\r\nof two lines\",555-0100\r\n"   // 2-3
        "Bad \"quote\",x,555-0101\r\n"    // 4
        "\"Closed\"then text,x,555-0102\r\n"   // 5
        "Too,many,fields,here\r\n"        // 6
        "\r\n"                            // 7: blank, passed over
        "Short,only\r\n"                  // 8: fewer fields are empty ones
        "Grace,,555-0103\r\n"             // 9
        "\"Never closed,x,555-0104\r\n"   // 10
        "Lost,,555-0105\r\n";
    const contacts::ReadResult r = contacts::read_contacts(file);
    ASSERT_EQ(r.refusal, "");
    // Ada, Short and Grace. A bad row costs that row and no other, except for the quote that is
    // never closed.
    ASSERT_EQ(r.contacts.size(), 3u) << problems_of(r);
    EXPECT_EQ(r.contacts[0].note, "a note\nof two lines");
    EXPECT_EQ(r.contacts[1].formatted_name, "Short");
    EXPECT_TRUE(r.contacts[1].phones.empty());
    EXPECT_EQ(r.contacts[2].formatted_name, "Grace");
    EXPECT_EQ(r.contacts[2].line, 9);
    struct Expected {
        int line;
        const char* says;
    };
    const Expected expected[] = {
        {4, "double quote"}, {5, "double quote"}, {6, "more than the header row's 3"},
        {10, "opened on line 10 is not closed"},
    };
    // Stops the test on a wrong count, since the loop below uses one index for both lists.
    ASSERT_EQ(r.problems.size(), std::size(expected)) << problems_of(r);
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(r.problems[i].line, expected[i].line) << problems_of(r);
        EXPECT_NE(r.problems[i].what.find(expected[i].says), std::string::npos) << r.problems[i].what;
    }
}

}  // namespace
