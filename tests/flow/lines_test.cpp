// Reading a text file's lines a piece at a time: the lines are the same as
// those of the whole file cut at once, wherever the pieces end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/flow/lines.h"

namespace flow_test {
namespace {

// A file that gives at most `step` bytes to each read.
struct Trickle : plat::FilePort::Reader {
    std::string data;
    size_t step, pos = 0;
    Trickle(std::string d, size_t s) : data(std::move(d)), step(s) {}
    size_t read(char* buf, size_t n) override {
        n = std::min({n, step, data.size() - pos});
        std::memcpy(buf, data.data() + pos, n);
        pos += n;
        return n;
    }
};

std::vector<std::string> all_lines(app::LineReader& r) {
    std::vector<std::string> out;
    while (!r.at_end()) out.push_back(r.next());
    return out;
}

TEST(LineReader, PiecesGiveTheLinesOfTheWholeFile) {
    const std::string inputs[] = {
        "",
        "one",
        "one\r\ntwo\r\n",
        "one\ntwo\rthree\r\n\r\nfive",
        "a\r\r\nb",                       // CR, then CR LF
        "a\r",                            // a lone CR at the very end
        "\r\n\r\n",
        "a\r\nb\x1a\x1a",                 // end-of-file bytes at the end go
        "a\r\n\x1a",
        "a\r\n\x1a\r\n\x1a",              // ... only those at the very end
        "a\x1a\r\nb",                     // inside a line it is a character
        "\x1a\x1a\x1a",
        std::string(40000, 'x') + "\r\n" + std::string(3, 'y'),   // a line longer than a piece
    };
    for (const std::string& in : inputs) {
        const std::vector<std::string> want = app::split_lines(in);
        for (size_t step : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{1} << 20}) {
            app::LineReader r(std::make_unique<Trickle>(in, step));
            EXPECT_EQ(all_lines(r), want) << "step " << step << ": " << in.substr(0, 40);
            EXPECT_THROW(r.next(), plat::Failure);
            // Looking ahead takes nothing: the count, then the same lines.
            app::LineReader ahead(std::make_unique<Trickle>(in, step));
            EXPECT_EQ(ahead.remaining(3), std::min<size_t>(3, want.size()));
            EXPECT_EQ(ahead.count(), want.size());
            EXPECT_EQ(all_lines(ahead), want);
        }
        app::LineReader whole{std::string_view(in)};
        EXPECT_EQ(all_lines(whole), want);
    }
}

// The reader stops where the lines taken end: the rest of a long file is
// not read.
TEST(LineReader, ReadsOnlyAsFarAsTheLinesTaken) {
    std::string file;
    for (int i = 0; i < 100000; ++i) file += "line " + std::to_string(i) + "\r\n";
    auto trickle = std::make_unique<Trickle>(file, size_t{1} << 30);
    Trickle* seen = trickle.get();
    app::LineReader r(std::move(trickle));
    for (int i = 0; i < 900; ++i) ASSERT_EQ(r.next(), "line " + std::to_string(i));
    EXPECT_FALSE(r.at_end());
    EXPECT_LE(seen->pos, size_t{64} * 1024);
}

}  // namespace
}  // namespace flow_test
