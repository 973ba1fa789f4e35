// A fresh toolkit on the headless platform for every pick-list test, with
// the windows the program runs its lists in and helpers that read the rows,
// the bar and the right border of the current list window.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/headless/headless.h"
#include "text/codec.h"
#include "toolkit/core/state.h"

namespace scrl_test {

constexpr char DOUBLE_V = '\xBA';   // the double frame's vertical line
constexpr char SINGLE_V = '\xB3';
constexpr char MARKED = '\x10';
constexpr char CURRENT = '\xAF';
constexpr char ARROW_DOWN = '\x19';
constexpr char ARROW_UP = '\x18';
constexpr char ARROW_BOTH = '\x12';

// The arguments and results of one SCRLWIND call.
struct Call {
    tk::StrArray items;
    tk::StrArray infos;
    std::string heading;
    int count = -1;             // -1: every element of items from 1 on
    std::string options;
    int item = 1, line = 1, firstcol = 1;
    int result = -99;
    int hot = 0;
};

// Items 1 to n with the given prefix ("Name 01", "Name 02", ...); element 0
// is not an item.
inline tk::StrArray numbered(int n, const std::string& prefix = "Name ") {
    tk::StrArray v(1);
    for (int i = 1; i <= n; ++i) v.push_back(prefix + (i < 10 ? "0" : "") + std::to_string(i));
    return v;
}

// A call on items 1 to n of numbered(n), the highlight on item at window
// row line.
inline Call on_items(int n, int item = 1, int line = 1) {
    Call c;
    c.items = numbered(n);
    c.item = item;
    c.line = line;
    return c;
}

// After a call: the highlight on item, at window row line.
inline ::testing::AssertionResult highlight_at(const Call& c, int item, int line) {
    if (c.item == item && c.line == line) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "item " << c.item << " at row " << c.line << ", not item " << item
                                         << " at row " << line;
}

class PickList : public ::testing::Test {
protected:
    plat::headless::Headless h;
    int org_row = 0, org_col = 0, width = 0, visible = 0;

    PickList() {
        tk::reset();
        for (auto& c : tk::screen().cells) c = plat::Cell{U'░', 127};
        tk::SETWIND(1, 2, 8);   // refusals ring the bell, so tests can count them
        tk::MOUSEON(1);
        tk::MBUTTONS(13, 27);
        tk::SETSCRL(0, 0, 0);
        tk::B4SCRL("", "");
    }

    // The program's main list window: 10 visible rows, double frame, heading.
    void main_window() {
        tk::MAKEWIND(2, "@ENTER=dial  F1=options  ESC=done", 9, 2, 40, 14, 31, 112);
        note_window();
    }

    // A window at the top left with v visible rows.
    void window(int v, int w = 40, int style = 2, int attr = 31) {
        tk::MAKEWIND(1, "", 1, 1, w, v + 2, attr, style);
        note_window();
    }

    void note_window() {
        org_row = tk::S().origin_row;
        org_col = tk::S().origin_col;
        width = tk::S().frame_width;
        visible = tk::S().text_height - 2;
    }

    void run(Call& c) {
        if (c.count < 0) c.count = static_cast<int>(c.items.size()) - 1;
        tk::SCRLWIND(c.items, c.infos, c.heading, c.count, c.options, c.item, c.line, c.firstcol,
                     c.result, c.hot);
    }

    // Scripts the keys, then runs the list.
    void run(Call& c, std::initializer_list<int> keys) {
        for (int k : keys) h.input.key(k);
        run(c);
    }

    plat::CellBuffer& scr() { return tk::screen(); }
    const plat::Cell& cell(int row, int col) { return scr().at(row, col); }

    // Window row r of the list: the interior from the mark column to the
    // right border.
    std::string row_text(int r) { return plat::headless::text_at(scr(), org_row + r, org_col + 1, width - 2); }
    // The item text of window row r without the mark column, trailing blanks cut.
    std::string item_text(int r) {
        std::string t = plat::headless::text_at(scr(), org_row + r, org_col + 2, width - 3);
        t.erase(t.find_last_not_of(' ') + 1);
        return t;
    }
    char mark_at(int r) { return static_cast<char>(text::cell_cp437(cell(org_row + r, org_col + 1).ch)); }
    char border_at(int r) { return static_cast<char>(text::cell_cp437(cell(org_row + r, org_col + width - 1).ch)); }
    int attr_at(int r, int c = 2) { return cell(org_row + r, org_col + c).attr; }

    // The rows whose item cell has the attribute a (the bar: 113 for text colour 31).
    std::vector<int> rows_in(int a) {
        std::vector<int> r;
        for (int i = 1; i <= visible; ++i)
            if (attr_at(i) == a) r.push_back(i);
        return r;
    }
    std::string info() {
        std::string t = plat::headless::row_text(scr(), 25);
        t.erase(t.find_last_not_of(' ') + 1);
        return t;
    }
    int bells() const { return h.display.bells; }

    // Runs f, which must end the program with the error box; gives the
    // box's message line without its bars (or "" when the program did not end).
    std::string fatal_line(const std::function<void()>& f) {
        h.input.key('x');
        try {
            f();
        } catch (const plat::ProgramEnded&) {
            std::string box;
            for (int c = 1; c <= 80; ++c)
                if (cell(13, c).attr == 240) box += static_cast<char>(text::cell_cp437(cell(13, c).ch));
            if (box.size() < 4) return box;
            box = box.substr(2, box.size() - 4);   // "\xB3 " ... " \xB3"
            box.erase(box.find_last_not_of(' ') + 1);
            return box;
        }
        return "";
    }
};

}  // namespace scrl_test
