// The step trace (TELVIX_TRACE): a line for every step as it starts, with the
// trap in force and the last failure, so that a run can be followed
// afterwards along the way a failure made it jump; and the file the real
// program writes it to.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "flow_fixture.h"
#include "temp_dir.h"

#include "app/flow/steps.h"
#include "platform/posix/trace_file.h"

namespace flow_test {
namespace {

class Trace : public Flow {
protected:
    std::vector<std::string> lines;
    void SetUp() override {
        Flow::SetUp();
        plat::platform().trace = [this](std::string_view line) { lines.emplace_back(line); };
    }
};

// A chain of four: the list sets its trap, then fails with a text holding a
// quote and a line end; the trap step goes on to the exit.
Step traced_menu() {
    app::set_trap(app::Trap::MENUERR);
    return Step::SCROLL;
}
Step traced_scroll() { throw plat::Failure("telvix.dat: \"odd\"\nline\\"); }
Step traced_menuerr() { return Step::DOS; }

TEST_F(Trace, EachStepGetsALineWithTheTrapInForceAndTheLastFailure) {
    app::register_step(Step::MENU, traced_menu);
    app::register_step(Step::SCROLL, traced_scroll);
    app::register_step(Step::MENUERR, traced_menuerr);
    app::register_step(Step::DOS, stand_in);
    app::run(Step::MENU);
    const std::string failure = R"(failure="telvix.dat: \x22odd\x22\x0Aline\x5C")";
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"(MENU trap=NONE failure="")",
                         R"(SCROLL trap=MENUERR failure="")",
                         "MENUERR trap=MENUERR " + failure,
                         "DOS trap=MENUERR " + failure,
                     }));
}

TEST_F(Trace, FollowsTheRealFlowThroughABrokenListToItsProblemScreen) {
    settings("1", "300", "TYPE", "T");
    phone_list({"Name", "Note", "555", "Half an entry"});
    Outcome o = run();
    ASSERT_FALSE(o.exhausted) << o.waiting_screen;
    ASSERT_EQ(o.status, app::EXIT_NOMEMORY);
    ASSERT_EQ(lines.size(), path().size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(0, lines[i].find(' ')), app::step_name(path()[i])) << i;
    EXPECT_EQ(lines.front(), R"(PROGRAM_START trap=NONE failure="")");
    EXPECT_EQ(lines.back(), std::string("NOMEMORY.1 trap=") + app::trap_name(app::trap()) + " failure=\"" +
                                app::last_failure() + "\"");
    EXPECT_FALSE(app::last_failure().empty());
}

TEST_F(Trace, NoTraceWantedWritesNothingAndChangesNothing) {
    plat::platform().trace = nullptr;
    settings("1", "300", "TYPE", "T");
    phone_list(entry_lines(2));
    keys({K_ESC});
    EXPECT_EQ(run().status, 0);
    EXPECT_TRUE(lines.empty());
}

TEST(TraceFile, WritesEachLineAtOnceIntoAnEmptiedPrivateFile) {
    testfiles::TempDir dir("trace");
    std::string error;
    {
        auto fresh = plat::open_trace_file(dir.at("new.trace"), error);
        ASSERT_TRUE(fresh) << error;
        fresh("MENU trap=NONE failure=\"\"");
        EXPECT_EQ(dir.read("new.trace"), "MENU trap=NONE failure=\"\"\n") << "the line waited in a buffer";
    }
    struct stat st {};
    ASSERT_EQ(::stat(dir.at("new.trace").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    dir.write("old.trace", "the last run's trace\n");
    auto again = plat::open_trace_file(dir.at("old.trace"), error);
    ASSERT_TRUE(again) << error;
    again("INIT trap=NONE failure=\"\"");
    again("BEGIN trap=CNFERROR failure=\"\"");
    EXPECT_EQ(dir.read("old.trace"), "INIT trap=NONE failure=\"\"\nBEGIN trap=CNFERROR failure=\"\"\n");
}

TEST(TraceFile, RefusesALinkAFifoAndAMissingDirectoryWithoutWaiting) {
    testfiles::TempDir dir("trace");
    dir.write("target", "keep me\n");
    ASSERT_EQ(::symlink(dir.at("target").c_str(), dir.at("link").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.at("fifo").c_str(), 0600), 0);
    for (const std::string name : {"link", "fifo", "no/such/dir"}) {
        std::string error;
        EXPECT_FALSE(plat::open_trace_file(dir.at(name), error)) << name;
        EXPECT_EQ(error.rfind(dir.at(name) + ": ", 0), 0u) << error;
    }
    EXPECT_EQ(dir.read("target"), "keep me\n");
}

}  // namespace
}  // namespace flow_test
