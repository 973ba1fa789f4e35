// telvix --import and --export, the real program as a command: exports as
// phones and mail programs write them, the list merged and saved as the
// program's own saves do, bad and hostile files refused with nothing
// written, and the list sent out and read back adding nothing.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/faults_support.h"
#include "e2e/plain_run.h"
#include "support/child.h"

namespace {

using e2e::Ran;
using faults::Dir;
using faults::Entry;

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

// The text as a list file of UTF-8 keeps it.
std::string in_list(const std::string& utf8) { return utf8; }

std::vector<Entry> list_in(const Dir& dir) {
    auto l = faults::parse_list(dir.read("telvix.dat"));
    return l ? *l : std::vector<Entry>{{"<not a whole list>", "", ""}};
}

// telvix with args in dir (its own working directory, by --dir).
Ran telvix(const Dir& dir, std::vector<std::string> args, const std::string& stdin_path = "/dev/null") {
    args.insert(args.begin(), {"--dir", dir.path});
    return e2e::run_plain(args, dir.path, {"HOME=" + dir.path}, stdin_path);
}

// The count the summary gives on the line that ends with what.
int summary_count(const std::string& out, const std::string& what) {
    const size_t at = out.find(" " + what + "\n");
    if (at == std::string::npos) return -1;
    const size_t line = out.rfind('\n', at);
    return std::stoi(out.substr(line == std::string::npos ? 0 : line + 1, at));
}

bool same_entry(const Entry& a, const Entry& b) {
    return a.name == b.name && a.note == b.note && a.number == b.number;
}

::testing::AssertionResult holds(const std::vector<Entry>& list, const Entry& e) {
    for (const Entry& x : list)
        if (same_entry(x, e)) return ::testing::AssertionSuccess();
    std::string all;
    for (const Entry& x : list) all += "\n  " + x.name + " | " + x.note + " | " + x.number;
    return ::testing::AssertionFailure() << "no " << e.name << " | " << e.note << " | " << e.number << " in" << all;
}

const std::vector<Entry> THREE{{"Adams", "a", "1"}, {"Baker", "b", "2"}, {"Clark", "c", "3"}};

// A phone's export: vCard 3.0, folded lines, several numbers with their
// TYPE parameters, a photo in base64.
const char* const PHONE_VCF =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "PRODID:-//Phone Maker//Contacts 14.2//EN\r\n"
    "N:M\xC3\xBCller;J\xC3\xBCrgen;;;\r\n"
    "FN:J\xC3\xBCrgen M\xC3\xBCller\r\n"
    "ORG:Acme Werke GmbH;Einkauf\r\n"
    "item1.TEL;type=CELL;type=VOICE;type=pref:0170 123 45\r\n"
    " 67\r\n"
    "TEL;type=WORK;type=VOICE:(030) 555-0100\r\n"
    "TEL;type=HOME;type=FAX:030 555 0199\r\n"
    "item1.X-ABLabel:mobile\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQN\r\n"
    " DAsLDBkSEw8UHRofHh0aHBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL/2wBDAQkJCQwL\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "N:Lovelace;Ada;;;\r\n"
    "NOTE:Met at the Analytical Society\\, London\r\n"
    "TEL;type=CELL:07700 900123\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "FN:Only E-mail\r\n"
    "EMAIL;type=INTERNET:only@example.com\r\n"
    "END:VCARD\r\n";

TEST(ContactsE2E, APhonesVCardJoinsTheListAsASaveDoes) {
    Dir dir;
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(THREE));
    const std::string before = dir.read("telvix.dat");
    dir.write("phone.vcf", PHONE_VCF);
    const Ran r = telvix(dir, {"--import", dir.at("phone.vcf")});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(summary_count(r.out, "added"), 4) << r.out;
    EXPECT_EQ(summary_count(r.out, "without a number"), 1) << r.out;
    EXPECT_EQ(r.err, "");
    const std::vector<Entry> list = list_in(dir);
    ASSERT_EQ(list.size(), 7u);
    const std::string juergen = in_list("J\xC3\xBCrgen M\xC3\xBCller");
    EXPECT_TRUE(holds(list, {juergen, "mobile, Acme Werke GmbH", "0170 123 4567"}));
    EXPECT_TRUE(holds(list, {juergen, "work, Acme Werke GmbH", "(030) 555-0100"}));
    EXPECT_TRUE(holds(list, {juergen, "home fax, Acme Werke GmbH", "030 555 0199"}));
    // The note is cut to its field's 44 characters.
    EXPECT_TRUE(holds(list, {"Ada Lovelace", "mobile, Met at the Analytical Society, Londo", "07700 900123"}));
    EXPECT_EQ(summary_count(r.out, "cut to the field widths"), 1) << r.out;
    // Sorted by name as every save sorts, the old list kept as telvix.bak.
    EXPECT_EQ(list[0].name, "Ada Lovelace");
    EXPECT_EQ(list[1].name, "Adams");
    EXPECT_EQ(list[6].name.substr(0, 1), "J");
    EXPECT_EQ(dir.read("telvix.bak"), before);
    EXPECT_TRUE(contains(r.out, dir.path + "/telvix.dat holds 7 entries")) << r.out;

