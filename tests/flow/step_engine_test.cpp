// The step engine: every step has a name of its own, and a step that nothing
// registered is a fault of the program that stops the run instead of being
// passed over.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "flow_fixture.h"

using namespace flow_test;

namespace {

// Registered as PROGRAM_START, it sends the run straight to the step under test.
inline Step to_dialing() { return Step::DIALNUM; }

#define STAND_IN(id, name) app::register_step(Step::id, stand_in);
void stand_ins_for_dialing() { TELVIX_STEPS(TELVIX_STEP_NONE, TELVIX_STEP_NONE, STAND_IN) }
#undef STAND_IN

}  // namespace

TEST_F(Flow, EveryStepHasANameOfItsOwn) {
    std::set<std::string> names;
    // The loop relies on the steps being numbered from 0 without gaps and on COUNT_ staying last.
    for (int i = 0; i < static_cast<int>(Step::COUNT_); ++i) {
        std::string name = app::step_name(static_cast<Step>(i));
        EXPECT_NE(name, "?") << i;
        EXPECT_TRUE(names.insert(name).second) << name << " names two steps";
    }
    EXPECT_EQ(std::string(app::step_name(Step::BEGIN_1)), "BEGIN.1");
    EXPECT_EQ(std::string(app::step_name(Step::DIAL_ABORT)), "DIAL.ABORT");
    EXPECT_EQ(std::string(app::step_name(Step::VIEWLOG)), "VIEWLOG");
}

TEST_F(Flow, AStepWithoutAFunctionStopsTheRunNamingIt) {
    // Registering nullptr takes the function away, so the run reaches a step with nothing behind
    // it.
    app::register_step(Step::DIALNUM, nullptr);
    app::register_step(Step::PROGRAM_START, to_dialing);
    try {
        app::run(Step::PROGRAM_START);
        // FAIL returns from the test, so the check after the catch runs only when the error was
        // thrown.
        FAIL() << "the run went on past a step that is not there";
    } catch (const app::InternalError& e) {
        EXPECT_NE(std::string(e.what()).find("DIALNUM"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(passed(Step::BACK)) << "the missing step was passed over to the main list";
}

TEST_F(Flow, TheCheckFindsTheFirstStepNobodyRegistered) {
    // With the dialing steps filled the check must pass first; this shows that the later error
    // comes from DEL_1 alone.
    stand_ins_for_dialing();
    EXPECT_NO_THROW(app::check_steps());
    app::register_step(Step::DEL_1, nullptr);
    try {
        app::check_steps();
        FAIL() << "a missing step went unnoticed";
    } catch (const app::InternalError& e) {
        EXPECT_NE(std::string(e.what()).find("DEL.1"), std::string::npos) << e.what();
    }
}
