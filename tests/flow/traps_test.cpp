// The trap steps and the three problem screens.
#include "flow_fixture.h"
#include "text/codec.h"

#include "app/flow/steps.h"

namespace flow_test {
namespace {

using app::Trap;

// Runs the step flow on the headless platform and checks where it goes after a failure and which
// trap is in force on the way. One group enters a problem screen directly and compares it cell by
// cell, another replaces the dial step with one that throws and reads the steps that follow, and
// the last records the trap at step entries and during waits. The cases are tables of parameters,
// and keys are scripted before each run because the run consumes them. What the replaced step and
// the observer share with their tests sits in file-level variables, which each test sets before it
// runs the flow.
struct Problem {
    Step step;
    // Height of the box with both borders: the text lines plus four, so 4 lines give 8 rows and 5
    // lines give 9.
    int rows;
    std::vector<std::string> lines;
    int status;   // -1: the program goes on
    std::string cause;     // of the failure that led there, shown on row 24
    bool no_room = false;  // the cause a write that found no room
};

// The test parameter is an index into this table, and the instantiation lists the indexes 0 to 3
// by hand, so a new row is not run until its index is added there.
const std::vector<Problem>& problems() {
    static const std::vector<Problem> p = {
        {Step::DISKFULL, 8,
         {"PROBLEM!  Your disk is full.  This", "operation cannot be completed at",
          "this time.  Please correct the", "problem and try again.  Press a key."},
         -1, "cannot write telvix.dat.new1.aaaaaa: No space left on device", true},
        // A save refused for another cause is no full disk.
        {Step::DISKFULL, 8,
         {"PROBLEM!  A file could not be written.", "This operation cannot be completed",
          "(the reason is shown below).  Please", "correct the problem.  Press a key."},
         -1, "cannot write telvix.dat: Permission denied"},
        {Step::BADPGM, 9,
         {"PROBLEM!  You are either in the wrong", "directory, something is wrong with your",
          "disk drive, or some of the files that are", "needed by The Telvix are missing.  Please",
          "correct the problem and try again."},
         app::EXIT_BADPGM, "TELVIX21.BSV: cannot open TELVIX21.BSV: No such file or directory"},
        {Step::NOMEMORY, 9,
         {"PROBLEM!  The Telvix requires more free", "memory than is currently available on this",
          "computer.  You may need to remove some of the", "programs in memory.  Please correct the",
          "problem and try again."},
         app::EXIT_NOMEMORY, "not enough memory"},
    };
    return p;
}

class ProblemScreen : public Flow, public ::testing::WithParamInterface<size_t> {
protected:
    // The run starts at a problem step and not at the start of the program, so the toolkit calls
    // needed before a window can be drawn are made here, after the fixture's own set-up.
    void SetUp() override {
        Flow::SetUp();
        tk::SETWIND(1, 0, 8);
        tk::INPTINIT(1, 1, "ER");
        // something on the screen and a window 1 that the box replaces
        tk::console::color(31);
        // Every cell gets colour 31 first. The test later wants 15 outside the box, so a cell that
        // the problem screen fails to clear shows up.
        tk::console::cls();
        tk::MAKEWIND(1, "", 9, 49, 29, 6, 78, 10);
    }
};

TEST_P(ProblemScreen, ShowsTheRedBoxCentredOnACleanScreen) {
    const Problem& p = problems()[GetParam()];
    settings("1", "300", "TYPE", "T");
    // The order matters: picture of the box, the key that leaves it, picture of the screen that
    // follows, then ESC to end. A screen that ends the program takes none of these, and the test
    // relies on keys being left over then.
    shot("box");      // the disk-full screen waits for a key
    keys({'x'});
    shot("after");
    keys({K_ESC});
    // No real failure happened before this run, so its text is planted by hand. The flag decides
    // between the two DISKFULL texts, full disk or refused write.
    app::record_failure(p.cause, p.no_room);
    Outcome o = run(p.step);
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;

    // Where the program goes on, the final screen is a later one, so the picture taken before the
    // key is used. Where it ends, the box is still on the screen.
    const plat::CellBuffer& s = p.status < 0 ? shots["box"] : tk::screen();
    const int last_row = 9 + p.rows - 1;
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            const bool box = r >= 9 && r <= last_row && c >= 16 && c <= 64;
            // The shadow is two columns wide on the right, starting one row lower, and one row
            // high below, starting two columns in. For a box of 8 rows, rows 9 to 16, that is
            // columns 65-66 on rows 10 to 17 and columns 18-66 on row 17.
            const bool shadow = (r >= 10 && r <= last_row + 1 && (c == 65 || c == 66)) ||
                                (r == last_row + 1 && c >= 18 && c <= 66);
            // 79 is bright white on red, 8 dark grey on black and 15 bright white on black.
            const int want = box ? 79 : shadow ? 8 : 15;
            ASSERT_EQ(s.at(r, c).attr, want) << r << "," << c;
            // Row 24 carries the cause, so only its colour is checked here; its text is compared
            // further down.
            if (!box && !shadow && r != 24) {
                ASSERT_EQ(s.at(r, c).ch, ' ') << r << "," << c;
            }
        }
    }
    EXPECT_EQ(s.at(9, 16).ch, text::cp437_cell(0xC9));   // double border
    EXPECT_TRUE(row_has(s, 9, " The Telvix "));
    for (size_t i = 0; i < p.lines.size(); ++i) {
        const std::string row = plat::headless::row_text(s, 11 + static_cast<int>(i));
        const size_t at = row.find(p.lines[i]);
        ASSERT_NE(at, std::string::npos) << p.lines[i];
        // centred within the box's text columns 17-63
        const int left = static_cast<int>(at) + 1 - 17;
        // The 47 text columns may leave an odd rest: a line of 34 characters leaves 13 cells, 6 on
        // one side and 7 on the other, hence the allowed difference of one.
        const int right = 63 - (static_cast<int>(at) + static_cast<int>(p.lines[i].size()));
        EXPECT_LE(std::abs(left - right), 1) << p.lines[i];
    }
    // The cause starts in column 2 and blanks fill the row to 80 cells, so a cause in the table
    // may have at most 79 characters.
    EXPECT_EQ(plat::headless::row_text(s, 24), " " + p.cause + std::string(79 - p.cause.size(), ' '));
    EXPECT_EQ(s.cursor_row, 22);
    EXPECT_EQ(s.cursor_col, 1);

