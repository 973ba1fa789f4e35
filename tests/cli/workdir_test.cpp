// The choice of the working directory as a table of surroundings, the
// places of the title image, the directories made at the first start, and
// the title image found outside a working directory that has none.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "cli/title_files.h"
#include "cli/workdir.h"
#include "platform/posix/posix_files.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// One row is a made-up machine: nothing here touches the disk or the real environment.
struct Case {
    const char* what;
    // The lookup answers from this set alone, so a path not listed does not exist.
    std::set<std::string> present;   // paths that exist
    std::string xdg, home, account;
    cli::Options options;
    std::string path;                // "" when none can be chosen
    // Whether the caller is to make the directory. It is true for the places below a data
    // directory and false for a start directory or one given with --dir.
    bool make;
};

// Lets a row state its options in one expression; the other members keep their defaults.
cli::Options dir_option(const char* d) {
    cli::Options o;
    o.dir = d;
    return o;
}

cli::Options demo_option() {
    cli::Options o;
    o.demo = true;
    return o;
}

TEST(WorkDir, ChosenFromTheStartDirectoryTheOptionsAndTheEnvironment) {
    // The rows give the order of the choice. --dir comes first, then --demo, which passes over a
    // start directory with a phone list in it; then a start directory holding one of the program's
    // files, even when XDG_DATA_HOME is set; then XDG_DATA_HOME, HOME and the account's home.
    // "/data" and "/data/" both give "/data/telvix", with a single slash.
    const Case cases[] = {
        {"a start directory holding the title image is used", {"/w/TELVIX21.BSV"}, "", "/home/u", "", {}, "/w", false},
        {"... or the settings", {"/w/telvix.cnf"}, "/x", "/home/u", "", {}, "/w", false},
        {"... or the phone list", {"/w/telvix.dat"}, "", "/home/u", "", {}, "/w", false},
        {"a log alone does not make it one", {"/w/telvix.log"}, "", "/home/u", "", {}, "/home/u/.local/share/telvix", true},
        {"an empty one: the data directory", {}, "", "/home/u", "", {}, "/home/u/.local/share/telvix", true},
        {"XDG_DATA_HOME first", {}, "/data", "/home/u", "", {}, "/data/telvix", true},
        {"XDG_DATA_HOME with a slash at the end", {}, "/data/", "/home/u", "", {}, "/data/telvix", true},
        {"a relative XDG_DATA_HOME is ignored", {}, "data", "/home/u", "", {}, "/home/u/.local/share/telvix", true},
        {"without HOME, the account's home", {}, "", "", "/var/u", {}, "/var/u/.local/share/telvix", true},
        {"no home at all", {}, "", "", "", {}, "", false},
        {"--dir wins over a start directory of the program's", {"/w/telvix.dat"}, "", "/home/u", "", dir_option("/srv/p"), "/srv/p", false},
        {"--dir is taken as given, never made", {}, "", "/home/u", "", dir_option("rel"), "rel", false},
        {"--demo: below the data directory", {"/w/telvix.dat"}, "", "/home/u", "", demo_option(), "/home/u/.local/share/telvix/demo", true},
        {"--demo with XDG_DATA_HOME", {}, "/data", "/home/u", "", demo_option(), "/data/telvix/demo", true},
        {"--demo without a home", {}, "", "", "", demo_option(), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cli::Surroundings s;
        // The start directory for each row, which is why the paths in present begin with /w.
        s.cwd = "/w";
        // The lambda refers to this turn's row, so s must not be kept beyond it.
        s.exists = [&](const std::string& p) { return c.present.count(p) > 0; };
        s.xdg_data_home = c.xdg;
        s.home = c.home;
        s.account_home = c.account;
        const cli::WorkDirChoice w = cli::choose_workdir(c.options, s);
        EXPECT_EQ(w.path, c.path);
        // Without a path there has to be a reason to show the user. make is then left unchecked,
        // as there is nothing to make.
        if (c.path.empty()) {
            EXPECT_NE(w.error, "");
            continue;
        }
        EXPECT_EQ(w.make, c.make);
    }
}

// The arguments are the program's path, the value of TELVIX_DATADIR, the build directory and the
// sources' data directory. The first place comes from the program's path: /usr/local/bin/telvix
// loses bin/telvix and gains share/telvix. The sources' directory is added only when the program
// lies in the build directory, and a slash at the end of that directory makes no difference.
TEST(WorkDir, TitleImagePlaces) {
    using V = std::vector<std::string>;
    // Installed: share/telvix beside bin/, and nothing of the sources.
    EXPECT_EQ(cli::title_image_places("/usr/local/bin/telvix", "", "/src/build", "/src/data"),
              V{"/usr/local/share/telvix/TELVIX21.BSV"});
    // In its build tree: the sources' data directory after that.
    EXPECT_EQ(cli::title_image_places("/src/build/telvix", "", "/src/build/", "/src/data"),
              V({"/src/share/telvix/TELVIX21.BSV", "/src/data/TELVIX21.BSV"}));
    // TELVIX_DATADIR is the one place.
    EXPECT_EQ(cli::title_image_places("/src/build/telvix", "/opt/t", "/src/build", "/src/data"),
              V{"/opt/t/TELVIX21.BSV"});
    // With the program's own path unknown, neither place can be worked out, and the build
    // directory alone adds none.
    EXPECT_EQ(cli::title_image_places("", "", "/src/build", "/src/data"), V{});
}

using TempDir = testfiles::TempDir;

// Whose a directory is, told from its owner and mode.
TEST(WorkDir, ForeignDirectoryIsAnotherUsersOrOneEveryUserMayWriteWithoutTheStickyBit) {
    // The mode is a full st_mode: 040000 marks a directory, 01000 is the sticky bit and the last
    // three digits are the permissions. An empty reason means that the directory may be used.
    struct Case {
        unsigned owner, mode;
        const char* why;
    };
    // User 1000 is asking. 041777 passes for a directory of the user's own, since the sticky bit
    // keeps others from removing or renaming its files, but the same mode under owner 2000 is
    // refused for its owner. Writing by the group, as in 040775, is accepted, while 040757 is
    // refused for its last digit.
    for (const Case& c : {Case{1000, 040755, ""}, Case{1000, 040700, ""}, Case{1000, 041777, ""},
                          Case{1000, 040775, ""}, Case{2000, 040700, "belongs to bob"},
                          Case{2000, 041777, "belongs to bob"}, Case{1000, 040777, "may be written to by every user"},
                          Case{1000, 040757, "may be written to by every user"}}) {
        EXPECT_EQ(cli::foreign_directory(c.owner, c.mode, 1000, "bob"), c.why) << c.owner << " " << std::oct << c.mode;
    }
}

TEST(WorkDir, MadeWithEveryMissingParentPrivateToTheUser) {
    TempDir t;
    ASSERT_FALSE(t.path.empty());
    // Five levels are missing below the temporary directory, so one call has to make them from the
    // top down.
    const std::string deep = t.path + "/home/.local/share/telvix/demo";
    std::string why;
    ASSERT_TRUE(cli::make_directories(deep, why)) << why;
    ASSERT_TRUE(fs::is_directory(deep));
    struct stat st {};
    ASSERT_EQ(::stat(deep.c_str(), &st), 0);
    // The mask drops the file type, which st_mode holds as well.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(cli::make_directories(deep, why)) << "a second start finds it made: " << why;
    // Made more open by somebody else first (an installation, another
    // umask): the user's own directory is made private again; its parents
    // are left as they are.
    ASSERT_EQ(::chmod(deep.c_str(), 0755), 0);
    // The topmost of the parents is opened too, to tell a repair of the last directory from one of
    // the whole path.
    ASSERT_EQ(::chmod((t.path + "/home").c_str(), 0755), 0);
    EXPECT_TRUE(cli::make_directories(deep, why)) << why;
    ASSERT_EQ(::stat(deep.c_str(), &st), 0);
    // Finding the directory there is not enough for success: its mode is set again on a later
    // call.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((t.path + "/home").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    // A file in the way is named with the reason.
    std::ofstream(t.path + "/file") << "x";
    // The path runs through a plain file, so the step that fails lies above the directory asked
    // for.
    EXPECT_FALSE(cli::make_directories(t.path + "/file/telvix", why));
    // The reason names the path that is in the way, not the longer one that was asked for.
    EXPECT_EQ(why, t.path + "/file: Not a directory");
}

TEST(WorkDir, TitleImageFromTheWorkingDirectoryElseTheFirstPlaceThatHasOne) {
    // share1 stays empty, so that the search has to go on past a place without the image.
    TempDir work, share1, share2;
    // The unnamed stream is closed at the end of the statement, so the text is on disk before
    // anything reads it.
    std::ofstream(share2.path + "/TELVIX21.BSV") << "shared";
    plat::PosixFiles dir(work.path);
    cli::TitleFiles files(dir, {share1.path + "/TELVIX21.BSV", share2.path + "/TELVIX21.BSV"});

    EXPECT_TRUE(files.exists("TELVIX21.BSV"));
    EXPECT_EQ(files.read_all("TELVIX21.BSV"), "shared");
    // The zeros end the text after the six bytes read, which lets it be compared as a C string.
    char piece[16] = {};
    EXPECT_EQ(files.open_reader("TELVIX21.BSV")->read(piece, sizeof piece), 6u);
    EXPECT_EQ(std::string(piece), "shared");
    EXPECT_FALSE(files.exists("telvix.cnf")) << "only the title image is looked for elsewhere";
    std::ofstream(share2.path + "/telvix.cnf") << "1";
    // Now a telvix.cnf does lie in a place that is searched for the image, and it still must not
    // be found. The check before it could not show this, as no such file existed anywhere.
    EXPECT_FALSE(files.exists("telvix.cnf"));

    // The image is written after the shared one has been read through the same object, so each
    // read has to look in the working directory again.
    std::ofstream(work.path + "/TELVIX21.BSV") << "own";
    EXPECT_EQ(files.read_all("TELVIX21.BSV"), "own");

    // Written files stay in the working directory.
    files.replace("telvix.dat", "a\r\nb\r\nc\r\n");
    EXPECT_TRUE(fs::exists(work.path + "/telvix.dat"));
    // share2 is where the image was found earlier, but that must not make it a place to write to.
    EXPECT_FALSE(fs::exists(share2.path + "/telvix.dat"));
}

// The working directory's files keep every way of theirs: each operation is
// handed on, not done by FilePort's plainer defaults.
TEST(WorkDir, TitleFilesHandEveryOperationToTheWorkingDirectory) {
    // Overrides each operation used below and notes it by name and file. An operation that fell
    // back to a default of FilePort would be missing from the list or show up as other calls.
    struct Recorder : plat::FilePort {
        std::vector<std::string> calls;
        std::string read_all(const std::string& n) override { calls.push_back("read " + n); return "x"; }
        bool exists(const std::string& n) override { calls.push_back("exists " + n); return true; }
        void replace(const std::string& n, std::string_view) override { calls.push_back("replace " + n); }
        void keep_copy(const std::string& f, const std::string& t, std::string_view) override {
            calls.push_back("copy " + f + " " + t);
        }
        void set_kind_check(KindCheck) override { calls.push_back("kinds"); }
        std::vector<std::string> recover_interrupted(const std::vector<std::string>& n) override {
            // at() throws on an empty list, so the call below has to name a file.
            calls.push_back("recover " + n.at(0));
            return {};
        }
        void append(const std::string& n, std::string_view) override { calls.push_back("append " + n); }
        void remove(const std::string& n) override { calls.push_back("remove " + n); }
        std::string path_of(const std::string& n) override { calls.push_back("path " + n); return n; }
        void lock_saves() override { calls.push_back("lock"); }
        void unlock_saves() override { calls.push_back("unlock"); }
        std::unique_ptr<Reader> open_reader(const std::string& n) override {
            calls.push_back("reader " + n);
            // The test drops the reader and the private copy it gets back, so null will do for
            // both.
            return nullptr;
        }
        std::unique_ptr<PrivateCopy> private_copy(const std::string& n) override {
            calls.push_back("private " + n);
            return nullptr;
        }
    } dir;
    // No other places are given, and apart from kinds and locks the calls name files that are not
    // the title image, so the search for it plays no part.
    cli::TitleFiles files(dir, {});
    files.lock_saves();
    files.keep_copy("telvix.dat", "telvix.bak", "");
    files.set_kind_check(nullptr);
    files.recover_interrupted({"telvix.dat"});
    files.replace("telvix.dat", "");
    files.append("telvix.log", "");
    files.remove("telvix.dat");
    // The answer has to come back as well as the call go out.
    EXPECT_EQ(files.path_of("telvix.log"), "telvix.log");
    files.open_reader("telvix.dat");
    files.private_copy("telvix.log");
    files.unlock_saves();
    // The whole list is compared, so order counts and an extra call, such as an exists before a
    // read, fails as much as a missing one.
    EXPECT_EQ(dir.calls, (std::vector<std::string>{"lock", "copy telvix.dat telvix.bak", "kinds", "recover telvix.dat", "replace telvix.dat",
                                                   "append telvix.log", "remove telvix.dat", "path telvix.log",
                                                   "reader telvix.dat", "private telvix.log", "unlock"}));
}

TEST(WorkDir, TitleImageMissingEverywhereNamesEveryPathTried) {
    TempDir work;
    plat::PosixFiles dir(work.path);
    // The places are full paths of the image, not directories, and neither exists.
    cli::TitleFiles files(dir, {"/nonexistent/a/TELVIX21.BSV", "/nonexistent/b/TELVIX21.BSV"});
    EXPECT_FALSE(files.exists("TELVIX21.BSV"));
    try {
        files.read_all("TELVIX21.BSV");
        // Reached only when nothing was thrown; without it a read that succeeded would pass
        // unnoticed.
        FAIL() << "read without a title image anywhere";
    } catch (const plat::Failure& f) {
        const std::string what = f.what();
        // The two literals are made into strings because the elements of such a list must have one
        // type for the loop to take it.
        for (const std::string& p : {work.path + "/TELVIX21.BSV", std::string("/nonexistent/a/TELVIX21.BSV"),
                                     std::string("/nonexistent/b/TELVIX21.BSV")})
            EXPECT_NE(what.find(p), std::string::npos) << what;
        // rfind with position 0 can only match at the start, so this asks that the message begin
        // with the file's name.
        EXPECT_EQ(what.rfind("TELVIX21.BSV: ", 0), 0u) << what;
    }
}

}  // namespace
