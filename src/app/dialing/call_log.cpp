// The call log, telvix.log: a two-line header written when the file is
// created, then one 79-character record per answered call, appended.
#include <cstdlib>
#include <memory>

#include "app/dialing/dial_state.h"
#include "app/dialing/dialing.h"
#include "app/flow/file_text.h"
#include "app/flow/lines.h"
#include "app/flow/routines.h"
#include "platform/ports.h"
#include "text/unicode.h"

namespace app {

namespace {

int number_at(const std::string& s, size_t pos, size_t len) {
    if (pos >= s.size()) return 0;
    return std::atoi(s.substr(pos, len).c_str());
}

const char* const SHORT_MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

plat::FilePort& files() {
    plat::FilePort* f = plat::platform().files;
    if (!f) throw plat::Failure("no file system");
    return *f;
}

// The first bytes of the log, enough to tell its encoding by; fewer only
// when that is the whole log.
constexpr size_t LOG_HEAD_BYTES = 4096;

std::string log_head() {
    std::string head(LOG_HEAD_BYTES, '\0');
    size_t got = 0;
    try {
        const std::unique_ptr<plat::FilePort::Reader> log = files().open_reader(LOG_NAME);
        while (got < head.size()) {
            const size_t n = log->read(head.data() + got, head.size() - got);
            if (n == 0) break;
            got += n;
        }
    } catch (const plat::Failure&) {
        // Unreadable: the append says what is wrong with it.
    }
    head.resize(got);
    return head;
}

}  // namespace

std::string log_header() {
    std::string out;
    add_line(out, LOG_TITLES);
    std::string rule = " ";
    for (int i = 0; i < 78; ++i) rule += "═";
    add_line(out, rule);
    return out;
}

std::string log_record() {
    // The name in 36 cells, so that the columns after it stand where they
    // do on the screen whatever the name holds.
    std::string name = " " + text::cells_of(FULL_NAME, 0, 36);
    return name + std::string(5, ' ') + STDATE + std::string(3, ' ') + START_S + std::string(3, ' ') + TMER;
}

void FIXTIME() {
    int h = number_at(T, 0, 2);
    PM = 0;
    if (h == 0) {
        h = 12;
    } else if (h >= 12) {
        PM = 1;
        if (h > 12) h -= 12;
    }
    std::string hour = std::to_string(h);
    if (hour.size() < 2) hour = " " + hour;
    std::string mmss = T.size() >= 8 ? T.substr(3, 5) : std::string("00:00");
    TEMP = ZERO2O(hour + ":" + mmss + (PM == 1 ? " pm" : " am"));
    T = TEMP;
}

void FIXDATE() {
    int m = number_at(T, 0, 2);
    if (m < 1 || m > 12) m = 1;
    int d = number_at(T, 3, 2);
    std::string year = T.size() >= 10 ? T.substr(6, 4) : std::string();
    TEMP = SHORT_MONTHS[m - 1];
    if (d < 10) TEMP += " ";
    TEMP += " " + std::to_string(d) + ", " + year;
}

Step CALL_END() {
    close_all();
    set_trap(Trap::DONEERR);
    files().open_reader(LOG_NAME);   // only tests that the log is there and readable
    return Step::FINISHED;
}

Step DONEERR() { return Step::DONEERR_1; }

Step DONEERR_1() {
    set_trap(Trap::BADPGM);
    close_all();
    // A log that is there but could not be read is kept as it is: the record
    // is appended to it, if it can be, rather than the log being made anew.
    // One that cannot take a record either (a directory, a FIFO, no write
    // permission) is the problem screen, as a log that cannot be created is.
    if (!files().exists(LOG_NAME)) files().replace(LOG_NAME, log_header());
    else files().append(LOG_NAME, "");
    return Step::FINISHED;
}

Step FINISHED() {
    set_trap(Trap::MENUERR);
    close_all();
    T = START_S;
    FIXTIME();
    START_S = T;
    T = TMER;
    TMER = ZERO2O(T);
    T = STDATE;
    FIXDATE();
    T = TEMP;
    STDATE = ZERO2O(T);
    std::string record;
    add_line(record, log_record());
    // The record goes in whole or not at all; when it cannot (a full disk,
    // a size limit) the disk-full screen says so rather than the record
    // being lost unseen.
    set_trap(Trap::DISKFULL);
    const std::string head = log_head();
    files().append(LOG_NAME, log_bytes(record, log_encoding(head, head.size() < LOG_HEAD_BYTES)));
    set_trap(Trap::MENUERR);
    close_all();
    return Step::INIT;
}

}  // namespace app