    if (p.status >= 0) {
        EXPECT_EQ(o.status, p.status);
        EXPECT_EQ(path().back(), p.step == Step::BADPGM ? Step::BADPGM_1 : Step::NOMEMORY_1);
        // The box must have reached the display and not only the screen buffer, since the program
        // ends without another wait that could show it.
        EXPECT_TRUE(h.display.shown.cells == tk::screen().cells);
        EXPECT_FALSE(h.input.script_empty()) << "it ends without taking a key";
    } else {
        // after a key: the whole flow again from INIT, with the trap BADPGM in
        // force until INIT sets its own
        EXPECT_EQ(o.status, 0);
        EXPECT_TRUE(passed(Step::INIT));
        // No phone list was written for this test, so the restarted flow comes up with the one
        // default entry.
        EXPECT_TRUE(row_has(shots["after"], 22, " Total entries: 1 "));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ProblemScreen, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) {
                             // Parameter names must be unique within a suite, and DISKFULL occurs
                             // twice, so the refused write gets a suffix.
                             return std::string(app::step_name(problems()[info.param].step)) +
                                    (problems()[info.param].step == Step::DISKFULL && !problems()[info.param].no_room
                                         ? "_REFUSED"
                                         : "");
                         });

// A failure while a trap is in force goes to that trap's step.
Trap g_trap_to_set = Trap::NONE;
int g_dials = 0;
// Stands in for the dial step. The first call fails and the second ends the run, which proves that
// the flow came back to a usable main screen in between.
Step failing_dial() {
    if (g_dials++ == 0) {
        // The trap is set inside the step, right before the throw, because other steps set traps
        // of their own on the way here. NONE leaves the trap of the main screen in force.
        if (g_trap_to_set != Trap::NONE) app::set_trap(g_trap_to_set);
        throw plat::Failure("serial line failed");
    }
    return Step::END;
}

struct Route {
    Trap trap;
    std::vector<Step> after;   // the steps that follow the failure
};

class TrapRoute : public Flow, public ::testing::WithParamInterface<Route> {};

