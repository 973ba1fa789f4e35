// --import and --export: the phone list and the contacts of other programs,
// without the screen. The readers and writers are app/contacts; the list is
// read and saved through the program's own save (app/flow/sort.h), so an
// import is merged and locked as any save is.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "cli/options.h"

namespace cli {

// Goes into the working directory and gives its path. With may_make false
// a directory that is yet to be made is not made: missing is set and the
// call returns true without going anywhere. False after saying why on
// standard error.
using EnterWorkdir = std::function<bool(bool may_make, bool& missing, std::string& path)>;

// The exit statuses: all went through, or nothing could be done.
constexpr int EXIT_CONTACTS_OK = 0;
constexpr int EXIT_CONTACTS_NONE = 1;

// Reads options.import_file (relative to the directory the program was
// started in), adds its contacts to the list of the working directory and
// prints what became of them: the summary on out, each contact or line left
// out on err. 0 when any contact was added or was already there, else 1.
int import_contacts(const Options& options, const EnterWorkdir& enter, std::FILE* out, std::FILE* err);

// Writes the list of the working directory to options.export_file.
int export_list(const Options& options, const EnterWorkdir& enter, std::FILE* out, std::FILE* err);

// A file read whole, refused before it is read whole when it is larger
// than limit ("-": standard input). False with the reason.
bool read_limited(const std::string& path, size_t limit, std::string& data, std::string& why);

}  // namespace cli
