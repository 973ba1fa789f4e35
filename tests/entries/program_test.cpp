// Adding, editing and deleting through the whole program, from its start to
// its exit, on the headless platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/flow/engine.h"
#include "app/flow/state.h"
#include "app/flow/steps.h"
#include "entries/faulty_files.h"
#include "entries/fixture.h"
#include "platform/headless/headless.h"
#include "toolkit/core/state.h"
#include "toolkit/toolkit.h"

namespace entries_test {
namespace {

using plat::CellBuffer;

// Already in the order a save gives, so the tests can build the expected file by leaving out one
// of these entries or putting a new one between them.
const List THREE = {{"Adams", "the first", "555-0001"},
                    {"Baker", "the second", "555-0002"},
                    {"Clark", "the third", "555-0003"}};

// Seven leading bytes and 2000 pairs of a character and its attribute, 7 + 2 * 2000 = 4007 bytes.
// The leading bytes are given as a list of chars because a plain literal would end at its first
// zero.
std::string title_image() {
    std::string bsv = {'\xFD', 0, 0, 0, 0, '\xA0', '\x0F'};
    for (int i = 0; i < 2000; ++i) bsv += std::string{'\xB0', '\x7F'};
    return bsv;
}

class Program : public ::testing::Test {
protected:
    plat::headless::Headless h;
    // Stays -1 when the script runs out before the program ends, so a check for 0 cannot pass by
    // accident.
    int status = -1;

    // The toolkit and the application keep their state in globals, so both are reset before the
    // steps are registered and the start-up files written.
    void SetUp() override {
        tk::reset();
        app::reset();
        app::register_flow_steps();
        h.write_file("telvix.cnf", "1\r\n2400\r\nTYPE\r\nT\r\n");
        h.write_file("TELVIX21.BSV", title_image());
    }

    // The program may end by returning from the chain or by throwing ProgramEnded; both leave
    // their exit status in status. FAIL() only leaves this function, so the checks after run() in
    // the test still execute. Keys must be queued before the call.
    void run() {
        try {
            status = app::run(app::Step::PROGRAM_START);
        } catch (const plat::ProgramEnded& e) {
            status = e.status;
        } catch (const plat::headless::ScriptExhausted& e) {
            FAIL() << "the program kept waiting:\n" << e.screen;
        }
    }

    // The names on the main list's rows 12-21, top to bottom.
    static std::vector<std::string> list_names(const CellBuffer& s) {
        // Blank rows are skipped, so a short list gives fewer than ten names. The second search
        // drops the filling blanks and the bar and arrow characters at the right: "Baker" and what
        // follows it comes back as "Baker".
        std::vector<std::string> names;
        for (int r = 12; r <= 21; ++r) {
            std::string t = plat::headless::text_at(s, r, 3, 38);
            size_t a = t.find_first_not_of(' ');
            if (a == std::string::npos) continue;
            size_t b = t.find_last_not_of(" \xB1\xB2\xDB\x18\x19\xFE");
            names.push_back(t.substr(a, b - a + 1));
        }
        return names;
    }

    // Grabs the screen when the program next waits for a key.
    void snapshot(CellBuffer& into) {
        // The copy is made later, inside run(), through the reference; the buffer must therefore
        // still exist then, as a local of the test body does.
        h.input.call([&into] { into = tk::screen(); });
    }

