#include "app/dialing/dialing.h"

namespace app {

void register_dialing_steps() {
    register_step(Step::DIALNUM, DIALNUM);
    register_step(Step::SET4DIAL, SET4DIAL);
    register_step(Step::INITMODEM, INITMODEM);
    register_step(Step::DIAL, DIAL);
    register_step(Step::DIAL_1, DIAL_1);
    register_step(Step::RESULT_WAIT, RESULT_WAIT);
    register_step(Step::DIAL_2, DIAL_2);
    register_step(Step::DIAL_3, DIAL_3);
    register_step(Step::DIAL_4, DIAL_4);
    register_step(Step::REDIAL, REDIAL);
    register_step(Step::CONNECTED, CONNECTED);
    register_step(Step::DIAL_ABORT, DIAL_ABORT);
    register_step(Step::MODEMOFF, MODEMOFF);
    register_step(Step::TIMER_START, TIMER_START);
    register_step(Step::MAINLOOP, MAINLOOP);
    register_step(Step::CALL_END, CALL_END);
    register_step(Step::DONEERR, DONEERR);
    register_step(Step::DONEERR_1, DONEERR_1);
    register_step(Step::FINISHED, FINISHED);
    register_step(Step::MANUAL, MANUAL);
    register_step(Step::VIEWLOG, VIEWLOG);
}

}  // namespace app
