// The phone list loader: any bytes as telvix.dat, loaded by BEGIN and
// START.1. Whatever the file holds, the load ends in one of four ways,
// decided by its lines alone: the default entry (no lines), its entries (a
// multiple of three lines, at most 300 entries taken), the wrong-directory
// screen (one or two lines) or the not-enough-memory screen (an entry cut
// short later on). The loaded texts then go where the program takes them,
// chosen by the input's length: the main list moved through and left with
// ESC; the edit screen on an entry, saved with F1; the delete screen,
// deleting one entry; or the dialing window drawn for an entry. None of them may make the toolkit report misuse or
// write outside the screen, and a save keeps every other entry whole.
// Whatever mix of encodings and broken sequences the bytes hold, the texts
// loaded are UTF-8: the lines taken decoded as UTF-8 when all of them are
// (a byte-order mark skipped), else as code page 437, and composed; a save
// writes them back in that encoding while it can hold them.
#include <algorithm>
#include <iterator>
#include <tuple>
#include <cctype>
#include <cstddef>
#include <cstdint>

#include "app/dialing/dial_state.h"
#include "app/dialing/dialing.h"
#include "app/flow/entries.h"
#include "app/flow/file_text.h"
#include "app/flow/phonelist.h"
#include "app/flow/steps.h"
#include "harness.h"
#include "platform/headless/fake_modem.h"
#include "text/codec.h"
#include "text/unicode.h"

