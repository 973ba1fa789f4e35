// Faults of the saves: two instances in one directory, files the user may
// not write, modes and owners, links, planted work files, size and memory
// limits, FIFOs where the program's files should be, and the call log.
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iostream>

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

constexpr int NOBODY = 65534;
const char* const DISK_FULL = "PROBLEM!  Your disk is full.  This";
const char* const NO_MEMORY = "PROBLEM!  The Telvix requires more free";


// The program in dir: Dunn added to its list of three, then ESC.
::testing::AssertionResult dunn_added(const Dir& dir) {
    e2e::Session s(e2e::binary("telvix"), in_dir(dir));
    if (auto r = count_is(s, 3); !r) return r;
    if (auto r = add_entry(s, "Dunn"); !r) return r;
    if (auto r = count_is(s, 4); !r) return r;
    return e2e::esc_ends(s);
}

std::vector<Entry> list_in(const Dir& dir) {
    auto l = faults::parse_list(dir.read("telvix.dat"));
    return l ? *l : std::vector<Entry>{{"<not a whole list>", "", ""}};
}

std::vector<std::string> work_files(const Dir& dir) {
    std::vector<std::string> out;
    for (const auto& n : dir.names())
        if (n.find(".new") != std::string::npos) out.push_back(n);
    return out;
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Two instances started on one list, each saving after the other has: an
// addition, an addition, a deletion and an edit, each made on a list that
// the other instance has changed since it was loaded. Every change stays.
TEST(FaultsSavesE2E, TwoInstancesKeepEachOthersChanges) {
    Dir dir;
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(THREE));
    e2e::Session a(e2e::binary("telvix"), in_dir(dir));
    e2e::Session b(e2e::binary("telvix"), in_dir(dir));
    ASSERT_TRUE(count_is(a, 3));
    ASSERT_TRUE(count_is(b, 3));

    ASSERT_TRUE(add_entry(a, "Dunn"));
    ASSERT_TRUE(count_is(a, 4));
    ASSERT_TRUE(add_entry(b, "Evans"));
    ASSERT_TRUE(count_is(b, 5)) << "the second save holds the first one's entry too";

    // a deletes its highlighted entry, the first (Adams).
    ASSERT_TRUE(faults::pick_menu_item(a, 4));
    ASSERT_TRUE(a.wait_text(10, "F10=delete    ESC=Quit"));
    a.type(e2e::keys::F10);
    ASSERT_TRUE(a.wait_text(22, " Total entries:  4 "));
    // A key that arrives while the list is still being drawn again is
    // dropped, as typed-ahead keys are: ESC until the main screen is back.
    bool back = false;
    for (int i = 0; i < 10 && !back; ++i) {
        a.type(e2e::keys::Esc);
        back = a.wait_text(10, faults::MAIN_SCREEN, 0, 1000);
    }
    ASSERT_TRUE(back) << a.dump();

    // b, still showing Adams, edits Baker (its second entry) into B.
    b.type(e2e::keys::Down);
    ASSERT_TRUE(b.wait_until([&] { return b.text(25, 1, 1) == "b"; }, "Baker's note"));
    ASSERT_TRUE(faults::pick_menu_item(b, 3));
    ASSERT_TRUE(b.wait_text(17, "Baker", 9));
    ASSERT_TRUE(type_into(b, 17, 9, "B"));
    ASSERT_TRUE(b.wait_until([&] { return b.text(17, 9, 5) == "B    "; }, "the name replaced"));
    b.type(e2e::keys::F1);
    ASSERT_TRUE(count_is(b, 4)) << "the deletion made by the other instance stays";

    const std::vector<Entry> expected{{"B", "b", "2"}, {"Clark", "c", "3"}, {"Dunn", "", ""}, {"Evans", "", ""}};
    EXPECT_EQ(list_in(dir), expected);
    for (e2e::Session* s : {&a, &b}) {
        EXPECT_TRUE(e2e::esc_ends(*s));
    }
    EXPECT_TRUE(work_files(dir).empty());
}

