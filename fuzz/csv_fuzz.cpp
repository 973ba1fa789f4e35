// The CSV reader: any bytes as an export of rows under a header row, read
// as the import reads a file and as CSV whatever they begin with. See
// contacts_checks.h for what must hold afterwards.
#include <cstddef>
#include <cstdint>

#include "contacts_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const int lines = fuzz::lines_of(file);
    const std::string_view prefix = size % 2 ? "011" : "";
    const contacts::ReadResult as_file = contacts::read_contacts(file);
    fuzz::check_read(as_file, lines + 1);
    fuzz::check_entries(as_file, prefix);
    const contacts::ReadResult rows = contacts::read_csv(contacts::text::as_utf8(file));
    for (const contacts::Problem& p : rows.problems)
        FUZZ_CHECK(p.line >= 1 && p.line <= lines, "problem at line " + std::to_string(p.line));
    fuzz::check_entries(rows, prefix);
    return 0;
}
