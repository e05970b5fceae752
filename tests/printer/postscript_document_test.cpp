// PostScript and EPS documents as printers and other documents take them:
// a PostScript job names its paper and page order and asks for its paper,
// so that it prints on that paper wherever the printer's default is
// another, and still prints on a printer without it; an EPS page's
// bounding box is the box of its ink, as ghostscript measures it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "run.h"

namespace {

const char kCross[] = "IN;\nSP1;\nPU3300,5362;\nPD29700,5362;\nSP3;\nPU8250,2000;\nPD8250,19000;\n";

struct Points {
    double x0 = -1, y0 = -1, x1 = -1, y1 = -1;
};

// The box of a "%%NAME: x0 y0 x1 y1" comment in the text.
Points box_comment(const std::string &text, const std::string &name)
{
    Points p;
    const std::size_t at = text.find("%%" + name + ": ");
    if (at != std::string::npos)
        std::sscanf(text.c_str() + at + name.size() + 4, "%lf %lf %lf %lf", &p.x0, &p.y0, &p.x1, &p.y1);
    return p;
}

// A page rendered by ghostscript at 72 dpi with the printer's paper given
// by -sPAPERSIZE, optionally fixed (a printer that has only that paper).
Image render_on(const std::string &ps, const std::string &paper, bool fixed)
{
    static int serial = 0;
    const std::string png = scratch_path("paper" + std::to_string(++serial) + ".png");
    std::vector<std::string> argv{
        "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72", "-sPAPERSIZE=" + paper};
    if (fixed)
        argv.push_back("-dFIXEDMEDIA");
    argv.push_back("-sOutputFile=" + png);
    argv.push_back(ps);
    const Outcome r = run_program(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return read_png(png);
}

struct Paper {
    const char *name;   // as --paper takes it
    const char *media;  // as the document names it
    const char *other;  // the printer's default paper in ghostscript's names
    int width, height;  // in points, rounded
};

const Paper kPapers[] = {
    {"a4", "A4", "letter", 595, 842},
    {"letter", "Letter", "a4", 612, 792},
    {"a3", "A3", "letter", 842, 1191},
    {"legal", "Legal", "a4", 612, 1008},
};

class PostScriptPaper : public ::testing::TestWithParam<Paper> {};

TEST_P(PostScriptPaper, IsNamedAndAskedFor)
{
    const Paper &paper = GetParam();
    const std::string plot = write_file("cross-" + std::string(paper.name) + ".hpgl", kCross);
    const std::string ps = scratch_path("paper-" + std::string(paper.name) + ".ps");
    const Outcome r = hpglview({"--size", "400x260", "--paper", paper.name, "--print", ps, plot, plot});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = slurp(ps);
    // In whole points, rounded, as printers' filters read it.
    EXPECT_NE(text.find("%%DocumentMedia: " + std::string(paper.media) + " " + std::to_string(paper.width) + " " +
                        std::to_string(paper.height) + " 0 () ()\n"),
              std::string::npos);
    EXPECT_NE(text.find("%%PageOrder: Ascend\n"), std::string::npos);
    EXPECT_NE(text.find("%%BeginFeature: *PageSize " + std::string(paper.media) + "\n"), std::string::npos);

    // A printer whose default is another paper prints on the job's, the
    // plot as far from the page's top as on a printer of that paper.
    const Image own = render_on(ps, paper.name, false), other = render_on(ps, paper.other, false);
    EXPECT_EQ(other.width, paper.width);
    EXPECT_EQ(other.height, paper.height);
    const Box at_home = any_ink_box(own), abroad = any_ink_box(other);
    ASSERT_FALSE(at_home.empty());
    EXPECT_EQ(abroad.x0, at_home.x0);
    EXPECT_EQ(abroad.y0, at_home.y0);
    EXPECT_EQ(abroad.y1, at_home.y1);

    // A printer that has only the other paper still prints the job, on
    // that paper.
    const Image fixed = render_on(ps, paper.other, true);
    EXPECT_GT(fixed.width, 0);
    EXPECT_NE(fixed.width, paper.width);
}

INSTANTIATE_TEST_SUITE_P(Papers, PostScriptPaper, ::testing::ValuesIn(kPapers),
                         [](const auto &info) { return std::string(info.param.media); });

// The box of an EPS page's ink as ghostscript's bbox device measures it.
Points measured_ink(const std::string &eps)
{
    const Outcome r = run_program({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", eps});
    EXPECT_EQ(r.status, 0) << r.err;
    return box_comment(r.err, "HiResBoundingBox");
}

struct EpsInk {
    const char *name;
    const char *plot;
    bool whole_window;  // nothing drawn, or ink across the window both ways
};

// The window is 400 x 260 pixels, 300 x 195 points.
const EpsInk kEpsInks[] = {
    {"Cross", kCross, false},
    {"Label", "IN;SP1;PU12000,9000;LBHello\n", false},
    {"DotAndLabel", "IN;SP3;PU2000,2000;PD2000,2000;PU20000,15000;LBx\n", false},
    {"LinesBeyondTheWindow", "IN;SP1;PU-9000,10000;PD60000,10000;PU15000,-9000;PD15000,40000;\n", true},
    {"Nothing", "IN;SP1;\n", true},
};

class EpsBoundingBox : public ::testing::TestWithParam<EpsInk> {};

TEST_P(EpsBoundingBox, IsTheInkClippedToTheWindow)
{
    const EpsInk &c = GetParam();
    const std::string plot = write_file(std::string("eps-ink-") + c.name + ".hpgl", c.plot);
    const std::string eps = scratch_path(std::string("eps-ink-") + c.name + ".eps");
    const Outcome r = hpglview({"--size", "400x260", "--print", eps, plot});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = slurp(eps);
    const Points hires = box_comment(text, "HiResBoundingBox"), box = box_comment(text, "BoundingBox");
    // The whole points around the exact box.
    EXPECT_EQ(box.x0, std::floor(hires.x0));
    EXPECT_EQ(box.y0, std::floor(hires.y0));
    EXPECT_EQ(box.x1, std::ceil(hires.x1));
    EXPECT_EQ(box.y1, std::ceil(hires.y1));
    EXPECT_GE(hires.x0, 0);
    EXPECT_GE(hires.y0, 0);
    EXPECT_LE(hires.x1, 300);
    EXPECT_LE(hires.y1, 195);
    if (c.whole_window) {
        EXPECT_EQ(hires.x0, 0);
        EXPECT_EQ(hires.y0, 0);
        EXPECT_EQ(hires.x1, 300);
        EXPECT_EQ(hires.y1, 195);
        return;
    }
    // Around the ink, within a point of it on every side (a pixel is
    // three quarters of a point; ghostscript counts every pixel a shape
    // touches, and caps give some slack).
    const Points ink = measured_ink(eps);
    ASSERT_GT(ink.x1, ink.x0);
    EXPECT_LE(hires.x0, ink.x0 + 0.1);
    EXPECT_LE(hires.y0, ink.y0 + 0.1);
    EXPECT_GE(hires.x1, ink.x1 - 0.1);
    EXPECT_GE(hires.y1, ink.y1 - 0.1);
    EXPECT_GT(hires.x0, ink.x0 - 1.0);
    EXPECT_GT(hires.y0, ink.y0 - 1.0);
    EXPECT_LT(hires.x1, ink.x1 + 1.0);
    EXPECT_LT(hires.y1, ink.y1 + 1.0);
}

INSTANTIATE_TEST_SUITE_P(Plots, EpsBoundingBox, ::testing::ValuesIn(kEpsInks),
                         [](const auto &info) { return std::string(info.param.name); });

// A soft hyphen prints as the screen shows it, a hyphen, in the standard
// fonts too, which have no glyph of that name: its ink is a hyphen's.
class PostScriptSoftHyphen : public ::testing::TestWithParam<const char *> {};

TEST_P(PostScriptSoftHyphen, InksAsAHyphen)
{
    const std::string format = GetParam();
    Points ink[2];
    const char *const labels[] = {"------", "\xad\xad\xad\xad\xad\xad"};
    for (int i = 0; i < 2; ++i) {
        const std::string name = "soft-hyphen-" + format + std::to_string(i);
        const std::string plot = write_file(name + ".hpgl", std::string("IN;SP1;PU2000,10000;LB") + labels[i] + "\n");
        const std::string page = scratch_path(name + "." + format);
        const Outcome r = hpglview({"--size", "400x260", "--print", page, plot});
        ASSERT_EQ(r.status, 0) << r.err;
        ink[i] = measured_ink(page);
    }
    ASSERT_GT(ink[0].x1, ink[0].x0);
    EXPECT_EQ(ink[1].x0, ink[0].x0);
    EXPECT_EQ(ink[1].y0, ink[0].y0);
    EXPECT_EQ(ink[1].x1, ink[0].x1);
    EXPECT_EQ(ink[1].y1, ink[0].y1);
}

INSTANTIATE_TEST_SUITE_P(Formats, PostScriptSoftHyphen, ::testing::Values("ps", "eps"));

}  // namespace