// A save waits while another instance holds the saves; its message is on
// the screen meanwhile, and the save goes through when the lock is free.
TEST(FaultsSavesE2E, WaitMessageIsShownWhileTheSaveWaits) {
    Dir dir;
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(THREE));
    e2e::Session s(e2e::binary("telvix"), in_dir(dir));
    ASSERT_TRUE(count_is(s, 3));
    int lock = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    ASSERT_TRUE(add_entry(s, "Dunn"));
    EXPECT_TRUE(s.wait_text(23, " Working.  Please wait... "));
    EXPECT_EQ(list_in(dir), THREE);
    ::close(lock);
    ASSERT_TRUE(count_is(s, 4));
    EXPECT_TRUE(e2e::esc_ends(s));
}

// Files the user may not write, or cannot read: the screen of a failed
// save (or of the load) with the cause below it, and the file stays byte
// for byte, and so does the backup of an earlier save. Run as an ordinary
// user, as root may write anything.
struct Protected {
    const char* what;
    const char* file;
    mode_t mode;
    int action;                 // 0 add, 1 delete, 2 configure, 3 only start
    const char* screen;
    int status;                 // -1: the screen of a failed save, a key, then the main screen
};

void PrintTo(const Protected& c, std::ostream* os) { *os << c.what; }

class ProtectedFile : public ::testing::TestWithParam<Protected> {};

TEST_P(ProtectedFile, IsNotReplaced) {
    const Protected& c = GetParam();
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to start the program as another user";
    if (!runnable_by(NOBODY, e2e::binary("telvix")))
        GTEST_SKIP() << "the build tree is in a directory another user cannot enter";
    Dir dir;
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(THREE));
    const std::string old_backup = faults::list_text({{"Older", "an earlier save", "555"}});
    dir.write("telvix.bak", old_backup);
    ASSERT_EQ(::chmod(dir.at("telvix.bak").c_str(), 0644), 0);
    ASSERT_EQ(::chown(dir.path.c_str(), NOBODY, NOBODY), 0);
    for (const auto& n : dir.names()) ASSERT_EQ(::chown(dir.at(n).c_str(), NOBODY, NOBODY), 0);
    ASSERT_EQ(::chmod(dir.at(c.file).c_str(), c.mode), 0);
    const std::string before = dir.read(c.file);
    e2e::Options o = in_dir(dir);
    o.run_as = NOBODY;
    e2e::Session s(e2e::binary("telvix"), o);
    if (c.action != 3) {
        ASSERT_TRUE(count_is(s, 3));
        if (c.action == 0) {
            ASSERT_TRUE(add_entry(s, "Dunn"));
        } else if (c.action == 1) {
            ASSERT_TRUE(faults::pick_menu_item(s, 4));
            ASSERT_TRUE(s.wait_text(10, "F10=delete    ESC=Quit"));
            s.type(e2e::keys::F10);
        } else {
            ASSERT_TRUE(faults::pick_menu_item(s, 5));
            ASSERT_TRUE(faults::take_the_offered_settings(s));
        }
    }
    ASSERT_TRUE(shows(s, c.screen));
    const std::string cause = std::string(c.file) + ": Permission denied";
    if (c.status < 0) {
        EXPECT_TRUE(s.wait_text(24, cause));
        s.type(e2e::keys::Enter);
        ASSERT_TRUE(count_is(s, 3));
        EXPECT_TRUE(e2e::esc_ends(s));
    } else {
        EXPECT_EQ(s.wait_exit(), c.status);
        EXPECT_TRUE(s.line_mode());
        // Below the box, and on standard error once the program has ended.
        EXPECT_GE(faults::count_of(s.output(), cause), 2u) << s.output();
    }
    EXPECT_EQ(dir.read(c.file), before);
    EXPECT_EQ(mode_of(dir.at(c.file)), c.mode);
    EXPECT_EQ(dir.read("telvix.bak"), old_backup);
    EXPECT_EQ(mode_of(dir.at("telvix.bak")), 0644u);
    EXPECT_TRUE(work_files(dir).empty());
}