    // item counts from 1 and the menu is taken to open on its first line, so item 4 needs three
    // K_DOWN.
    void open_menu_item(int item) {   // from the main list
        h.input.key(tk::K_F1);
        for (int i = 1; i < item; ++i) h.input.key(tk::K_DOWN);
        h.input.key(tk::K_ENTER);
    }
};

bool shows(const CellBuffer& s, const std::string& text) {
    return plat::headless::screen_text(s).find(text) != std::string::npos;
}

// All keys are queued first and nothing happens until run(). "Bach" belongs between "Adams" and
// "Baker" because c comes before k.
TEST_F(Program, AddedEntryTakesItsPlaceAndTheCountGrows) {
    h.write_file("telvix.dat", file_of(THREE));
    CellBuffer add_screen, after;
    open_menu_item(2);
    snapshot(add_screen);
    h.input.text("Bach");
    h.input.key(tk::K_ENTER);
    h.input.text("composer");
    h.input.key(tk::K_ENTER);
    h.input.text("555-1685");
    h.input.key(tk::K_F1);
    snapshot(after);
    h.input.key(tk::K_ESC);
    run();

    EXPECT_EQ(status, 0);
    EXPECT_EQ(plat::headless::text_at(add_screen, 17, 4, 5), "Name:");
    // The label fills columns 4 to 8, so column 9 is the first cell of the name field.
    EXPECT_EQ(add_screen.at(17, 9).attr, 112);
    EXPECT_EQ(list_names(after), (std::vector<std::string>{"Adams", "Bach", "Baker", "Clark"}));
    EXPECT_TRUE(shows(after, " Total entries: 4 "));
    EXPECT_EQ(h.read_file("telvix.dat"),
              file_of({THREE[0], {"Bach", "composer", "555-1685"}, THREE[1], THREE[2]}));
    // The save keeps the list as it was before the addition in the backup.
    EXPECT_EQ(h.read_file("telvix.bak"), file_of(THREE));
}

// With 300 entries the addition is refused before anything is typed, so a single Enter answers the
// message and the list returns.
TEST_F(Program, FullListRefusesTheAdditionAndTheMainListComesBack) {
    const std::string before = file_of(numbered(300));
    h.write_file("telvix.dat", before);
    CellBuffer message, after;
    open_menu_item(2);
    snapshot(message);
    h.input.key(tk::K_ENTER);
    snapshot(after);
    h.input.key(tk::K_ESC);
    run();

    EXPECT_EQ(status, 0);
    EXPECT_EQ(plat::headless::text_at(message, 25, 1, 35), " There is only enough room for 300 ");
    EXPECT_TRUE(shows(after, " Total entries: 300 "));
    EXPECT_EQ(list_names(after).front(), "N001");
    // Columns 44 to 80 (44 + 37 - 1) must show the shading character of title_image, so nothing of
    // a box may be left there.
    for (int r = 17; r <= 24; ++r) EXPECT_EQ(plat::headless::text_at(after, r, 44, 37), std::string(37, '\xB0')) << r;
    EXPECT_EQ(h.read_file("telvix.dat"), before);
    // An unchanged list could also come from saving the same bytes again; the missing backup shows
    // that no save took place.
    EXPECT_FALSE(h.has_file("telvix.bak"));
}

TEST_F(Program, EditWorksOnTheHighlightedEntry) {
    h.write_file("telvix.dat", file_of(THREE));
    CellBuffer edit_screen, after;
    h.input.key(tk::K_DOWN);   // Baker
    open_menu_item(3);
    snapshot(edit_screen);
    // Typing into the untouched field replaces the old name instead of adding to it. The note and
    // number stay, and the entry moves behind "Clark".
    h.input.text("Zimmer");
    h.input.key(tk::K_F1);
    snapshot(after);
    h.input.key(tk::K_ESC);
    run();

    EXPECT_EQ(plat::headless::text_at(edit_screen, 17, 9, 5), "Baker");
    EXPECT_EQ(list_names(after), (std::vector<std::string>{"Adams", "Clark", "Zimmer"}));
    EXPECT_EQ(h.read_file("telvix.dat"),
              file_of({THREE[0], THREE[2], {"Zimmer", "the second", "555-0002"}}));
}

TEST_F(Program, FullDiskOnSaveShowsTheProblemAndKeepsTheOldList) {
    const std::string before = file_of(THREE);
    h.write_file("telvix.dat", before);
    testing_files::FaultyFiles faulty(*h.files);
    h.use_files(&faulty);
    CellBuffer problem, after;
    open_menu_item(2);
    // The budget is set from the script, so earlier writes do not use it up. The old list is 85
    // bytes, so a copy of it fits; with "Dawson" and two empty lines the new one is 85 + 8 + 2 + 2
    // = 97 and cannot.
    h.input.call([&] { faulty.fail_after(static_cast<int64_t>(before.size())); });
    h.input.text("Dawson");
    h.input.key(tk::K_F1);
    snapshot(problem);
    h.input.key('x');
    h.input.call([&] { faulty.never_fail(); });
    snapshot(after);
    h.input.key(tk::K_ESC);
    run();
    // faulty is a local and is destroyed before the fixture's h, so h must stop pointing to it
    // here.
    h.use_files(h.files.get());

    EXPECT_EQ(status, 0);
    EXPECT_TRUE(shows(problem, "PROBLEM!  Your disk is full.  This")) << plat::headless::screen_text(problem);
    EXPECT_TRUE(shows(problem, "problem and try again.  Press a key."));
    EXPECT_EQ(h.read_file("telvix.dat"), before);
    // The table in memory has to fall back too: "Dawson" must be missing from the rows and the
    // count, not just from the file.
    EXPECT_EQ(list_names(after), (std::vector<std::string>{"Adams", "Baker", "Clark"}));
    EXPECT_TRUE(shows(after, " Total entries: 3 "));
}

TEST_F(Program, DeleteThenBackToTheMainList) {
    h.write_file("telvix.dat", file_of(THREE));
    CellBuffer delete_screen, after;
    open_menu_item(4);
    // The delete screen starts on "Adams", so one step down makes F10 delete "Baker".
    h.input.key(tk::K_DOWN);
    h.input.key(tk::K_F10);
    snapshot(delete_screen);
    h.input.key(tk::K_ESC);   // leaves the delete screen
    snapshot(after);
    h.input.key(tk::K_ESC);   // leaves the program
    run();

    EXPECT_EQ(status, 0);
    EXPECT_EQ(plat::headless::text_at(delete_screen, 22, 12, 19), " Total entries:  2 ");
    EXPECT_EQ(list_names(after), (std::vector<std::string>{"Adams", "Clark"}));
    EXPECT_TRUE(shows(after, " Total entries: 2 "));
    EXPECT_EQ(h.read_file("telvix.dat"), file_of({THREE[0], THREE[2]}));
}

// No key follows F10, because the failure itself ends the program. It is the same kind of failure
// as in the full disk test, but the trap in force leads it to another message and exit status.
TEST_F(Program, FailedDeleteSaveEndsWithTheOldListOnDisk) {
    const std::string before = file_of(THREE);
    h.write_file("telvix.dat", before);
    testing_files::FaultyFiles faulty(*h.files);
    h.use_files(&faulty);
    open_menu_item(4);
    h.input.call([&] { faulty.fail_at_once(); });
    h.input.key(tk::K_F10);
    run();
    h.use_files(h.files.get());

    EXPECT_EQ(status, app::EXIT_BADPGM);
    EXPECT_TRUE(shows(tk::screen(), "PROBLEM!  You are either in the wrong"));
    EXPECT_EQ(h.read_file("telvix.dat"), before);
}

}  // namespace
}  // namespace entries_test
