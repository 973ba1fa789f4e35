// Adding and editing entries through the add/edit screen, and the sorted save
// behind them.
#include "entries/faulty_files.h"
#include "entries/fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace entries_test {
namespace {

using app::Step;
using plat::CellBuffer;

// The entries stand out of name order, so a sorted save has to move them and a save in table order
// does not. Tests pick one through app::CHOICE, which counts from 1: 2 is adams and 3 is Baker.
const List THREE = {{"Clark", "plumber", "555-0003"},
                    {"adams", "", "555-0001"},
                    {"Baker", "bakes", "555-0002"}};

// Input is queued before run(), because run() plays the whole visit to the screen and returns when
// it is over. A lambda given to h.input.call takes its turn among the queued keys, so it sees the
// screen as it stands at that point.
class AddEdit : public StepTest {};

TEST_F(AddEdit, AddScreenLayoutAndFields) {
    have(THREE);
    CellBuffer during;
    app::Trap trap_during = app::Trap::NONE;
    // Screen and trap are copied here, ahead of ESC in the queue, because both belong to the open
    // screen: after a completed save, for one, the trap is a different one.
    h.input.call([&] {
        during = tk::screen();
        trap_during = app::trap();
    });
    h.input.key(tk::K_ESC);
    run(Step::ADD);

    // Reads from the copy, not from the live screen. Rows and columns count from 1.
    auto at = [&](int r, int c, int n) { return plat::headless::text_at(during, r, c, n); };
    // Window 2: rows 15-23, columns 2-54, double border, title centred on top.
    EXPECT_EQ(at(15, 2, 1), "\xC9");
    EXPECT_EQ(at(15, 54, 1), "\xBB");
    EXPECT_EQ(at(23, 2, 1), "\xC8");
    EXPECT_EQ(at(23, 54, 1), "\xBC");
    // The window spans columns 2 to 54, which makes 53 cells.
    EXPECT_NE(at(15, 2, 53).find(" Add to The Telvix's list "), std::string::npos);
    EXPECT_EQ(at(17, 4, 5), "Name:");
    EXPECT_EQ(at(19, 4, 5), "Note:");
    EXPECT_EQ(at(21, 4, 7), "Number:");
    const std::string footer = " F1=Save  ESC=Abort ";
    // The search starts at column 2, so the offset found is also the number of border cells left
    // of the footer. The footer is 20 characters long, which leaves 33 cells to share: 16 on one
    // side and 17 on the other, hence the tolerance of one.
    size_t fpos = at(23, 2, 53).find(footer);
    ASSERT_NE(fpos, std::string::npos);
    // centred on the bottom border: as many border cells left as right (one off at most)
    int left = static_cast<int>(fpos), right = 53 - left - static_cast<int>(footer.size());
    EXPECT_LE(std::abs(left - right), 1);
    EXPECT_EQ(during.at(17, 3).attr, 31);

    // The three empty fields in attribute 112 at their places and widths.
    struct Field { int row, col, width; };
    // The cells just before and just after each field must keep the window's attribute, which pins
    // the width exactly. The name field covers columns 9 to 44, so columns 8 and 45 are checked
    // for 31.
    for (Field f : {Field{17, 9, 36}, Field{19, 9, 44}, Field{21, 11, 33}}) {
        EXPECT_EQ(during.at(f.row, f.col - 1).attr, 31) << f.row;
        for (int c = f.col; c < f.col + f.width; ++c) EXPECT_EQ(during.at(f.row, c).attr, 112) << f.row << "," << c;
        EXPECT_EQ(during.at(f.row, f.col + f.width).attr, 31) << f.row;
        EXPECT_EQ(at(f.row, f.col, f.width), std::string(static_cast<size_t>(f.width), ' '));
    }
    // The input screen runs under the not-enough-memory trap.
    EXPECT_EQ(trap_during, app::Trap::NOMEMORY);
}

// The new entry takes the last free place, since the list holds at most 300. Aaron sorts ahead of
// the numbered names, so the existing entries each move down by one, the largest shift an
// insertion can cause. ENTER goes on to the next field, and F1 saves from the number field without
// a further ENTER.
TEST_F(AddEdit, AddWith299EntriesGives300InNameOrder) {
    List list = numbered(299);
    have(list);
    // These are the bytes of the list as it was, which the backup must repeat exactly.
    const std::string before = file_of(list);
    h.input.text("Aaron");
    h.input.key(tk::K_ENTER);
    h.input.text("new one");
    h.input.key(tk::K_ENTER);
    h.input.text("555-9999");
    h.input.key(tk::K_F1);
    run(Step::ADD);

    EXPECT_EQ(path(), (std::vector<Step>{Step::ADD, Step::INIT}));
    EXPECT_EQ(app::ENTRY, 300);
    List expected = list;
    expected.insert(expected.begin(), Entry{"Aaron", "new one", "555-9999"});
    EXPECT_EQ(h.read_file("telvix.dat"), file_of(expected));
    EXPECT_EQ(h.read_file("telvix.bak"), before);
    EXPECT_EQ(app::trap(), app::Trap::BADPGM);
    // The wait message in the window's bottom border, blinking yellow on blue.
    const std::string msg = " Working.  Please wait... ";
    // The row is read from column 1, so offset pos is column pos + 1. The check uses pos + 2 to
    // land on the W, past the message's leading blank.
    size_t pos = text(23, 1, 80).find(msg);
    ASSERT_NE(pos, std::string::npos);
    EXPECT_EQ(attr(23, static_cast<int>(pos) + 2), 158);
}

// With 300 entries the add screen gives way to a message that waits for a key. Row 25 is copied
// while the message is up, and the x then dismisses it.
TEST_F(AddEdit, AddWhenFullShowsTheRoomMessage) {
    List list = numbered(300);
    have(list);
    std::string row25;
    int row25_attr = 0;
    h.input.call([&] {
        row25 = row(25);
        row25_attr = attr(25, 40);
    });
    h.input.key('x');
    run(Step::ADD);

    // The message is 70 characters long, and the 10 blanks fill the row to 80, so leftovers of
    // earlier text would show up as a difference.
    EXPECT_EQ(row25, " There is only enough room for 300 entries.   Press a key to continue." +
                         std::string(10, ' '));
    EXPECT_EQ(row25_attr, 31);
    EXPECT_EQ(h.display.bells, 2);
    // The refusal leads to SCROLL, not to INIT as a save or an abandoned entry does.
    EXPECT_EQ(path(), (std::vector<Step>{Step::ADD, Step::SCROLL}));
    EXPECT_EQ(app::ENTRY, 300);
    EXPECT_EQ(h.read_file("telvix.dat"), file_of(list));
    EXPECT_FALSE(h.has_file("telvix.bak"));
    // The options menu area is background fill again.
    for (int r = 17; r <= 24; ++r) {
        // 37 cells from column 44 reach column 80, the right edge of the screen.
        EXPECT_EQ(text(r, 44, 37), std::string(37, '\xB0')) << r;
        EXPECT_EQ(attr(r, 44), 127);
    }
}

// Ways of leaving the add or edit screen without saving.
struct Abandon {
    const char* what;
    Step step;
    // Plain ints, because characters and special keys share one queue.
    std::vector<int> keys;
};
// GoogleTest finds this overload through the parameter's namespace and prints the description in
// failure messages. Without it the raw bytes of the struct would be printed.
void PrintTo(const Abandon& c, std::ostream* os) { *os << c.what; }

// Turns each character into one key code. The texts passed here are ASCII; where char is signed,
// higher bytes would come out negative.
std::vector<int> typed(const std::string& s) { return std::vector<int>(s.begin(), s.end()); }
// Joins key sequences, since std::vector has no such operator. It has to be declared ahead of the
// case table that uses it.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class AbandonTest : public AddEdit, public ::testing::WithParamInterface<Abandon> {};

TEST_P(AbandonTest, NothingIsSaved) {
    const Abandon& c = GetParam();
    have(THREE);
    // The edit cases need a chosen entry, here adams. KY starts at 5 so that the final check for 1
    // proves it was reset.
    app::CHOICE = 2;
    app::KY = 5;
    for (int k : c.keys) h.input.key(k);
    run(c.step);

    EXPECT_EQ(path(), (std::vector<Step>{c.step, Step::INIT})) << c.what;
    EXPECT_EQ(h.read_file("telvix.dat"), file_of(THREE)) << c.what;
    EXPECT_FALSE(h.has_file("telvix.bak")) << c.what;
    // The table in memory must also keep its unsorted order: giving up may not leave a half-made
    // change or an early sort behind.
    EXPECT_EQ(table(), THREE) << c.what;
    EXPECT_EQ(app::KY, 1);
}

// A save needs a name. In the edit cases the first key typed replaces the old name, so a single
// space leaves a blank one, and F1 then saves nothing even if the note was changed. Tests are
// named by index, because the descriptions hold spaces and colons, which GoogleTest does not
// accept in test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, AbandonTest,
    ::testing::Values(
        Abandon{"add: ESC after typing", Step::ADD, typed("Zed") + std::vector<int>{tk::K_ESC}},
        Abandon{"add: empty name, note and number filled", Step::ADD,
                std::vector<int>{tk::K_ENTER} + typed("a note") + std::vector<int>{tk::K_ENTER} +
                    typed("555-1234") + std::vector<int>{tk::K_F1}},
        Abandon{"add: F1 at once", Step::ADD, {tk::K_F1}},
        Abandon{"edit: ESC after changing the name", Step::EDIT, typed("Zed") + std::vector<int>{tk::K_ESC}},
        Abandon{"edit: name cleared, then F1", Step::EDIT, {tk::K_SPACE, tk::K_F1}},
        Abandon{"edit: name cleared, note changed, F1", Step::EDIT,
                std::vector<int>{tk::K_SPACE, tk::K_ENTER} + typed("other") + std::vector<int>{tk::K_F1}}),
    [](const ::testing::TestParamInfo<Abandon>& info) { return "case" + std::to_string(info.index); });

