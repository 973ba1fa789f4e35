// What a file must be to be read at all, and how the formats are told apart.
#include <gtest/gtest.h>

#include <string>

#include "app/contacts/contacts.h"

using namespace std::string_literals;

namespace {

TEST(ReadContacts, FilesWithNothingToReadAreRefusedWithTheReason) {
    // The file is a std::string because some rows hold zero bytes: the s suffix keeps them, where
    // a plain literal would end at the first.
    struct Case {
        std::string file;
        const char* says;
    };
    const Case cases[] = {
        {"", "an empty file"},
        {"\xEF\xBB\xBF\r\n \r\n\x1a", "an empty file"},
        {"BEGIN:VCARD\nFN:x\nTEL:1\nEND:VCARD\n\0\0\0"s, "line 5 holds the byte 0x00"},
        {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, "not a text file: line 2 holds the byte 0x1A"},
        {"Name,Phone\n\x1b[2Jhostile,555\n", "line 2 holds the byte 0x1B"},
        {"BEGIN:VCARD\nFN:broken\nno colon\nEND:VCARD\n", "no card that can be read"},
        {"just some text\nof a letter\n", "not vCard, and not CSV"},
        {"Name,Email\nAda,ada@example.com\n", "names a column of phone numbers"},
        {"Name,Phone\n", "no contact in the rows"},
        {"\"Name,Phone\n", "the header row: a quoted field opened on line 1 is not closed"},
        {"\xFF\xFE" "N"s, "UTF-16"},
        {"\xFE\xFF\xD8\x00"s, "UTF-16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const contacts::ReadResult r = contacts::read_contacts(c.file);
        // A refused file must hand over no contacts, not even those read before the trouble was
        // met.
        EXPECT_TRUE(r.contacts.empty());
        EXPECT_NE(r.refusal.find(c.says), std::string::npos) << r.refusal;
    }
}

TEST(ReadContacts, TheFormatIsToldByContentWhateverTheMarksAndLineEnds) {
    struct Case {
        std::string file;
        contacts::Format format;
    };
    const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ada\r\nTEL:555-0100\r\nEND:VCARD\r\n";
    // These are wrappings of one contact, so the checks below can be the same for all. In the
    // UTF-16 row the digits are split off as separate literals because "\05" would be read as one
    // octal escape instead of a zero byte and a 5.
    const Case cases[] = {
        {card, contacts::Format::VCard},
        {"\xEF\xBB\xBF" + card, contacts::Format::VCard},
        {"\r\n\r\n  begin : vcard\nFN:Ada\nTEL:555-0100\nend:vcard", contacts::Format::VCard},
        {"BEGIN:VCARD\rFN:Ada\rTEL:555-0100\rEND:VCARD\r", contacts::Format::VCard},
        // UTF-16 with its mark, as some office programs export.
        {"\xFF\xFE"s + "N\0a\0m\0e\0,\0P\0h\0o\0n\0e\0\r\0\n\0A\0d\0a\0,\0""5\0""5\0""5\0"s, contacts::Format::Csv},
        {"Name,Phone\r\nAda,555-0100\r\n", contacts::Format::Csv},
        {"\xEF\xBB\xBFName;Phone\nAda;555-0100", contacts::Format::Csv},
        {"Name\tPhone\nAda\t555-0100\n\x1a", contacts::Format::Csv},
        {"sep=;\r\nName;Phone\r\nAda;555-0100\r\n", contacts::Format::Csv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const contacts::ReadResult r = contacts::read_contacts(c.file);
        EXPECT_EQ(r.refusal, "");
        EXPECT_EQ(r.format, c.format);
        // The size is asserted, not merely expected, since the next line indexes the first
        // contact.
        ASSERT_EQ(r.contacts.size(), 1u);
        const contacts::Contact& ada = r.contacts[0];
        EXPECT_TRUE(ada.formatted_name == "Ada") << ada.formatted_name;
        ASSERT_EQ(ada.phones.size(), 1u);
        // Some rows hold 555 and others 555-0100, so just the common start is compared.
        EXPECT_EQ(ada.phones[0].value.substr(0, 3), "555");
    }
}

// A hostile file cannot make the reading run away: what is read of one file
// is bounded, and what is left unread is said.
TEST(ReadContacts, WhatIsReadOfOneFileIsBoundedAndTheRestSaid) {
    std::string cards;
    // The loop runs to MAX_RECORDS inclusive and so writes one card more than is read.
    for (int i = 0; i <= contacts::MAX_RECORDS; ++i) cards += "BEGIN:VCARD\nFN:A\nTEL:1\nEND:VCARD\n";
    std::string rows = "Name,Phone\n";
    for (int i = 0; i <= contacts::MAX_RECORDS; ++i) rows += "A,1\n";
    std::string many_tels = "BEGIN:VCARD\nFN:A\n";
    for (size_t i = 0; i < contacts::MAX_NUMBERS + 5; ++i) many_tels += "TEL:" + std::to_string(i) + "\n";
    many_tels += "END:VCARD\n";
    std::string many_numbers = "Name,Phone\nA,1";
    // Several numbers can share one CSV cell, parted by " ::: ". With the 1 already there, the
    // cell holds MAX_NUMBERS + 6.
    for (size_t i = 0; i < contacts::MAX_NUMBERS + 5; ++i) many_numbers += " ::: 2";
    // With the comma already there this makes 2002 fields against a limit of 1000. Too wide a
    // header refuses the whole file, as the columns are not known without it; too wide a row loses
    // just itself, so A and C remain below.
    std::string wide_header = "Name,Phone" + std::string(2000, ',') + "\nA,1\n";
    std::string wide_row = "Name,Phone\nA,1\nB,2" + std::string(2000, ',') + "\nC,3\n";
    // The first card is lost to its 200 parameters, and the second must still be read: the one
    // contact expected is B.
    std::string many_params = "BEGIN:VCARD\nFN:A\nTEL";
    for (int i = 0; i < 200; ++i) many_params += ";X";
    many_params += ":1\nEND:VCARD\nBEGIN:VCARD\nFN:B\nTEL:2\nEND:VCARD\n";
    struct Case {
        std::string file;
        size_t contacts;
        size_t numbers_of_first;
        int problem_line;   // 0: refused
        const char* says;
    };
    const int last = 4 * contacts::MAX_RECORDS + 1;
    const Case cases[] = {
        {cards, static_cast<size_t>(contacts::MAX_RECORDS), 1, last, "more than 10000 cards"},
        {rows, static_cast<size_t>(contacts::MAX_RECORDS), 1, contacts::MAX_RECORDS + 2, "more than 10000 rows"},
        {many_tels, 1, contacts::MAX_NUMBERS, 1, "more than 20 numbers"},
        {many_numbers, 1, contacts::MAX_NUMBERS, 2, "more than 20 numbers"},
        {wide_header, 0, 0, 0, "more than 1000 fields"},
        {wide_row, 2, 1, 3, "more than 1000 fields"},
        {many_params, 1, 1, 1, "not a property"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const contacts::ReadResult r = contacts::read_contacts(c.file);
        ASSERT_EQ(r.contacts.size(), c.contacts) << r.refusal;
        if (c.problem_line == 0) {
            EXPECT_NE(r.refusal.find(c.says), std::string::npos) << r.refusal;
            // A refused file has no first contact, so the checks below would index an empty list.
            continue;
        }
        EXPECT_EQ(r.contacts[0].phones.size(), c.numbers_of_first);
        // One problem is expected even where several numbers are left out: a limit is reported
        // once, not for each thing dropped.
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_EQ(r.problems[0].line, c.problem_line);
        EXPECT_NE(r.problems[0].what.find(c.says), std::string::npos) << r.problems[0].what;
    }
}

}  // namespace