namespace {

std::vector<std::string> g_lines;   // the file's lines as texts, decoded as a whole
bool g_utf8 = true;                  // the file read as UTF-8
bool g_bom = false;
int g_menus = 0;

// The texts of a list file's lines, the first `taken` of them deciding the
// encoding, and whether that was UTF-8.
std::vector<std::string> decoded(std::vector<std::string> lines, size_t taken, bool& utf8, bool& bom) {
    bom = !lines.empty() && lines[0].starts_with(text::BOM);
    if (bom) lines[0].erase(0, text::BOM.size());
    utf8 = true;
    for (size_t i = 0; i < taken && i < lines.size(); ++i) utf8 = utf8 && text::valid_utf8(lines[i]);
    if (!utf8) bom = false;
    for (std::string& l : lines) {
        l = text::nfc(utf8 ? l : text::cp437_to_utf8(l));
        FUZZ_CHECK(text::valid_utf8(l), "a text that is not UTF-8");
        FUZZ_CHECK(text::nfc(l) == l, "a text not in its composed form");
    }
    return lines;
}

enum class Path { BROWSE, EDIT, DELETE, DIAL };

struct Entry {
    std::string name, note, number;
    bool operator<(const Entry& o) const {
        return std::tie(name, note, number) < std::tie(o.name, o.note, o.number);
    }
    bool operator==(const Entry& o) const = default;
};

std::vector<Entry> table() {
    std::vector<Entry> out;
    for (int i = 1; i <= app::ENTRY; ++i) out.push_back({app::NME[i], app::DESC[i], app::PHONE[i]});
    return out;
}

std::vector<Entry> g_loaded;   // the table as the main screen first found it
int g_chosen = 0;              // the entry handed to the edit screen
int g_deleted = 0;             // the entry the delete list ended on
int g_dialed = 0;              // the entry handed to the dialing

// The table as the main screen first finds it.
app::Step checked_menu() {
    if (g_menus++ == 0) {
        const size_t n = g_lines.size();
        if (n == 0) {
            FUZZ_CHECK(app::ENTRY == 1, std::to_string(app::ENTRY));
            FUZZ_CHECK(app::NME[1] == app::default_name() && app::DESC[1] == app::default_note() &&
                           app::PHONE[1] == app::default_number(),
                       "not the default entry");
        } else {
            const size_t want = std::min<size_t>(n / 3, 300);
            FUZZ_CHECK(n % 3 == 0 || n >= 900, "a cut entry reached the main screen");
            FUZZ_CHECK(app::ENTRY == static_cast<int>(want),
                       "ENTRY " + std::to_string(app::ENTRY) + " for " + std::to_string(n) + " lines");
            for (size_t i = 1; i <= want; ++i) {
                FUZZ_CHECK(app::NME[i] == g_lines[3 * i - 3], "name of entry " + std::to_string(i));
                FUZZ_CHECK(app::DESC[i] == g_lines[3 * i - 2], "note of entry " + std::to_string(i));
                FUZZ_CHECK(app::PHONE[i] == g_lines[3 * i - 1], "number of entry " + std::to_string(i));
            }
        }
        FUZZ_CHECK(app::MAXENTRY == 300, std::to_string(app::MAXENTRY));
        g_loaded = table();
    }
    return app::MENU();
}

// The entry handed to the edit screen is the one the main list left on; the
// one deleted is the one the delete list ended on.
void observe(app::Step s) {
    fuzz::observe(s);
    if (s == app::Step::EDIT) g_chosen = app::CHOICE;
    if (s == app::Step::DEL_2 && g_deleted == 0) g_deleted = app::KY;
    if (s == app::Step::DIALNUM) g_dialed = app::KY;
}

// The phone list file as saved: whole entries, each of them one of the
// table's, in the encoding the list was read in while that can hold them.
std::vector<Entry> saved_entries(const std::string& file) {
    std::vector<std::string> raw = fuzz::file_lines(file);
    FUZZ_CHECK(raw.size() % 3 == 0, "a saved list of " + std::to_string(raw.size()) + " lines");
    FUZZ_CHECK(file.size() >= 2 && file.substr(file.size() - 2) == "\r\n", "no line end at the end");
    // Written in code page 437 only when it was read so; in UTF-8 when it
    // was read so (its byte-order mark kept) or when a text does not fit.
    std::vector<std::string> lines;
    if (app::LIST_ENCODING.kind == text::Encoding::Cp437) {
        FUZZ_CHECK(!g_utf8, "a UTF-8 list saved in code page 437");
        for (const std::string& l : raw) lines.push_back(text::nfc(text::cp437_to_utf8(l)));
    } else {
        FUZZ_CHECK(text::valid_utf8(file), "a saved list in UTF-8 that is not UTF-8");
        FUZZ_CHECK(file.starts_with(text::BOM) == (g_utf8 && g_bom), "the byte-order mark not kept as it was");
        if (!raw.empty() && raw[0].starts_with(text::BOM)) raw[0].erase(0, text::BOM.size());
        bool fits = true;
        for (const std::string& l : raw) fits = fits && text::fits_cp437(l);
        FUZZ_CHECK(g_utf8 || !fits, "a list read in code page 437 saved in UTF-8 though it fits");
        lines = raw;
    }
    std::vector<Entry> out;
    for (size_t i = 0; i < lines.size(); i += 3) out.push_back({lines[i], lines[i + 1], lines[i + 2]});
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    plat::headless::Headless h;
    h.waiter.idle_limit_ms = 2000;
    plat::headless::FakeModem modem(h.clock);
    h.use_serial(&modem);
    fuzz::reset_state();
    fuzz::register_flow();
    app::register_dialing_steps();
    for (app::Step s : {app::Step::INITMODEM, app::Step::MANUAL, app::Step::VIEWLOG, app::Step::ADD,
                        app::Step::CONFIGURE, app::Step::INIT})
        app::register_step(s, fuzz::stand_in_end);
    app::register_step(app::Step::MENU, checked_menu);
    app::set_step_observer(observe);
    // Settings as INIT would have read them.
    app::PORT_S = "1";
    app::PORT = 1;
    app::BAUD_S = "2400";
    app::BAUD = 2400;
    app::TONE = "T";
    app::VIEWER = "TYPE";
    app::INPT.assign(201, 0);
    app::INPT_S.assign(201, std::string());
    {
        const std::vector<std::string> raw = fuzz::file_lines(file);
        // The lines the load takes: whole entries, at most 300.
        const size_t taken = std::min<size_t>(raw.size() / 3, 300) * 3;
        g_lines = decoded(raw, raw.size() % 3 == 0 || raw.size() >= 900 ? taken : 0, g_utf8, g_bom);
    }
    g_menus = 0;
    g_loaded.clear();
    g_chosen = 0;
    g_deleted = 0;
    g_dialed = 0;
    h.write_file(app::PHONE_LIST_FILE, file);

    const Path path = static_cast<Path>(size % 4);
    const int letter = size > 0 && std::isalnum(data[0]) ? data[0] : 'a';
    switch (path) {
    case Path::BROWSE:
        // Its ends, a page each way, sideways over long names, a letter of
        // the file, the options menu and back, then ESC to leave.
        h.input.keys({tk::K_END, tk::K_PGUP, tk::K_DOWN, tk::K_PGDN, tk::K_RIGHT, tk::K_RIGHT, tk::K_LEFT,
                      tk::K_HOME, letter, tk::K_F1, tk::K_DOWN, tk::K_ESC, tk::K_UP, tk::K_ESC});
        break;
    case Path::EDIT:
        // "Edit an entry" on the second entry (or the only one): from the
        // name to the end of the note, one letter added, saved with F1.
        h.input.keys({tk::K_DOWN, tk::K_F1, tk::K_DOWN, tk::K_DOWN, tk::K_ENTER, tk::K_TAB, tk::K_END,
                      'x', tk::K_F1});
        break;
    case Path::DELETE:
        // "Delete an entry": the entry Down leads to goes with F10, then
        // ESC back to the main list and ESC to leave; a list of one entry is
        // refused and a key goes on.
        h.input.keys({tk::K_F1, tk::K_DOWN, tk::K_DOWN, tk::K_DOWN, tk::K_ENTER, tk::K_DOWN, tk::K_F10,
                      tk::K_ESC, tk::K_ESC, tk::K_ESC});
        break;
    case Path::DIAL:
        // ENTER on the last entry (or the one End leads to): its dialing
        // window, its note on row 24.
        h.input.keys({tk::K_END, tk::K_ENTER});
        break;
    }

    const fuzz::Outcome o = fuzz::run_from(app::Step::BEGIN);
    const size_t n = g_lines.size();
    const std::string seen = fuzz::path_text() + "\n" + o.screen;
    FUZZ_CHECK(!o.ended, "the toolkit reported misuse\n" + seen);
    FUZZ_CHECK(!o.exhausted, "the program kept waiting\n" + seen);
    FUZZ_CHECK(o.returned, seen);
    if (n == 0 || n % 3 == 0 || n >= 900) {
        FUZZ_CHECK(g_menus >= 1, seen);
        FUZZ_CHECK(!fuzz::passed(app::Step::BADPGM) && !fuzz::passed(app::Step::NOMEMORY) &&
                       !fuzz::passed(app::Step::DISKFULL),
                   seen);
        if (path == Path::EDIT) {
            FUZZ_CHECK(fuzz::passed(app::Step::EDIT) && fuzz::passed(app::Step::INIT), seen);
            FUZZ_CHECK(g_chosen >= 1 && g_chosen <= static_cast<int>(g_loaded.size()), seen);
            const std::string after = h.read_file(app::PHONE_LIST_FILE);
            if (!h.has_file("telvix.bak")) {
                // Not saved: only a screen left without a name is dropped.
                // The fields drop blanks at both ends, and a text of nothing
                // but NULs counts as empty.
                FUZZ_CHECK(after == file, "the list changed without a save");
                std::string name = g_loaded[static_cast<size_t>(g_chosen - 1)].name;
                const size_t a = name.find_first_not_of(' ');
                name = a == std::string::npos ? "" : name.substr(a, name.find_last_not_of(' ') - a + 1);
                FUZZ_CHECK(name.find_first_not_of('\0') == std::string::npos,
                           "an edit with a name was not saved\n" + seen);
            } else {
                // Saved: the list holds the same entries but the edited one,
                // which holds what the screen gave back. The save sorts, so
                // the edited entry is found as the one the saved list holds
                // beyond the others (of two equal entries either may be the
                // one edited).
                FUZZ_CHECK(h.read_file("telvix.bak") == file, "the backup is not the list before");
                const Entry before = g_loaded[static_cast<size_t>(g_chosen - 1)];
                std::vector<Entry> others = g_loaded;
                others.erase(others.begin() + (g_chosen - 1));
                std::sort(others.begin(), others.end());
                std::vector<Entry> got = saved_entries(after);
                std::sort(got.begin(), got.end());
                std::vector<Entry> beyond;
                std::set_difference(got.begin(), got.end(), others.begin(), others.end(), std::back_inserter(beyond));
                FUZZ_CHECK(got.size() == g_loaded.size() && beyond.size() == 1,
                           "the saved list lost or changed an entry\n" + seen);
                // The name and note fields were edited and hold at most
                // their widths; the number was not visited and keeps its
                // text, however long, short of blanks at its ends.
                const Entry& edited = beyond[0];
                FUZZ_CHECK(!edited.name.empty() && text::width(edited.name) <= 36 && text::width(edited.note) <= 44 &&
                               edited.number.size() <= before.number.size(),
                           "an edited entry longer than its fields: " + edited.name + " / " + edited.note +
                               " / " + edited.number);
            }
        } else if (path == Path::DIAL) {
            FUZZ_CHECK(fuzz::passed(app::Step::SET4DIAL) && fuzz::passed(app::Step::INITMODEM), seen);
            FUZZ_CHECK(modem.opens.size() == 1 && tk::S().rec[3].row != 0, seen);
            // The number dialed is the entry's, short of blanks at its end.
            FUZZ_CHECK(g_dialed >= 1 && g_dialed <= static_cast<int>(g_loaded.size()), seen);
            const std::string& number = g_loaded[static_cast<size_t>(g_dialed - 1)].number;
            FUZZ_CHECK(number.compare(0, app::PH.size(), app::PH) == 0 &&
                           number.find_first_not_of(' ', app::PH.size()) == std::string::npos,
                       "dialing " + app::PH + " for " + number);
        } else {
            FUZZ_CHECK(fuzz::passed(app::Step::DOS) && o.status == 0, seen);
        }
        if (path == Path::DELETE && g_loaded.size() >= 2) {
            // One entry fewer on disk and in the table, the others whole.
            std::vector<Entry> got = saved_entries(h.read_file(app::PHONE_LIST_FILE));
            FUZZ_CHECK(got.size() + 1 == g_loaded.size(), seen);
            FUZZ_CHECK(table() == got, "the table is not the saved list");
            // The entry the list ended on went (the second, or the first
            // or a later one when names of "-" in a short list are
            // separators that Down skips); the others stay in their order.
            FUZZ_CHECK(g_deleted >= 1 && g_deleted <= static_cast<int>(g_loaded.size()), seen);
            std::vector<Entry> rest = g_loaded;
            rest.erase(rest.begin() + (g_deleted - 1));
            FUZZ_CHECK(got == rest, "the delete took another entry or changed the others\n" + seen);
        }
    } else if (n < 3) {
        FUZZ_CHECK(g_menus == 0 && fuzz::passed(app::Step::BADPGM_1) && o.status == app::EXIT_BADPGM, seen);
    } else {
        FUZZ_CHECK(g_menus == 0 && fuzz::passed(app::Step::NOMEMORY_1) && o.status == app::EXIT_NOMEMORY,
                   seen);
    }
    fuzz::check_toolkit_sane(o);
    app::set_step_observer(nullptr);
    return 0;
}
