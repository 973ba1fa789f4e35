// The title image loader: any bytes as TELVIX21.BSV. A file is either refused
// with a load failure (short header, wrong marker, shorter than its length
// says) or painted: the cells it reaches hold its bytes, every other cell and
// the cursor are left as they were, and nothing is written outside the 80x25
// cells.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/flow/titleimage.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);

    // On the heap alone, so a write past the cells reaches memory that the
    // address checker watches.
    auto screen = std::make_unique<plat::CellBuffer>();
    for (size_t i = 0; i < screen->cells.size(); ++i)
        screen->cells[i] = plat::Cell{static_cast<uint8_t>('a' + i % 26), static_cast<uint8_t>(i % 251)};
    screen->cursor_row = 7;
    screen->cursor_col = 33;
    const plat::CellBuffer before = *screen;

    const bool well_formed = size >= 7 && data[0] == 0xFD &&
                             size >= 7 + (static_cast<size_t>(data[5]) | static_cast<size_t>(data[6]) << 8);
    bool refused = false;
    try {
        app::title::paint(file, *screen);
    } catch (const plat::Failure&) {
        refused = true;
    }
    FUZZ_CHECK(refused == !well_formed, refused ? "a well-formed image was refused" : "a bad image was painted");
    FUZZ_CHECK(screen->cursor_row == 7 && screen->cursor_col == 33, "the cursor moved");
    FUZZ_CHECK(screen->cursor_visible == before.cursor_visible && screen->cursor_shape == before.cursor_shape,
               "the cursor changed");
    if (refused) {
        FUZZ_CHECK(screen->cells == before.cells, "a refused image changed the screen");
        return 0;
    }
    const size_t n = static_cast<size_t>(data[5]) | static_cast<size_t>(data[6]) << 8;
    for (size_t i = 0; i < screen->cells.size(); ++i) {
        plat::Cell want = before.cells[i];
        if (2 * i < n) want.ch = text::cp437_cell(data[7 + 2 * i]);
        if (2 * i + 1 < n) want.attr = data[7 + 2 * i + 1];
        FUZZ_CHECK(screen->cells[i] == want, "cell " + std::to_string(i) + " of a picture of " +
                                                  std::to_string(n) + " bytes");
    }
    return 0;
}