INSTANTIATE_TEST_SUITE_P(
    FaultsSavesE2E, ProtectedFile,
    ::testing::Values(Protected{"list_0444_add", "telvix.dat", 0444, 0, NOT_WRITTEN, -1},
                      Protected{"list_0444_delete", "telvix.dat", 0444, 1, WRONG_DIRECTORY, 2},
                      Protected{"settings_0444_configure", "telvix.cnf", 0444, 2, WRONG_DIRECTORY, 2},
                      Protected{"list_unreadable", "telvix.dat", 0200, 3, WRONG_DIRECTORY, 2}),
    [](const ::testing::TestParamInfo<Protected>& i) { return std::string(i.param.what); });

// A replaced file is no more open than the one it replaces: mode, owner
// and group stay; the backup takes the list's mode, even when an older
// backup was more open.
TEST(FaultsSavesE2E, SavesKeepModeOwnerAndGroup) {
    Dir dir;
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(THREE));
    dir.write("telvix.bak", faults::list_text(THREE));
    ASSERT_EQ(::chmod(dir.at("telvix.dat").c_str(), 0600), 0);
    ASSERT_EQ(::chmod(dir.at("telvix.bak").c_str(), 0644), 0);
    ASSERT_EQ(::chmod(dir.at("telvix.cnf").c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(dir.at("telvix.dat").c_str(), 1234, 4321), 0);
    }
    e2e::Session s(e2e::binary("telvix"), in_dir(dir));
    ASSERT_TRUE(count_is(s, 3));
    ASSERT_TRUE(add_entry(s, "Dunn"));
    ASSERT_TRUE(count_is(s, 4));
    ASSERT_TRUE(faults::pick_menu_item(s, 5));
    ASSERT_TRUE(faults::take_the_offered_settings(s));
    ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
    EXPECT_TRUE(e2e::esc_ends(s));

    EXPECT_EQ(list_in(dir).size(), 4u);
    EXPECT_EQ(mode_of(dir.at("telvix.dat")), 0600u);
    EXPECT_EQ(mode_of(dir.at("telvix.bak")), 0600u);
    EXPECT_EQ(mode_of(dir.at("telvix.cnf")), 0640u);
    if (root) {
        struct stat st {};
        ASSERT_EQ(::stat(dir.at("telvix.dat").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 4321u);
    }
}

// A list reached through a symbolic link is replaced where the link points;
// a list with a second hard link has both names show the new list.
TEST(FaultsSavesE2E, LinksKeepPointingAtTheSavedList) {
    for (bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
        Dir dir;
        faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), "");
        const std::string real = dir.make_subdir("real") + "/list";
        dir.write("real/list", faults::list_text(THREE));
        ::unlink(dir.at("telvix.dat").c_str());
        ASSERT_EQ(symbolic ? ::symlink(real.c_str(), dir.at("telvix.dat").c_str())
                           : ::link(real.c_str(), dir.at("telvix.dat").c_str()),
                  0);
        ASSERT_TRUE(dunn_added(dir));
        struct stat st {};
        ASSERT_EQ(::lstat(dir.at("telvix.dat").c_str(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), symbolic);
        auto saved = faults::parse_list(faults::slurp(real));
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->size(), 4u);
        EXPECT_EQ(dir.read("telvix.dat"), faults::slurp(real));
        if (!symbolic) {
            EXPECT_EQ(st.st_nlink, 2u);
        }
        EXPECT_TRUE(work_files(dir).empty());
    }
}

