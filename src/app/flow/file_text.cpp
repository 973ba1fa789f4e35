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

text::Encoding log_encoding(std::string_view head) {
    // A sequence cut by the end of what was read is no sign of code page 437.
    for (size_t cut = 0; cut <= 3 && cut <= head.size(); ++cut) {
        if (cut > 0 && static_cast<uint8_t>(head[head.size() - cut]) < 0xC0) continue;
        if (text::valid_utf8(head.substr(0, head.size() - cut))) return text::Encoding::Utf8;
    }
    return text::Encoding::Cp437;
}

std::string log_bytes(std::string_view utf8, text::Encoding log) {
    if (log == text::Encoding::Cp437 && text::fits_cp437(utf8)) return text::utf8_to_cp437(utf8);
    return std::string(utf8);
}

}  // namespace app
