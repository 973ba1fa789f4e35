// Hands the steps of the program's flow to the step engine.
#include "app/flow/engine.h"
#include "app/flow/entries.h"
#include "app/flow/steps.h"

namespace app {

void register_flow_steps() {
    register_step(Step::PROGRAM_START, PROGRAM_START);
    register_step(Step::INIT, INIT);
    register_step(Step::CNFERROR, CNFERROR);

    register_step(Step::BEGIN, BEGIN);
    register_step(Step::BEGIN_1, BEGIN_1);
    register_step(Step::START, START);
    register_step(Step::START_1, START_1);
    register_step(Step::START_2, START_2);

    register_step(Step::MENU, MENU);
    register_step(Step::MENU_1, MENU_1);
    register_step(Step::SCROLL, SCROLL);
    register_step(Step::BACK, BACK);
    register_step(Step::DOS, DOS);

    register_step(Step::CONFIGURE, CONFIGURE);
    register_step(Step::CONFIGURE_1, CONFIGURE_1);
    register_step(Step::CONFIGURE_2, CONFIGURE_2);

    register_step(Step::MENUERR, MENUERR);
    register_step(Step::RESTART, RESTART);
    register_step(Step::DISKFULL, DISKFULL);
    register_step(Step::DISKFULL_1, DISKFULL_1);
    register_step(Step::BADPGM, BADPGM);
    register_step(Step::BADPGM_1, BADPGM_1);
    register_step(Step::NOMEMORY, NOMEMORY);
    register_step(Step::NOMEMORY_1, NOMEMORY_1);

    register_entry_steps();
}

}  // namespace app