TEST_F(AddEdit, EditShowsTheChosenEntry) {
    have(THREE);
    app::CHOICE = 3;
    CellBuffer during;
    h.input.call([&] { during = tk::screen(); });
    h.input.key(tk::K_ESC);
    run(Step::EDIT);

    auto at = [&](int r, int c, int n) { return plat::headless::text_at(during, r, c, n); };
    EXPECT_NE(at(15, 2, 53).find(" Edit an entry "), std::string::npos);
    // Each expected text is the value padded to its field's width: 5 + 31 = 36 for the name, 5 +
    // 39 = 44 for the note and 8 + 25 = 33 for the number.
    EXPECT_EQ(at(17, 9, 36), "Baker" + std::string(31, ' '));
    EXPECT_EQ(at(19, 9, 44), "bakes" + std::string(39, ' '));
    EXPECT_EQ(at(21, 11, 33), "555-0002" + std::string(25, ' '));
}

TEST_F(AddEdit, EditedNameMovesToItsPlaceInTheOrder) {
    have(THREE);
    app::CHOICE = 2;   // adams
    h.input.text("Young");   // the first key typed replaces the name
    h.input.key(tk::K_ENTER);
    h.input.text("now");
    // F1 is pressed in the note field, so the number field is never visited and must keep
    // 555-0001.
    h.input.key(tk::K_F1);
    run(Step::EDIT);

    EXPECT_EQ(path(), (std::vector<Step>{Step::EDIT, Step::INIT}));
    // The whole list comes out sorted, not just the edited entry: Baker now precedes Clark,
    // although the old file had them the other way round.
    EXPECT_EQ(h.read_file("telvix.dat"), file_of({{"Baker", "bakes", "555-0002"},
                                                  {"Clark", "plumber", "555-0003"},
                                                  {"Young", "now", "555-0001"}}));
    // The backup keeps the old order as well as the old name.
    EXPECT_EQ(h.read_file("telvix.bak"), file_of(THREE));
    EXPECT_EQ(app::ENTRY, 3);
}

