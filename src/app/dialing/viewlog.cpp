// Viewing the call log. The terminal is handed over while the log is shown:
// "TYPE", in any case, is the program's own listing followed by a key wait; any other
// viewer is a program run directly (no shell) on the log file, or on a
// UTF-8 copy of it where the log holds code page 437 and the viewer reads
// UTF-8.
#include <cctype>
#include <memory>
#include <string_view>
#include <vector>

#include "app/dialing/dial_state.h"
#include "app/dialing/dialing.h"
#include "app/flow/state.h"
#include "app/flow/routines.h"
#include "text/codec.h"

namespace app {

namespace {

std::vector<std::string> words_of(const std::string& s) {
    std::vector<std::string> out;
    std::string w;
    for (char c : s) {
        if (c == ' ') {
            if (!w.empty()) out.push_back(w);
            w.clear();
        } else {
            w.push_back(c);
        }
    }
    if (!w.empty()) out.push_back(w);
    return out;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The built-in listing: TYPE alone, in any case (names are case-blind to the
// user), or no viewer at all.
bool built_in_type(const std::vector<std::string>& words) {
    return words.empty() || (words.size() == 1 && lower(words[0]) == "type");
}

// The terminal belongs to the viewer from construction to destruction, even
// when a failure leaves the step early.
class TerminalHandedOver {
public:
    explicit TerminalHandedOver(plat::DisplayPort* d) : d_(d) {
        if (d_) d_->suspend();
    }
    ~TerminalHandedOver() {
        if (d_) d_->resume();
    }
    TerminalHandedOver(const TerminalHandedOver&) = delete;
    TerminalHandedOver& operator=(const TerminalHandedOver&) = delete;

private:
    plat::DisplayPort* d_;
};

// The log a piece at a time, however long it has grown, each line decoded on
// its own (a log may hold records in both encodings), handed to out as
// UTF-8; an end-of-file byte ends it, as it ends the text. Stops early
// once stop() says so after a piece.
template <class Out, class Stop>
void decode_in_pieces(plat::FilePort::Reader& log, text::LineDecoder& lines, Out out, Stop stop) {
    std::vector<char> piece(65536);
    for (;;) {
        const size_t n = log.read(piece.data(), piece.size());
        std::string_view bytes(piece.data(), n);
        const size_t eof = bytes.find('\x1a');
        const std::string decoded = lines.feed(bytes.substr(0, eof));
        if (!decoded.empty()) out(decoded);
        if (n == 0 || eof != std::string_view::npos) {
            const std::string last = lines.finish();
            if (!last.empty()) out(last);
            return;
        }
        if (stop()) return;
    }
}

void list_in_pieces(plat::FilePort::Reader& log, plat::CommandPort& commands) {
    text::LineDecoder lines;
    bool listed = false;
    decode_in_pieces(
        log, lines,
        [&](std::string_view t) {
            commands.list_text(t);
            listed = true;
        },
        [] { return false; });
    if (!listed) commands.list_text("");   // an empty log is listed as nothing
}

// What an external viewer is given: the log itself, or, where the viewer
// reads UTF-8 and the log holds lines of code page 437 (an old log, or
// records of the DOS program), a private copy of it in UTF-8, which goes
// when the viewer is done. Should no copy be possible (no room, no
// temporary directory) the viewer gets the log as it is.
struct ViewedLog {
    std::string path;
    std::unique_ptr<plat::FilePort::PrivateCopy> copy;
};

ViewedLog log_for_viewer(plat::FilePort& files, plat::CommandPort& commands) {
    ViewedLog viewed{files.path_of(LOG_NAME), nullptr};
    if (!commands.runs_in_utf8()) return viewed;
    {
        // A look through it first: a log all in UTF-8 needs no copy.
        std::unique_ptr<plat::FilePort::Reader> log = files.open_reader(LOG_NAME);
        text::LineDecoder lines;
        decode_in_pieces(*log, lines, [](std::string_view) {}, [&] { return lines.cp437_seen(); });
        if (!lines.cp437_seen()) return viewed;
    }
    try {
        std::unique_ptr<plat::FilePort::PrivateCopy> copy = files.private_copy(LOG_NAME);
        std::unique_ptr<plat::FilePort::Reader> log = files.open_reader(LOG_NAME);
        text::LineDecoder lines;
        decode_in_pieces(*log, lines, [&](std::string_view t) { copy->write(t); }, [] { return false; });
        viewed.path = copy->path();
        viewed.copy = std::move(copy);
    } catch (const plat::Failure&) {
        // The log as it is, as a viewer has always been given it.
    }
    return viewed;
}

}  // namespace

Step VIEWLOG() {
    plat::Platform& p = plat::platform();
    set_trap(Trap::RESTART);
    close_all();
    if (!p.files) throw plat::Failure("no file system");
    std::unique_ptr<plat::FilePort::Reader> log = p.files->open_reader(LOG_NAME);   // no log yet: back to INIT
    set_trap(Trap::BADPGM);
    if (!p.commands) throw plat::Failure("no way to run commands");
    std::vector<std::string> words = words_of(VIEWER);
    TerminalHandedOver handed(p.display);
    p.commands->clear_screen();
    if (built_in_type(words)) {
        list_in_pieces(*log, *p.commands);
        p.commands->pause(PAUSE_PROMPT);
    } else {
        // Names are case-blind to the user: the program is looked for in
        // lower case, its arguments are passed as written.
        std::string program = lower(words[0]);
        std::vector<std::string> args(words.begin() + 1, words.end());
        const ViewedLog viewed = log_for_viewer(*p.files, *p.commands);
        args.push_back(viewed.path);
        std::string reason;
        if (!p.commands->run(program, args, reason)) {
            p.commands->list_text("Cannot start " + words[0] + ": " + reason + "\r\n");
            p.commands->pause(PAUSE_PROMPT);
        }
    }
    return Step::INIT;
}

}  // namespace app
