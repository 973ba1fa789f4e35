// The keys, pasted text and mouse reports between the terminal and the
// program: bursts kept in order, keys typed while the program was busy
// dropped, pastes whole and harmless, cut-off sequences ended by time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/input_queue.h"

namespace {

using plat::term::ESCAPE_MS;
using plat::term::InputQueue;

constexpr int UP = 72 * 256;
constexpr int F1 = 59 * 256;

// A queue and the time as the terminal would see it.
struct Input {
    InputQueue q;
    int64_t now = 1000;

    // The terminal sends bytes now; the program reads them at once.
    void send(std::string_view bytes, bool screen_hidden = false) {
        q.feed(bytes, now);
        q.decode(now, screen_hidden);
    }
    void later(int64_t ms, bool screen_hidden = false) {
        now += ms;
        q.decode(now, screen_hidden);
    }
    // A key wait as the terminal runs one, with what the terminal sent
    // meanwhile read in the middle.
    void begin_key_wait(std::string_view meanwhile = {}) {
        q.begin_key_wait(now);
        if (!meanwhile.empty()) q.feed(meanwhile, now);
        q.decode(now, false);
        q.drop_typed_ahead();
    }
    // The program takes a key, ends the wait and works on it for work_ms.
    int handle_key(int64_t work_ms) {
        const int k = q.take();
        q.end_key_wait(now);
        now += work_ms;
        return k;
    }
    std::vector<int> take_all() {
        std::vector<int> out;
        while (q.waiting()) out.push_back(q.take());
        return out;
    }
};

std::vector<int> chars(std::string_view s) { return {s.begin(), s.end()}; }

// The program's pattern: wait, take a key, work on it, come back to wait.
TEST(InputQueue, KeysWaitedForArriveInOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> reads;   // one read each, during the wait
        std::vector<int> keys;
    };
    const Case cases[] = {
        {"one read of plain keys", {"2400\r"}, chars("2400\r")},
        {"a burst over several reads", {"24", "0", "0\r"}, chars("2400\r")},
        {"a sequence cut between reads", {"a\x1b[", "A b"}, {'a', UP, ' ', 'b'}},
        {"the terminal's own and the built-in sequences", {"\x1bOP\x1b[A"}, {F1, UP}},
        {"bytes past the charset", {"\xc3\xa9"}, {plat::keys::key_of_char(U'é')}},
    };
    for (const Case& c : cases) {
        Input in;
        in.begin_key_wait();
        for (const std::string& r : c.reads) in.send(r);
        EXPECT_EQ(in.take_all(), c.keys) << c.what;
        EXPECT_EQ(in.q.take(), 0) << c.what << ": nothing more";
    }
}

TEST(InputQueue, ABurstIsTypedWhenTheProgramComesStraightBack) {
    // "2400" and ENTER in one read: the program takes one key, handles it
    // and waits again within the escape time, each time.
    Input in;
    in.begin_key_wait();
    in.send("2400\r");
    std::vector<int> typed;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(in.q.waiting()) << "key " << i;
        typed.push_back(in.handle_key(ESCAPE_MS - 1));
        in.begin_key_wait();
    }
    EXPECT_EQ(typed, chars("2400\r"));
    EXPECT_FALSE(in.q.waiting());
}

TEST(InputQueue, KeysTypedWhileTheProgramWasBusyAreDropped) {
    struct Case {
        const char* what;
        int64_t busy_ms;            // from the end of one key wait to the next
        bool read_while_busy;       // the program looked at the keys meanwhile
        std::vector<int> kept;
    };
    const Case cases[] = {
        {"a long save, read at the next wait", 400, false, {}},
        {"a long save, read while busy", 400, true, {}},
        {"just past the escape time", ESCAPE_MS, false, {}},
        {"straight back, read at the next wait", ESCAPE_MS - 1, false, chars("xy")},
        // Read while nobody waited: they came while the program was busy.
        {"straight back, read while busy", ESCAPE_MS - 1, true, {}},
    };
    for (const Case& c : cases) {
        Input in;
        in.begin_key_wait();
        in.send("a");
        EXPECT_EQ(in.handle_key(c.busy_ms), 'a');
        if (c.read_while_busy) {
            in.send("xy");
            in.begin_key_wait();
        } else {
            in.begin_key_wait("xy");
        }
        EXPECT_EQ(in.take_all(), c.kept) << c.what;
        // What is typed in the new wait counts.
        in.send("z");
        EXPECT_EQ(in.take_all(), chars("z")) << c.what;
    }
}

