/*
 * Moves entries between the phone list and contacts files without the screen. An import reads the
 * file under a size limit, parses it, turns the contacts into entries, merges them into the list
 * and prints a tally. An export loads the list, renders it as vCard or CSV and replaces the target
 * file. Both point the platform's global file port at the working directory while they touch the
 * list, and put the earlier port back on success and when a plat::Failure is caught. The enter
 * callback may change the current directory, so a relative path given by the user has to be dealt
 * with before it.
 */
#include "cli/contacts_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "app/contacts/contacts.h"
#include "app/flow/engine.h"
#include "app/flow/file_text.h"
#include "app/flow/lines.h"
#include "app/flow/phonelist.h"
#include "app/flow/sort.h"
#include "app/flow/state.h"
#include "platform/posix/posix_files.h"
#include "platform/ports.h"
#include "platform/shown.h"

namespace cli {

namespace {

// Texts of the list as an export writes them: blanks that fill a field
// to its end (as the example entry has them) left off.
std::string without_fill(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Blanks at the front or inside stay: " Anna B  " gives " Anna B". A field of blanks alone
    // gives an empty string.
    return std::string(text);
}

// A working directory that is yet to be made: no list, nothing to lock,
// nothing may be written.
struct NoDirectory : plat::FilePort {
    std::string read_all(const std::string& name) override { throw plat::Failure(name + ": no such file"); }
    bool exists(const std::string&) override { return false; }
    // Throws rather than dropping the text, so that a write tried against this port ends in the
    // catch of import_contacts and does not pass as done.
    void replace(const std::string& name, std::string_view) override { throw plat::Failure(name + ": not written"); }
    void append(const std::string& name, std::string_view) override { throw plat::Failure(name + ": not written"); }
    void remove(const std::string&) override {}
    std::string path_of(const std::string& name) override { return name; }
};

std::string source_name(const std::string& path) { return path == "-" ? "standard input" : plat::shown(path); }

// Has to be called before the working directory is entered, because a relative path is joined to
// the directory that is current at the time of the call: "out.csv" asked for in /home/me becomes
// "/home/me/out.csv".
std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf)) return path;
    return std::string(buf) + "/" + path;
}

// The count is right-aligned in six columns so that the labels of the summary line up.
void count_line(std::FILE* out, int n, const char* what) { std::fprintf(out, "%6d %s\n", n, what); }

}  // namespace

// The limit is applied twice: to the size fstat reports for a regular file, before a byte is read,
// and to the running total, which also covers pipes, devices and a file that grows meanwhile. Both
// tests are strict, so a file of exactly limit bytes is accepted.
bool read_limited(const std::string& path, size_t limit, std::string& data, std::string& why) {
    const bool standard_input = path == "-";
    // Standard input is duplicated so that the close on each way out closes the copy and leaves
    // descriptor 0 open.
    const int fd = standard_input ? ::dup(0) : ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // The reason is taken before close, which may itself change errno.
        why = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        why = "a directory, not a file";
        ::close(fd);
        return false;
    }
    // Shifting by 20 divides by 1048576: a limit of 8388608 bytes is shown as 8 MiB.
    const std::string over = "larger than " + std::to_string(limit >> 20) + " MiB, more than any contacts export: not read";
    if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > limit) {
        why = over;
        ::close(fd);
        return false;
    }
    data.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // A pipe or a device has no size to look at first: it is read up to the limit.
        if (data.size() + static_cast<size_t>(n) > limit) {
            why = over;
            // What was read so far is dropped, so that a refused file does not leave its first
            // part with the caller.
            data.clear();
            ::close(fd);
            return false;
        }
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