// Names like the program's work files: a planted link, a user's own file,
// a directory. The save follows none of them and removes only what is
// surely a leftover of the program's own (its exact form, a process that
// has gone, a regular file).
TEST(FaultsSavesE2E, OnlyTheProgramsOwnLeftoversAreRemoved) {
    Dir dir;
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(THREE));
    dir.write("victim", "the victim's bytes");
    const std::string dead = std::to_string(0x3ffffe);   // above any process id in use here
    dir.write("telvix.dat.new20240101", "the user's own notes");
    dir.write("telvix.dat.new" + dead + ".AbC123", "a leftover");
    ASSERT_EQ(::symlink(dir.at("victim").c_str(), dir.at("telvix.dat.new" + dead + ".XyZ789").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.at("telvix.dat.new" + dead + ".Dir000").c_str(), 0755), 0);
    ASSERT_TRUE(dunn_added(dir));
    EXPECT_EQ(dir.read("victim"), "the victim's bytes");
    EXPECT_EQ(dir.read("telvix.dat.new20240101"), "the user's own notes");
    EXPECT_FALSE(dir.has("telvix.dat.new" + dead + ".AbC123"));
    struct stat st {};
    EXPECT_EQ(::lstat(dir.at("telvix.dat.new" + dead + ".XyZ789").c_str(), &st), 0);
    EXPECT_TRUE(dir.has("telvix.dat.new" + dead + ".Dir000"));
    EXPECT_EQ(list_in(dir).size(), 4u);
}

// A file size limit below the list's size: the save is a failed save (the
// disk-full screen), the program goes on, nothing is left behind.
TEST(FaultsSavesE2E, FileSizeLimitIsAFailedSave) {
    Dir dir;
    std::vector<Entry> many;
    for (int i = 0; i < 40; ++i) many.push_back({"N" + std::to_string(100 + i), std::string(40, 'n'), "555"});
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(many));
    const std::string before = dir.read("telvix.dat");
    e2e::Options o = in_dir(dir);
    o.limits = {{RLIMIT_FSIZE, static_cast<long long>(before.size() / 2)}};
    e2e::Session s(e2e::binary("telvix"), o);
    ASSERT_TRUE(count_is(s, 40));
    ASSERT_TRUE(add_entry(s, "Zed"));
    ASSERT_TRUE(shows(s, DISK_FULL));
    s.type(e2e::keys::Enter);
    ASSERT_TRUE(count_is(s, 40));
    EXPECT_TRUE(e2e::esc_ends(s));
    EXPECT_TRUE(s.screen_modes_restored());
    EXPECT_EQ(dir.read("telvix.dat"), before);
    EXPECT_TRUE(work_files(dir).empty());
}

// Bytes the process has read through read() and its kind, from /proc.
long long bytes_read_by(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long long value = -1;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// A list with a long tail and a long log: the start reads of them what it
// shows, however large they have grown, so neither time nor memory follows
// their size.
TEST(FaultsSavesE2E, LargeListAndLogAreReadOnlyAsFarAsUsed) {
    Dir dir;
    std::string bytes;
    for (int i = 1; i <= 300; ++i) bytes += "Name " + std::to_string(1000 + i) + "\r\nnote\r\n555\r\n";
    const size_t tail = 32u << 20;
    bytes += std::string(tail, '\n');
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), bytes);
    dir.write("telvix.log", std::string(tail, 'x'));
    e2e::Session s(e2e::binary("telvix"), in_dir(dir));
    ASSERT_TRUE(count_is(s, 300));
    const long long read = bytes_read_by(s.pid());
    ASSERT_GT(read, 0);
    EXPECT_LT(read, 4ll << 20) << "bytes read to show the main list";
    EXPECT_TRUE(e2e::esc_ends(s));
}

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// 300 entries followed by millions of empty lines, under a memory limit:
// the program never shows the default entry in place of the list (a save
// would write it over the user's 300). Either the list loads, or the
// not-enough-memory screen ends the program; the file stays as it was.
TEST(FaultsSavesE2E, HugeListUnderAMemoryLimitIsNeverTakenForNoList) {
    // The sanitizers' allocator ends the program on any allocation that
    // fails, and their shadow memory leaves no room for a limit.
    if (sanitized()) GTEST_SKIP() << "needs a build without the sanitizers";
    Dir dir;
    std::string bytes;
    for (int i = 1; i <= 300; ++i) bytes += "Name " + std::to_string(1000 + i) + "\r\nnote\r\n555\r\n";
    bytes += std::string(12u << 20, '\n');
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), bytes);
    e2e::Options o = in_dir(dir);
    o.limits = {{RLIMIT_AS, 96ll << 20}};
    e2e::Session s(e2e::binary("telvix"), o);
    ASSERT_TRUE(s.wait_until([&] { return on_screen(s, NO_MEMORY) || on_screen(s, faults::MAIN_SCREEN); },
                             "the main screen or the memory problem screen"));
    if (on_screen(s, NO_MEMORY)) {
        EXPECT_EQ(s.wait_exit(), 3);
    } else {
        EXPECT_TRUE(count_is(s, 300));
        EXPECT_TRUE(e2e::esc_ends(s));
    }
    EXPECT_TRUE(s.line_mode());
    EXPECT_EQ(dir.read("telvix.dat").size(), bytes.size());
    EXPECT_FALSE(dir.has("telvix.bak"));
}

