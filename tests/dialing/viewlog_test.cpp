// Viewing the call log: the built-in listing, another viewer run as a
// program without a shell, and the log that is not there yet.
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "dialing/dial_fixture.h"

namespace dialtest {
namespace {

struct Recording : plat::CommandPort {
    std::vector<std::string> calls;
    std::string program;
    std::vector<std::string> args;
    bool start_ok = true;
    bool utf8 = true;   // programs run here read UTF-8
    // What the viewer found at the path it was given: the bytes, the
    // file's mode and its directory's.
    std::string seen;
    mode_t file_mode = 0, dir_mode = 0;
    bool throw_on_clear = false;
    plat::headless::FakeDisplay* display = nullptr;
    bool suspended_while_running = false;

    void clear_screen() override {
        calls.push_back("cls");
        if (throw_on_clear) throw plat::Failure("terminal gone");
    }
    void list_text(std::string_view t) override { calls.push_back("list:" + std::string(t)); }
    void pause(std::string_view p) override { calls.push_back("pause:" + std::string(p)); }
    bool run(const std::string& prog, const std::vector<std::string>& a, std::string& reason) override {
        calls.push_back("run");
        program = prog;
        args = a;
        suspended_while_running = display && display->suspended;
        seen = h_read(a.back());
        struct stat st {};
        file_mode = ::stat(a.back().c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
        const std::string dir = a.back().substr(0, a.back().rfind('/'));
        dir_mode = ::stat(dir.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
        if (!start_ok) reason = "No such file or directory";
        return start_ok;
    }
    bool runs_in_utf8() override { return utf8; }
    static std::string h_read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

class ViewLog : public DialFixture {
protected:
    Recording rec;
    // A UTF-8 log with a record of the DOS program's in code page 437: each
    // line is listed as what it is.
    const std::string content = app::log_header() + " Caf\x82 Ren\x82" + blanks(27) + "\r\n";
    const std::string listed = app::log_header() + " Café René" + blanks(27) + "\r\n";
    void SetUp() override {
        DialFixture::SetUp();
        rec.display = &h.display;
        plat::platform().commands = &rec;
    }
    std::string log_path() { return h.files->path_of("telvix.log"); }
};

TEST_F(ViewLog, NoLogYetOnlyRestarts) {
    EXPECT_EQ(run_from(Step::VIEWLOG), Step::INIT);
    EXPECT_EQ(path(), (std::vector<Step>{Step::VIEWLOG, Step::RESTART, Step::INIT}));
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(h.display.suspends, 0);
}

// TYPE in any case, as a hand-edited telvix.cnf may have it, and with blanks
// around it, is the built-in listing.
TEST_F(ViewLog, TypeListsTheLogAndWaitsForAKey) {
    h.write_file("telvix.log", content);
    int suspends = 0;
    for (const char* viewer : {"TYPE", "type", "Type", "tYpE", "  type  "}) {
        rec.calls.clear();
        app::VIEWER = viewer;
        EXPECT_EQ(run_from(Step::VIEWLOG), Step::INIT) << viewer;
        EXPECT_EQ(rec.calls, (std::vector<std::string>{"cls", "list:" + listed, "pause:Press any key to continue"}))
            << viewer;
        EXPECT_EQ(h.display.suspends, ++suspends) << viewer;
        EXPECT_FALSE(h.display.suspended) << viewer;
    }
}

// A long log is listed a piece at a time, in order and whole; an
// end-of-file byte ends the listing wherever it stands.
TEST_F(ViewLog, LongLogIsListedInPieces) {
    std::string big = app::log_header();
    while (big.size() < 300000) big += std::string(79, 'a' + static_cast<char>(big.size() % 26)) + "\r\n";
    for (size_t cut : {big.size(), size_t{200001}}) {
        std::string file = big;
        if (cut < file.size()) file[cut] = '\x1a';
        h.write_file("telvix.log", file);
        rec.calls.clear();
        EXPECT_EQ(run_from(Step::VIEWLOG), Step::INIT);
        ASSERT_GE(rec.calls.size(), 4u) << "more than one piece";
        EXPECT_EQ(rec.calls.front(), "cls");
        EXPECT_EQ(rec.calls.back(), "pause:Press any key to continue");
        std::string listed;
        for (size_t i = 1; i + 1 < rec.calls.size(); ++i) {
            ASSERT_EQ(rec.calls[i].rfind("list:", 0), 0u);
            EXPECT_LE(rec.calls[i].size() - 5, 65536u);
            listed += rec.calls[i].substr(5);
        }
        EXPECT_EQ(listed, big.substr(0, cut));
    }
}

TEST_F(ViewLog, OtherViewersRunAsProgramsOnTheLogsPath) {
    h.write_file("telvix.log", listed);
    struct Case {
        const char* viewer;
        const char* program;
        std::vector<std::string> args;   // before the log's path
    } cases[] = {
        {"LESS", "less", {}},
        {"type /a", "type", {"/a"}},                        // TYPE with words after it is not the built-in
        {"Less -R", "less", {"-R"}},
        {"  more   -d  ", "more", {"-d"}},
        {"less;rm -rf $(pwd) 'x y'", "less;rm", {"-rf", "$(pwd)", "'x", "y'"}},   // no shell: words as they are
    };
    for (const Case& c : cases) {
        rec.calls.clear();
        app::VIEWER = c.viewer;
        EXPECT_EQ(run_from(Step::VIEWLOG), Step::INIT) << c.viewer;
        EXPECT_EQ(rec.calls, (std::vector<std::string>{"cls", "run"})) << c.viewer;
        EXPECT_EQ(rec.program, c.program) << c.viewer;
        std::vector<std::string> args = c.args;
        args.push_back(log_path());
        EXPECT_EQ(rec.args, args) << c.viewer;
        EXPECT_TRUE(rec.suspended_while_running) << c.viewer;
        EXPECT_FALSE(h.display.suspended) << c.viewer;
    }
    EXPECT_EQ(h.read_file("telvix.log"), listed);
}

// A viewer that reads UTF-8 is given a log holding code page 437 (an old
// log, records of the DOS program) as a private copy in UTF-8, decoded line
// by line as the built-in listing does; it goes once the viewer is done. A
// log all in UTF-8, or a viewer that does not read UTF-8, gets the log.
TEST_F(ViewLog, ViewerReadingUtf8GetsAPrivateUtf8CopyOfALogWithCodePage437) {
    const std::string old = " Name\r\n " + std::string(78, '\xCD') + "\r\n Z\x81rich\r\n";
    const std::string old_utf8 = " Name\r\n " + [] {
        std::string r;
        for (int i = 0; i < 78; ++i) r += "═";
        return r;
    }() + "\r\n Zürich\r\n";
    // A long log whose only line of code page 437 comes after the first
    // piece read.
    std::string late = listed;
    while (late.size() < 200000) late += " " + std::string(77, 'a') + "\r\n";
    const std::string late_utf8 = late + " Caf\xC3\xA9\r\n";
    late += " Caf\x82\r\n";
    struct Case {
        const char* what;
        std::string log;
        bool utf8;
        std::string seen;   // what the viewer reads; the log itself when it is given the log
        bool copy;
    } cases[] = {
        {"an old log", old, true, old_utf8, true},
        {"a record of the DOS program in a UTF-8 log", content, true, listed, true},
        {"code page 437 late in a long log", late, true, late_utf8, true},
        {"an old log ended by an end-of-file byte", old + "\x1a\xFF junk", true, old_utf8, true},
        {"a log all in UTF-8", listed, true, listed, false},
        {"an old log, the viewer not in UTF-8", old, false, old, false},
    };
    app::VIEWER = "less";
    for (const Case& c : cases) {
        h.write_file("telvix.log", c.log);
        rec.utf8 = c.utf8;
        rec.calls.clear();
        EXPECT_EQ(run_from(Step::VIEWLOG), Step::INIT) << c.what;
        EXPECT_EQ(rec.calls, (std::vector<std::string>{"cls", "run"})) << c.what;
        ASSERT_EQ(rec.args.size(), 1u) << c.what;
        EXPECT_EQ(rec.seen, c.seen) << c.what;
        EXPECT_EQ(h.read_file("telvix.log"), c.log) << c.what;
        if (!c.copy) {
            EXPECT_EQ(rec.args[0], log_path()) << c.what;
            continue;
        }
        const std::string& copy = rec.args[0];
        EXPECT_NE(copy, log_path()) << c.what;
        EXPECT_EQ(copy.substr(copy.rfind('/')), "/telvix.log") << "a viewer shows the log's own name";
        EXPECT_EQ(rec.file_mode, 0600u) << c.what;
        EXPECT_EQ(rec.dir_mode, 0700u) << c.what;
        struct stat st {};
        EXPECT_NE(::stat(copy.c_str(), &st), 0) << c.what << ": the copy is left";
        EXPECT_NE(::stat(copy.substr(0, copy.rfind('/')).c_str(), &st), 0) << c.what << ": its directory is left";
    }
}

// With nowhere to put a copy the viewer is given the log as it is.
TEST_F(ViewLog, ViewerGetsTheLogItselfWhenNoCopyCanBeMade) {
    const std::string old = " Name\r\n Z\x81rich\r\n";
    h.write_file("telvix.log", old);
    h.files->set_copy_base(h.dir + "/no-such-directory");
    app::VIEWER = "less";
    EXPECT_EQ(run_from(Step::VIEWLOG), Step::INIT);
    EXPECT_EQ(rec.args, (std::vector<std::string>{log_path()}));
    EXPECT_EQ(rec.seen, old);
}

TEST_F(ViewLog, ViewerThatCannotStartShowsWhyUntilAKey) {
    h.write_file("telvix.log", content);
    app::VIEWER = "NOSUCHVIEWER";
    rec.start_ok = false;
    EXPECT_EQ(run_from(Step::VIEWLOG), Step::INIT);
    ASSERT_EQ(rec.calls.size(), 4u);
    EXPECT_EQ(rec.calls[1], "run");
    EXPECT_NE(rec.calls[2].find("NOSUCHVIEWER"), std::string::npos);
    EXPECT_NE(rec.calls[2].find("No such file or directory"), std::string::npos);
    EXPECT_EQ(rec.calls[3], "pause:Press any key to continue");
    EXPECT_FALSE(h.display.suspended);
}

TEST_F(ViewLog, EmptyViewerListsTheLogItself) {
    h.write_file("telvix.log", content);
    app::VIEWER = "   ";
    EXPECT_EQ(run_from(Step::VIEWLOG), Step::INIT);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"cls", "list:" + listed, "pause:Press any key to continue"}));
}

TEST_F(ViewLog, FailureWhileHandedOverGivesTheTerminalBack) {
    h.write_file("telvix.log", content);
    rec.throw_on_clear = true;
    EXPECT_EQ(run_from(Step::VIEWLOG), Step::BADPGM);
    EXPECT_EQ(h.display.suspends, 1);
    EXPECT_FALSE(h.display.suspended);
}

}  // namespace
}  // namespace dialtest
