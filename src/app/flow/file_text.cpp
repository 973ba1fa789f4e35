/*
 * Converts file bytes to composed UTF-8 and back, carrying the encoding found on reading over to
 * the write. decode_lines returns that encoding; file_bytes takes it by reference and may switch
 * it to UTF-8, leaving a notice that take_encoding_notice hands out once. The log is judged by its
 * first bytes and encoded record by record.
 */
#include "app/flow/file_text.h"

#include "app/flow/engine.h"
#include "text/unicode.h"

namespace app {

namespace {

std::string pending_notice;

[[maybe_unused]] const bool cleared_by_reset = on_reset([] {
    LIST_ENCODING = {};
    SETTINGS_ENCODING = {};
    pending_notice.clear();
});

}  // namespace

text::FileEncoding decode_lines(std::vector<std::string*> lines) {
    text::FileEncoding enc;
    if (!lines.empty() && lines[0]->starts_with(text::BOM)) {
        lines[0]->erase(0, text::BOM.size());
        enc.bom = true;
    }
    // One line that is not valid UTF-8 makes all of them code page 437, and the mark already
    // removed is no longer recorded.
    for (const std::string* l : lines)
        if (!text::valid_utf8(*l)) enc = {text::Encoding::Cp437, false};
    for (std::string* l : lines) *l = text::nfc(text::decode(*l, enc.kind));
    return enc;
}

std::string file_bytes(std::string_view utf8, text::FileEncoding& enc, const char* file) {
    if (enc.kind == text::Encoding::Cp437 && !text::fits_cp437(utf8)) {
        enc = {text::Encoding::Utf8, false};
        pending_notice = std::string(file) + " is now written in UTF-8: it holds characters code page 437 lacks";
    }
    if (enc.kind == text::Encoding::Cp437) return text::utf8_to_cp437(utf8);
    return enc.bom ? std::string(text::BOM) + std::string(utf8) : std::string(utf8);
}

std::string take_encoding_notice() {
    std::string n;
    n.swap(pending_notice);
    return n;
}

text::Encoding log_encoding(std::string_view head, bool whole) {
    if (text::valid_utf8(head)) return text::Encoding::Utf8;
    if (whole) return text::Encoding::Cp437;
    // The read may have stopped inside the last character: an unfinished
    // sequence at the very end is no sign of code page 437, but only one
    // that a longer read could have finished.
    size_t lead = head.size();
    size_t continuations = 0;
    while (continuations < 3 && lead > 0 && (static_cast<uint8_t>(head[lead - 1]) & 0xC0) == 0x80) {
        --lead;
        ++continuations;
    }
    if (lead == 0) return text::Encoding::Cp437;
    const auto first = static_cast<uint8_t>(head[lead - 1]);
    // How many continuation bytes the lead byte calls for. A head ending in E2 82 has one of two,
    // so only the bytes before E2 are judged; one ending in C3 A9 is complete, so the invalid
    // bytes lie earlier.
    const size_t needs = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    if (continuations >= needs) return text::Encoding::Cp437;
    return text::valid_utf8(head.substr(0, lead - 1)) ? text::Encoding::Utf8 : text::Encoding::Cp437;
}

// The encoding comes in by value, so a record that has to go out as UTF-8 leaves the caller's
// unchanged.
std::string log_bytes(std::string_view utf8, text::Encoding log) {
    if (log == text::Encoding::Cp437 && text::fits_cp437(utf8)) return text::utf8_to_cp437(utf8);
    return std::string(utf8);
}

}  // namespace app
