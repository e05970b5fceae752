// The reader on every real plot file of the corpus: no read error, and the
// landmarks of each file (counts of commands, its first and last commands,
// label texts, decoded PE data, malformed places) as found by looking at
// its bytes.

#include <gtest/gtest.h>

#include <dirent.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "command_text.h"

namespace {

using preptest::Reading;

// A file that can't be opened fails the test and gives an empty Reading, so the caller goes on to
// its own checks, which may then fail as well.
Reading read_file(const std::string &name)
{
    const std::string path = std::string(HPGL_CORPUS_DIR) + "/" + name;
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        ADD_FAILURE() << "can't open " << path;
        return {};
    }
    Reading r = preptest::read_stream(f);
    std::fclose(f);
    return r;
}

// How often each command comes, keyed by its name, or by its rendered notation such as <B0> when
// it isn't an instruction. Later parts of a long list are skipped, so a PD handed on in three
// parts counts once.
std::map<std::string, int> counts(const Reading &r)
{
    std::map<std::string, int> n;
    for (const prep::Command &c : r.list)
        if (!c.continued)
            ++n[c.kind == prep::Command::Instruction ? std::string(c.name) : preptest::render(c)];
    return n;
}

// What one file must give. Only the commands named in `counts` are compared, and a count of 0 says
// the command must be absent, as LB in plotutils-graph-hpgl2.hpgl. An empty `first` or `last`
// matches whatever the file holds, so it checks nothing. `malformed` is the exact number of places
// reported, so 0 is a check too.
struct Landmarks {
    const char *file;
    std::map<std::string, int> counts;  // of these commands (events by their notation)
    const char *first;                  // the first commands
    const char *last;                   // the last commands
    std::vector<std::string> labels;    // LB texts that come in this order
    int malformed;
};