    // The same file again: everything is already there, nothing is written.
    const std::string after = dir.read("telvix.dat");
    const Ran again = telvix(dir, {"--import", dir.at("phone.vcf")});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(summary_count(again.out, "added"), 0) << again.out;
    EXPECT_EQ(summary_count(again.out, "already there (the same name and number)"), 4) << again.out;
    EXPECT_EQ(dir.read("telvix.dat"), after);
    EXPECT_EQ(dir.read("telvix.bak"), before);
}

TEST(ContactsE2E, OlderAndNewerCardsAndStandardInput) {
    // 2.1 from an older phone: quoted-printable with soft line breaks, in
    // UTF-8 and in ISO-8859-1; LF line ends.
    const std::string v21 =
        "BEGIN:VCARD\n"
        "VERSION:2.1\n"
        "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;Zo=C3=AB;;;\n"
        "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Zo=C3=AB M=C3=BCller Caf=C3=A9 =\n"
        "Ober\n"
        "TEL;CELL;PREF:555-0101\n"
        "TEL;WORK;VOICE:555-0102 x77\n"
        "END:VCARD\n"
        "BEGIN:VCARD\n"
        "VERSION:2.1\n"
        "FN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Ren=E9 Fran=E7ois\n"
        "TEL;HOME:555-0103\n"
        "END:VCARD\n";
    // 4.0: tel: URIs with extensions and quoted TYPE lists.
    const std::string v40 =
        "BEGIN:VCARD\r\n"
        "VERSION:4.0\r\n"
        "FN:Grace Hopper\r\n"
        "TEL;VALUE=uri;PREF=1;TYPE=\"voice,work\":tel:555-0104;ext=5555\r\n"
        "TEL;VALUE=uri;TYPE=cell:tel:1-800-FLOWERS\r\n"
        "END:VCARD\r\n";
    Dir dir;
    dir.write("old.vcf", v21);
    dir.write("new.vcf", v40);
    const Ran old = telvix(dir, {"--import", dir.at("old.vcf")});
    EXPECT_EQ(old.status, 0) << old.out << old.err;
    EXPECT_FALSE(dir.has("telvix.bak")) << "there was no list before the first import";
    const Ran fresh = telvix(dir, {"--import", "-"}, dir.at("new.vcf"));
    EXPECT_EQ(fresh.status, 0) << fresh.out << fresh.err;
    EXPECT_TRUE(contains(fresh.out, "standard input: 1 contacts (vCard)")) << fresh.out;
    const std::vector<Entry> list = list_in(dir);
    EXPECT_EQ(list.size(), 5u);
    const std::string zoe = in_list("Zo\xC3\xAB M\xC3\xBCller Caf\xC3\xA9 Ober");
    EXPECT_TRUE(holds(list, {zoe, "mobile", "555-0101"}));
    EXPECT_TRUE(holds(list, {zoe, "work", "555-0102~77"}));
    EXPECT_TRUE(holds(list, {in_list("Ren\xC3\xA9 Fran\xC3\xA7ois"), "home", "555-0103"}));
    EXPECT_TRUE(holds(list, {"Grace Hopper", "work", "555-0104~5555"}));
    EXPECT_TRUE(holds(list, {"Grace Hopper", "mobile", "1-800-3569377"}));
    EXPECT_TRUE(dir.has("telvix.bak"));
}

