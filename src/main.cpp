// The Telvix: a telephone dialer for a text terminal. main() reads the
// command line, settles the working directory, puts the real machine under
// the program (platform/wiring: terminal, serial line, files of the working
// directory, other programs) and runs the flow from its first step.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/flow/engine.h"
#include "cli/contacts_command.h"
#include "cli/demo.h"
#include "cli/options.h"
#include "cli/title_files.h"
#include "cli/workdir.h"
#include "platform/ports.h"
#include "platform/serial/line_description.h"
#include "platform/serial/serial_devices.h"
#include "platform/shown.h"
#include "platform/wiring/wiring.h"

namespace {

// Exit statuses before the screen is up.
constexpr int EXIT_NO_TERMINAL = 1;
constexpr int EXIT_NO_DIRECTORY = 2;   // as the wrong-directory screen
constexpr int EXIT_NO_DEMO = 1;        // the simulator did not come up
// A fault of the program itself, as an internal window error.
constexpr int EXIT_INTERNAL = 3;

std::string g_workdir;
// Said on the main list when the directory named with --dir is not the user's own.
std::string g_dir_notice;

// A problem screen's cause, with the working directory when it does not
// name it already. Printed through plat::shown(), as is every path below: a
// directory's name may hold escape sequences.
std::string exit_note() {
    const std::string& note = app::exit_note();
    if (note.empty() || g_workdir.empty() || note.find(g_workdir) != std::string::npos) return note;
    return note + " (in " + g_workdir + ")";
}

// Settles the working directory and goes there; false after saying why.
// A directory that is yet to be made is made only when may_make is set;
// otherwise missing is set and the program stays where it is.
bool enter_workdir(const cli::Options& options, bool may_make = true, bool* missing = nullptr) {
    const cli::WorkDirChoice choice = cli::choose_workdir(options, cli::real_surroundings());
    std::string why;
    if (choice.path.empty()) {
        std::fprintf(stderr, "telvix: %s\n", plat::shown(choice.error).c_str());
        return false;
    }
    if (choice.make && !may_make && missing && ::access(choice.path.c_str(), F_OK) != 0) {
        *missing = true;
        g_workdir = choice.path;
        return true;
    }
    if (choice.make && !cli::make_directories(choice.path, why)) {
        std::fprintf(stderr, "telvix: cannot make the directory for the program's files: %s\n",
                     plat::shown(why).c_str());
        return false;
    }
    if (::chdir(choice.path.c_str()) != 0) {
        const int err = errno;
        std::fprintf(stderr, "telvix: %s: %s\n", plat::shown(choice.path).c_str(),
                     plat::shown(std::strerror(err)).c_str());
        return false;
    }
    char buf[PATH_MAX];
    g_workdir = ::getcwd(buf, sizeof buf) ? buf : choice.path;
    // A directory somebody else prepared (another user's, or one every user
    // may write to) may hold links and files put there to be written
    // through: it is used only when named.
    struct stat st {};
    if (::stat(".", &st) != 0) {
        const int err = errno;
        std::fprintf(stderr, "telvix: %s: %s\n", plat::shown(g_workdir).c_str(),
                     plat::shown(std::strerror(err)).c_str());
        return false;
    }
    const std::string foreign =
        cli::foreign_directory(st.st_uid, st.st_mode, ::geteuid(), cli::user_name(st.st_uid));
    if (!foreign.empty()) {
        if (!choice.named) {
            std::fprintf(stderr,
                         "telvix: %s %s: the program does not keep your files there unless it is named "
                         "with --dir\n",
                         plat::shown(g_workdir).c_str(), plat::shown(foreign).c_str());
            return false;
        }
        g_dir_notice = "This directory " + foreign + " (named with --dir)";
    }
    return true;
}

// The demo's modem, ended with the program.
cli::demo::Simulator g_simulator;

void stop_simulator() { g_simulator.stop(); }

// The demo directory filled, its simulator started and made the device of
// the run; false after saying why.
bool start_demo(const std::vector<std::string>& places) {
    std::string source, why;
    for (const std::string& p : places)
        if (::access(p.c_str(), R_OK) == 0) {
            source = p;
            break;
        }
    if (!cli::demo::fill_directory(g_workdir, source, why)) {
        std::fprintf(stderr, "telvix: the demo's directory: %s\n", plat::shown(why).c_str());
        return false;
    }
    std::atexit(stop_simulator);
    const std::string line = g_simulator.start(cli::demo::simulator_beside(cli::executable_path()), why);
    if (line.empty()) {
        std::fprintf(stderr, "telvix: %s\n", plat::shown(why).c_str());
        return false;
    }
    plat::serial::use_device(line, "--demo");
    return true;
}

std::vector<std::string> title_places() {
    const char* datadir = std::getenv("TELVIX_DATADIR");
    return cli::title_image_places(cli::executable_path(), datadir ? datadir : "", TELVIX_BUILD_DIR,
                                   TELVIX_SOURCE_DATA_DIR);
}

}  // namespace

