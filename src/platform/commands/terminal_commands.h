// Running other programs on the terminal, and the little the program does in
// their place: clearing the screen, listing a text file, waiting for a key.
// The caller has handed the terminal over (DisplayPort::suspend) before any
// of these, so the terminal is in its normal mode.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ports.h"
#include "platform/terminal/terminal_sink.h"

namespace plat {

class TerminalCommands : public CommandPort {
public:
    // The terminal's input and output; tests pass pipes.
    explicit TerminalCommands(int in_fd = 0, int out_fd = 1) : in_(in_fd), out_(out_fd), sink_(out_fd) {}

    void clear_screen() override;
    // The UTF-8 text shown as it is (ASCII stand-ins where the locale's
    // character set is not UTF-8). Line ends and tabs keep their meaning;
    // every other control code shows as its picture, so a file cannot send
    // control sequences to the terminal; an end-of-file byte (26) ends it.
    // However slowly the terminal reads it, a signal that ends or stops the
    // program takes effect at once: the program ends, or stops and goes on
    // with the rest when continued.
    void list_text(std::string_view utf8) override;
    // The prompt, then one key read in raw mode (any pending rest of an
    // escape sequence is dropped), then a line end.
    void pause(std::string_view prompt) override;
    // posix_spawnp, no shell: args are passed as they are. While the program
    // runs, interrupt and quit from the keyboard are its own (the program
    // ignores them, the child has them at their defaults).
    bool run(const std::string& program, const std::vector<std::string>& args,
             std::string& reason) override;
    // Whether the locale's character set is UTF-8.
    bool runs_in_utf8() override;

    // The bytes list_text writes for a text: UTF-8, or ASCII without utf8.
    static std::string listing(std::string_view text, bool utf8 = true);

private:
    void put(std::string_view bytes);
    int in_;
    int out_;
    term::TerminalSink sink_;
};

}  // namespace plat