TEST(ContactsE2E, MailProgramsCsvExports) {
    // A mail service's export: its header row, "Phone N - Type/Value"
    // pairs, several numbers in one field, a quoted note over two lines.
    const std::string service =
        "Name,Given Name,Additional Name,Family Name,Yomi Name,Given Name Yomi,Additional Name Yomi,"
        "Family Name Yomi,Name Prefix,Name Suffix,Initials,Nickname,Short Name,Maiden Name,Birthday,"
        "Gender,Location,Billing Information,Directory Server,Mileage,Occupation,Hobby,Sensitivity,"
        "Priority,Subject,Notes,Language,Photo,Group Membership,E-mail 1 - Type,E-mail 1 - Value,"
        "Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,Phone 2 - Value,Organization 1 - Type,"
        "Organization 1 - Name,Organization 1 - Title\r\n"
        "Alan Turing,Alan,,Turing,,,,,,,,,,,,,,,,,,,,,,\"Bletchley,\r\nHut 8\",,,* myContacts,* Work,"
        "alan@example.com,Mobile,555-0201 ::: 555-0202,Work,555-0203,,,\r\n"
        ",Joan,,Clarke,,,,,,,,,,,,,,,,,,,,,,,,,* myContacts,,,Home,555-0204,,,,Foreign Office,\r\n";
    // A desktop mail program's export: fixed columns of numbers.
    const std::string desktop =
        "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Screen Name,"
        "Work Phone,Home Phone,Fax Number,Pager Number,Mobile Number,Home Address,Home Address 2,"
        "Home City,Home State,Home ZipCode,Home Country,Work Address,Work Address 2,Work City,"
        "Work State,Work ZipCode,Work Country,Job Title,Department,Organization,Web Page 1,"
        "Web Page 2,Birth Year,Birth Month,Birth Day,Custom 1,Custom 2,Custom 3,Custom 4,Notes,\n"
        "Tommy,Flowers,Tommy Flowers,,tommy@example.com,,,555-0301,,555-0302,,555-0303,"
        "\"12 Dollis Hill, London\",,,,,,,,,,,,Engineer,,Post Office Research,,,,,,,,,,,\n";
    Dir dir;
    dir.write("service.csv", service);
    dir.write("desktop.csv", desktop);
    const Ran a = telvix(dir, {"--import", dir.at("service.csv")});
    EXPECT_EQ(a.status, 0) << a.out << a.err;
    EXPECT_TRUE(contains(a.out, "2 contacts (CSV)")) << a.out;
    const Ran b = telvix(dir, {"--import", dir.at("desktop.csv")});
    EXPECT_EQ(b.status, 0) << b.out << b.err;
    const std::vector<Entry> list = list_in(dir);
    EXPECT_EQ(list.size(), 7u);
    EXPECT_TRUE(holds(list, {"Alan Turing", "mobile, Bletchley, Hut 8", "555-0201"}));
    EXPECT_TRUE(holds(list, {"Alan Turing", "mobile, Bletchley, Hut 8", "555-0202"}));
    EXPECT_TRUE(holds(list, {"Alan Turing", "work, Bletchley, Hut 8", "555-0203"}));
    EXPECT_TRUE(holds(list, {"Joan Clarke", "home, Foreign Office", "555-0204"}));
    EXPECT_TRUE(holds(list, {"Tommy Flowers", "work, Post Office Research", "555-0301"}));
    EXPECT_TRUE(holds(list, {"Tommy Flowers", "fax, Post Office Research", "555-0302"}));
    EXPECT_TRUE(holds(list, {"Tommy Flowers", "mobile, Post Office Research", "555-0303"}));
}

