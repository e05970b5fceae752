// hpglview --prepare: a plot the module alone shows blank (a control byte
// at its start) is prepared before the module reads it, as a plain file
// and as a help-file member, on the screen and on paper; the temporary
// files go at exit. Without --prepare such a plot is named, with the hint.

#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run_limit.h"
#include "xenv.h"

namespace fs = std::filesystem;

namespace {

// Stops the module at its first byte; the preparer skips it.
const std::string kPlot = std::string("\x03") + "IN;SP1;PU0,0;PD1000,0,1000,1000,0,1000,0,0;";

struct Ran {
    int status = -1;
    std::string err;
};

// hpglview with the arguments, its temporary files in `tmp`.
Ran hpglview(const std::string &args, const std::string &tmp)
{
    const std::string err = xenv::temp_dir() + "/hpglview.err";
    const std::string line = "TMPDIR='" + tmp + "' '" HPGLVIEW "' " + args + " 2>'" + err + "' >/dev/null";
    return {run_shell(line), slurp(err)};
}

// The pixels of a picture on each side of its diagonal from the lower left
// to the upper right corner, by colour: near black, cyan, or another
// colour (white paper not counted).
struct Inks {
    long black = 0, cyan = 0, other = 0;
};
struct Halves {
    Inks rising, falling;  // nearer the rising and the falling diagonal
};

Halves inks(const std::string &png)
{
    Halves h;
    cairo_surface_t *s = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(s);
        const int w = cairo_image_surface_get_width(s), ht = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char *data = cairo_image_surface_get_data(s);
        for (int y = 0; y < ht; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned px = *reinterpret_cast<const unsigned *>(data + y * stride + x * 4) & 0xffffff;
                if (px == 0xffffff)
                    continue;
                const int r = px >> 16, g = (px >> 8) & 255, b = px & 255;
                // The rising diagonal runs from (0, ht) to (w, 0) in image rows.
                const double rising = std::fabs(static_cast<double>(x) / w - (1 - static_cast<double>(y) / ht));
                const double falling = std::fabs(static_cast<double>(x) / w - static_cast<double>(y) / ht);
                Inks &i = rising < falling ? h.rising : h.falling;
                if (r < 80 && g < 80 && b < 80)
                    ++i.black;
                else if (r < 80 && g > 175 && b > 175)
                    ++i.cyan;
                else
                    ++i.other;
            }
    }
    cairo_surface_destroy(s);
    return h;
}

// Pixels of the picture that are not white.
long ink(const std::string &png)
{
    cairo_surface_t *s = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return -1;
    }
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char *data = cairo_image_surface_get_data(s);
    long n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned px = *reinterpret_cast<const unsigned *>(data + y * stride + x * 4);
            if ((px & 0xffffff) != 0xffffff)
                ++n;
        }
    cairo_surface_destroy(s);
    return n;
}

bool empty_dir(const std::string &d)
{
    return fs::is_empty(d);
}

TEST(HpglviewPrepare, BlankPlotNamedWithTheHint)
{
    // What the module alone draws (--raw). On the screen the first pass is
    // the first expose; printing alone, the printer pass.
    const std::string plot = xenv::write_file("blank.plt", kPlot);
    const std::string tmp = fresh_dir("tmp-hint");
    for (const char *job : {"--snapshot", "--print"}) {
        SCOPED_TRACE(job);
        const std::string out = xenv::temp_dir() + "/hint" + job + ".png";
        const Ran r = hpglview(std::string("--raw ") + job + " '" + out + "' '" + plot + "'", tmp);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "hpglview: blank.plt: nothing drawn; hpglview --prepare shows plots written for plotters\n");
        EXPECT_EQ(ink(out), 0);
    }
    // A plot that draws is not named.
    const std::string drawn = xenv::write_file("drawn.plt", kPlot.substr(1));
    const Ran r = hpglview("--snapshot '" + xenv::temp_dir() + "/drawn.png' '" + drawn + "'", tmp);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

