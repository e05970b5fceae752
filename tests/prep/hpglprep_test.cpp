// The hpglprep program: its exit status and messages, the output written
// whole or not at all, standard input, the report and the colour file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_limit.h"
#include "scratch_files.h"

namespace {

std::string dir()
{
    return scratch_dir();
}

struct Result {
    int status = -1;
    std::string out, err;
};

// Runs the shell command line with the program's path first; standard
// input from `input` (a file) unless the line sets its own.
Result run(const std::string &args, const std::string &input = "/dev/null")
{
    static int n = 0;
    const std::string out = dir() + "/stdout" + std::to_string(++n), err = dir() + "/stderr" + std::to_string(n);
    const std::string line =
        std::string("'") + HPGLPREP + "' " + args + " <'" + input + "' >'" + out + "' 2>'" + err + "'";
    Result r;
    r.status = run_shell(line);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

int lines(const std::string &s)
{
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

const std::string kPlot = "IN;SP1;PU0,0;PD1000,0,1000,500;FT22;RA10,10;";

TEST(Hpglprep, BadUsageIsStatusTwoWithOneLine)
{
    const std::string plot = write_file("plot.hpgl", kPlot);
    for (const std::string &args : std::vector<std::string>{
             "--bogus", "--size 0x5 " + plot, "--size 800", "--tolerance 0 " + plot, "--text words " + plot,
             "--page 0 " + plot, "-o", plot + " " + plot, "--report=yes " + plot}) {
        SCOPED_TRACE(args);
        const Result r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(lines(r.err), 1) << r.err;
        EXPECT_EQ(r.err.rfind("hpglprep: ", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(Hpglprep, UnreadableOrUndrawableIsStatusOne)
{
    const std::string empty = write_file("nothing.hpgl", "IN;SP1;PU5,5;");
    for (const std::string &args : {dir() + "/missing.hpgl", empty, dir()}) {
        SCOPED_TRACE(args);
        const Result r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(lines(r.err), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// A picture given by mistake is named as no plot, and nothing is written.
TEST(Hpglprep, NoPlotIsStatusOneAndWritesNothing)
{
    const std::string picture = write_file("picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR PD1,1;", 23));
    const std::string out = dir() + "/picture.hpgl";
    Result r = run("-o '" + out + "' '" + picture + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hpglprep: " + picture + " is not a plot but a PNG image\n");
    EXPECT_FALSE(exists(out));
    r = run("'" + picture + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
}

TEST(Hpglprep, OutputWholeOrNotAtAll)
{
    const std::string plot = write_file("plot.hpgl", kPlot), empty = write_file("nothing.hpgl", "IN;");
    const std::string out = dir() + "/out.hpgl";
    Result r = run("-o '" + out + "' '" + plot + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string whole = slurp(out);
    EXPECT_EQ(whole.rfind("IN;\nSC", 0), 0u);
    EXPECT_EQ(whole, run("'" + plot + "'").out) << "-o writes what standard output gets";

    // A failed run leaves an earlier output as it was, and no other file.
    r = run("-o '" + out + "' '" + empty + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(slurp(out), whole);
    const std::string fresh = dir() + "/never.hpgl";
    r = run("-o '" + fresh + "' '" + empty + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(exists(fresh));
    r = run("-o '" + dir() + "/no/such/dir/out.hpgl' '" + plot + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines(r.err), 1) << r.err;
}

// -o onto something that is not a plain file: a pipe stays a pipe and gets
// the plot, a link stays a link and its file gets the plot, keeping its mode.
TEST(Hpglprep, OutputOntoAPipeOrALinkKeepsIt)
{
    const std::string plot = write_file("plot.hpgl", kPlot);
    const std::string expected = run("'" + plot + "'").out;
    ASSERT_FALSE(expected.empty());

    // The reading end is open before the program starts, so its writing
    // open does not wait; the plot is far smaller than the pipe's buffer.
    const std::string fifo = dir() + "/out.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const Result r = run("-o '" + fifo + "' '" + plot + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    std::string got(expected.size() + 1, '\0');
    const ssize_t n = ::read(reader, got.data(), got.size());
    ::close(reader);
    got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    EXPECT_EQ(got, expected);
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    const std::string target = write_file("target.hpgl", "old"), link = dir() + "/link.hpgl";
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(run("-o '" + link + "' '" + plot + "'").status, 0);
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(slurp(target), expected);
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(Hpglprep, StandardInputFromAFileOrAPipe)
{
    const std::string plot = write_file("plot.hpgl", kPlot);
    const std::string want = run("'" + plot + "'").out;
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(run("", plot).out, want);
    EXPECT_EQ(run("-", plot).out, want);
    const std::string out = dir() + "/piped";
    const std::string line = "cat '" + plot + "' | '" + HPGLPREP + "' - >'" + out + "' 2>/dev/null";
    EXPECT_EQ(run_shell(line), 0);
    EXPECT_EQ(slurp(out), want);
}

TEST(Hpglprep, SummaryOrFullReport)
{
    const std::string plot = write_file("plot.hpgl", kPlot + "PG;PD5,5;PD1;");
    Result r = run("'" + plot + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "hpglprep: " + plot +
                         ": page 1 of 2 written; --page N writes page N; not kept: fill types (filled solid) 1; 1 "
                         "malformed place\n");
    r = run("--report --page 2 '" + plot + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "page 2 of 2 written; --page N writes page N\nmalformed at byte 53: PD: an odd number of coordinates\n");
}

// On every page of every real plot, what the report says is not kept is
// only what draws nothing in the preparer's output by its nature, or a
// colour drawn in another: the other pages are written with --page, and
// nothing drawn is lost.
TEST(Hpglprep, ReportOnRealPlotsKeepsAllTheirDrawing)
{
#ifndef HPGL_CORPUS_DIR
    GTEST_SKIP() << "no plot corpus in this checkout";
#else
    const std::vector<std::string> no_drawing = {"characters of PCL text", "PCL raster images"};
    const std::vector<std::string> other_colour = {"colours the module's pens have only with a colour file, ",
                                                   "colours beyond the module's nine pens, ",
                                                   "white or nearly white pens drawn in a darker colour"};
    const std::vector<std::string> files = corpus_plots(HPGL_CORPUS_DIR);
    ASSERT_GT(files.size(), 20u) << "the plots in " << HPGL_CORPUS_DIR;
    const std::string out = dir() + "/corpus.hp";
    for (const std::string &f : files) {
        int pages = 1;
        for (int page = 1; page <= pages; ++page) {
            SCOPED_TRACE(f + ", page " + std::to_string(page));
            const Result r = run("--report --page " + std::to_string(page) + " -o '" + out + "' '" + f + "'");
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_FALSE(slurp(out).empty());
            std::istringstream report(r.err);
            std::string line;
            ASSERT_TRUE(std::getline(report, line));
            const std::string written = "page " + std::to_string(page) + " of ";
            ASSERT_EQ(line.rfind(written, 0), 0u) << line;
            pages = std::atoi(line.c_str() + written.size());
            while (std::getline(report, line)) {
                if (line.rfind("not kept: ", 0) != 0)
                    continue;
                const std::string kind = line.substr(10, line.rfind(": ") - 10);
                const bool recoloured = std::any_of(other_colour.begin(), other_colour.end(),
                                                    [&](const std::string &o) { return kind.rfind(o, 0) == 0; });
                EXPECT_TRUE(recoloured || std::find(no_drawing.begin(), no_drawing.end(), kind) != no_drawing.end())
                    << line;
            }
        }
    }
#endif
}

TEST(Hpglprep, ColourFileBesideThePlot)
{
    // Orange has no module pen of its own: it takes pen 7, which the file
    // colours; the pens not drawn with keep the module's own colours.
    const std::string plot = write_file("plot.hpgl", "IN;PC2,240,60,60;SP2;PD5,5;");
    const std::string colours = dir() + "/colours";
    const Result r = run("--colors '" + colours + "' '" + plot + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("SP7;"), std::string::npos) << r.out;
    EXPECT_EQ(slurp(colours), "1 red\n2 green\n3 blue\n4 cyan\n5 magenta\n6 yellow\n7 orange\n8 white\n");
}

TEST(Hpglprep, HelpAndVersion)
{
    Result r = run("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: hpglprep [options] [FILE|-]\n", 0), 0u);
    for (const char *option : {"-o OUT", "--size WxH", "--tolerance PX", "--text auto|labels|strokes", "--page N",
                               "--colors FILE", "--report", "--version"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    r = run("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("hpglprep ", 0), 0u);
    EXPECT_EQ(lines(r.out), 1);
}

}  // namespace