TEST(ContactsE2E, InternationalNumbersNeedAPrefixAndADryRunWritesNothing) {
    const std::string csv =
        "Name,Note,Number\r\n"
        "Berlin Office,,+49 30 1234567\r\n"
        "Local Shop,,555-0100\r\n"
        "New York,,+1 212 555 0100\r\n";
    // No directory of the program's yet: the user's data directory would
    // be made at the first import, but not by a dry run.
    Dir home;
    home.write("intl.csv", csv);
    const std::vector<std::string> env{"HOME=" + home.path};
    const Ran dry = e2e::run_plain({"--import", "intl.csv", "--dry-run"}, home.path, env);
    EXPECT_EQ(dry.status, 0) << dry.out << dry.err;
    EXPECT_EQ(summary_count(dry.out, "to be added"), 1) << dry.out;
    EXPECT_EQ(summary_count(dry.out, "international numbers left out: give --international-prefix"), 2) << dry.out;
    EXPECT_TRUE(contains(dry.err, "intl.csv:2: Berlin Office: +49 30 1234567: an international number")) << dry.err;
    EXPECT_TRUE(contains(dry.err, "intl.csv:4: New York:")) << dry.err;
    EXPECT_EQ(home.names(), (std::set<std::string>{"intl.csv"})) << "a dry run makes no directory";

    const Ran with = e2e::run_plain({"--import", "intl.csv", "--international-prefix", "00"}, home.path, env);
    EXPECT_EQ(with.status, 0) << with.out << with.err;
    EXPECT_EQ(summary_count(with.out, "added"), 3) << with.out;
    EXPECT_EQ(with.err, "");
    const std::string data = home.path + "/.local/share/telvix";
    struct stat st {};
    ASSERT_EQ(::stat(data.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const auto list = faults::parse_list(faults::slurp(data + "/telvix.dat"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(holds(*list, {"Berlin Office", "", "0049 30 1234567"}));
    EXPECT_TRUE(holds(*list, {"New York", "", "001 212 555 0100"}));
    EXPECT_EQ(home.names(), (std::set<std::string>{".local", "intl.csv"}));

    const Ran bad = e2e::run_plain({"--import", "intl.csv", "--international-prefix", "+"}, home.path, env);
    EXPECT_EQ(bad.status, 64);
    EXPECT_TRUE(contains(bad.err, "the international prefix must be digits")) << bad.err;
}

TEST(ContactsE2E, AFullListTakesWhatFitsAndSaysWhatIsLeftOut) {
    std::vector<Entry> many;
    for (int i = 1; i <= 298; ++i) many.push_back({"Entry " + std::to_string(1000 + i), "", std::to_string(i)});
    Dir dir;
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(many));
    std::string csv = "Name,Mobile Phone\n";
    for (int i = 1; i <= 5; ++i) csv += "New " + std::to_string(i) + ",555-010" + std::to_string(i) + "\n";
    csv += "Entry 1001,1\n";
    dir.write("more.csv", csv);
    const Ran r = telvix(dir, {"--import", dir.at("more.csv")});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(summary_count(r.out, "added"), 2) << r.out;
    EXPECT_EQ(summary_count(r.out, "already there (the same name and number)"), 1) << r.out;
    EXPECT_EQ(summary_count(r.out, "left out because the list holds 300"), 3) << r.out;
    const std::vector<Entry> list = list_in(dir);
    EXPECT_EQ(list.size(), 300u);
    EXPECT_TRUE(holds(list, {"New 1", "mobile", "555-0101"}));
    EXPECT_TRUE(holds(list, {"New 2", "mobile", "555-0102"}));

    // Nothing fits: nothing could be imported.
    dir.write("late.csv", "Name,Phone\nToo Late,555-0199\n");
    const std::string full = dir.read("telvix.dat");
    const Ran late = telvix(dir, {"--import", dir.at("late.csv")});
    EXPECT_EQ(late.status, 1) << late.out;
    EXPECT_EQ(dir.read("telvix.dat"), full);
}

// A list of code page 437 (the DOS program's) stays so while what is
// imported fits it, and becomes UTF-8 when a name does not, as a save of
// the program makes it; the summary says so.
TEST(ContactsE2E, ACodePage437ListStaysSoUntilANameNeedsUtf8) {
    Dir dir;
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), "M\x81ller\r\nm\r\n1\r\n");
    dir.write("fits.csv", "Name,Phone\nJ\xC3\xBCrgen,2\n");
    const Ran fits = telvix(dir, {"--import", dir.at("fits.csv")});
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_EQ(dir.read("telvix.dat"), "J\x81rgen\r\n\r\n2\r\nM\x81ller\r\nm\r\n1\r\n");
    EXPECT_FALSE(contains(fits.out, "UTF-8")) << fits.out;

    // Greek, Polish and Japanese names, one of them wider than its field.
    dir.write("world.vcf",
              "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xCE\x9D\xCE\xAF\xCE\xBA\xCE\xBF\xCF\x82\r\nTEL:3\r\nEND:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xC5\x81ukasz\r\nTEL:4\r\nEND:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + std::string(20 * 3, 'x') + "\r\nTEL:5\r\nEND:VCARD\r\n");
    std::string wide;
    for (int i = 0; i < 20; ++i) wide += "\xE6\x9D\xB1";
    std::string world = dir.read("world.vcf");
    world.replace(world.find(std::string(60, 'x')), 60, wide);
    dir.write("world.vcf", world);
    const Ran r = telvix(dir, {"--import", dir.at("world.vcf")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "telvix.dat is now written in UTF-8")) << r.out;
    EXPECT_EQ(summary_count(r.out, "cut to the field widths"), 1) << r.out;
    const std::vector<Entry> list = list_in(dir);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_TRUE(holds(list, {"M\xC3\xBCller", "m", "1"})) << "the old entries are UTF-8 now too";
    EXPECT_TRUE(holds(list, {"J\xC3\xBCrgen", "", "2"}));
    EXPECT_TRUE(holds(list, {"\xCE\x9D\xCE\xAF\xCE\xBA\xCE\xBF\xCF\x82", "", "3"}));
    EXPECT_TRUE(holds(list, {"\xC5\x81ukasz", "", "4"}));
    EXPECT_TRUE(holds(list, {wide.substr(0, 18 * 3), "", "5"})) << "18 wide characters fill the 36 cells";
}

// The program open on the list while an import runs: the import merges with
// the entry the program saved before it, and the program's next save keeps
// what was imported.
TEST(ContactsE2E, ASecondInstanceSavingMeanwhileKeepsEveryChange) {
    Dir dir;
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(THREE));
    e2e::Options o;
    o.cwd = dir.path;
    o.env = {{"TELVIX_COM1", dir.at("no-such-device")}};
    e2e::Session s(e2e::binary("telvix"), o);
    ASSERT_TRUE(s.wait_text(22, " Total entries: 3 ")) << s.dump();
    const auto add = [&](const std::string& name) -> ::testing::AssertionResult {
        if (auto r = faults::pick_menu_item(s, 2); !r) return r;
        if (auto r = s.wait_text(17, "Name:", 4); !r) return r;
        if (auto r = faults::type_into(s, 17, 9, name); !r) return r;
        s.type(e2e::keys::F1);
        return ::testing::AssertionSuccess();
    };
    ASSERT_TRUE(add("Dunn"));
    ASSERT_TRUE(s.wait_text(22, " Total entries: 4 ")) << s.dump();

    dir.write("phone.vcf", PHONE_VCF);
    const Ran r = telvix(dir, {"--import", dir.at("phone.vcf")});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(list_in(dir).size(), 8u);
    EXPECT_TRUE(holds(list_in(dir), {"Dunn", "", ""}));

    ASSERT_TRUE(add("Evans"));
    ASSERT_TRUE(s.wait_text(22, " Total entries: 9 ")) << s.dump();
    const std::vector<Entry> list = list_in(dir);
    EXPECT_EQ(list.size(), 9u);
    EXPECT_TRUE(holds(list, {"Dunn", "", ""}));
    EXPECT_TRUE(holds(list, {"Evans", "", ""}));
    EXPECT_TRUE(holds(list, {"Ada Lovelace", "mobile, Met at the Analytical Society, Londo", "07700 900123"}));
    EXPECT_TRUE(e2e::esc_ends(s));
}

// Imports cut short by SIGKILL at any moment: the list is always the whole
// old one or the whole new one, the backup a whole list, and the next
// import that goes through leaves no work file behind.
TEST(ContactsE2E, AKillDuringAnImportLeavesTheOldOrTheNewList) {
    std::vector<Entry> start;
    for (int i = 1; i <= 100; ++i) start.push_back({"Old " + std::to_string(1000 + i), "o", std::to_string(i)});
    std::string csv = "Name,Mobile Phone,Work Phone\r\n";
    for (int i = 1; i <= 100; ++i)
        csv += "New " + std::to_string(1000 + i) + ",555-01" + std::to_string(i % 10) + ",555-02" + std::to_string(i) + "\r\n";
    // The list the import makes when nothing cuts it short.
    Dir whole;
    faults::lay_out(whole, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(start));
    whole.write("new.csv", csv);
    ASSERT_EQ(telvix(whole, {"--import", whole.at("new.csv")}).status, 0);
    const std::string merged = whole.read("telvix.dat");
    ASSERT_EQ(faults::parse_list(merged)->size(), 300u);

    Dir dir;
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(start));
    const std::string before = dir.read("telvix.dat");
    dir.write("new.csv", csv);
    std::mt19937 rng(20261225);
    // The program starts, reads and saves in some tens of milliseconds: the
    // kills fall before, in and after the save.
    std::uniform_int_distribution<int> delay_us(0, 60000);
    int kept_old = 0, took_new = 0;
    for (int t = 0; t < 20; ++t) {
        SCOPED_TRACE("try " + std::to_string(t));
        dir.write("telvix.dat", before);
        vt::Child import(e2e::binary("telvix"), {"--dir", dir.path, "--import", dir.at("new.csv")});
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
        import.stop(SIGKILL);
        const std::string after = dir.read("telvix.dat");
        ASSERT_TRUE(after == before || after == merged) << "a list of " << after.size() << " bytes";
        ++(after == before ? kept_old : took_new);
        if (dir.has("telvix.bak")) {
            EXPECT_TRUE(faults::parse_list(dir.read("telvix.bak")).has_value()) << "a broken backup";
        }
    }
    std::cout << "[ imports  ] " << took_new << " went through, " << kept_old << " kept the old list\n";
    dir.write("telvix.dat", before);
    const Ran r = telvix(dir, {"--import", dir.at("new.csv")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("telvix.dat"), merged);
    for (const std::string& n : dir.names()) EXPECT_EQ(n.find(".new"), std::string::npos) << "left behind: " << n;
}

// Files that cannot be imported: nothing is written, the reason is said,
// status 1.
TEST(ContactsE2E, BadAndHostileFilesWriteNothingAndSayWhy) {
    Dir dir;
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(THREE));
    const std::string before = dir.read("telvix.dat");
    const std::set<std::string> files_before = dir.names();
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string("\0\0\0\rIHDR\0\0\0\x10", 12);
    std::string nul_card = "BEGIN:VCARD\nVERSION:3.0\nFN:A\nTEL:1\nEND:VCARD\n";
    nul_card += std::string(3, '\0');
    const Case cases[] = {
        {"empty.vcf", "", "an empty file"},
        {"picture.csv", png, "not a text file: line 2 holds the byte 0x1A"},
        {"nul.vcf", nul_card, "line 6 holds the byte 0x00"},
        {"letter.txt", "Dear Ada,\nthank you.\n", "not vCard, and not CSV"},
        {"mail.csv", "Name,E-mail\nAda,ada@example.com\n", "names a column of phone numbers"},
        {"broken.vcf", "BEGIN:VCARD\nVERSION:3.0\nFN:A\nno colon here\nEND:VCARD\nBEGIN:VCARD\nFN:B\n",
         "no card that can be read"},
        {"numbers.csv", "Name,Phone\nStar,*86\nHash,#31#\n", "numbers.csv: no entry imported"},
        {"escape.csv", "Name,Phone\n\x1b]0;owned\x07,555\n", "holds the byte 0x1B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write(c.name, c.bytes);
        const Ran r = telvix(dir, {"--import", dir.at(c.name)});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_TRUE(contains(r.err, c.says) || contains(r.out, c.says)) << r.out << r.err;
        EXPECT_FALSE(contains(r.err + r.out, "\x1b")) << "nothing of the file's controls reaches the terminal";
        EXPECT_EQ(dir.read("telvix.dat"), before);
    }
    EXPECT_TRUE(contains(telvix(dir, {"--import", dir.at("numbers.csv")}).err, "numbers.csv:2: Star: *86: holds '*'"));

    // A file over the limit is refused by its size, before it is read.
    const std::string huge = dir.at("huge.vcf");
    ASSERT_EQ(::truncate((dir.write("huge.vcf", "BEGIN:VCARD\n"), huge.c_str()), 65 << 20), 0);
    Ran r = telvix(dir, {"--import", huge});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "larger than 64 MiB")) << r.err;
    // Standard input has no size to look at: it is read up to the limit.
    r = telvix(dir, {"--import", "-"}, huge);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "standard input: larger than 64 MiB")) << r.err;
    r = telvix(dir, {"--import", dir.at("no-such.vcf")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "no-such.vcf: No such file or directory")) << r.err;
    r = telvix(dir, {"--import", dir.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "a directory")) << r.err;

    EXPECT_EQ(dir.read("telvix.dat"), before);
    std::set<std::string> names = dir.names();
    for (const Case& c : cases) names.erase(c.name);
    names.erase("huge.vcf");
    EXPECT_EQ(names, files_before) << "no telvix.bak, no work file";

    // A list that is not a whole list is not saved over.
    dir.write("telvix.dat", "Adams\r\na\r\n");
    dir.write("good.csv", "Name,Phone\nGood,555\n");
    r = telvix(dir, {"--import", dir.at("good.csv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "not a whole number of entries; nothing imported")) << r.err;
    EXPECT_EQ(dir.read("telvix.dat"), "Adams\r\na\r\n");
}

// A backup that cannot be written costs the backup, never the import, and
// is said.
TEST(ContactsE2E, ABackupThatCannotBeWrittenIsSaidAndTheListSaved) {
    Dir dir;
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(THREE));
    ASSERT_EQ(::mkdir(dir.at("telvix.bak").c_str(), 0700), 0);
    dir.write("one.csv", "Name,Phone\nDunn,4\n");
    const Ran r = telvix(dir, {"--import", dir.at("one.csv")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "telvix: The list was saved, its backup not: ")) << r.err;
    EXPECT_EQ(list_in(dir).size(), 4u);
}

TEST(ContactsE2E, BrokenCardsAndRowsAreReportedByLineAndTheRestImported) {
    Dir dir;
    dir.write("mixed.vcf",
              "BEGIN:VCARD\nVERSION:3.0\nFN:Good\nTEL:555-0001\nEND:VCARD\n"                 // 1
              "BEGIN:VCARD\nVERSION:2.1\nFN;ENCODING=QUOTED-PRINTABLE:Bad=G1\nTEL:2\nEND:VCARD\n"   // 6
              "BEGIN:VCARD\nVERSION:3.0\nFN:\xC2\x9B" "31mRed\nTEL:555-0003 #\nEND:VCARD\n"          // 11
              "BEGIN:VCARD\nVERSION:3.0\nFN:Cut Short\nTEL:555-0004\n");                         // 16
    const Ran r = telvix(dir, {"--import", dir.at("mixed.vcf")});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(summary_count(r.out, "added"), 1) << r.out;
    EXPECT_TRUE(contains(r.err, "mixed.vcf:6: a card that cannot be read (line 8: broken quoted-printable")) << r.err;
    // A control character of the name is a blank, in the list and in what is said.
    EXPECT_TRUE(contains(r.err, "mixed.vcf:11: 31mRed: 555-0003 #: holds '#'")) << r.err;
    EXPECT_FALSE(contains(r.err, "\xC2\x9B")) << r.err;
    EXPECT_TRUE(contains(r.err, "mixed.vcf:16: a card that the file ends inside")) << r.err;
    EXPECT_EQ(list_in(dir), (std::vector<Entry>{{"Good", "", "555-0001"}}));
}

TEST(ContactsE2E, ExportThenImportAddsNothing) {
    Dir dir;
    const std::vector<Entry> list{
        {"Smith, John \"Jack\"", "work; the office, 3rd floor", "(030) 1234-5678"},
        {"Ada Lovelace", "", "555-0100~12"},
        {in_list("Zo\xC3\xAB M\xC3\xBCller"), in_list("Caf\xC3\xA9"), "0049 30 1234567"},
        {"Example entry - F1 to edit it       ", "ENTER dials                                 ", "555-0100"},
    };
    faults::lay_out(dir, faults::settings("1", "2400", "TYPE", "T"), faults::list_text(list));
    const std::string before = dir.read("telvix.dat");
    for (const char* file : {"out.vcf", "out.CSV"}) {
        SCOPED_TRACE(file);
        const Ran ex = telvix(dir, {"--export", dir.at(file)});
        EXPECT_EQ(ex.status, 0) << ex.err;
        EXPECT_TRUE(contains(ex.out, "4 entries written to")) << ex.out;
        const Ran im = telvix(dir, {"--import", dir.at(file)});
        EXPECT_EQ(im.status, 0) << im.out << im.err;
        EXPECT_EQ(summary_count(im.out, "added"), 0) << im.out;
        EXPECT_EQ(summary_count(im.out, "already there (the same name and number)"), 4) << im.out;
        EXPECT_EQ(im.err, "");
        EXPECT_EQ(dir.read("telvix.dat"), before);
        EXPECT_FALSE(dir.has("telvix.bak"));
    }
    const std::string csv = dir.read("out.CSV");
    EXPECT_EQ(csv.substr(0, csv.find("\r\n", 18) + 2),
              "Name,Note,Number\r\n\"Smith, John \"\"Jack\"\"\",\"work; the office, 3rd floor\",(030) 1234-5678\r\n");
    EXPECT_TRUE(contains(csv, "\r\nZo\xC3\xAB M\xC3\xBCller,Caf\xC3\xA9,0049 30 1234567\r\n")) << "UTF-8";
    EXPECT_TRUE(contains(dir.read("out.vcf"), "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Smith\\, John \"Jack\"\r\n"));

    const Ran wrong = telvix(dir, {"--export", dir.at("out.txt")});
    EXPECT_EQ(wrong.status, 64);
    EXPECT_TRUE(contains(wrong.err, "must end in .vcf or .csv")) << wrong.err;
}

}  // namespace