TEST(InputQueue, WaitedKeysNotTakenYetSurviveTheNextWait) {
    Input in;
    in.begin_key_wait();
    in.send("abc");
    EXPECT_EQ(in.handle_key(1000), 'a');
    in.send("!");   // typed while busy
    in.begin_key_wait();
    EXPECT_EQ(in.take_all(), chars("bc"));
    // Every waited key taken: a new wait finds none, not keys made up.
    in.q.end_key_wait(in.now);
    in.begin_key_wait();
    EXPECT_FALSE(in.q.waiting());
    EXPECT_EQ(in.q.take(), 0);
}

TEST(InputQueue, PastedTextArrivesWholeWithoutControlKeys) {
    struct Case {
        const char* what;
        std::vector<std::string> reads;
        std::vector<int> got;   // typed keys go first, the paste follows
    };
    const Case cases[] = {
        {"a number with its line end", {"\x1b[200~555-1234\r\n\x1b[201~"}, chars("555-1234")},
        {"tabs, ESC and sequences inside are no keys", {"\x1b[200~a\tb\x1b\x1b[Ac\x1b[201~"}, chars("abc")},
        {"a letter beyond ASCII", {"\x1b[200~\xc3\xa9\x1b[201~"}, {plat::keys::key_of_char(U'é')}},
        {"typed keys before and after", {"1\x1b[200~xy\x1b[201~\r"}, {'1', '\r', 'x', 'y'}},
        {"the marks cut between reads", {"\x1b[20", "0~ab\r", "\x1b[2", "01~c"}, {'c', 'a', 'b'}},
    };
    for (const Case& c : cases) {
        Input in;
        in.begin_key_wait();
        for (const std::string& r : c.reads) in.send(r);
        EXPECT_EQ(in.take_all(), c.got) << c.what;
    }
}

TEST(InputQueue, APasteStaysWhenTheKeysTypedAheadAreDropped) {
    Input in;
    in.begin_key_wait();
    in.send("a");
    EXPECT_EQ(in.handle_key(1000), 'a');
    in.begin_key_wait("k\x1b[200~pasted\x1b[201~");
    EXPECT_EQ(in.take_all(), chars("pasted"));
}

TEST(InputQueue, APasteWithoutItsEndMarkEndsWhenTheInputIsQuiet) {
    Input in;
    in.begin_key_wait();
    in.send("\x1b[200~ab");
    in.later(InputQueue::PASTE_QUIET_MS - 1);
    in.send("\r");   // still pasted: dropped
    in.later(InputQueue::PASTE_QUIET_MS - 1);
    in.send("\r");
    EXPECT_EQ(in.take_all(), chars("ab")) << "quiet for less than the time";
    in.later(InputQueue::PASTE_QUIET_MS);
    in.send("\r");
    EXPECT_EQ(in.take_all(), chars("\r")) << "keys again";
}

TEST(InputQueue, ACutOffSequenceIsTakenForWhatItHasOnceTheEscapeTimeIsOver) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {"ESC alone", "\x1b", {27}},
        {"ESC O", "\x1bO", {24 * 256}},   // Alt-O
        {"a cut-off CSI", "\x1b[1;5", {}},
    };
    for (const Case& c : cases) {
        Input in;
        in.begin_key_wait();
        in.send(c.bytes);
        in.later(ESCAPE_MS - 1);
        EXPECT_FALSE(in.q.waiting()) << c.what << ": the rest may still come";
        in.later(1);
        EXPECT_EQ(in.take_all(), c.keys) << c.what;
    }
}

