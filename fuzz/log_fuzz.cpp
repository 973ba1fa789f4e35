// The call log as the program reads and extends it: any bytes as
// telvix.log, in code page 437, UTF-8, a mix of both line by line, or
// neither. TYPE lists it: every line decoded on its own (UTF-8 when it is,
// else code page 437), the listing UTF-8, nothing of it lost up to an
// end-of-file byte. Then a call's record is appended: the log before it
// kept byte for byte, the record one line in the log's encoding (told by its
// first bytes), code page 437 only while the name fits it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/dialing/dial_state.h"
#include "app/dialing/dialing.h"
#include "app/flow/file_text.h"
#include "app/flow/steps.h"
#include "harness.h"
#include "text/codec.h"
#include "text/unicode.h"

namespace {

const char* const NAMES[] = {"Adams", "Jürgen Müller", "王小明", "Σωκράτης Παπαδόπουλος"};

// The listing as its definition has it: each piece up to and with a CR or
// LF decoded on its own.
std::string listed(std::string_view log) {
    log = log.substr(0, log.find('\x1a'));
    std::string out;
    size_t start = 0;
    for (size_t i = 0; i <= log.size(); ++i) {
        if (i < log.size() && log[i] != '\r' && log[i] != '\n') continue;
        const std::string_view line = log.substr(start, std::min(i + 1, log.size()) - start);
        out += text::valid_utf8(line) ? std::string(line) : text::cp437_to_utf8(line);
        start = i + 1;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view log(reinterpret_cast<const char*>(data), size);
    if (size > 60000) return 0;   // lines beyond this are decoded in parts
    plat::headless::Headless h;
    fuzz::reset_state();
    fuzz::register_flow();
    app::register_dialing_steps();
    app::register_step(app::Step::INIT, fuzz::stand_in_end);
    app::VIEWER = "TYPE";
    h.write_file(app::LOG_NAME, log);

    // TYPE.
    h.commands.log.clear();
    fuzz::Outcome o = fuzz::run_from(app::Step::VIEWLOG);
    FUZZ_CHECK(o.returned && !o.ended, fuzz::path_text());
    std::string got;
    for (const std::string& call : h.commands.log)
        if (call.starts_with("list:")) got += call.substr(5);
    FUZZ_CHECK(text::valid_utf8(got), "a listing that is not UTF-8");
    FUZZ_CHECK(got == listed(log), "the listing is not the log's lines decoded");

    // A record of a call.
    const std::string name = NAMES[size % 4];
    fuzz::reset_state();
    fuzz::register_flow();
    app::register_dialing_steps();
    app::register_step(app::Step::INIT, fuzz::stand_in_end);
    app::FULL_NAME = name;
    app::START_S = "21:05:40";
    app::STDATE = "03-05-1993";
    app::TMER = "00:01:02";
    o = fuzz::run_from(app::Step::FINISHED);
    FUZZ_CHECK(o.returned && !o.ended, fuzz::path_text());
    const std::string after = h.read_file(app::LOG_NAME);
    FUZZ_CHECK(after.size() > log.size() && after.compare(0, log.size(), log) == 0, "the log before the record changed");
    const std::string record = after.substr(log.size());
    FUZZ_CHECK(record.ends_with("\r\n") && record.find_first_of("\r\n") == record.size() - 2, "not one line");
    // The log's encoding by its first bytes (all of them in a short log).
    const bool dos_log = size < 4096 ? !text::valid_utf8(log)
                                     : app::log_encoding(log.substr(0, 4096), false) == text::Encoding::Cp437;
    const bool in_cp437 = dos_log && text::fits_cp437(name);
    const std::string shown = in_cp437 ? text::cp437_to_utf8(record) : record;
    FUZZ_CHECK(in_cp437 || text::valid_utf8(record), "a UTF-8 record that is not UTF-8");
    FUZZ_CHECK(shown.starts_with(" " + name), "the record does not begin with the name");
    FUZZ_CHECK(text::width(shown.substr(0, shown.size() - 2)) == 79, "a record not 79 cells wide");
    return 0;
}
