// Hands the dialing steps to the step engine, as the list of steps names them.
#include "app/dialing/dialing.h"

namespace app {

void register_dialing_steps() { TELVIX_STEPS(TELVIX_STEP_NONE, TELVIX_STEP_NONE, TELVIX_STEP_REGISTER) }

}  // namespace app
