// Private copies for other programs to read: made new and closed to
// everyone else, gone when done with, and those of a process that was
// killed cleared by the next copy, never those of a process still running.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <gtest/gtest.h>

#include "platform/posix/private_copy.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testfiles::TempDir;

mode_t mode_of(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The id of a process that has ended and been reaped.
pid_t ended_pid() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

TEST(PrivateCopy, IsMadeNewClosedToOthersAndGoesWhenDone) {
    TempDir base;
    std::string path;
    {
        auto copy = plat::make_private_copy(base.path, "telvix.log");
        path = copy->path();
        copy->write("first ");
        copy->write("second\r\n");
        EXPECT_EQ(fs::path(path).filename(), "telvix.log");
        const std::string dir = fs::path(path).parent_path().string();
        EXPECT_EQ(fs::path(dir).parent_path().string(), base.path);
        EXPECT_EQ(fs::path(dir).filename().string().rfind(plat::private_copy_prefix(::getpid()), 0), 0u) << dir;
        EXPECT_EQ(mode_of(dir), 0700u);
        EXPECT_EQ(mode_of(path), 0600u);
        EXPECT_EQ(base.read(fs::relative(path, base.path).string()), "first second\r\n");
        // Two copies alive at once do not meet.
        auto other = plat::make_private_copy(base.path, "telvix.log");
        EXPECT_NE(other->path(), path);
    }
    EXPECT_TRUE(base.names().empty()) << "a copy or its directory is left";
}

TEST(PrivateCopy, NamesThatAreNotBareFileNamesAreRefused) {
    TempDir base;
    for (const char* name : {"", ".", "..", "../x", "a/b", "/etc/passwd"}) {
        EXPECT_THROW(plat::make_private_copy(base.path, name), plat::Failure) << name;
    }
    EXPECT_TRUE(base.names().empty());
}

TEST(PrivateCopy, NoPlaceForItThrowsAndLeavesNothing) {
    TempDir base;
    EXPECT_THROW(plat::make_private_copy(base.at("missing"), "telvix.log"), plat::Failure);
    EXPECT_TRUE(base.names().empty());
}

// What a killed process left is cleared at the next copy: the copies of
// processes that are gone, whatever their files. A running process's copy,
// and what only looks like a copy (no process number, a plain file, a link
// to a directory elsewhere), stay as they are.
TEST(PrivateCopy, CopiesOfEndedProcessesAreClearedByTheNext) {
    TempDir base, elsewhere;
    const std::string gone = plat::private_copy_prefix(ended_pid()) + "AbCdEf";
    const std::string running = plat::private_copy_prefix(::getppid()) + "GhIjKl";
    fs::create_directory(base.at(gone));
    base.write(gone + "/telvix.log", "old");
    base.write(gone + "/other", "old");
    fs::create_directory(base.at(running));
    base.write(running + "/telvix.log", "theirs");
    fs::create_directory(base.at("telvix-view-x-123456"));
    const std::string plain = plat::private_copy_prefix(ended_pid()) + "plain";
    base.write(plain, "a file");
    elsewhere.write("keep", "kept");
    const std::string linked = plat::private_copy_prefix(ended_pid()) + "linked";
    fs::create_directory_symlink(elsewhere.path, base.at(linked));

    auto copy = plat::make_private_copy(base.path, "telvix.log");
    const std::string mine = fs::path(copy->path()).parent_path().filename().string();
    std::set<std::string> left = base.names();
    EXPECT_EQ(left.count(gone), 0u) << "the ended process's copy is still there";
    EXPECT_EQ(left.count(mine), 1u);
    EXPECT_EQ(left.count(running), 1u);
    EXPECT_EQ(base.read(running + "/telvix.log"), "theirs");
    EXPECT_EQ(left.count("telvix-view-x-123456"), 1u);
    EXPECT_EQ(elsewhere.read("keep"), "kept") << "a link was followed";
    EXPECT_EQ(left, (std::set<std::string>{mine, running, "telvix-view-x-123456", plain, linked}));
}

}  // namespace
