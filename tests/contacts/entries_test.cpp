// Contacts made into list entries: names, notes, numbers and what is left out.
#include <gtest/gtest.h>

#include <string>

#include "app/contacts/contacts.h"

namespace {

// Sets what nearly every test needs; the rarer members are filled in through in.back() after the
// contact is added.
contacts::Contact contact(int line, std::string fn, std::vector<contacts::Phone> phones) {
    contacts::Contact c;
    c.line = line;
    c.formatted_name = std::move(fn);
    c.phones = std::move(phones);
    return c;
}

TEST(Entries, NamesComeFromTheFormattedNameThenGivenAndFamilyThenTheOrganisation) {
    std::vector<contacts::Contact> in;
    // Tabs, newlines and runs of blanks become single spaces, and those at the ends go.
    in.push_back(contact(1, "  Ada\tLovelace \n", {{"555-0100", ""}}));
    in.push_back(contact(2, "", {{"555-0101", ""}}));
    in.back().given = "Charles";
    in.back().family = "Babbage";
    in.push_back(contact(3, "", {{"555-0102", ""}}));
    in.back().family = "Hopper";
    in.push_back(contact(4, "", {{"555-0103", "work"}}));
    in.back().organisation = "Engines Ltd";
    in.push_back(contact(5, "", {{"555-0104", ""}}));   // no name at all
    // The empty second argument means that no international prefix was given.
    const contacts::Entries out = contacts::entries_of(in, "");
    ASSERT_EQ(out.entries.size(), 4u);
    EXPECT_EQ(out.entries[0].name, "Ada Lovelace");
    EXPECT_EQ(out.entries[1].name, "Charles Babbage");
    EXPECT_EQ(out.entries[2].name, "Hopper");
    EXPECT_EQ(out.entries[3].name, "Engines Ltd");
    // The organisation serves as the name and still stands in the note, after the kind of the
    // number.
    EXPECT_EQ(out.entries[3].note, "work, Engines Ltd");
    ASSERT_EQ(out.left_out.size(), 1u);
    EXPECT_EQ(out.left_out[0].line, 5);
    EXPECT_NE(out.left_out[0].what.find("without a name"), std::string::npos);
}

TEST(Entries, OneEntryForEachNumberWithItsKindInTheNote) {
    // Five numbers for five outcomes: two usable, a blank one, one that needs an international
    // prefix and one with a character that cannot be dialed.
    contacts::Contact c = contact(7, "Grace Hopper", {{"555-0100", "mobile"}, {"555-0101", "work"},
                                                     {"  ", "home"}, {"+1 555 0102", "fax"}, {"555#", ""}});
    c.note = "Admiral\nNavy";
    const contacts::Entries out = contacts::entries_of({c}, "");
    ASSERT_EQ(out.entries.size(), 2u);
    EXPECT_EQ(out.entries[0].note, "mobile, Admiral Navy");
    EXPECT_EQ(out.entries[0].number, "555-0100");
    EXPECT_EQ(out.entries[1].note, "work, Admiral Navy");
    EXPECT_EQ(out.entries[0].line, 7);
    // This counts contacts, not numbers: the blank number does not matter while the contact has
    // others.
    EXPECT_EQ(out.without_number, 0);
    // The blank number is passed over without a report, so these are the international one and the
    // one with '#'.
    ASSERT_EQ(out.left_out.size(), 2u);
    EXPECT_EQ(out.international_left_out, 1);
    EXPECT_NE(out.left_out[0].what.find("Grace Hopper: +1 555 0102: an international number"), std::string::npos)
        << out.left_out[0].what;
    EXPECT_NE(out.left_out[1].what.find("holds '#'"), std::string::npos);

    // With the prefix the international number is dialed through it.
    const contacts::Entries with = contacts::entries_of({c}, "011");
    ASSERT_EQ(with.entries.size(), 3u);
    // The prefix takes the place of the plus sign and the rest stays as written: "011" and "1 555
    // 0102".
    EXPECT_EQ(with.entries[2].number, "0111 555 0102");
    EXPECT_EQ(with.entries[2].note, "fax, Admiral Navy");
}

TEST(Entries, ContactsWithoutANumberAreCountedAndLongTextsCutToTheirCells) {
    std::vector<contacts::Contact> in;
    in.push_back(contact(1, "No Number", {}));
    // A number of blanks counts as none, which makes this the second contact without a number.
    in.push_back(contact(2, "Blank Number", {{" ", "work"}}));
    // 40 characters of two bytes each: cut at 36 characters, never inside one.
    std::string long_name;
    for (int i = 0; i < 40; ++i) long_name += "\xC3\xA9";
    in.push_back(contact(3, long_name, {{"555-0100", "mobile"}}));
    // Makes the note too long as well: it is cut at 44 cells, the 8 of "mobile, " and 36 more.
    in.back().organisation = std::string(60, 'o');
    in.push_back(contact(4, "Short", {{"555-0101", ""}}));
    // Wide characters take two cells: 18 of them fill the name's 36.
    std::string wide;
    for (int i = 0; i < 20; ++i) wide += "\xE6\x9D\xB1";
    in.push_back(contact(5, wide, {{"555-0102", ""}}));
    // A letter and its combining mark are composed into one character.
    in.push_back(contact(6, "Rene\xCC\x81 " + std::string(34, 'x'), {{"555-0103", ""}}));
    const contacts::Entries out = contacts::entries_of(in, "");
    EXPECT_EQ(out.without_number, 2);
    ASSERT_EQ(out.entries.size(), 4u);
    // 36 characters of two bytes. A cut made by bytes would give another size.
    EXPECT_EQ(out.entries[0].name.size(), 72u);
    EXPECT_EQ(out.entries[0].note, "mobile, " + std::string(36, 'o'));
    EXPECT_TRUE(out.entries[0].cut);
    EXPECT_FALSE(out.entries[1].cut);
    // 18 characters of three bytes are 54 bytes, and at two cells each they take 36 cells.
    EXPECT_EQ(out.entries[2].name, wide.substr(0, 54));
    EXPECT_TRUE(out.entries[2].cut);
    // Composed, "René" and its space take 5 cells, which leaves 31 of the 34 letters. Counting the
    // combining mark as a cell would leave 30.
    EXPECT_EQ(out.entries[3].name, "Ren\xC3\xA9 " + std::string(31, 'x'));
}

}  // namespace
