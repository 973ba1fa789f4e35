// What a file must be to be read at all, and how the formats are told apart.
#include <gtest/gtest.h>

#include <string>

#include "app/contacts/contacts.h"

using namespace std::string_literals;

namespace {

TEST(ReadContacts, FilesWithNothingToReadAreRefusedWithTheReason) {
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const contacts::ReadResult r = contacts::read_contacts(c.file);
        EXPECT_EQ(r.refusal, "");
        EXPECT_EQ(r.format, c.format);
        ASSERT_EQ(r.contacts.size(), 1u);
        const contacts::Contact& ada = r.contacts[0];
        EXPECT_TRUE(ada.formatted_name == "Ada") << ada.formatted_name;
        ASSERT_EQ(ada.phones.size(), 1u);
        EXPECT_EQ(ada.phones[0].value.substr(0, 3), "555");
    }
}

}  // namespace