TEST_F(AddEdit, FirstSaveWithoutAListFileMakesNoBackup) {
    // The default entry in memory, no telvix.dat yet.
    app::ENTRY = 1;
    // Ten letters and 26 blanks make 36 characters, the width of the name field. The expected file
    // shows that such padding is written as it stands in the table, while the typed name Able is
    // saved without any.
    app::NME[1] = "The Telvix" + std::string(26, ' ');
    app::DESC[1] = std::string(44, ' ');
    app::PHONE[1] = "555-0000";
    h.input.text("Able");
    h.input.key(tk::K_F1);
    run(Step::ADD);

    EXPECT_FALSE(h.has_file("telvix.bak"));
    EXPECT_EQ(h.read_file("telvix.dat"),
              file_of({{"Able", "", ""}, {"The Telvix" + std::string(26, ' '), std::string(44, ' '), "555-0000"}}));
    // Nothing else is left in the directory.
    std::vector<std::string> files = h.list_dir();
    // A directory listing comes in no fixed order, so it is sorted before comparing.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"telvix.dat"}));
}

TEST_F(AddEdit, LongNamesAreWrittenWhole) {
    // The two names first differ at character 100, z against a. A comparison of the full names
    // would put long_b first, so the expected order shows that the sort does not look that far. At
    // 104 characters they are also far wider than the 36-cell name field, yet must reach the file
    // uncut.
    const std::string long_a = std::string(99, 'q') + "z-end";
    const std::string long_b = std::string(99, 'q') + "a-end";
    // Zulu becomes Alpha and moves to the front, which proves that a sort took place at all.
    have({{long_a, "1", "1"}, {long_b, "2", "2"}, {"Zulu", "3", "3"}});
    app::CHOICE = 3;
    h.input.text("Alpha");
    h.input.key(tk::K_F1);
    run(Step::EDIT);

    // The long names agree in their first 99 characters: they keep their order.
    EXPECT_EQ(h.read_file("telvix.dat"),
              file_of({{"Alpha", "3", "3"}, {long_a, "1", "1"}, {long_b, "2", "2"}}));
}

