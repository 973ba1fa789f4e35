// What the import and export say of names from outside: printed safely.
#include <gtest/gtest.h>

#include <string>

#include "cli/contacts_command.h"

namespace {

TEST(Printable, ControlsAndBytesThatAreNotUtf8AreEscaped) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"phone.vcf", "phone.vcf"},
        {"J\xC3\xBCrgen \xE6\x9D\xB1", "J\xC3\xBCrgen \xE6\x9D\xB1"},
        {"a\x1b]0;owned\x07z", "a\\x1b]0;owned\\x07z"},
        {"line\nend\r", "line\\x0aend\\x0d"},
        {"csi \xC2\x9B" "2J", "csi \\xc2\\x9b2J"},   // a C1 control in UTF-8
        {"latin \xE9t\xE9", "latin \\xe9t\\xe9"},
        {"cut \xE6\x9D", "cut \\xe6\\x9d"},
        {"del \x7f", "del \\x7f"},
    };
    for (const Case& c : cases) EXPECT_EQ(cli::printable(c.in), c.out) << c.in;
}

}  // namespace