int import_contacts(const Options& o, const EnterWorkdir& enter, std::FILE* out, std::FILE* err) {
    const std::string name = source_name(o.import_file);
    std::string data, why;
    // Read before the working directory is entered, while a relative name still means the user's
    // own directory.
    if (!read_limited(o.import_file, contacts::MAX_FILE_BYTES, data, why)) {
        std::fprintf(err, "telvix: %s: %s; nothing imported\n", name.c_str(), plat::shown(why).c_str());
        return EXIT_CONTACTS_NONE;
    }
    const contacts::ReadResult read = contacts::read_contacts(data);
    data.clear();
    const contacts::Entries made = contacts::entries_of(read.contacts, o.international_prefix);

    std::vector<contacts::Problem> problems = read.problems;
    problems.insert(problems.end(), made.left_out.begin(), made.left_out.end());
    std::stable_sort(problems.begin(), problems.end(),
                     [](const contacts::Problem& a, const contacts::Problem& b) { return a.line < b.line; });
    for (const contacts::Problem& p : problems)
        std::fprintf(err, "telvix: %s:%d: %s\n", name.c_str(), p.line, plat::shown(p.what).c_str());
    // Tested after the problems are printed, so that the user sees the lines behind a refusal
    // before the refusal itself.
    if (!read.refusal.empty()) {
        std::fprintf(err, "telvix: %s: %s; nothing imported\n", name.c_str(), plat::shown(read.refusal).c_str());
        return EXIT_CONTACTS_NONE;
    }

    std::vector<app::Arrival> arrivals;
    std::string list_path;
    int entries_now = 0;
    std::string encoding_notice;   // a list of code page 437 that now holds other characters
    // With no entry to add, the working directory is neither entered nor made. list_path then
    // stays empty, which also leaves out the closing line about the list.
    if (!made.entries.empty()) {
        bool missing = false;
        std::string dir;
        // A dry run passes false, so a directory that does not exist yet is not made. On failure
        // enter has already given the reason, so nothing more is printed.
        if (!enter(!o.dry_run, missing, dir)) return EXIT_CONTACTS_NONE;
        list_path = dir + "/" + app::PHONE_LIST_FILE;
        plat::PosixFiles files(".");
        NoDirectory nothing;
        // The global port will point at a local object, so the earlier one must be back in place
        // before this block is left, by the catch as well.
        plat::FilePort* before = plat::platform().files;
        plat::platform().files = missing ? static_cast<plat::FilePort*>(&nothing) : &files;
        std::vector<app::ListEntry> entries;
        for (const contacts::Entry& e : made.entries)
            entries.push_back({e.name, e.note, e.number});
        try {
            arrivals = app::add_entries(entries, !o.dry_run);
        } catch (const plat::Failure& f) {
            plat::platform().files = before;
            std::fprintf(err, "telvix: the list %s: %s; nothing imported\n", plat::shown(list_path).c_str(),
                         plat::shown(f.what()).c_str());
            return EXIT_CONTACTS_NONE;
        }
        plat::platform().files = before;
        entries_now = app::ENTRY;
        encoding_notice = app::take_encoding_notice();
        // What the save could not do besides (a backup that could not be
        // written) is said as the main screen would say it.
        const std::string notices = app::take_list_notices();
        if (!notices.empty()) std::fprintf(err, "telvix: %s\n", plat::shown(notices).c_str());
    }

    // arrivals[i] is matched with made.entries[i], so the two must keep the same order. A
    // shortened entry counts as cut when it was added, not when it was already there.
    int added = 0, there = 0, no_room = 0, cut = 0;
    for (size_t i = 0; i < arrivals.size(); ++i) {
        switch (arrivals[i]) {
        case app::Arrival::ADDED:
            ++added;
            if (made.entries[i].cut) ++cut;
            break;
        case app::Arrival::ALREADY_THERE: ++there; break;
        case app::Arrival::NO_ROOM: ++no_room; break;
        }
    }
    const char* kind = read.format == contacts::Format::VCard ? "vCard" : "CSV";
    std::fprintf(out, "%s: %zu contacts (%s)%s\n", name.c_str(), read.contacts.size(), kind,
                 o.dry_run ? ", a dry run: nothing is written" : "");
    count_line(out, added, o.dry_run ? "to be added" : "added");
    count_line(out, there, "already there (the same name and number)");
    count_line(out, made.without_number, "without a number");
    count_line(out, cut, "cut to the field widths");
    count_line(out, no_room, "left out because the list holds 300");
    if (made.international_left_out > 0)
        count_line(out, made.international_left_out, "international numbers left out: give --international-prefix");
    // left_out includes the international numbers, which have their own line above: 7 left out, 5
    // of them international, leaves 2 here.
    const int other_left_out = static_cast<int>(made.left_out.size()) - made.international_left_out;
    if (other_left_out > 0)
        count_line(out, other_left_out, "other numbers or contacts left out (named on standard error)");
    if (!read.problems.empty())
        count_line(out, static_cast<int>(read.problems.size()),
                   read.format == contacts::Format::VCard ? "cards or lines not read (named on standard error)"
                                                          : "rows not read (named on standard error)");
    if (!list_path.empty())
        std::fprintf(out, "%s %s %d %s.\n", plat::shown(list_path).c_str(), o.dry_run ? "would hold" : "holds",
                     entries_now, entries_now == 1 ? "entry" : "entries");
    if (!encoding_notice.empty()) std::fprintf(out, "%s.\n", plat::shown(encoding_notice).c_str());
    std::fflush(out);
    // In a dry run added counts what would be added, so the status is that of a real import with
    // the same outcome.
    if (added + there > 0) return EXIT_CONTACTS_OK;
    std::fprintf(err, "telvix: %s: no entry imported\n", name.c_str());
    return EXIT_CONTACTS_NONE;
}

