// vCard files as phones and mail programs write them.
#include <gtest/gtest.h>

#include <string>

#include "app/contacts/contacts.h"

namespace {

using contacts::read_contacts;

// Joins the refusal and the problems, one to a line as "6: what", to be printed when a check
// fails.
std::string problems_of(const contacts::ReadResult& r) {
    std::string out = r.refusal;
    for (const auto& p : r.problems) out += "\n" + std::to_string(p.line) + ": " + p.what;
    return out;
}

TEST(VCard, APhonesVersion3WithFoldedLinesAndSeveralNumbers) {
    // A line that begins with a space or a tab continues the one before, and that one character is
    // dropped: "030 555" and a tabbed "0100" give "030 5550100". The name is folded in mid-word
    // for the same reason. The "item1." before TEL is a group name and must not hide the property.
    const std::string file =
        "BEGIN:VCARD\r\n"
        "VERSION:3.0\r\n"
        "PRODID:-//Phone Maker//Contacts 5.1//EN\r\n"
        "N:M\xC3\xBCller;J\xC3\xBCrgen;;;\r\n"
        "FN:J\xC3\xBCrgen M\xC3\xBC\r\n"
        " ller\r\n"
        "ORG:Acme\\, Inc.;Sales\r\n"
        "item1.TEL;type=CELL;type=VOICE;type=pref:+49 170 1234567\r\n"
        "TEL;TYPE=WORK,VOICE:030 555\r\n"
        "\t0100\r\n"
        "TEL;TYPE=HOME,FAX:030 555 0199\r\n"
        "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\r\n"
        " /2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8UHRofHh0aHBwg\r\n"
        "END:VCARD\r\n";
    const contacts::ReadResult r = read_contacts(file);
    ASSERT_EQ(r.refusal, "");
    EXPECT_EQ(r.format, contacts::Format::VCard);
    ASSERT_EQ(r.contacts.size(), 1u) << problems_of(r);
    const contacts::Contact& c = r.contacts[0];
    // A contact carries the line of its BEGIN, counted from 1.
    EXPECT_EQ(c.line, 1);
    EXPECT_EQ(c.formatted_name, "J\xC3\xBCrgen M\xC3\xBCller");
    EXPECT_EQ(c.given, "J\xC3\xBCrgen");
    EXPECT_EQ(c.family, "M\xC3\xBCller");
    // Just the first part of ORG is kept. The escaped comma belongs to it, while the bare
    // semicolon ends it and leaves Sales out.
    EXPECT_EQ(c.organisation, "Acme, Inc.");
    ASSERT_EQ(c.phones.size(), 3u);
    EXPECT_EQ(c.phones[0].value, "+49 170 1234567");
    // VOICE and pref add nothing to the kind; CELL becomes "mobile", and HOME with FAX gives "home
    // fax" below.
    EXPECT_EQ(c.phones[0].kind, "mobile");
    EXPECT_EQ(c.phones[1].value, "030 5550100");
    EXPECT_EQ(c.phones[1].kind, "work");
    EXPECT_EQ(c.phones[2].kind, "home fax");
    // Properties that are not used, such as the folded PHOTO, are passed over without a problem.
    EXPECT_TRUE(r.problems.empty()) << problems_of(r);
}

TEST(VCard, Version21QuotedPrintableAndCharacterSets) {
    // In version 2.1 a type may stand without "TYPE=", as in TEL;CELL. A quoted-printable line
    // ending in "=" goes on in the next line, though that one has no leading space: "Biuro =" and
    // "Warszawa" become "Biuro Warszawa".
    const std::string file =
        "BEGIN:VCARD\n"
        "VERSION:2.1\n"
        "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C5=81ukasz;Zieli=C5=84ski\n"
        "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C5=81ukasz Zieli=C5=84ski, Biuro =\n"
        "Warszawa\n"
        "NOTE;ENCODING=QUOTED-PRINTABLE:first line=0D=0Asecond\n"
        "TEL;CELL;PREF:+48 601 234 567\n"
        "TEL;WORK;VOICE:22 123 45 67\n"
        "END:VCARD\n"
        "BEGIN:VCARD\n"
        "VERSION:2.1\n"
        "FN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Ren=E9 Fran=E7ois\n"
        "TEL;HOME:01 23 45 67 89\n"
        "END:VCARD\n"
        "BEGIN:VCARD\n"
        "VERSION:2.1\n"
        "FN;CHARSET=WINDOWS-1252:Caf\xE9 \x80uro \x93quoted\x94\n"
        "TEL:555-0100\n"
        "END:VCARD\n"
        "BEGIN:VCARD\n"
        "VERSION:2.1\n"
        "FN;CHARSET=KOI8-R:\xF7\xC1\xD3\xD1\n"   // "Вася"
        "TEL:555-0101\n"
        "END:VCARD\n"
        "BEGIN:VCARD\n"
        "VERSION:2.1\n"
        "FN:Sans charset \xE9t\xE9\n"            // no CHARSET, not UTF-8: the Windows code page
        "TEL:555-0102\n"
        "END:VCARD\n";
    const contacts::ReadResult r = read_contacts(file);
    ASSERT_EQ(r.contacts.size(), 5u) << problems_of(r);
    EXPECT_EQ(r.contacts[0].formatted_name, "\xC5\x81ukasz Zieli\xC5\x84ski, Biuro Warszawa");
    // The first part of N is the family name by its position, whatever the words are, so the name
    // written first here lands in family.
    EXPECT_EQ(r.contacts[0].family, "\xC5\x81ukasz");
    // The encoded =0D=0A is a line break inside the value. It must be decoded after the file is
    // split into lines, or the note would be cut in two.
    EXPECT_EQ(r.contacts[0].note, "first line\r\nsecond");
    ASSERT_EQ(r.contacts[0].phones.size(), 2u);
    EXPECT_EQ(r.contacts[0].phones[0].kind, "mobile");
    EXPECT_EQ(r.contacts[0].phones[1].kind, "work");
    EXPECT_EQ(r.contacts[1].formatted_name, "Ren\xC3\xA9 Fran\xC3\xA7ois");
    EXPECT_EQ(r.contacts[1].phones[0].kind, "home");
    // In Windows-1252 the byte 0x80 is the euro sign and 0x93 and 0x94 are curly quotes; all of
    // them come out as three bytes of UTF-8.
    EXPECT_EQ(r.contacts[2].formatted_name, "Caf\xC3\xA9 \xE2\x82\xACuro \xE2\x80\x9Cquoted\xE2\x80\x9D");
    EXPECT_EQ(r.contacts[3].formatted_name, "\xD0\x92\xD0\xB0\xD1\x81\xD1\x8F");
    // The byte 0xE9 followed by "t" cannot be UTF-8, which is what sends this name to the Windows
    // code page.
    EXPECT_EQ(r.contacts[4].formatted_name, "Sans charset \xC3\xA9t\xC3\xA9");
    EXPECT_TRUE(r.problems.empty()) << problems_of(r);
}

TEST(VCard, Version40WithTelUrisAndQuotedTypes) {
    // The comma inside the quoted TYPE parts two types, and the value starts at the first colon
    // after the parameters: the colon of "tel:" and the semicolon before "ext" belong to the
    // value.
    const std::string file =
        "BEGIN:VCARD\r\n"
        "VERSION:4.0\r\n"
        "FN:Dr. Ada Example\r\n"
        "N:Example;Ada;;Dr.;\r\n"
        "TEL;VALUE=uri;PREF=1;TYPE=\"voice,work\":tel:+1-555-555-0100;ext=5555\r\n"
        "TEL;VALUE=uri;TYPE=cell:tel:+1-555-555-0111\r\n"
        "NOTE:Met at the fair\\, 2026\r\n"
        "END:VCARD\r\n";
    const contacts::ReadResult r = read_contacts(file);
    ASSERT_EQ(r.contacts.size(), 1u) << problems_of(r);
    const contacts::Contact& c = r.contacts[0];
    EXPECT_EQ(c.note, "Met at the fair, 2026");
    ASSERT_EQ(c.phones.size(), 2u);
    // The URI is kept as written; taking off the scheme and turning the extension into a pause is
    // the work of dial_string.
    EXPECT_EQ(c.phones[0].value, "tel:+1-555-555-0100;ext=5555");
    EXPECT_EQ(c.phones[0].kind, "work");
    EXPECT_EQ(c.phones[1].kind, "mobile");
}

TEST(VCard, ABrokenCardIsReportedByItsLineAndTheOthersRead) {
    const std::string file =
        "BEGIN:VCARD\n"            // 1
        "VERSION:3.0\n"
        "FN:Good One\n"
        "TEL:555-0100\n"
        "END:VCARD\n"
        "BEGIN:VCARD\n"            // 6: a line without a colon
        "VERSION:3.0\n"
        "FN:Broken\n"
        "this is no property\n"
        "TEL:555-0101\n"
        "END:VCARD\n"
        "BEGIN:VCARD\n"            // 12: bad quoted-printable
        "VERSION:2.1\n"
        "FN;ENCODING=QUOTED-PRINTABLE:Bad=ZZ\n"
        "TEL:555-0102\n"
        "END:VCARD\n"
        "stray text\n"             // 17
        "more stray text\n"
        "BEGIN:VCARD\n"            // 19: an unknown character set
        "FN;CHARSET=NO-SUCH-SET:x\n"
        "TEL:555-0103\n"
        "END:VCARD\n"
        "BEGIN:VCARD\n"            // 23: an agent inside, then the card goes on
        "FN:Boss\n"
        "AGENT:\n"
        "BEGIN:VCARD\n"
        "FN:Secretary\n"
        "TEL:555-0199\n"
        "END:VCARD\n"
        "TEL:555-0104\n"
        "END:VCARD\n"
        "BEGIN:VCARD\n"            // 32: the file ends inside
        "FN:Cut short\n"
        "TEL:555-0105\n";
    const contacts::ReadResult r = read_contacts(file);
    // Six cards stand at the top level, and four of them are broken or cut short. Their numbers
    // must not turn up in the contacts.
    ASSERT_EQ(r.contacts.size(), 2u) << problems_of(r);
    EXPECT_EQ(r.contacts[0].formatted_name, "Good One");
    EXPECT_EQ(r.contacts[1].formatted_name, "Boss");
    // The agent's card is nested, so its END must not close the outer one. If it did, the Boss
    // would lose 555-0104, and 555-0199 must not be taken for his.
    ASSERT_EQ(r.contacts[1].phones.size(), 1u);
    EXPECT_EQ(r.contacts[1].phones[0].value, "555-0104");
    struct Expected {
        int line;
        const char* says;
    };
    const Expected expected[] = {
        {6, "line 9: a line that is not a property"}, {12, "quoted-printable"}, {17, "outside of any card"}, {19, "NO-SUCH-SET"}, {32, "END:VCARD"},
    };
    ASSERT_EQ(r.problems.size(), std::size(expected)) << problems_of(r);
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(r.problems[i].line, expected[i].line) << problems_of(r);
        EXPECT_NE(r.problems[i].what.find(expected[i].says), std::string::npos) << r.problems[i].what;
    }
}

}  // namespace
