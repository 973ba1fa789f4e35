// A fresh toolkit on the headless platform for every test, set up as the
// program sets it up, with helpers to read the screen and to catch the end
// of the program that a fatal toolkit error brings.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/headless/headless.h"
#include "text/codec.h"
#include "toolkit/core/state.h"

namespace core_test {

constexpr char SHADE = '\xB0';

struct ErrorBox {
    bool ended = false;
    int status = 0;
    int row = 0;           // the row of the message line
    int col = 0;           // first column of the box
    int width = 0;
    std::string line;      // the message line, bars included
    std::string top, bottom;
};

class Core : public ::testing::Test {
protected:
    plat::headless::Headless h;

    Core() {
        tk::reset();
        tk::SETWIND(1, 0, 8);
    }

    plat::CellBuffer& scr() { return tk::screen(); }
    std::string text(int row, int col, int len) { return plat::headless::text_at(scr(), row, col, len); }
    int attr(int row, int col) { return scr().at(row, col).attr; }
    char ch(int row, int col) { return static_cast<char>(text::cell_cp437(scr().at(row, col).ch)); }

    // The whole screen filled with the background shade in 127, as the
    // program paints it.
    void shade_screen() {
        for (auto& c : scr().cells) c = plat::Cell{U'░', 127};
    }

    // Runs f, which must end the program through the error box; a key is
    // scripted for the box's wait.
    ErrorBox fatal_box(const std::function<void()>& f) {
        ErrorBox box;
        h.input.key('x');
        try {
            f();
        } catch (const plat::ProgramEnded& e) {
            box.ended = true;
            box.status = e.status;
        }
        if (!box.ended) return box;
        box.row = 13;
        for (int c = 1; c <= 80; ++c) {
            if (attr(13, c) == 240) {
                if (!box.col) box.col = c;
                ++box.width;
            }
        }
        if (box.col) {
            box.line = text(13, box.col, box.width);
            box.top = text(12, box.col, box.width);
            box.bottom = text(14, box.col, box.width);
        }
        return box;
    }
};

}  // namespace core_test