TEST_P(TrapRoute, FailureContinuesWithTheStepOfTheTrap) {
    settings("1", "300", "TYPE", "T");
    phone_list(entry_lines(2));
    app::register_step(Step::DIALNUM, failing_dial);
    g_trap_to_set = GetParam().trap;
    g_dials = 0;
    keys({K_ENTER});   // dial: fails
    keys({K_ENTER});   // dial again: ends the run
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    auto it = std::find(path().begin(), path().end(), Step::DIALNUM);
    ASSERT_NE(it, path().end());
    // Takes as many steps after the first dial as the route expects. Both routes end with the
    // second DIALNUM, the one that ends the run.
    std::vector<Step> after(it + 1, it + 1 + static_cast<long>(GetParam().after.size()));
    EXPECT_EQ(after, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Traps, TrapRoute,
    ::testing::Values(
        // the main screen's own trap
        Route{Trap::NONE, {Step::MENUERR, Step::MENU, Step::MENU_1, Step::SCROLL, Step::DIALNUM}},
        Route{Trap::RESTART, {Step::RESTART, Step::INIT, Step::BEGIN, Step::START_1, Step::START_2,
                              Step::MENU, Step::MENU_1, Step::SCROLL, Step::DIALNUM}}));

TEST_F(Flow, DiskFullScreenRestartsTheFlowWithTheWrongDirectoryTrap) {
    settings("1", "300", "TYPE", "T");
    h.write_file("telvix.dat", "");
    tk::SETWIND(1, 0, 8);
    tk::INPTINIT(1, 1, "ER");
    // With this file gone INIT fails before it has set a trap, so the path shows the one that
    // DISKFULL_1 left in force: BADPGM.
    std::remove((h.dir + "/TELVIX21.BSV").c_str());   // INIT then fails under BADPGM
    keys({' '});
    Outcome o = run(Step::DISKFULL);
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_EQ(o.status, app::EXIT_BADPGM);
    EXPECT_EQ(path(), (std::vector<Step>{Step::DISKFULL, Step::DISKFULL_1, Step::INIT, Step::BADPGM,
                                         Step::BADPGM_1}));
}


// The trap in force phase by phase: at the last entry of each step named,
// and while the program waits for the keys named.
std::vector<std::pair<Step, Trap>> g_entries;
// Runs on entry to a step, so a trap that a step sets itself is seen only at the next entry:
// MENU_1 is entered under BADPGM and SCROLL after it under MENUERR.
void record_with_trap(Step s) {
    record(s);
    g_entries.emplace_back(s, app::trap());
}

struct Phases {
    const char* what;
    bool settings_file;
    int entries;                                  // -1: no telvix.dat
    std::vector<int> keys;                        // 0: note the trap while waiting here
    std::vector<std::pair<Step, Trap>> at_entry;  // last entry of the step
    std::vector<Trap> while_waiting;              // at each 0 of keys, in order
};
// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const Phases& p, std::ostream* os) { *os << p.what; }

class TrapPhases : public Flow, public ::testing::WithParamInterface<Phases> {};

TEST_P(TrapPhases, EachPhaseRunsUnderItsTrap) {
    const Phases& p = GetParam();
    if (p.settings_file) settings("1", "300", "TYPE", "T");
    if (p.entries >= 0) phone_list(entry_lines(p.entries));
    g_entries.clear();
    app::set_step_observer(record_with_trap);
    std::vector<Trap> waiting;
    for (int k : p.keys) {
        // A 0 becomes a callback queued between the keys, so it runs exactly when the program asks
        // for input at that point.
        if (k == 0)
            h.input.call([&waiting] { waiting.push_back(app::trap()); });
        else
            keys({k});
    }
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    EXPECT_EQ(o.status, 0);
    for (auto [step, want] : p.at_entry) {
        // Searched from the back because a step such as MENU can be entered more than once. The
        // init capture is needed since a structured binding cannot be captured directly in C++17.
        auto it = std::find_if(g_entries.rbegin(), g_entries.rend(),
                               [step = step](const auto& e) { return e.first == step; });
        ASSERT_NE(it, g_entries.rend()) << app::step_name(step) << " was not reached";
        EXPECT_EQ(static_cast<int>(it->second), static_cast<int>(want)) << "entering " << app::step_name(step);
    }
    std::vector<int> got, want;
    for (Trap t : waiting) got.push_back(static_cast<int>(t));
    for (Trap t : p.while_waiting) want.push_back(static_cast<int>(t));
    // Comparing the whole lists also checks the number of waits, not just the trap at each.
    EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrapPhases,
    ::testing::Values(
        Phases{"first_start",
               false, -1,
               {0, K_ENTER, K_ENTER, K_ENTER, 0, K_ENTER, 0, K_ESC},
               {{Step::INIT, Trap::BADPGM}, {Step::CNFERROR, Trap::CNFERROR},
                {Step::CONFIGURE, Trap::CNFERROR}, {Step::BEGIN, Trap::BADPGM},
                {Step::START, Trap::BEGIN_1}, {Step::START_2, Trap::BADPGM},
                {Step::MENU, Trap::BADPGM}, {Step::MENU_1, Trap::BADPGM},
                {Step::SCROLL, Trap::MENUERR}, {Step::DOS, Trap::MENUERR}},
               {Trap::CNFERROR, Trap::CNFERROR, Trap::MENUERR}},
        Phases{"whole_file_read",
               true, 2,
               {0, K_ESC},
               // A list that is there is read under BADPGM: one that cannot
               // be read is a problem screen, not the default entry.
               {{Step::BEGIN, Trap::CNFERROR}, {Step::START_1, Trap::BADPGM},
                {Step::START_2, Trap::MENUERR}, {Step::MENU, Trap::MENUERR}},
               {Trap::MENUERR}},
        Phases{"limit_reached",
               true, 301,
               {0, K_ESC},
               {{Step::START_2, Trap::NOMEMORY}, {Step::MENU, Trap::NOMEMORY},
                {Step::MENU_1, Trap::NOMEMORY}, {Step::SCROLL, Trap::MENUERR}},
               {Trap::MENUERR}},
        Phases{"configuration_from_the_menu",
               true, 2,
               {K_F1, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_ENTER, 0, K_ENTER, 0, K_ENTER, 0, K_ENTER, 0,
                K_ENTER, 0, K_ESC},
               {{Step::CONFIGURE, Trap::MENUERR}, {Step::CONFIGURE_1, Trap::CNFERROR},
                {Step::CONFIGURE_2, Trap::CNFERROR}, {Step::BEGIN, Trap::BADPGM},
                {Step::START_1, Trap::BADPGM}, {Step::START_2, Trap::MENUERR}},
               {Trap::CNFERROR, Trap::CNFERROR, Trap::CNFERROR, Trap::CNFERROR, Trap::MENUERR}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace flow_test
