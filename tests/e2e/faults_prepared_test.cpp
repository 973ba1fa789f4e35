// Attacks through the files of a directory somebody else prepared: links
// planted under the program's names, another user's directory or one every
// user may write to, a kill in the middle of an in-place write, a list that
// another instance has filled, files readable by other users, and fields
// longer than the add/edit screen's. Each attack does nothing, and nothing
// of the user's is lost.
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <random>

#include "e2e/faults_support.h"

namespace {

using faults::Dir;
using faults::Entry;
using faults::on_screen;
using faults::type_into;
using faults::add_entry;
using faults::runnable_by;
using faults::count_is;
using faults::in_dir;
using faults::NOT_WRITTEN;
using faults::shows;
using faults::THREE;
using faults::WRONG_DIRECTORY;

const char* const ROOM = "There is only enough room for 300 entries.   Press a key to continue.";


mode_t mode_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::vector<Entry> list_in(const std::string& path) {
    auto l = faults::parse_list(faults::slurp(path));
    return l ? *l : std::vector<Entry>{{"<not a whole list>", "", ""}};
}

// ---------------------------------------------------------------- links

// A file of the user's elsewhere (their keys, their shell's start-up file)
// and a link to it planted under one of the program's names. Whatever the
// program does with that name, the file stays byte for byte and the screen
// names the link.
struct PlantedLink {
    const char* what;
    const char* name;          // the program's file the link stands for
    std::string victim;        // the contents of the file it points at ("" for none there)
    int action;                // 0 add an entry, 1 the configuration screen, 2 an answered call
    const char* screen;        // what the refusal shows
};

void PrintTo(const PlantedLink& c, std::ostream* os) { *os << c.what; }

class LinkOutOfThePreparedDirectory : public ::testing::TestWithParam<PlantedLink> {};

TEST_P(LinkOutOfThePreparedDirectory, WritesNothingThroughIt) {
    const PlantedLink& c = GetParam();
    faults::CallSetup call({"--script", "CONNECT", "--delay-ms", "100"});
    Dir& dir = call.dir;
    const std::string home = dir.make_subdir("home");
    const std::string victim = home + "/victim";
    if (!c.victim.empty()) dir.write("home/victim", c.victim);
    // The name that was meant to run as a command when the log was a shell's
    // start-up file.
    dir.write("telvix.dat", faults::list_text({{"true;touch PWNED;#", "the first", "555-0001"}}));
    const std::string list_before = dir.read("telvix.dat");
    ::unlink(dir.at(c.name).c_str());
    ASSERT_EQ(::symlink(victim.c_str(), dir.at(c.name).c_str()), 0);

    e2e::Session s(e2e::binary("telvix"), call.options());
    if (std::string(c.name) != "telvix.cnf") {
        ASSERT_TRUE(count_is(s, 1));
    }
    if (c.action == 0) {
        ASSERT_TRUE(add_entry(s, "Dunn"));
    } else if (c.action == 1) {
        // Keys are not settings: the configuration screen comes up by itself.
        ASSERT_TRUE(s.wait_until([&] { return s.row_text(10).find("Configure The Telvix") != std::string::npos; },
                                 "the configuration screen"));
        ASSERT_TRUE(faults::take_the_offered_settings(s));
    } else {
        ASSERT_TRUE(faults::dial_to_result_wait(s, call));
        s.type(e2e::keys::Enter);
        ASSERT_TRUE(s.wait_until([&] { return on_screen(s, faults::CALL_TIMER); }, "the call timer"));
        s.type(e2e::keys::Esc);
    }
    ASSERT_TRUE(shows(s, c.screen));
    const std::string cause = std::string(c.name) + " is a link to " + victim + ", which ";
    if (std::string(c.screen) == WRONG_DIRECTORY) {
        // Below the box, and on standard error once the program has ended.
        EXPECT_EQ(s.wait_exit(), 2);
        EXPECT_GE(faults::count_of(s.output(), cause), 2u) << s.output();
    } else {
        EXPECT_TRUE(s.wait_text(24, cause, 2));
        s.type(e2e::keys::Enter);
        ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
        EXPECT_TRUE(e2e::esc_ends(s));
    }
    EXPECT_TRUE(s.line_mode());

    if (c.victim.empty()) {
        EXPECT_FALSE(dir.has("home/victim")) << "made through a link to nothing";
    } else {
        EXPECT_EQ(dir.read("home/victim"), c.victim);
    }
    struct stat st {};
    ASSERT_EQ(::lstat(dir.at(c.name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself stays";
    if (std::string(c.name) != "telvix.dat") {
        EXPECT_EQ(dir.read("telvix.dat"), list_before) << "the refused save changed the list";
    }
    EXPECT_FALSE(dir.has("PWNED"));
    EXPECT_FALSE(dir.has("home/PWNED"));
}

const std::string KEYS = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIH3f0x user@host\n";
const std::string BASHRC = "# ~/.bashrc\n[ -z \"$PS1\" ] && return\nalias ll='ls -l'\nexport EDITOR=vi\n";

INSTANTIATE_TEST_SUITE_P(
    FaultsPreparedE2E, LinkOutOfThePreparedDirectory,
    ::testing::Values(PlantedLink{"settings_to_the_users_keys", "telvix.cnf", KEYS, 1, WRONG_DIRECTORY},
                      PlantedLink{"log_to_the_shells_start_up_file", "telvix.log", BASHRC, 2, NOT_WRITTEN},
                      PlantedLink{"log_to_a_start_up_file_not_made_yet", "telvix.log", "", 2, WRONG_DIRECTORY},
                      // Three lines that load as an entry, but no list of numbers.
                      PlantedLink{"list_to_a_file_of_three_lines", "telvix.dat", "[core]\n\tbare = false\nname\n", 0,
                                  NOT_WRITTEN}),
    [](const ::testing::TestParamInfo<PlantedLink>& i) { return std::string(i.param.what); });

// A backup that may not be written through its link costs only the backup:
// the list is saved, the main list says why the backup was not, and the
// file the link points at stays.
TEST(FaultsPreparedE2E, BackupLinkToAnotherFileCostsOnlyTheBackup) {
    Dir dir;
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(THREE));
    dir.write("profile", BASHRC);
    ASSERT_EQ(::symlink(dir.at("profile").c_str(), dir.at("telvix.bak").c_str()), 0);
    e2e::Session s(e2e::binary("telvix"), in_dir(dir));
    ASSERT_TRUE(count_is(s, 3));
    ASSERT_TRUE(add_entry(s, "Dunn"));
    ASSERT_TRUE(count_is(s, 4));
    EXPECT_TRUE(s.wait_until(
        [&] {
            const std::string row = s.row_text(24);
            return row.find("its backup not") != std::string::npos && row.find("telvix.bak") != std::string::npos;
        },
        "the backup's refusal on row 24"));
    EXPECT_TRUE(e2e::esc_ends(s));
    EXPECT_EQ(dir.read("profile"), BASHRC);
    EXPECT_EQ(list_in(dir.at("telvix.dat")).size(), 4u);
}

// A directory or a FIFO where the backup should be: every save goes
// through, the thing in its place stays, and the main list says why the
// backup was not written.
TEST(FaultsPreparedE2E, BackupThatIsNoFileNeverBlocksASave) {
    for (bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a directory");
        Dir dir;
        faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(THREE));
        if (fifo) {
            ASSERT_EQ(::mkfifo(dir.at("telvix.bak").c_str(), 0600), 0);
        } else {
            ASSERT_EQ(::mkdir(dir.at("telvix.bak").c_str(), 0700), 0);
            dir.write("telvix.bak/kept", "x");
        }
        e2e::Session s(e2e::binary("telvix"), in_dir(dir));
        ASSERT_TRUE(count_is(s, 3));
        for (const char* name : {"Dunn", "Evans"}) {
            ASSERT_TRUE(add_entry(s, name));
            ASSERT_TRUE(count_is(s, name[0] == 'D' ? 4 : 5));
            EXPECT_TRUE(s.wait_text(24, "The list was saved, its backup not: ", 2));
        }
        EXPECT_TRUE(e2e::esc_ends(s));
        EXPECT_EQ(list_in(dir.at("telvix.dat")).size(), 5u);
        struct stat st {};
        ASSERT_EQ(::lstat(dir.at("telvix.bak").c_str(), &st), 0);
        EXPECT_TRUE(fifo ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
        if (!fifo) {
            EXPECT_EQ(dir.read("telvix.bak/kept"), "x");
        }
    }
}

// The user's own links to files of their kind keep working: settings kept
// in another folder, a log shared between directories, a list in a synced
// folder (with its backup beside it).
TEST(FaultsPreparedE2E, UsersOwnLinksToFilesOfTheirKindAreWrittenThrough) {
    faults::CallSetup call({"--script", "CONNECT", "--delay-ms", "100"});
    Dir& dir = call.dir;
    const std::string synced = dir.make_subdir("synced");
    dir.write("synced/settings", faults::settings("2", "1200", "TYPE", "P"));
    dir.write("synced/list", dir.read("telvix.dat"));
    dir.write("synced/log", " Name                                         Date           Time       Length\r\n"
                            " " + std::string(78, '\xCD') + "\r\n");
    dir.write("synced/backup", faults::list_text({{"Older", "an earlier save", "555"}}));
    for (auto [name, target] : {std::pair{"telvix.cnf", "settings"}, std::pair{"telvix.dat", "list"},
                                std::pair{"telvix.log", "log"}, std::pair{"telvix.bak", "backup"}}) {
        ::unlink(dir.at(name).c_str());
        ASSERT_EQ(::symlink((synced + "/" + target).c_str(), dir.at(name).c_str()), 0);
    }
    const std::string log_before = dir.read("synced/log");
    const std::string list_before = dir.read("synced/list");
    e2e::Options o = call.options();
    o.env.push_back({"TELVIX_COM2", call.modem->path()});
    e2e::Session s(e2e::binary("telvix"), o);
    ASSERT_TRUE(count_is(s, 1));
    ASSERT_TRUE(add_entry(s, "Baker"));
    ASSERT_TRUE(count_is(s, 2));
    ASSERT_TRUE(faults::pick_menu_item(s, 5));
    ASSERT_TRUE(faults::take_the_offered_settings(s));
    ASSERT_TRUE(faults::dial_to_result_wait(s, call));
    s.type(e2e::keys::Enter);
    ASSERT_TRUE(s.wait_until([&] { return on_screen(s, faults::CALL_TIMER); }, "the call timer"));
    s.type(e2e::keys::Esc);
    ASSERT_TRUE(faults::back_to_main(s));
    EXPECT_TRUE(e2e::esc_ends(s));

    EXPECT_EQ(list_in(synced + "/list").size(), 2u);
    EXPECT_EQ(dir.read("synced/backup"), list_before);
    EXPECT_EQ(dir.read("synced/settings"), faults::settings("2", "1200", "TYPE", "P"));
    const std::string log = dir.read("synced/log");
    EXPECT_EQ(log.compare(0, log_before.size(), log_before), 0);
    EXPECT_NE(log.find(" Adams"), std::string::npos) << "the call's record";
    for (const char* name : {"telvix.cnf", "telvix.dat", "telvix.log", "telvix.bak"}) {
        struct stat st {};
        ASSERT_EQ(::lstat(dir.at(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
    }
}

// A link that another user made is not followed, even to a list.
TEST(FaultsPreparedE2E, LinkMadeByAnotherUserIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link another owner";
    Dir dir;
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), "");
    dir.write("elsewhere", faults::list_text(THREE));
    ::unlink(dir.at("telvix.dat").c_str());
    ASSERT_EQ(::symlink(dir.at("elsewhere").c_str(), dir.at("telvix.dat").c_str()), 0);
    ASSERT_EQ(::lchown(dir.at("telvix.dat").c_str(), 1234, 1234), 0);
    const std::string before = dir.read("elsewhere");
    e2e::Session s(e2e::binary("telvix"), in_dir(dir));
    ASSERT_TRUE(count_is(s, 3));
    ASSERT_TRUE(add_entry(s, "Dunn"));
    ASSERT_TRUE(shows(s, NOT_WRITTEN));
    EXPECT_TRUE(s.wait_until([&] { return s.row_text(24).find("telvix.dat is a link that another user made") != std::string::npos; },
                             "the cause on row 24"));
    s.type(e2e::keys::Enter);
    ASSERT_TRUE(count_is(s, 3));
    EXPECT_TRUE(e2e::esc_ends(s));
    EXPECT_EQ(dir.read("elsewhere"), before);
    EXPECT_FALSE(dir.has("telvix.bak"));
}

// ---------------------------------------------------------------- whose directory

// A directory holding the program's files that is another user's, or that
// every user may write to without the sticky bit: the program does not
// start there (status 2, the reason naming the owner) and writes nothing.
// Named with --dir it is used, and the main list says whose it is.
TEST(FaultsPreparedE2E, AnotherUsersDirectoryIsUsedOnlyWhenNamed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a directory another owner";
    struct Case {
        const char* what;
        uid_t owner;
        mode_t mode;
        const char* reason;
    };
    for (const Case& c : {Case{"another user's", 1234, 0755, "belongs to user 1234"},
                          Case{"written to by every user", 0, 0777, "may be written to by every user"}}) {
        SCOPED_TRACE(c.what);
        Dir dir;
        faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(THREE));
        ASSERT_EQ(::chown(dir.path.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(dir.path.c_str(), c.mode), 0);
        const std::set<std::string> names = dir.names();
        {
            e2e::Session s(e2e::binary("telvix"), in_dir(dir));
            EXPECT_EQ(s.wait_exit(), 2);
            EXPECT_NE(s.output().find(dir.path + " " + c.reason), std::string::npos) << s.output();
            EXPECT_NE(s.output().find("--dir"), std::string::npos) << s.output();
            EXPECT_TRUE(s.line_mode());
        }
        EXPECT_EQ(dir.names(), names);

        e2e::Options named = in_dir(dir);
        named.cwd = "/";
        named.args = {"--dir", dir.path};
        e2e::Session s(e2e::binary("telvix"), named);
        ASSERT_TRUE(count_is(s, 3));
        EXPECT_TRUE(s.wait_text(24, std::string("This directory ") + c.reason + " (named with --dir)", 2));
        ASSERT_TRUE(add_entry(s, "Dunn"));
        ASSERT_TRUE(count_is(s, 4));
        EXPECT_TRUE(s.wait_text(24, std::string("This directory ") + c.reason, 2)) << "at every drawing";
        EXPECT_TRUE(e2e::esc_ends(s));
        EXPECT_EQ(list_in(dir.at("telvix.dat")).size(), 4u);
    }
    // The sticky bit keeps every user to their own files: such a directory
    // is used as it is.
    Dir dir;
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(THREE));
    ASSERT_EQ(::chmod(dir.path.c_str(), 01777), 0);
    e2e::Session s(e2e::binary("telvix"), in_dir(dir));
    ASSERT_TRUE(count_is(s, 3));
    EXPECT_EQ(s.row_text(24).find("This directory"), std::string::npos);
    EXPECT_TRUE(e2e::esc_ends(s));
}

// ---------------------------------------------------------------- in-place writes

// A list with a second hard link is written in place. Killed at any moment
// of that write, the list that the next start loads is the old one or the
// new one, whole, and the second name shows the same; when the kill left the
// file half written, the start puts the old list back before it loads it and
// says so.
TEST(FaultsPreparedE2E, KillDuringAnInPlaceWriteLeavesTheOldOrTheNewList) {
    Dir dir;
    std::vector<Entry> start;
    for (int i = 10; i < 60; ++i) start.push_back({"N" + std::to_string(i), std::string(40, 'n'), "555-01" + std::to_string(i)});
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(start));
    ASSERT_EQ(::link(dir.at("telvix.dat").c_str(), dir.at("second-name").c_str()), 0);

    std::mt19937 rng(20261225);
    std::uniform_int_distribution<int> delay_us(0, 1500);
    int kept_old = 0, took_new = 0, undone = 0;
    for (int t = 0; t < 20; ++t) {
        SCOPED_TRACE("try " + std::to_string(t));
        auto before = faults::parse_list(dir.read("telvix.dat"));
        ASSERT_TRUE(before.has_value());
        e2e::Session s(e2e::binary("telvix"), in_dir(dir));
        ASSERT_TRUE(count_is(s, before->size()));
        ASSERT_TRUE(faults::pick_menu_item(s, 4));
        ASSERT_TRUE(s.wait_text(10, "F10=delete    ESC=Quit"));
        // The kill falls after the old contents are being kept aside: in
        // the undo file's own write, in the list's, or after it.
        int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, dir.path.c_str(), IN_CREATE), 0);
        s.type(e2e::keys::F10);
        char buf[4096];
        bool seen = false;
        for (int i = 0; i < 100 && !seen; ++i) {
            struct pollfd p {watch, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            ssize_t n = ::read(watch, buf, sizeof buf);
            for (ssize_t off = 0; off < n;) {
                auto* e = reinterpret_cast<inotify_event*>(buf + off);
                if (e->len && std::string(e->name).find("telvix.dat.old") == 0) seen = true;
                off += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        ::close(watch);
        ASSERT_TRUE(seen) << "no in-place write";
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
        s.signal(SIGKILL);
        ASSERT_EQ(s.wait_exit(), 128 + SIGKILL);

        // The next start settles it before the list is loaded.
        e2e::Session next(e2e::binary("telvix"), in_dir(dir));
        ASSERT_TRUE(next.wait_text(10, faults::MAIN_SCREEN));
        if (on_screen(next, "a save cut short was undone")) ++undone;
        EXPECT_TRUE(e2e::esc_ends(next));
        auto after = faults::parse_list(dir.read("telvix.dat"));
        ASSERT_TRUE(after.has_value()) << "a torn list";
        EXPECT_EQ(dir.read("second-name"), dir.read("telvix.dat"));
        if (*after == *before) {
            ++kept_old;
        } else {
            ++took_new;
            std::vector<Entry> expected(before->begin() + 1, before->end());
            ASSERT_EQ(*after, expected);
        }
        for (const auto& n : dir.names()) EXPECT_EQ(n.find(".old"), std::string::npos) << "left behind: " << n;
    }
    std::cout << "[ in place ] " << took_new << " writes went through, " << kept_old << " kept the old list, "
              << undone << " half-written lists were put back\n";
}

// Another user's list that this user may write (0666), in this user's
// directory: written in place, so it stays that user's, with nothing left
// beside it.
TEST(FaultsPreparedE2E, AnotherUsersWritableListIsWrittenInPlace) {
    constexpr int NOBODY = 65534;
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to start the program as another user";
    if (!runnable_by(NOBODY, e2e::binary("telvix")))
        GTEST_SKIP() << "the build tree is in a directory another user cannot enter";
    Dir dir;
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(THREE));
    ASSERT_EQ(::chown(dir.path.c_str(), NOBODY, NOBODY), 0);
    for (const char* n : {"TELVIX21.BSV", "telvix.cnf"}) ASSERT_EQ(::chown(dir.at(n).c_str(), NOBODY, NOBODY), 0);
    ASSERT_EQ(::chmod(dir.at("telvix.dat").c_str(), 0666), 0);
    e2e::Options o = in_dir(dir);
    o.run_as = NOBODY;
    e2e::Session s(e2e::binary("telvix"), o);
    ASSERT_TRUE(count_is(s, 3));
    ASSERT_TRUE(add_entry(s, "Dunn"));
    ASSERT_TRUE(count_is(s, 4));
    EXPECT_TRUE(e2e::esc_ends(s));
    struct stat st {};
    ASSERT_EQ(::stat(dir.at("telvix.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << "the list became the writer's";
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(list_in(dir.at("telvix.dat")).size(), 4u);
    EXPECT_EQ(list_in(dir.at("telvix.bak")), THREE);
    for (const auto& n : dir.names()) {
        EXPECT_EQ(n.find(".old"), std::string::npos) << "left behind: " << n;
        EXPECT_EQ(n.find(".new"), std::string::npos) << "left behind: " << n;
    }
}

// The state a kill at the truncation of an in-place write leaves (the old
// Adams, Baker, Clark written over as Baker, Clark and the rest of Clark,
// the old list in the undo file beside it): the next start puts the old
// list back before it loads, and says so.
TEST(FaultsPreparedE2E, HalfWrittenListIsPutBackAtTheNextStart) {
    Dir dir;
    const std::string old = faults::list_text(THREE);
    const std::string torn = faults::list_text({THREE[1], THREE[2], THREE[2]});
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), torn);
    ASSERT_EQ(::link(dir.at("telvix.dat").c_str(), dir.at("second-name").c_str()), 0);
    struct stat st {};
    ASSERT_EQ(::stat(dir.at("telvix.dat").c_str(), &st), 0);
    const std::string dead = std::to_string(0x3ffffe);   // above any process id in use here
    dir.write("telvix.dat.old" + dead + ".Ab12Cd", "telvix in-place write " + std::to_string(st.st_dev) + " " +
                                                      std::to_string(st.st_ino) + " " + std::to_string(old.size()) +
                                                      "\n" + old);
    e2e::Session s(e2e::binary("telvix"), in_dir(dir));
    ASSERT_TRUE(count_is(s, 3));
    EXPECT_TRUE(s.wait_text(24, "telvix.dat: a save cut short was undone", 2));
    EXPECT_EQ(s.text(12, 4, 5), "Adams");
    EXPECT_TRUE(e2e::esc_ends(s));
    EXPECT_EQ(dir.read("telvix.dat"), old);
    EXPECT_EQ(dir.read("second-name"), old);
    EXPECT_FALSE(dir.has("telvix.dat.old" + dead + ".Ab12Cd"));
}

// ---------------------------------------------------------------- a full list

// Two instances on a list of 299: each adds one. The second finds the list
// full on disk when its save merges: the room message, and the list and its
// backup as the first left them.
TEST(FaultsPreparedE2E, FullListOnAMergedSaveGivesTheRoomMessage) {
    Dir dir;
    std::vector<Entry> many;
    for (int i = 0; i < 299; ++i) many.push_back({"N" + std::to_string(1000 + i), "", "555"});
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(many));
    e2e::Session a(e2e::binary("telvix"), in_dir(dir));
    e2e::Session b(e2e::binary("telvix"), in_dir(dir));
    ASSERT_TRUE(count_is(a, 299));
    ASSERT_TRUE(count_is(b, 299));
    ASSERT_TRUE(add_entry(a, "Alpha"));
    ASSERT_TRUE(count_is(a, 300));
    const std::string list = dir.read("telvix.dat");
    const std::string backup = dir.read("telvix.bak");
    ASSERT_TRUE(add_entry(b, "Beta"));
    ASSERT_TRUE(b.wait_text(25, ROOM, 2));
    EXPECT_FALSE(on_screen(b, "PROBLEM!"));
    b.type("x");
    ASSERT_TRUE(count_is(b, 300)) << "the list as the other instance saved it";
    EXPECT_EQ(dir.read("telvix.dat"), list);
    EXPECT_EQ(dir.read("telvix.bak"), backup);
    for (e2e::Session* s : {&a, &b}) {
        EXPECT_TRUE(e2e::esc_ends(*s));
    }
}

// ---------------------------------------------------------------- privacy

// The data directory as an installation into ~/.local leaves it (0755,
// with the title image), and a umask that takes nothing away: the program
// makes the directory 0700 and its new files 0600. A file the user already
// has keeps its mode.
TEST(FaultsPreparedE2E, NewFilesAndTheDataDirectoryAreTheUsersAlone) {
    Dir home;
    const std::string data = home.make_subdir(".local/share/telvix");
    ASSERT_EQ(::chmod(data.c_str(), 0755), 0);
    home.write(".local/share/telvix/TELVIX21.BSV", faults::slurp(std::string(TELVIX_SOURCE_DIR) + "/data/TELVIX21.BSV"));
    ASSERT_EQ(::chmod((data + "/TELVIX21.BSV").c_str(), 0644), 0);
    const std::string cwd = home.make_subdir("elsewhere");
    e2e::Options o;
    o.cwd = cwd;
    o.env = {{"HOME", home.path}, {"XDG_DATA_HOME", ""}, {"TELVIX_COM1", home.at("no-such-device")}};
    const mode_t mask = ::umask(0);
    {
        e2e::Session s(e2e::binary("telvix"), o);
        ::umask(mask);
        ASSERT_TRUE(s.wait_until([&] { return s.row_text(10).find("Configure The Telvix") != std::string::npos; },
                                 "the configuration screen"));
        ASSERT_TRUE(faults::take_the_offered_settings(s));
        ASSERT_TRUE(count_is(s, 1));
        ASSERT_TRUE(add_entry(s, "Dunn"));
        ASSERT_TRUE(count_is(s, 2));
        ASSERT_TRUE(add_entry(s, "Evans"));
        ASSERT_TRUE(count_is(s, 3));
        EXPECT_TRUE(e2e::esc_ends(s));
    }
    ::umask(mask);
    EXPECT_EQ(mode_of(data), 0700u);
    for (const char* name : {"telvix.cnf", "telvix.dat", "telvix.bak"})
        EXPECT_EQ(mode_of(data + "/" + name), 0600u) << name;
    EXPECT_EQ(home.names().count("elsewhere"), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(cwd)) << "nothing written where it was started";

    // A list the user made readable stays so.
    ASSERT_EQ(::chmod((data + "/telvix.dat").c_str(), 0644), 0);
    e2e::Session s(e2e::binary("telvix"), o);
    ASSERT_TRUE(count_is(s, 3));
    ASSERT_TRUE(add_entry(s, "Fox"));
    ASSERT_TRUE(count_is(s, 4));
    EXPECT_TRUE(e2e::esc_ends(s));
    EXPECT_EQ(mode_of(data + "/telvix.dat"), 0644u);
}

// ---------------------------------------------------------------- overlong fields

// A name, note and number longer than their fields (a list written by
// another program): F1 on the edit screen with nothing changed saves all
// three as the fields show them, cut to 36, 44 and 33 characters.
TEST(FaultsPreparedE2E, EditSavesOverlongFieldsCutToTheirWidths) {
    Dir dir;
    const std::string name(60, 'N'), note(60, 'o'), number(40, '5');
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text({{name, note, number}}));
    e2e::Session s(e2e::binary("telvix"), in_dir(dir));
    ASSERT_TRUE(count_is(s, 1));
    ASSERT_TRUE(faults::pick_menu_item(s, 3));
    ASSERT_TRUE(s.wait_text(17, std::string(36, 'N'), 9));
    s.type(e2e::keys::F1);
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(17).find("Name:") == std::string::npos; }, "the list again"));
    ASSERT_TRUE(count_is(s, 1));
    EXPECT_TRUE(e2e::esc_ends(s));
    EXPECT_EQ(list_in(dir.at("telvix.dat")), (std::vector<Entry>{{name.substr(0, 36), note.substr(0, 44), number.substr(0, 33)}}));
}

}  // namespace