// A save that cannot be completed leaves the list file and its backup
// exactly as they were; a backup that does not fit after the list has been
// saved costs only the backup.
struct SaveFault {
    const char* what;
    bool at_once;          // else: the list file fits, its backup does not
};
void PrintTo(const SaveFault& c, std::ostream* os) { *os << c.what; }

class FailingSave : public AddEdit, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(FailingSave, OldListStaysAndTheDiskFullTrapTakesOver) {
    const SaveFault& c = GetParam();
    have(THREE);
    // Not a valid list on purpose: the old backup must survive as plain bytes, whatever it holds.
    const std::string old_bak = "the backup of an earlier save\r\n";
    h.write_file("telvix.bak", old_bak);
    const std::string before = file_of(THREE);
    // The entry as it will be written, with an empty note and an empty number: 8 + 2 + 2 = 12
    // bytes.
    const std::string added = "Dawson\r\n\r\n\r\n";

    testing_files::FaultyFiles faulty(*h.files);
    // In the second case the room is exactly the size of the new list. Writing telvix.dat uses it
    // up, so the backup written next is the first to fail.
    if (c.at_once) faulty.fail_at_once();
    else faulty.fail_after(static_cast<int64_t>(before.size() + added.size()));
    // The faulty layer goes in after the setup files are written, so they neither fail nor use up
    // its room.
    h.use_files(&faulty);

    h.input.text("Dawson");
    h.input.key(tk::K_F1);
    run(Step::ADD);

    if (c.at_once) {
        EXPECT_EQ(path(), (std::vector<Step>{Step::ADD, Step::DISKFULL})) << c.what;
        EXPECT_EQ(h.read_file("telvix.dat"), before) << c.what;
    } else {
        // Losing the backup does not count as a failed save: the flow goes on to INIT, and a
        // notice tells what is missing.
        EXPECT_EQ(path(), (std::vector<Step>{Step::ADD, Step::INIT})) << c.what;
        EXPECT_EQ(h.read_file("telvix.dat").size(), before.size() + added.size()) << c.what;
        EXPECT_NE(app::take_list_notices().find("its backup not: cannot write telvix.bak"), std::string::npos);
    }
    EXPECT_EQ(h.read_file("telvix.bak"), old_bak) << c.what;
    // Only whole-file replacements were tried; no work file is left.
    for (const std::string& op : faulty.log) EXPECT_EQ(op.find("append"), std::string::npos) << op;
    std::vector<std::string> files = h.list_dir();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"telvix.bak", "telvix.dat"}));
    // The faulty object dies with this function while h lives on, so h must be handed its own
    // files again first.
    h.use_files(h.files.get());
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingSave,
                         ::testing::Values(SaveFault{"nothing fits", true},
                                           SaveFault{"the backup does not fit", false}),
                         [](const ::testing::TestParamInfo<SaveFault>& info) {
                             // These names must be unique within the suite, so a third case
                             // sharing a value of at_once would need another way of naming.
                             return info.param.at_once ? "AtOnce" : "BackupDoesNotFit";
                         });

TEST_F(AddEdit, SaveGoesThroughReplaceOnly) {
    have(THREE);
    // With no failure set, the wrapper passes calls through and records them.
    testing_files::FaultyFiles logging(*h.files);
    h.use_files(&logging);
    h.input.text("Dawson");
    h.input.key(tk::K_F1);
    run(Step::ADD);
    h.use_files(h.files.get());
    // The list is replaced before the backup is written. That order is why a backup that fails can
    // leave a saved list behind.
    EXPECT_EQ(logging.log, (std::vector<std::string>{"replace:telvix.dat", "replace:telvix.bak"}));
}

TEST_F(AddEdit, UnreadableOldListStopsTheSave) {
    // telvix.dat is there but cannot be read (here: a directory): the old
    // list is not replaced without its backup.
    have(THREE);
    // have() wrote a regular file under this name, and mkdir would fail while it exists.
    h.files->remove("telvix.dat");
    ASSERT_EQ(::mkdir((h.dir + "/telvix.dat").c_str(), 0755), 0);
    h.input.text("Dawson");
    h.input.key(tk::K_F1);
    run(Step::ADD);
    EXPECT_EQ(path(), (std::vector<Step>{Step::ADD, Step::DISKFULL}));
    EXPECT_FALSE(h.has_file("telvix.bak"));
    ::rmdir((h.dir + "/telvix.dat").c_str());
}

}  // namespace
}  // namespace entries_test
