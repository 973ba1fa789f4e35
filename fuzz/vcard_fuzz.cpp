// The vCard reader: any bytes as an export of cards, read as the import
// reads a file and as vCard whatever they begin with. See contacts_checks.h
// for what must hold afterwards.
#include <cstddef>
#include <cstdint>

#include "contacts_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const int lines = fuzz::lines_of(file);
    // Numbers written +49 ... are dialed with a prefix in every other run.
    const std::string_view prefix = size % 2 ? "00" : "";
    const contacts::ReadResult as_file = contacts::read_contacts(file);
    fuzz::check_read(as_file, lines + 1);   // a byte-order mark of UTF-16 may make one line more
    fuzz::check_entries(as_file, prefix);
    const contacts::ReadResult cards = contacts::read_vcards(file);
    for (const contacts::Problem& p : cards.problems)
        FUZZ_CHECK(p.line >= 1 && p.line <= lines, "problem at line " + std::to_string(p.line));
    fuzz::check_entries(cards, prefix);
    return 0;
}
