// Manual dialing: a number typed into one field, checked, then dialed like
// an entry of the list, with the typed number as the call log's name.
#include "app/dialing/dial_state.h"
#include "app/dialing/dialing.h"
#include "app/flow/state.h"
#include "app/flow/routines.h"
#include "toolkit/toolkit.h"

namespace app {

bool manual_number_ok(std::string_view ph) {
    return ph.find_first_not_of("0123456789 ~-()") == std::string_view::npos;
}

Step MANUAL() {
    for (;;) {
        CLRLR();
        tk::MAKEWIND(3, "@╡ Manual Dialing ╞", 17, 44, 35, 4, tk::BLACK_ON_LIGHT_GREY,
                     tk::window_style(tk::Border::DOUBLE, tk::Shadow::BOTTOM_RIGHT));
        tk::PRINTW("Type #, Use ~ to pause 2 seconds", 1, tk::CENTRED);
        PH = "";
        std::string allowed;
        tk::INPTWIND("", "U", 19, 45, 33, tk::BLACK_ON_LIGHT_GREY, allowed, PH, RTRN, 0);
        tk::RSTRINPT(0);
        PH = tk::trim_blanks(PH);
        if (PH.empty()) return Step::BACK;
        if (manual_number_ok(PH)) break;
        tk::console::bell();   // and a fresh, empty window
    }
    CLRLR();
    NM = "Dialing";
    FULL_NAME = PH;
    NOTE = "";
    return Step::SET4DIAL;
}

}  // namespace app
