// Hands the steps of the program's flow to the step engine, as the list of
// steps names them.
#include "app/flow/engine.h"
#include "app/flow/entries.h"
#include "app/flow/steps.h"

namespace app {

void register_flow_steps() {
    TELVIX_STEPS(TELVIX_STEP_REGISTER, TELVIX_STEP_NONE, TELVIX_STEP_NONE)
    register_entry_steps();
}

}  // namespace app
