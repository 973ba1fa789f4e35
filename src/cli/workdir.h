// Where the program keeps its files. A directory that already holds one of
// them (the title image, the settings, the phone list) is used as it is;
// otherwise the user's data directory, $XDG_DATA_HOME/telvix or
// ~/.local/share/telvix, made at the first start, so that starting the
// program anywhere writes nothing there. -C names another; the demo has one
// of its own below the data directory.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/flow/file_names.h"
#include "cli/options.h"

namespace cli {

// The title image, and the files whose presence makes a directory the
// program's.
inline const char* const TITLE_IMAGE = app::TITLE_FILE;
inline const std::vector<std::string> OWN_FILES{app::TITLE_FILE, app::SETTINGS_FILE, app::PHONE_LIST_FILE};

// What the choice looks at, so that a test can set it up without touching
// the real environment.
struct Surroundings {
    std::string cwd;                                      // absolute
    std::function<bool(const std::string&)> exists;       // is there anything at this path
    std::string xdg_data_home;                            // the variable's value, "" when unset
    std::string home;                                     // $HOME, "" when unset
    std::string account_home;                             // the password database's, "" when none
};

Surroundings real_surroundings();

// $XDG_DATA_HOME/telvix when that is an absolute path (a relative one is
// ignored, as the XDG rules say), else <home>/.local/share/telvix with $HOME
// or the account's home. Empty when no home is known.
std::string data_directory(const Surroundings& s);

struct WorkDirChoice {
    std::string path;     // "" when none could be chosen
    bool make = false;    // to be made when missing (the data directory and the demo's)
    bool named = false;   // named with --dir: used whoever it belongs to
    std::string error;    // why none could be chosen
};

WorkDirChoice choose_workdir(const Options& o, const Surroundings& s);

// mkdir -p. Directories made are 0700: they hold the user's phone numbers
// and call log; the last one is made 0700 also when it was there already
// and is the user's (made more open by an installation, or under another
// umask). False with the path and the system's reason.
bool make_directories(const std::string& path, std::string& error);

// Why a directory is not one to keep the user's files in without being
// told so: it belongs to another user (its owner's name given), or every
// user may write to it and it has no sticky bit, so anybody could have put
// files or links there. "" for a directory of the user's own.
std::string foreign_directory(unsigned owner, unsigned mode, unsigned me, const std::string& owner_name);

// The name of the user with that id, or "user <id>" when it has none.
std::string user_name(unsigned uid);

// Where the title image is looked for after the working directory: the
// directory named by TELVIX_DATADIR alone when it is set, else share/telvix
// beside the executable's bin/ (an installed program), then, for the program
// in the build tree it was built in (build_dir), the data directory of its
// sources. An installed copy never reaches into the sources.
std::vector<std::string> title_image_places(const std::string& executable, const std::string& datadir_env,
                                            const std::string& build_dir, const std::string& source_data);

// The running program's own path (/proc/self/exe), "" when unknown.
std::string executable_path();

}  // namespace cli
