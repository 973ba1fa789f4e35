// The names of the program's files in its working directory, kept here
// once for the program and its command line.
#pragma once

namespace app {

inline const char* const SETTINGS_FILE = "telvix.cnf";
inline const char* const PHONE_LIST_FILE = "telvix.dat";
// The list as it was before the last sorted save.
inline const char* const PHONE_LIST_BACKUP = "telvix.bak";
inline const char* const LOG_NAME = "telvix.log";
// The first line of the log's header: the column titles.
inline const char* const LOG_TITLES = " Name                                         Date           Time       Length";
// The title image: read only, so it may also come from the installation.
inline const char* const TITLE_FILE = "TELVIX21.BSV";

}  // namespace app