// Counts from the bytes (e.g. grep -o PD for a file without labels or PE);
// PE data and labels decoded by hand.
const Landmarks kFiles[] = {
    {"GL-C-F.plt", {{"PU", 167}, {"PD", 161}, {"IN", 2}}, "IN;PU;", "SP;IN;", {}, 0},
    {"Anca01.hpg", {{"PA", 7990}, {"PU", 5942}, {"PD", 2970}, {"CT", 1}}, "IN;PA;SP1;PU;CT1;", "", {}, 0},
    {"heart.hpgl", {{"PD", 587}, {"PU", 99}}, "IN;SP1;", "PU;", {}, 0},
    {"space-shuttle.hpgl",
     {{"PD", 4255}, {"PU", 227}, {"IP", 1}},
     "IN;SP1;SC0,2247,0,1800;IP3500,300;PU87,25;PD79,26;",
     "",
     {},
     0},
    {"tektronix.hpgl", {{"IP", 1}, {"SC", 1}}, "IN;IP2400,400;PU;SP1;SC0,1800000,0,1300000;", "SP0;PU0,0;IN;", {}, 0},
    {"inter.hp", {{"PU", 932}, {"PD", 923}, {"LT", 2}}, "IN;SP1;CA7;", "PG;SP;", {}, 0},
    {"acad.hp", {{"PA", 2321}, {"PU", 335}, {"PD", 333}}, "IN;SC;PU;PU;SP1;LT;VS36;", "SP;EC;PG1;EC1;", {}, 0},
    {"gnuplot-hpgl.plt",
     {{"LB", 18}, {"DI", 6}},
     "IN;SC0,10000,0,7500;SR0.2,0.4;DI0,1;DI1,0;",
     "LB\"Damped oscillation\";PU;SP0;",
     {"Damped oscillation"},
     0},
    {"R+S-analyzer.hpgl", {{"LB", 73}, {"DF", 1}}, "DF;SC0,639,0,479;SP1;PU;PA0,0;", "", {}, 0},
    {"HP8595E-FM.hpgl",
     {{"LB", 47}, {"OP", 1}},
     "OP;PU;SP1;LT;PU;PA0,11181;PD;",
     "",
     {"#RES BW 3.", "0\b/", " kHz", "VBW 3 kHz"},
     0},
    {"win_1.hp",
     {{"LB", 18}, {"IW", 21}},
     "IN;CA2;IP0,0,10300,7650;DI0,1;SP2;VS;SP2;PA;PU6545,6440;",
     "",
     {"Tab1 Diagramm 1", "Seite 1"},
     0},
    {"test1h.hpgl",
     {{"LB", 13}, {"CI", 6}, {"SM", 3}},
     "DF;IN;LT;PU1000,1000;",
     "SM\"%\";PR0,500,0,-1000;SM;",
     {"  --   0deg --", "  --  45deg --", " SLANT of 45deg", "LARGE size (w=8mm, h=10mm)"},
     1},
    {"test2h.hpgl", {{"LB", 17}, {"SC", 6}, {"XT", 18}}, "", "", {}, 0},
    {"test3h.hpgl",
     {{"UC", 1}},
     "SP6;DI0,1;SR0.7,1.9;SC0,800,0,576;PA;PU20,0;",
     "",
     {"DSA 602 DIGITIZING SIGNAL ANALYZER"},
     0},
    {"dt.plt",
     {{"LB", 4}, {"DT", 4}, {"CO", 1}},
     "<B-1>BP;IN;PS11176,8636;MC0;",
     "PU;SP0;PG;",
     {"Thu 01 May 2003 5:34 PM  R.C.Pasco", "Term WILL NOT print.", "Term WILL print.#",
      "This label is terminated by 0x03 here:"},
     0},
    {"cp.hp",
     {{"LB", 4}, {"BL", 1}, {"CP", 3}},
     "IN;IP380,430,15580,10430;SP1;",
     "PB;PD2000,5000;SP0;",
     {"ABOVE THE LINE", "BELOW THE LINE\r\n\r\nWITH A NEAT", "MARGIN", "EMBEDDED\r\nCARRIAGE-RETURN\r\nCHARACTERS"},
     0},
    {"lo.hp",
     {{"LB", 4}, {"LO", 4}},
     "IN;",
     "PD2000,1500;SP0;",
     {"LEFT OF POINT\r", "RIGHT OF POINT\r", "LEFT OF POINT", "RIGHT OF POINT"},
     0},
    {"lt.hp", {{"LT", 2}}, "IN;", "", {}, 0},
    {"pages.hp", {{"PG", 2}, {"EA", 3}}, "IP0,0,1000,1000;", "PU;SP0;", {"Page 1", "Page 2", "Page 3"}, 0},
    {"fwedges.plt", {{"EW", 4}, {"WG", 3}, {"RA", 1}, {"FT", 4}}, "IN;", "", {}, 0},
    {"plotutils-graph-hpgl1.hpgl",
     {{"LB", 14}, {"EA", 1}},
     "IN;IP0,0,8128,8128;SC0,10000,0,10000;SP1;",
     "SP0;",
     {"sin and cos"},
     0},
    {"plotutils-graph-hpgl2.hpgl", {{"PM", 710}, {"EP", 355}, {"LB", 0}}, "BP;IN;PS10668;", "PG0;", {}, 0},
    {"plotutils-graph-hpgl2-univers.hpgl",
     {{"LB", 14}},
     "BP;IN;",
     "",
     {"\xf6"
      "1.0",
      "\xf6"
      "0.5"},
     0},
    // PE: <= O@\xc0 (16+1*64+1*4096=4176: 2088) ... decoded byte by byte;
    // the last PE has no ';' of its own and takes the PUSP0 after it.
    {"test2a-Layout1.PLT",
     {{"PE", 2}},
     "<reset><B0>BP;IN;PS10496,7977;EC;RO90;IP0,0,1016,-1016;IR0,100;",
     "PE < =2102,2743 =2102,0 < =178,0 =178,2743 =2102,2743;PG;",
     {},
     2},
    // 7-bit: U@j = 22+1*32+11*1024 = 11318: 5659; UFi = 10486: 5243.
    {"XANADU-PLT-test2.plt", {{"PE", 4}, {"PC", 259}, {"NP", 1}}, "<B-1>BP;IN;RO;IP;IW;", "PU;SP;PG;", {}, 0},
    {"spectrum.plt",
     {{"<B0>", 5}, {"<A0>", 4}, {"<FF>", 1}, {"LB", 60}},
     "<B0>BP;IN;",
     "<A0><FF>",
     {"C16 H18 Cl N3 O3 S"},
     2},
    {"gnuplot-pcl5.plt",
     {{"PE", 67}, {"<reset>", 2}, {"<B0>", 2}, {"LB", 18}},
     "<reset><&l1O><\"\n\"><B0><B0>IN;NP8;SP1;",
     "<A1><&l0H><\"\n\"><A0><reset><\"\n\">",
     {"Damped oscillation"},
     0},
};

