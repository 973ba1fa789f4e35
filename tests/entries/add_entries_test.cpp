// Entries brought in from outside join the list as a save adds one: merged
// with the list on disk, sorted, the old list kept as telvix.bak.
#include <gtest/gtest.h>

#include "app/flow/sort.h"
#include "entries/fixture.h"

namespace {

using entries_test::file_of;
using entries_test::List;
using entries_test::numbered;
using A = app::Arrival;

// These tests call app::add_entries directly, with no keys or screens. It returns one fate for
// each entry passed in, in the same order, and its second argument says whether the result may be
// written.
class AddEntries : public entries_test::StepTest {};

TEST_F(AddEntries, NewOnesJoinTheListOnDiskSortedAndTheOldListIsKept) {
    // The table was loaded before another instance saved "Carol".
    have({{"Bob", "b", "555-0002"}});
    // Carol is on disk but not in the table. If the merge started from the table, she would be
    // lost in the save.
    const List on_disk = {{"Bob", "b", "555-0002"}, {"Carol", "c", "555-0003"}, {"Example   ", "x", "555-0100"}};
    h.write_file("telvix.dat", file_of(on_disk));
    const std::vector<app::ListEntry> in = {
        {"alice", "mobile", "555-0001"},
        {"Bob", "other note, same entry", "555-0002"},
        {"Bob", "b", "555-0009"},              // another number: another entry
        {"alice", "again in the file", "555-0001"},
        {"Example", "no blanks", "555-0100"},   // blanks at the end aside
    };
    const std::vector<A> fates = app::add_entries(in, true);
    // Two entries are the same when name and number agree; the note does not count. So the first
    // Bob is already there despite his new note, while the third entry, with another number, is
    // added. The second alice matches the one added earlier in this same call, not one on disk.
    EXPECT_EQ(fates, (std::vector<A>{A::ADDED, A::ALREADY_THERE, A::ADDED, A::ALREADY_THERE, A::ALREADY_THERE}));
    // For an entry already there the version on disk wins: Bob keeps his note, and Example keeps
    // its blanks at the end.
    EXPECT_EQ(h.read_file("telvix.dat"), file_of({{"alice", "mobile", "555-0001"},
                                                  {"Bob", "b", "555-0002"},
                                                  {"Bob", "b", "555-0009"},
                                                  {"Carol", "c", "555-0003"},
                                                  {"Example   ", "x", "555-0100"}}));
    EXPECT_EQ(h.read_file("telvix.bak"), file_of(on_disk));
    EXPECT_EQ(app::ENTRY, 5);
}

TEST_F(AddEntries, WithoutWritingOrWithNothingNewNoFileIsTouched) {
    const List on_disk = {{"Bob", "b", "555-0002"}};
    h.write_file("telvix.dat", file_of(on_disk));
    // Even without writing, the fates and the table are worked out in full, so a caller can show
    // the outcome beforehand.
    EXPECT_EQ(app::add_entries({{"Ann", "", "1"}}, false), std::vector<A>{A::ADDED});
    EXPECT_EQ(app::ENTRY, 2) << "the table shows the list as it would be saved";
    // Ann is still in the table from the call above, but she does not reach the file: this call
    // finds nothing new, so it writes nothing even though it may.
    EXPECT_EQ(app::add_entries({{"Bob", "", "555-0002"}}, true), std::vector<A>{A::ALREADY_THERE});
    EXPECT_EQ(h.read_file("telvix.dat"), file_of(on_disk));
    EXPECT_FALSE(h.has_file("telvix.bak"));
}

TEST_F(AddEntries, NoListYetStartsAnEmptyOneAndAFullListTakesNoMore) {
    app::ENTRY = 0;
    EXPECT_EQ(app::add_entries({{"Ann", "", "1"}}, true), std::vector<A>{A::ADDED});
    EXPECT_EQ(h.read_file("telvix.dat"), file_of({{"Ann", "", "1"}}));
    // There was no old list to keep, so no backup is made.
    EXPECT_FALSE(h.has_file("telvix.bak"));

    List full = numbered(299);
    h.write_file("telvix.dat", file_of(full));
    // Zed takes place 300. N001 is recognised although the list is now full, so a known entry is
    // not reported as lacking room; Zoe would be number 301 and is turned away. One entry without
    // room does not undo the others.
    const std::vector<A> fates = app::add_entries({{"Zed", "", "9"}, {"N001", "x", "555-001"}, {"Zoe", "", "8"}}, true);
    EXPECT_EQ(fates, (std::vector<A>{A::ADDED, A::ALREADY_THERE, A::NO_ROOM}));
    EXPECT_EQ(app::ENTRY, 300);
    // Appending is enough here, because Zed sorts after the numbered names.
    full.push_back({"Zed", "", "9"});
    EXPECT_EQ(h.read_file("telvix.dat"), file_of(full));
}

TEST_F(AddEntries, AListThatCannotBeReadIsLeftAsItWas) {
    const std::string broken = "Bob\r\nb\r\n";   // an entry cut short
    h.write_file("telvix.dat", broken);
    // An entry takes three lines and this file has two. The call must throw and not treat the list
    // as empty, because a save would then replace what is left of it.
    EXPECT_THROW(app::add_entries({{"Ann", "", "1"}}, true), plat::Failure);
    EXPECT_EQ(h.read_file("telvix.dat"), broken);
    EXPECT_FALSE(h.has_file("telvix.bak"));
}

}  // namespace
