// What `cmake --install` puts in place for hpglview: the program finds its
// installed app-defaults file, the man page renders without warnings and
// describes every option --help lists (and no other), and the desktop
// entry is valid and opens HP-GL files.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>

#include "run.h"
#include "xenv.h"

namespace {

// Installs the build tree once, into a prefix of the test's own.
const std::string &prefix()
{
    static const std::string p = [] {
        const std::string dir = xenv::temp_dir() + "/installed";
        const Outcome r = run_program({"cmake", "--install", HPGL_BUILD_DIR, "--prefix", dir});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return dir;
    }();
    return p;
}

// The options an option list names: in every line that begins with
// `indent` spaces and a dash, each word at the start of the line or after
// ", " that begins with - or --, such as "-bg" and "-background" of
// "-bg COLOUR, -background COLOUR".
std::set<std::string> options_in(const std::string &text, std::size_t indent)
{
    std::set<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() <= indent + 1 || line.find_first_not_of(' ') != indent || line[indent] != '-')
            continue;
        // The entry's parts between ", ": each that begins with a dash
        // begins with an option.
        for (std::size_t at = indent; at != std::string::npos; ) {
            if (line[at] == '-' && at + 1 < line.size() && line[at + 1] != ' ')
                found.insert(line.substr(at, line.find_first_of(" ,", at) - at));
            const std::size_t next = line.find(", ", at);
            at = next == std::string::npos ? next : next + 2;
        }
    }
    return found;
}

TEST(Installed, ManPageRendersWithoutWarnings)
{
    const std::string page = prefix() + "/share/man/man1/hpglview.1";
    const Outcome r = run_program({"man", "--warnings", "-l", page});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("HPGLVIEW(1)"), std::string::npos);
    for (const char *section : {"SYNOPSIS", "OPTIONS", "X TOOLKIT OPTIONS", "AUTHOR DATA", "COLOUR FILE", "HELP FILES",
                                "RESOURCES", "EXIT STATUS", "EXAMPLES"})
        EXPECT_NE(r.out.find(std::string("\n") + section + "\n"), std::string::npos) << section;
}

TEST(Installed, HelpAndManPageListTheSameOptions)
{
    const Outcome help = run_program({prefix() + "/bin/hpglview", "--help"});
    ASSERT_EQ(help.status, 0);
    // --help: "  --size WxH   size of ..." lines.
    const std::set<std::string> in_help = options_in(help.out, 2);
    Outcome man = run_program({"env", "MANWIDTH=100", "man", "-l", prefix() + "/share/man/man1/hpglview.1"});
    ASSERT_EQ(man.status, 0);
    // The man page's entries of OPTIONS and X TOOLKIT OPTIONS: "       --size WxH".
    const std::string sections = man.out.substr(man.out.find("\nOPTIONS\n"),
                                                man.out.find("\nTHE WINDOW\n") - man.out.find("\nOPTIONS\n"));
    const std::set<std::string> in_man = options_in(sections, 7);
    EXPECT_GE(in_help.size(), 20u);
    for (const std::string &o : in_help)
        EXPECT_TRUE(in_man.count(o)) << o << " is in --help but not in the man page";
    for (const std::string &o : in_man)
        EXPECT_TRUE(in_help.count(o) || o == "--") << o << " is in the man page but not in --help";
    EXPECT_TRUE(in_help.count("-geometry") && in_help.count("--print") && in_help.count("-h"));
}

TEST(Installed, DesktopEntryIsValidAndOpensHpglFiles)
{
    const std::string entry = prefix() + "/share/applications/hpglview.desktop";
    const Outcome r = run_program({"desktop-file-validate", entry});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out + r.err, "");
    const std::string text = slurp(entry);
    EXPECT_NE(text.find("\nMimeType=application/vnd.hp-hpgl;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nExec=hpglview -- %F\n"), std::string::npos) << text;
}

TEST(Installed, TheProgramReadsItsInstalledAppDefaults)
{
    const std::string file = prefix() + "/share/X11/app-defaults/Hpglview";
    const std::string defaults = slurp(file);
    ASSERT_NE(defaults.find("*plotSize: 800x520\n"), std::string::npos);
    // The installed file, changed, changes the program's default size.
    std::string changed = defaults;
    changed.replace(changed.find("*plotSize: 800x520"), 18, "*plotSize: 123x77");
    std::ofstream(file, std::ios::trunc) << changed;
    const std::string plot = xenv::write_file("installed-ad.hpgl", "IN;\nSP1;\nPA0,0;\nPD33000,21450;\n");
    const std::string png = xenv::temp_dir() + "/installed-ad.png";
    const Outcome r = run_program({"env", "-u", "XFILESEARCHPATH", prefix() + "/bin/hpglview", "--snapshot", png, plot});
    std::ofstream(file, std::ios::trunc) << defaults;
    ASSERT_EQ(r.status, 0) << r.err;
    const Image img = read_png(png);
    EXPECT_EQ(img.width, 123);
    EXPECT_EQ(img.height, 77);
}

}  // namespace