TEST(HpglviewPrepare, PreparedFileAndMemberDrawn)
{
    const std::string plot = xenv::write_file("file.plt", kPlot);
    const std::string help = xenv::write_zip("help.zip", {{"member.plt", kPlot}});
    struct Case {
        const char *what;
        std::string args;
    } cases[] = {
        {"a plain file", "'" + plot + "'"},
        {"a help-file member", "--help-file '" + help + "' '!member.plt'"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const std::string tmp = fresh_dir(std::string("tmp-") + (k.args[0] == '\'' ? "file" : "member"));
        const std::string shot = tmp + "-shot.png";
        const Ran r = hpglview("--prepare --snapshot '" + shot + "' " + k.args, tmp);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_GT(ink(shot), 1000) << "the square, fitted to the window, is drawn";
        EXPECT_TRUE(empty_dir(tmp)) << "the temporary files are removed at exit";
    }
}

TEST(HpglviewPrepare, PrintedPrepared)
{
    const std::string plot = xenv::write_file("print.plt", kPlot);
    const std::string tmp = fresh_dir("tmp-print"), out = xenv::temp_dir() + "/printed.png";
    const Ran r = hpglview("--prepare --print '" + out + "' '" + plot + "'", tmp);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(ink(out), 1000);
    EXPECT_TRUE(empty_dir(tmp));
}

// Pens 7 and 8 are white in the module. Prepared, a plot's lines in those
// pens show, and with hpglprep's colour file in the plot's own colours:
// pen 7 cyan, pen 8 (the default palette's white) black.
TEST(HpglviewPrepare, EveryPenShows)
{
    const std::string plot = xenv::write_file("pens78.plt", "IN;SP7;PU0,0;PD1000,1000;SP8;PU0,1000;PD1000,0;");
    const std::string tmp = fresh_dir("tmp-pens");
    const std::string shot = xenv::temp_dir() + "/pens78.png";
    Ran r = hpglview("--prepare --snapshot '" + shot + "' '" + plot + "'", tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    const Halves shown = inks(shot);
    EXPECT_GT(shown.rising.black + shown.rising.cyan + shown.rising.other, 300) << "pen 7's line is drawn";
    EXPECT_GT(shown.falling.black + shown.falling.cyan + shown.falling.other, 300) << "pen 8's line is drawn";

    const std::string prepared = xenv::temp_dir() + "/pens78.hpgl", colours = xenv::temp_dir() + "/pens78.colours";
    const std::string prep_err = xenv::temp_dir() + "/hpglprep.err";
    const std::string line =
        "'" HPGLPREP "' --colors '" + colours + "' -o '" + prepared + "' '" + plot + "' 2>'" + prep_err + "'";
    ASSERT_EQ(run_shell(line), 0) << slurp(prep_err);
    const std::string coloured = xenv::temp_dir() + "/pens78-coloured.png";
    r = hpglview("--snapshot '" + coloured + "' '" + prepared + ";" + colours + "'", tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    const Halves in_colour = inks(coloured);
    EXPECT_GT(in_colour.rising.cyan, 300) << "pen 7 in its cyan";
    EXPECT_LT(in_colour.rising.black + in_colour.rising.other, in_colour.rising.cyan / 10);
    EXPECT_GT(in_colour.falling.black, 300) << "pen 8 black";
    EXPECT_LT(in_colour.falling.cyan + in_colour.falling.other, in_colour.falling.black / 10);
}

// Where each colour of a picture lies: the mean row of its pixels and
// how many there are, by 0xRRGGBB (white paper not counted).
struct Rows {
    double sum = 0;
    long count = 0;
    double mean() const { return count ? sum / count : -1; }
};
std::map<unsigned, Rows> colour_rows(const std::string &png)
{
    std::map<unsigned, Rows> rows;
    cairo_surface_t *s = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(s);
        const int w = cairo_image_surface_get_width(s), ht = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char *data = cairo_image_surface_get_data(s);
        for (int y = 0; y < ht; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned px = *reinterpret_cast<const unsigned *>(data + y * stride + x * 4) & 0xffffff;
                if (px != 0xffffff) {
                    rows[px].sum += y;
                    ++rows[px].count;
                }
            }
    }
    cairo_surface_destroy(s);
    return rows;
}

// Each colour, in order from the top of the picture down, has a line of
// its own: at least `pixels` of it, below the one before.
void expect_lines_in(const std::string &png, const std::vector<unsigned> &colours, long pixels)
{
    SCOPED_TRACE(png);
    const std::map<unsigned, Rows> rows = colour_rows(png);
    double above = -1;
    for (const unsigned c : colours) {
        const auto it = rows.find(c);
        ASSERT_NE(it, rows.end()) << std::hex << "no pixel of " << c;
        EXPECT_GE(it->second.count, pixels) << std::hex << c;
        EXPECT_GT(it->second.mean(), above) << std::hex << c;
        above = it->second.mean();
    }
}

// Prepared, a plot shows the colours its plotter inks, with no option: the
// default palette's pens 1 to 7 (black, red, green, yellow, blue, magenta,
// cyan), and a colour PC gives pen 1 after it drew in black, gold here,
// while what it drew before stays black; the printed page has the same
// colours. A colour file the author data names for the plot's own pens
// still wins.
TEST(HpglviewPrepare, ThePlotsOwnColoursOnScreenAndOnPaper)
{
    std::string body = "IN;";
    for (int pen = 1; pen <= 7; ++pen)
        body += "SP" + std::to_string(pen) + ";PU0," + std::to_string(8000 - pen * 1000) + ";PD10000," +
                std::to_string(8000 - pen * 1000) + ";";
    body += "PC1,240,143,97;SP1;PU0,0;PD10000,0;";
    const std::string plot = xenv::write_file("colours.plt", std::string("\x03") + body);
    const std::string tmp = fresh_dir("tmp-colours");
    const std::vector<unsigned> inked = {0x000000, 0xff0000, 0x00ff00, 0xffff00,
                                         0x0000ff, 0xff00ff, 0x00ffff, 0xf08f61};
    const std::string shot = xenv::temp_dir() + "/colours.png", paper = xenv::temp_dir() + "/colours-printed.png";
    Ran r = hpglview("--prepare --snapshot '" + shot + "' '" + plot + "'", tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_lines_in(shot, inked, 300);
    r = hpglview("--prepare --print '" + paper + "' '" + plot + "'", tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_lines_in(paper, inked, 300);
    EXPECT_TRUE(empty_dir(tmp)) << "the colour files go at exit too";

    // The author's colour file colours the plot's pens 1 and 2.
    const std::string own = xenv::write_file("own.colours", "1 blue\n2 gold\n");
    const std::string two =
        xenv::write_file("two-pens.plt", std::string("\x03") + "IN;SP1;PU0,1000;PD10000,1000;SP2;PU0,0;PD10000,0;");
    const std::string own_shot = xenv::temp_dir() + "/own-colours.png";
    r = hpglview("--prepare --snapshot '" + own_shot + "' '" + two + ";" + own + "'", tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_lines_in(own_shot, {0x0000ff, 0xf08f61}, 300);
    EXPECT_EQ(colour_rows(own_shot).count(0x000000), 0u) << "no black: pen 1 is the author's blue";
}

TEST(HpglviewPrepare, NothingToPrepareIsReported)
{
    const std::string plot = xenv::write_file("nothing.plt", "IN;SP1;");
    const std::string tmp = fresh_dir("tmp-nothing"), shot = xenv::temp_dir() + "/nothing.png";
    const Ran r = hpglview("--prepare --snapshot '" + shot + "' '" + plot + "'", tmp);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hpglview: " + plot + " holds nothing drawable\n");
    EXPECT_TRUE(empty_dir(tmp));
}

}  // namespace