int main(int argc, char** argv) {
    // The character set decides what plat::shown() escapes in what is
    // printed before the terminal is set up.
    std::setlocale(LC_CTYPE, "");
    const cli::Options options = cli::parse_options(argc, argv);
    switch (options.action) {
    case cli::Options::Action::Help:
        if (!options.device.empty()) plat::serial::use_device(options.device);
        std::fputs(cli::help_text(plat::serial::port_guide()).c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case cli::Options::Action::Version:
        std::fputs(cli::version_line(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case cli::Options::Action::Usage:
        std::fprintf(stderr, "telvix: %s\nTry 'telvix --help' for more information.\n", options.error.c_str());
        return cli::EXIT_USAGE;
    case cli::Options::Action::Import:
    case cli::Options::Action::Export: {
        const cli::EnterWorkdir enter = [&](bool may_make, bool& missing, std::string& path) {
            if (!enter_workdir(options, may_make, &missing)) return false;
            path = g_workdir;
            return true;
        };
        if (options.action == cli::Options::Action::Import)
            return cli::import_contacts(options, enter, stdout, stderr);
        return cli::export_list(options, enter, stdout, stderr);
    }
    case cli::Options::Action::Run:
        break;
    }
    if (!enter_workdir(options)) return EXIT_NO_DIRECTORY;
    if (!options.device.empty()) plat::serial::use_device(options.device);
    const std::vector<std::string> places = title_places();
    if (options.demo && !start_demo(places)) return EXIT_NO_DEMO;

    std::string error;
    // The chain of steps followed line by line, for finding which way a run went.
    if (const char* trace = std::getenv("TELVIX_TRACE"); trace && *trace && !plat::wiring::trace_to(trace, error))
        std::fprintf(stderr, "telvix: TELVIX_TRACE: %s; no trace is written\n", plat::shown(error).c_str());
    if (!plat::wiring::install(error)) {
        std::fprintf(stderr, "telvix: %s\n", plat::shown(error).c_str());
        return EXIT_NO_TERMINAL;
    }
    // The title image is only read, so one installed copy serves every
    // working directory that has none of its own.
    if (!places.empty()) {
        static cli::TitleFiles title_files(*plat::platform().files, places);
        plat::platform().files = &title_files;
    }
    if (options.demo) plat::platform().serial->notice = cli::demo::NOTICE;

    app::register_flow_steps();
    app::register_dialing_steps();
    app::set_standing_notice(g_dir_notice);
    try {
        app::check_steps();
        const int status = app::run(app::Step::PROGRAM_START);
        const std::string note = exit_note();
        if (note.empty()) plat::end_program(status);
        plat::end_program(status, note);
    } catch (const app::InternalError& e) {
        plat::end_program(EXIT_INTERNAL, std::string("internal error: ") + e.what());
    }
}