TEST(InputQueue, TheQueuesHoldSoMuchAndNoMore) {
    Input in;
    in.begin_key_wait();
    in.send(std::string(InputQueue::KEY_MAX + 10, 'k'));
    in.send("\x1b[200~" + std::string(InputQueue::PASTE_MAX + 10, 'p') + "\x1b[201~");
    const std::vector<int> all = in.take_all();
    ASSERT_EQ(all.size(), InputQueue::KEY_MAX + InputQueue::PASTE_MAX);
    EXPECT_EQ(all.front(), 'k');
    EXPECT_EQ(all[InputQueue::KEY_MAX - 1], 'k');
    EXPECT_EQ(all[InputQueue::KEY_MAX], 'p');
    // Once there is room again, keys come in again.
    in.send("z");
    EXPECT_EQ(in.take_all(), chars("z"));
}

TEST(InputQueue, TheMouseReportsWhatTheTerminalSaid) {
    Input in;
    in.q.set_mouse(true);
    in.begin_key_wait();
    in.send("\x1b[<35;12;7M");       // moved to row 7, column 12
    plat::MousePointer p = in.q.mouse_pointer();
    EXPECT_TRUE(p.moved);
    EXPECT_EQ(p.row, 7);
    EXPECT_EQ(p.col, 12);
    in.send("\x1b[<0;20;5M\x1b[<0;20;5m");   // a click between two looks
    EXPECT_EQ(in.q.mouse_buttons(), 1);
    EXPECT_EQ(in.q.mouse_buttons(), 0);
    EXPECT_EQ(in.q.mouse_pointer().press_row, 5);
    in.send("\x1b[<2;1;1M");         // the right button held
    EXPECT_EQ(in.q.mouse_buttons(), 2);
    in.q.release_mouse();            // the terminal was handed away meanwhile
    EXPECT_EQ(in.q.mouse_buttons(), 0);
    in.send("\x1b[<65;1;1M");        // the wheel down
    EXPECT_EQ(in.q.mouse_pointer().wheel, 1);
    EXPECT_FALSE(in.q.waiting()) << "mouse reports are no keys";
}

TEST(InputQueue, NothingActsWithoutAMouseOrWhileTheScreenIsHidden) {
    {
        Input in;   // a terminal without mouse reporting
        in.begin_key_wait();
        in.send("\x1b[<0;20;5M");
        EXPECT_EQ(in.q.mouse_buttons(), 0);
        EXPECT_EQ(in.q.mouse_pointer().row, 0);
    }
    Input in;
    in.q.set_mouse(true);
    in.begin_key_wait();
    in.send("ab\x1b[<0;20;5M\x1b[200~pp\x1b[201~", true);
    in.send("\x1b", true);
    in.later(ESCAPE_MS, true);
    EXPECT_FALSE(in.q.waiting());
    EXPECT_EQ(in.q.mouse_buttons(), 0);
    EXPECT_EQ(in.q.mouse_pointer().row, 0);
    // The terminal is big enough again.
    in.send("c");
    EXPECT_EQ(in.take_all(), chars("c"));
}

