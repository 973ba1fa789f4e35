// The list written as vCard 4.0 and CSV, and read back as it was.
#include <gtest/gtest.h>

#include <string>

#include "app/contacts/contacts.h"

namespace {

// The fields are name, note and number. The second entry holds the characters the formats must
// quote or escape, the third has text of several scripts and an empty note.
const std::vector<contacts::ListText> LIST = {
    {"Ada Lovelace", "work, Engines Ltd", "555-0100"},
    {"Smith, John; Jr.", "says \"hi\"\\ often", "(030) 1234~55"},
    {"\xC5\x81ukasz Zieli\xC5\x84ski \xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD \xD0\x92\xD0\xB0\xD1\x81\xD1\x8F "
     "\xC5\x81ukasz",
     "", "0049 30 1234567"},
};

// A note that fills its 44 cells with characters of two and three bytes
// (the wide ones two cells each): its line needs folding.
contacts::ListText long_note() {
    contacts::ListText e = LIST[2];
    for (int i = 0; i < 14; ++i) e.note += "\xE6\x9D\xB1";
    for (int i = 0; i < 16; ++i) e.note += "\xC3\xA9";
    return e;
}

TEST(WriteContacts, TheFilesAreAsTheFormatsDefine) {
    const std::string csv = contacts::csv_file({LIST[0], LIST[1]});
    // A quote inside a CSV field is doubled; the vCard below leaves quotes alone but puts a
    // backslash before commas, semicolons and backslashes.
    EXPECT_EQ(csv,
              "Name,Note,Number\r\n"
              "Ada Lovelace,\"work, Engines Ltd\",555-0100\r\n"
              "\"Smith, John; Jr.\",\"says \"\"hi\"\"\\ often\",(030) 1234~55\r\n");
    const std::string vcf = contacts::vcard_file({LIST[1]});
    EXPECT_EQ(vcf,
              "BEGIN:VCARD\r\nVERSION:4.0\r\n"
              "FN:Smith\\, John\\; Jr.\r\n"
              "NOTE:says \"hi\"\\\\ often\r\n"
              "TEL;VALUE=text:(030) 1234~55\r\n"
              "END:VCARD\r\n");
    // Lines longer than 75 bytes are folded between characters.
    const std::string long_card = contacts::vcard_file({long_note()});
    size_t start = 0;
    while (start < long_card.size()) {
        const size_t end = long_card.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        // The count leaves out the line break itself but includes the space that starts a
        // continued line.
        EXPECT_LE(end - start, 75u);
        if (end + 2 < long_card.size()) {
            EXPECT_NE(static_cast<unsigned char>(long_card[end + 2]) & 0xC0, 0x80u);
        }
        start = end + 2;
    }
}

TEST(WriteContacts, WhatIsWrittenReadsBackTheSame) {
    std::vector<contacts::ListText> list = LIST;
    // With the long note in the list, the vCard can read back the same only if its folded lines
    // are joined again.
    list.push_back(long_note());
    for (const std::string& file : {contacts::csv_file(list), contacts::vcard_file(list)}) {
        SCOPED_TRACE(file);
        // No format is passed in, so both files must also be recognised by their content.
        const contacts::ReadResult r = contacts::read_contacts(file);
        ASSERT_EQ(r.refusal, "");
        EXPECT_TRUE(r.problems.empty());
        const contacts::Entries e = contacts::entries_of(r.contacts, "");
        // The entries must come back in the order written, as the loop compares them by index.
        ASSERT_EQ(e.entries.size(), list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(e.entries[i].name, list[i].name);
            EXPECT_EQ(e.entries[i].note, list[i].note);
            EXPECT_EQ(e.entries[i].number, list[i].number);
        }
    }
}

}  // namespace