// FIFOs where the program's files should be: refused at once, never opened
// for a wait; the problem screen or the configuration screen as for any
// file that cannot be read.
TEST(FaultsSavesE2E, FifosAreRefusedWithoutBlocking) {
    struct Case {
        const char* file;
        const char* screen;
    };
    for (const Case& c : {Case{"telvix.dat", WRONG_DIRECTORY}, Case{"TELVIX21.BSV", WRONG_DIRECTORY},
                          Case{"telvix.cnf", "Configure The Telvix"}}) {
        SCOPED_TRACE(c.file);
        Dir dir;
        faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(THREE));
        ::unlink(dir.at(c.file).c_str());
        ASSERT_EQ(::mkfifo(dir.at(c.file).c_str(), 0644), 0);
        e2e::Session s(e2e::binary("telvix"), in_dir(dir));
        ASSERT_TRUE(shows(s, c.screen));
        if (std::string(c.screen) == WRONG_DIRECTORY) {
            EXPECT_EQ(s.wait_exit(), 2);
        } else {
            // The settings cannot be written over the FIFO either.
            ASSERT_TRUE(faults::take_the_offered_settings(s));
            ASSERT_TRUE(shows(s, WRONG_DIRECTORY));
            EXPECT_EQ(s.wait_exit(), 2);
        }
        struct stat st {};
        ASSERT_EQ(::lstat(dir.at(c.file).c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        EXPECT_TRUE(s.line_mode());
    }
}

// The call log: a record that does not fit under the file size limit is
// not written in part (the log stays byte for byte) and the disk-full
// screen says so; a log that cannot be created shows the problem screen.
TEST(FaultsSavesE2E, LogRecordWholeOrNotAtAll) {
    for (bool directory : {false, true}) {
        SCOPED_TRACE(directory ? "a directory named telvix.log" : "a size limit inside the record");
        faults::CallSetup c({"--script", "CONNECT", "--delay-ms", "100"});
        std::string log = " Name\r\n" + std::string(300, '=') + "\r\n";
        if (directory) ASSERT_EQ(::mkdir(c.dir.at("telvix.log").c_str(), 0755), 0);
        else c.dir.write("telvix.log", log);
        e2e::Options o = c.options();
        if (!directory) o.limits = {{RLIMIT_FSIZE, static_cast<long long>(log.size() + 40)}};
        e2e::Session s(e2e::binary("telvix"), o);
        ASSERT_TRUE(faults::dial_to_result_wait(s, c));
        s.type(e2e::keys::Enter);
        ASSERT_TRUE(s.wait_until([&] { return on_screen(s, faults::CALL_TIMER); }, "the call timer"));
        s.type(e2e::keys::Esc);
        if (directory) {
            ASSERT_TRUE(shows(s, WRONG_DIRECTORY));
            EXPECT_EQ(s.wait_exit(), 2);
            EXPECT_TRUE(s.line_mode());
        } else {
            ASSERT_TRUE(shows(s, DISK_FULL));
            s.type(e2e::keys::Enter);
            ASSERT_TRUE(s.wait_text(10, faults::MAIN_SCREEN));
            EXPECT_TRUE(e2e::esc_ends(s));
            EXPECT_EQ(c.dir.read("telvix.log"), log);
        }
        EXPECT_TRUE(c.locks().empty());
    }
}

}  // namespace
