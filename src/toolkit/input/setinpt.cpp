// Defining an input screen: SETINPT reads the definition into 7-byte field
// records and the restrict table; SETFLDS converts and checks the records.
#include "toolkit/input/field_state.h"

namespace tk {

namespace input {

namespace {

struct BaseCode {
    int code;
    char letter;
    int min_width, max_width;   // dates: 8 or 10, told apart below
};

// A number's least width is its decimals plus one, room for the point and the digits: two decimals
// need 3 cells, as in .50. Zero-filled numbers have the plain code plus 10.
constexpr BaseCode BASE_CODES[] = {
    {0, '0', 1, 15},  {1, '1', 2, 15},  {2, '2', 3, 15},  {3, '3', 4, 15},  {4, '4', 5, 15},
    {5, '5', 6, 15},  {6, '6', 7, 15},  {7, 'A', 1, 79},  {8, 'D', 8, 10},
    {10, ':', 1, 15}, {11, ';', 2, 15}, {12, '<', 3, 15}, {13, '=', 4, 15}, {14, '>', 5, 15},
    {15, '?', 6, 15}, {16, '@', 7, 15}, {17, 'U', 1, 79}, {27, 'L', 1, 79},
};

const BaseCode* base_code(int c) {
    for (const BaseCode& b : BASE_CODES)
        if (b.code == c) return &b;
    return nullptr;
}

}  // namespace

// Turns raw records (code as 16-bit number, row, column, width, attribute)
// into field records (letter, row, column, width, attribute, flags).
// Returns 0, or 1 bad code, 2 bad width, 3 bad position, 4 no field that can
// be visited.
int SETFLDS(std::string& table, int screen_width) {
    bool visitable = false;
    for (size_t at = 0; at + REC_SIZE <= table.size(); at += REC_SIZE) {
        auto byte = [&](size_t i) { return static_cast<uint8_t>(table[at + i]); };
        // Read as signed, so a code with the top bit set is negative, passes by the range tests
        // below and is refused by base_code.
        int c = static_cast<int16_t>(static_cast<uint16_t>(byte(0) | (byte(1) << 8)));
        const int row = byte(2), col = byte(3), width = byte(4), attr = byte(5);
        int flags = 0;
        // The code is peeled from the largest part down: 21017 gives FLAG_CHANGE, then FLAG_AUTO,
        // and leaves 17, the letter 'U'.
        if (c >= 30000) {
            flags |= FLAG_VIEW;
            c -= 30000;
        } else if (c >= 20000) {
            flags |= FLAG_CHANGE;
            c -= 20000;
        } else if (c >= 10000) {
            flags |= FLAG_LEAVE;
            c -= 10000;
        }
        // 1127 is the highest sum left: 1000 for auto-advance, 100 for display-only and 27 for
        // 'L'.
        if (c > 1127) return 1;
        if (c >= 1000) {
            flags |= FLAG_AUTO;
            c -= 1000;
        }
        bool display_only = false;
        if (c >= 100) {
            display_only = true;
            c -= 100;
            // A display-only field is never entered, so the flags gathered so far are dropped.
            flags = 0;
        } else {
            visitable = true;
        }
        const BaseCode* b = base_code(c);
        if (!b) return 1;
        if (b->letter == 'D' ? (width != 8 && width != 10) : (width < b->min_width || width > b->max_width))
            return 2;
        // On 80 columns a field 10 wide can start at column 70 at the latest and then ends at 79.
        if (row < 1 || row > 25 || col < 1 || col + width > screen_width) return 3;
        // The record is rewritten in place with its bytes shifted, which works because all raw
        // values were read into locals above.
        table[at + 0] = static_cast<char>(b->letter + (display_only ? DISPLAY_ONLY : 0));
        table[at + 1] = static_cast<char>(row);
        table[at + 2] = static_cast<char>(col);
        table[at + 3] = static_cast<char>(width);
        table[at + 4] = static_cast<char>(attr & 127);
        table[at + 5] = static_cast<char>(flags & 255);
        table[at + 6] = static_cast<char>(flags >> 8);
    }
    return visitable ? 0 : 4;
}

}  // namespace input

// The records and restrict table are built in locals and stored in the screen's table at the end,
// after all checks. Definition and restricts both count from 1.
void SETINPT(int screen, int width, const std::string& exits, const IntArray& definition,
             const StrArray& restricts, int highlight) {
    using namespace input;
    if (screen < 1 || screen > 10) fatal(60, 1);
    if (width != 40 && width != 80) fatal(60, 2);
    const int exit_set = CODEW(exits, " 1234567890UDE");
    if (exit_set == 0) fatal(60, 3);

    // A definition that ends without its 9999 is as bad as a wrong check value.
    auto def = [&](size_t k) -> int {
        if (k >= definition.size()) fatal(60, 4);
        return definition[k];
    };
    int count = 0;
    // Each field takes six numbers: code, row, column, width, attribute and the check value 99.
    // The second field thus starts at 7, and 9999 in place of a code ends the list.
    for (size_t k = 1; def(k) != 9999; k += 6) {
        if (def(k + 5) != 99) fatal(60, 4);
        if (++count == 151) fatal(60, 5);
    }
    if (count == 0) fatal(60, 6);

    std::string table(static_cast<size_t>(count) * REC_SIZE, '\0');
    for (int i = 1; i <= count; ++i) {
        const size_t k = static_cast<size_t>(6 * i - 5);
        const int code = def(k), row = def(k + 1), col = def(k + 2), w = def(k + 3), attr = def(k + 4);
        // Checked before the values are cut to bytes: a column of 300 would become 44 and pass
        // SETFLDS.
        if (row < 0 || row > 255 || col < 0 || col > 255) fatal(60, 9);
        if (w < 0 || w > 255) fatal(60, 8);
        const size_t at = static_cast<size_t>(i - 1) * REC_SIZE;
        const auto code16 = static_cast<uint16_t>(code);
        table[at + 0] = static_cast<char>(code16 & 255);
        table[at + 1] = static_cast<char>(code16 >> 8);
        table[at + 2] = static_cast<char>(row);
        table[at + 3] = static_cast<char>(col);
        table[at + 4] = static_cast<char>(w);
        table[at + 5] = static_cast<char>(attr & 255);
    }
    // Results 1 to 4 become errors 7 to 10, so a bad width or position gives the same 8 or 9 as
    // the checks above.
    if (int err = SETFLDS(table, width)) fatal(60, 6 + err);

    if (static_cast<int>(restricts.size()) - 1 < count) fatal(60, 13);
    std::string rt;
    for (int i = 1; i <= count; ++i) {
        const std::string& r = restricts[static_cast<size_t>(i)];
        // The length must fit the single byte stored before the text.
        if (r.size() > 255) fatal(60, 12);
        const size_t at = static_cast<size_t>(i - 1) * REC_SIZE;
        const char letter = table[at];
        // Number and date fields get their allowed characters from INPTWIND, and display-only
        // letters are shifted, so neither matches here.
        if (!r.empty() && (letter == 'A' || letter == 'U' || letter == 'L')) {
            int flags = static_cast<uint8_t>(table[at + 5]) | (static_cast<uint8_t>(table[at + 6]) << 8);
            // The position of the length byte, counted from 1, shares the 16 bits with the flags.
            // If the first text is "YN" it gets 1 and fills three bytes, so the next gets 4.
            flags += static_cast<int>(rt.size()) + 1;
            table[at + 5] = static_cast<char>(flags & 255);
            table[at + 6] = static_cast<char>(flags >> 8);
            rt += static_cast<char>(r.size());
            rt += r;
            if (rt.size() > 1023) fatal(60, 11);
        }
    }

    ScreenTable& sc = screen_table(screen);
    sc.fields = std::move(table);
    sc.restricts = std::move(rt);
    sc.exit_set = exit_set;
    sc.width = width;
    // The remainder of a negative number is negative in C++, so -1 is brought up to 127; 128
    // becomes 0, which means no highlight.
    int h = highlight % 128;
    sc.highlight = h < 0 ? h + 128 : h;
}

}  // namespace tk