int export_list(const Options& o, const EnterWorkdir& enter, std::FILE* out, std::FILE* err) {
    const std::string target = absolute(o.export_file);
    const std::optional<ExportFormat> format = export_format_of(target);
    bool missing = false;
    std::string dir;
    // The format is tested first, so an unknown ending does not enter the directory, and *format
    // below has a value. An export passes false and so makes no directory.
    if (!format || !enter(false, missing, dir)) return EXIT_CONTACTS_NONE;
    plat::PosixFiles files(".");
    plat::FilePort* before = plat::platform().files;
    plat::platform().files = &files;
    std::vector<contacts::ListText> list;
    try {
        // missing is tested first: the directory was not entered then, and files still looks at
        // the starting directory, where a list of the same name could lie.
        if (missing || !files.exists(app::PHONE_LIST_FILE))
            throw plat::Failure(std::string("no ") + app::PHONE_LIST_FILE + " in " + dir + " to export");
        app::LineReader in(files.open_reader(app::PHONE_LIST_FILE));
        app::load_entries(in);
        // The list arrays count from 1, and ENTRY is the index of the last entry.
        for (int i = 1; i <= app::ENTRY; ++i)
            list.push_back({without_fill(app::NME[i]), without_fill(app::DESC[i]),
                            without_fill(app::PHONE[i])});
        const std::string text = *format == ExportFormat::VCard ? contacts::vcard_file(list) : contacts::csv_file(list);
        // Splits the target for a second port on its own directory: "/home/me/a.csv" gives
        // "/home/me" and "a.csv". For "/a.csv" the part before the slash is empty, so "/" is used.
        const size_t slash = target.rfind('/');
        plat::PosixFiles there(slash == 0 ? "/" : target.substr(0, slash));
        there.replace(target.substr(slash + 1), text);
    } catch (const plat::Failure& f) {
        plat::platform().files = before;
        std::fprintf(err, "telvix: %s; nothing exported\n", plat::shown(f.what()).c_str());
        return EXIT_CONTACTS_NONE;
    }
    plat::platform().files = before;
    std::fprintf(out, "%zu entries written to %s\n", list.size(), plat::shown(o.export_file).c_str());
    std::fflush(out);
    return EXIT_CONTACTS_OK;
}

}  // namespace cli