// Guards the table from the other side: a plot added to the directory without an entry fails here,
// while an entry whose file is gone fails when Landmarks tries to open it.
TEST(ReaderCorpus, EveryFileIsListed)
{
    std::vector<std::string> missing;
    DIR *dir = opendir(HPGL_CORPUS_DIR);
    // An assertion that ends the test, since readdir must not be given a null directory.
    ASSERT_NE(dir, nullptr);
    while (dirent *e = readdir(dir)) {
        const std::string name = e->d_name;
        // Names alone are compared, so anything else put in this directory, a subdirectory
        // included, needs an entry or an exception here.
        if (name == "." || name == ".." || name == "MANIFEST.md")
            continue;
        bool listed = false;
        for (const Landmarks &l : kFiles)
            listed = listed || name == l.file;
        if (!listed)
            missing.push_back(name);
    }
    closedir(dir);
    // The message is evaluated only when the check fails, so missing[0] isn't touched while the
    // list is empty.
    EXPECT_TRUE(missing.empty()) << missing.size() << " corpus files without landmarks, first " << missing[0];
}

TEST(ReaderCorpus, Landmarks)
{
    for (const Landmarks &l : kFiles) {
        SCOPED_TRACE(l.file);
        const Reading r = read_file(l.file);
        EXPECT_FALSE(r.failed);
        const std::map<std::string, int> n = counts(r);
        // A command that never came has no key in the map and is taken as 0, which is what lets an
        // expected count of 0 pass.
        for (const auto &[name, expected] : l.counts) {
            const auto it = n.find(name);
            EXPECT_EQ(it == n.end() ? 0 : it->second, expected) << name;
        }
        EXPECT_EQ(r.commands.substr(0, std::strlen(l.first)), l.first);
        const std::size_t tail = std::strlen(l.last);
        // The minimum keeps the unsigned subtraction from wrapping when the output is shorter than
        // `last`: with 3 characters read and 5 expected, the start is 0 and the whole output is
        // compared.
        EXPECT_EQ(r.commands.substr(r.commands.size() - std::min(tail, r.commands.size())), l.last);
        // `next` is the label being waited for and moves on only at an exact match, so other
        // labels may come between. For "Page 1", "Page 2", "Page 3" it ends at 3; if "Page 2" were
        // not found it would stay at 1, and the message would name that label. A text listed twice
        // would need two LB commands.
        std::size_t next = 0;
        for (const prep::Command &c : r.list)
            if (next < l.labels.size() && std::strcmp(c.name, "LB") == 0 && c.text == l.labels[next])
                ++next;
        EXPECT_EQ(next, l.labels.size()) << "label not found in order: "
                                         << (next < l.labels.size() ? l.labels[next] : "");
        EXPECT_EQ(static_cast<int>(r.malformed.size()), l.malformed);
    }
}

TEST(ReaderCorpus, DecodedPolylines)
{
    const Reading xanadu = read_file("XANADU-PLT-test2.plt");
    const Reading layout = read_file("test2a-Layout1.PLT");
    // Both files' PE commands go into one list in reading order. The XANADU file has four, at 0 to
    // 3, so the layout file's first is at 4; swapping the files in the loop would change what the
    // indexes below mean.
    std::vector<std::string> pe;
    for (const Reading *r : {&xanadu, &layout})
        for (const prep::Command &c : r->list)
            if (std::strcmp(c.name, "PE") == 0)
                pe.push_back(preptest::render(c));
    // Ends the test before the indexing below could run past the list.
    ASSERT_GE(pe.size(), 6u);
    EXPECT_EQ(pe[0], "PE < =5659,5243;");
    // :c = pen 2; MI` = 14+10*32+1*1024 = 1358: 679.
    EXPECT_EQ(pe[1].substr(0, 17), "PE :2 679,679 19,");
    EXPECT_EQ(pe[4], "PE < =2088,2315 =193,421;");
}

}  // namespace
