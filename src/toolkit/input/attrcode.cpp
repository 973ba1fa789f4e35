// Reading a field code of INPTWIND into the field's kind.
#include "toolkit/input/field_state.h"

namespace tk::input {

// The code is already upper-cased. Sets type (3 for a width that does not
// suit the code, 4 for a code that means nothing), decimals, zero-fill and
// case mode; the width is the field's.
void ATTRCODE(const std::string& code) {
    FieldState& f = F();
    f.type = TYPE_TEXT;
    f.decimals = 0;
    f.zerofill = 0;
    f.casemode = 0;
    const int w = f.width;

    if (code.empty() || code.size() > 2) {
        f.type = TYPE_BAD_CODE;
        return;
    }
    char c = code[0];
    if (code.size() == 2) {
        if (code[0] == 'P') {
            c = code[1];
        } else if (code[1] == 'P') {
            c = code[0];
        } else {
            f.type = TYPE_BAD_CODE;
            return;
        }
        f.zerofill = 1;
    }

    if (code == "D") {
        f.type = (w == 8 || w == 10) ? TYPE_DATE : TYPE_BAD_WIDTH;
        return;
    }
    if (c >= '0' && c <= '6') {
        f.type = TYPE_NUMBER;
        f.decimals = c - '0';
        if (w > 15 || w < f.decimals + 1) f.type = TYPE_BAD_WIDTH;
        return;
    }
    if (f.zerofill) {
        f.type = TYPE_BAD_CODE;
        return;
    }
    switch (c) {
        case 'A': f.casemode = 0; break;
        case 'U': f.casemode = 1; break;
        case 'L': f.casemode = -1; break;
        default: f.type = TYPE_BAD_CODE; return;
    }
    f.type = (w >= 1 && w <= 79) ? TYPE_TEXT : TYPE_BAD_WIDTH;
}

}  // namespace tk::input
