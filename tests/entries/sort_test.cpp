// The order of the sorted save and the bytes it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/flow/engine.h"
#include "app/flow/sort.h"
#include "app/flow/state.h"

namespace {

// The table holds these names and nothing another test left in it.
void set_names(const std::vector<std::string>& names) {
    // The reset comes first, since it would otherwise wipe the names just set. The table counts
    // from 1, and each note and number carries its index, so saved text shows which entry it came
    // from.
    app::reset();
    app::ENTRY = static_cast<int>(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        app::NME[i + 1] = names[i];
        app::DESC[i + 1] = "note " + std::to_string(i + 1);
        app::PHONE[i + 1] = "555-" + std::to_string(i + 1);
    }
}

// "Smith" and 94 blanks make 99 characters, and " 7" brings the key to 101. The index is not
// padded, so 300 gives a key of 103.
TEST(SortKey, NameFilledToNinetyNineThenBlankThenIndex) {
    std::string key = app::sort_key("Smith", 7);
    EXPECT_EQ(key, "Smith" + std::string(94, ' ') + " 7");
    EXPECT_EQ(key.size(), 101u);

    EXPECT_EQ(app::sort_key("", 12), std::string(99, ' ') + " 12");
    EXPECT_EQ(app::sort_key("Ann", 300).substr(99), " 300");

    // Position 98 holds the last character that is kept: the y survives and the 51 characters
    // after it are cut.
    std::string long_name(150, 'x');
    long_name[98] = 'y';
    EXPECT_EQ(app::sort_key(long_name, 3), std::string(98, 'x') + "y" + " 3");
}

struct OrderCase {
    const char* what;
    std::vector<std::string> names;   // table order
    std::vector<int> expected;        // indices in saved order
};
// GoogleTest finds this by argument lookup and prints the description instead of the raw bytes of
// the struct.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.what; }

std::vector<std::string> same_names(int n) { return std::vector<std::string>(static_cast<size_t>(n), "Same"); }

class NameOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(NameOrder, SavedOrder) {
    const OrderCase& c = GetParam();
    set_names(c.names);
    EXPECT_EQ(app::name_order(), c.expected) << c.what;
}

// Indices compare as text: " 1" is the start of " 10", and " 10" goes before " 2", hence 1, 10,
// 11, 2. The filling blank sorts before the comma and the letters, so "Smith" leads "Smith, John"
// and "Smithers". Names are numbered because GoogleTest allows no blanks in them.
INSTANTIATE_TEST_SUITE_P(
    Table, NameOrder,
    ::testing::Values(
        OrderCase{"plain names", {"Clark", "Adams", "Baker"}, {2, 3, 1}},
        OrderCase{"small and capital letters stand together",
                  {"baker", "Adams", "adams", "Clark", "ADAMS"}, {2, 3, 5, 1, 4}},
        OrderCase{"capitals do not go before all small letters", {"zoe", "Young", "anna"}, {3, 2, 1}},
        OrderCase{"equal names keep the order of the index text",
                  same_names(11), {1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9}},
        OrderCase{"a shorter name goes before its longer forms",
                  {"Smithers", "Smith, John", "Smith"}, {3, 2, 1}},
        OrderCase{"signs between the two alphabets sort after the capitals",
                  {"a_b", "aab", "a[b"}, {2, 3, 1}},
        OrderCase{"letters of the code page fold too",
                  {"\x84rger", "Zoo", "\x8E" "rger", "\x94l"}, {2, 1, 3, 4}},
        OrderCase{"leading blanks first", {"Bob", " Zed"}, {2, 1}},
        OrderCase{"one entry", {"Only"}, {1}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return "case" + std::to_string(info.index); });

// If the 100th character counted, b would go before a. c has its "a" as character 99, still inside
// the key, and so comes first.
TEST(NameOrderLongNames, OnlyTheFirstNinetyNineCharactersCount) {
    std::string a = std::string(99, 'm') + "z";
    std::string b = std::string(99, 'm') + "b";
    std::string c = std::string(98, 'm') + "a";
    set_names({a, b, c});
    // a and b agree in their first 99 characters: index order; c differs earlier.
    EXPECT_EQ(app::name_order(), (std::vector<int>{3, 1, 2}));
}

// The text follows the indices as given, without sorting. Names are written whole, all 120
// characters here, although the sort key stops at 99. An empty field still gets its line end,
// which keeps three lines to an entry.
TEST(ListFileText, ThreeLinesPerEntryWithCrLf) {
    set_names({"Adams", "", std::string(120, 'L')});
    app::DESC[1] = "";
    app::PHONE[2] = "";
    EXPECT_EQ(app::list_file_text({3, 1}),
              std::string(120, 'L') + "\r\nnote 3\r\n555-3\r\n" + "Adams\r\n\r\n555-1\r\n");
    EXPECT_EQ(app::list_file_text({2}), "\r\nnote 2\r\n\r\n");
    EXPECT_EQ(app::list_file_text({}), "");
}

// No key may come before itself, and of two different keys exactly one must come first; a sort
// relies on both. "adams" and "Adams" with the same index differ only in case, so they need the
// final tie-break.
TEST(KeyBefore, IsAStrictOrder) {
    const std::vector<std::string> keys = {app::sort_key("adams", 1), app::sort_key("Adams", 1),
                                           app::sort_key("Adams", 2), app::sort_key("b", 1)};
    for (const auto& x : keys) {
        EXPECT_FALSE(app::key_before(x, x));
        for (const auto& y : keys) {
            if (x == y) continue;
            EXPECT_NE(app::key_before(x, y), app::key_before(y, x)) << x << "|" << y;
        }
    }
    // Lines equal but for case: the capitals first.
    EXPECT_TRUE(app::key_before(keys[1], keys[0]));
}

}  // namespace