TEST(InputQueue, AWaitSleepsNoLongerThanACutOffSequenceOrPasteMayLast) {
    struct Case {
        const char* what;
        std::string bytes;   // sent at 1000
        int64_t at;          // the wait begins
        int timeout;
        int64_t limit;
    };
    const int64_t quiet = InputQueue::PASTE_QUIET_MS;
    const Case cases[] = {
        {"nothing pending: as asked", "", 1000, 300, 300},
        {"nothing pending: until something comes", "", 1000, -1, -1},
        {"a lone ESC: the rest of the escape time", "\x1b", 1010, -1, ESCAPE_MS - 10},
        {"a lone ESC, a shorter timeout", "\x1b", 1010, 5, 5},
        {"a lone ESC, the time over", "\x1b", 1100, -1, 0},
        {"a paste without its end mark", "\x1b[200~ab", 1100, -1, quiet - 100},
        {"a paste, a shorter timeout", "\x1b[200~ab", 1100, 50, 50},
        {"a paste and a cut-off sequence in it", "\x1b[200~ab\x1b[", 1000, 1000, ESCAPE_MS},
        {"a paste ended", "\x1b[200~ab\x1b[201~", 1100, -1, -1},
    };
    for (const Case& c : cases) {
        Input in;
        in.begin_key_wait();
        in.q.feed(c.bytes, 1000);
        in.q.decode(1000, false);
        EXPECT_EQ(in.q.wait_limit(c.timeout, c.at), c.limit) << c.what;
    }
}

}  // namespace

namespace {

// Clicks follow the keys' rule: what came while the program was busy (or
// read the keys only) is dropped when it next waits, what came during a
// wait or in the same burst is kept.
TEST(InputQueue, ClicksMadeWhileTheProgramWasBusyAreDropped) {
    struct Case {
        const char* name;
        const char* busy;        // sent while no key wait is open
        int64_t work_ms;         // how long the program was away
        int buttons, wheel;      // what the next wait sees
    } cases[] = {
        {"a click", "\x1b[<0;20;5M\x1b[<0;20;5m", 300, 0, 0},
        {"a right click", "\x1b[<2;20;5M\x1b[<2;20;5m", 300, 0, 0},
        {"a press still held", "\x1b[<0;20;5M", 300, 0, 0},
        {"wheel turns", "\x1b[<65;1;1M\x1b[<65;1;1M", 300, 0, 0},
        {"a click as the program comes straight back", "\x1b[<0;20;5M\x1b[<0;20;5m", 0, 1, 0},
        {"a turn as the program comes straight back", "\x1b[<64;1;1M", 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Input in;
        in.q.set_mouse(true);
        in.begin_key_wait("x");
        in.handle_key(c.work_ms);
        in.q.feed(c.busy, in.now);
        in.begin_key_wait();
        EXPECT_EQ(in.q.mouse_buttons(), c.buttons);
        EXPECT_EQ(in.q.mouse_pointer().wheel, c.wheel);
    }
}

TEST(InputQueue, AButtonHeldFromBeforeCountsAgainOnlyOnceLetGo) {
    Input in;
    in.q.set_mouse(true);
    in.begin_key_wait("x");
    in.handle_key(300);
    in.q.feed("\x1b[<2;20;5M", in.now);   // the right button goes down while the program works
    in.begin_key_wait();
    EXPECT_EQ(in.q.mouse_buttons(), 0);
    in.send("\x1b[<34;21;5M");            // dragged along: still the old press
    EXPECT_EQ(in.q.mouse_buttons(), 0);
    in.send("\x1b[<2;21;5m");             // let go, then a new click during the wait
    in.send("\x1b[<2;22;6M");
    EXPECT_EQ(in.q.mouse_buttons(), 2);
    EXPECT_EQ(in.q.mouse_pointer().press_row, 6);
}

TEST(InputQueue, ClicksDuringAWaitStayUntilTheProgramLooks) {
    // A key and a click in one burst: the key is taken, the program comes
    // straight back and the click is still there.
    Input in;
    in.q.set_mouse(true);
    in.begin_key_wait();
    in.send("a\x1b[<0;20;5M\x1b[<0;20;5m");
    EXPECT_EQ(in.handle_key(0), 'a');
    in.begin_key_wait();
    EXPECT_EQ(in.q.mouse_buttons(), 1);
    // Movement while the program is away is no click: the pointer is where it went.
    in.handle_key(300);
    in.q.feed("\x1b[<35;30;9M", in.now);
    in.begin_key_wait();
    const plat::MousePointer p = in.q.mouse_pointer();
    EXPECT_EQ(p.row, 9);
    EXPECT_TRUE(p.moved);
}

}  // namespace
