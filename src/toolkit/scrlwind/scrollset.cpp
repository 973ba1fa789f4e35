// The tables of a pick list (letters for the first-letter jump, positions of
// the hot letters, separators), its colours, and the normalisation of the
// caller's firstcol, item and line, which may be left over from another list.
#include <algorithm>

#include "text/unicode.h"

#include "toolkit/scrlwind/picklist.h"

namespace tk::scrl {

namespace {

// The first character of s in capitals, 0 for an empty s.
char32_t first_upper(std::string_view s) {
    if (s.empty()) return 0;
    size_t i = 0;
    return text::upper(text::next_char(s, i));
}

// Item and line for a list of count items in v rows. The highlighted item
// always stands on its own row of the page, and the page never starts above
// item 1 nor leaves empty rows at the end of a long list.
void normalise(int& item, int& line, int count, int v) {
    if (item < 1 || item > count) {
        item = 1;
        line = 1;
    } else if (item <= v && count <= v) {
        line = item;
    } else if (count - item < v) {
        // On the last page: the page is kept full.
        line = std::max(line, item - count + v);
        line = std::min({line, v, item});
    } else if (line < 1 || line > v) {
        line = 1;
    } else if (item <= v && line > item) {
        line = item;
    }
}

}  // namespace

Colours SCROLLATTR(int text_colour, int hot, int inverse_hot) {
    Colours c;
    const int n = text_colour & 127;
    c.row = n;
    c.bar = (n & 7) * 16 + (n & 112) / 16;
    if (inverse_hot == 1) {
        c.hot_row = c.bar;
        c.hot_bar = n;
    } else {
        c.hot_row = (n & 112) + (hot & 15);
        c.hot_bar = (c.bar & 112) + (hot & 15);
    }
    return c;
}

bool SCROLLSET(List& l) {
    const State& s = S();
    const int v = s.text_height - 2;
    l.visible = v;
    l.width = s.frame_width;
    l.letters.assign(static_cast<size_t>(l.count) + 1, U'\0');
    l.positions.assign(static_cast<size_t>(l.count) + 1, POS_NONE);
    l.longest = 0;

    for (int i = 1; i <= l.count; ++i) {
        const std::string& it = l.items[static_cast<size_t>(i)];
        const int len = static_cast<int>(it.size());
        l.longest = std::max(l.longest, text::width(it));
        const size_t at = static_cast<size_t>(i);
        if (len == 1 && l.count <= v && i >= 2 && i < v && it == "-") {
            l.letters[at] = U'\0';
            l.positions[at] = POS_SEPARATOR;
        } else if (l.hot == 0) {
            l.letters[at] = first_upper(it);
            l.positions[at] = POS_NONE;
        } else {
            // The hot letter is the one before an "@" from the third
            // character on; the mark column moves it one place right.
            size_t q = len >= 3 ? it.find('@', 2) : std::string::npos;
            if (q != std::string::npos) {
                l.letters[at] = first_upper(std::string_view(it).substr(q - 1));
                l.positions[at] = static_cast<int>(q) + 1;
            } else {
                l.letters[at] = first_upper(it);
                l.positions[at] = 2;
                if (text::width(it) > l.width - 4) return false;
            }
        }
    }

    l.colours = SCROLLATTR(s.text_colour, l.hot, settings().inverse_hot);

    l.max_firstcol = l.longest - l.width + 5;
    if (l.firstcol > l.max_firstcol || l.firstcol < 1) l.firstcol = 1;

    normalise(l.item, l.line, l.count, v);
    return true;
}

}  // namespace tk::scrl
