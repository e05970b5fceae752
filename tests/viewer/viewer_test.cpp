// hpglview end to end: run as a user runs it, on the test X server, and
// check the pictures and files it writes and what it says.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "run.h"
#include "xenv.h"

namespace {

// These are ink_class() values: red is bit 4, green 2 and blue 1, and black has no channel on.
constexpr int kRed = 4, kGreen = 2, kBlue = 1, kBlack = 0;

// A red horizontal line and a blue vertical one, in the default plot
// window of 33000 by 21450 plotter units.
const char kCross[] = "IN;\nLT;\nSP1;\nPU3300,5362;\nPD29700,5362;\nSP3;\nPU8250,2000;\nPD8250,19000;\n";

std::string path_in_temp(const std::string &name)
{
    return xenv::temp_dir() + "/" + name;
}

std::string example(const std::string &name)
{
    return std::string(HPGL_EXAMPLES_DIR) + "/" + name;
}

// The options and plots in args follow --snapshot. A failed run is recorded with EXPECT, because
// ASSERT cannot leave a function that returns a value; the caller then gets whatever read_png()
// makes of the file, so callers check the size.
Image snapshot_of(const std::vector<std::string> &args, const std::string &name)
{
    const std::string png = path_in_temp(name);
    std::vector<std::string> all{"--snapshot", png};
    all.insert(all.end(), args.begin(), args.end());
    const Outcome r = hpglview(all);
    EXPECT_EQ(r.status, 0) << r.err;
    return read_png(png);
}

// The share of a's ink pixels that b shows in the same ink class within
// `radius` pixels, with b shifted by (dx, dy).
double matched(const Image &a, const Image &b, int dx, int dy, int radius)
{
    int ink = 0, found = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const int c = ink_class(a.at(x, y));
            if (c == kPaper)
                continue;
            ++ink;
            bool hit = false;
            // Looks at (2 * radius + 1) squared places, 9 for radius 1 and just the shifted pixel
            // for radius 0, and stops at the first of the same class. Places outside b are no
            // match.
            for (int v = -radius; v <= radius && !hit; ++v) {
                for (int u = -radius; u <= radius && !hit; ++u) {
                    const int bx = x + dx + u, by = y + dy + v;
                    hit = bx >= 0 && by >= 0 && bx < b.width && by < b.height && ink_class(b.at(bx, by)) == c;
                }
            }
            found += hit;
        }
    }
    // A picture without ink scores 0, not 1, so a blank one cannot pass for a perfect match.
    return ink ? static_cast<double>(found) / ink : 0.0;
}

// Where b shows the picture a shows: the shift, near the one the two
// inked areas suggest, at which most of a's ink finds its like.
std::pair<int, int> align(const Image &a, const Image &b)
{
    const Box ba = any_ink_box(a), bb = any_ink_box(b);
    // The top left corners of the inked areas give the first guess. Antialiasing can add or drop a
    // faint edge and move a corner, so the 49 shifts within 3 pixels of it are all tried.
    int best_dx = bb.x0 - ba.x0, best_dy = bb.y0 - ba.y0;
    // Below any possible share, so the first shift is taken even if nothing matches. Of equal
    // shares the first one found wins.
    double best = -1;
    const int cx = best_dx, cy = best_dy;
    for (int dy = cy - 3; dy <= cy + 3; ++dy) {
        for (int dx = cx - 3; dx <= cx + 3; ++dx) {
            const double m = matched(a, b, dx, dy, 0);
            if (m > best) {
                best = m;
                best_dx = dx;
                best_dy = dy;
            }
        }
    }
    return {best_dx, best_dy};
}

// The part of the page image that holds the plot, at the shift align()
// found: the same size as the screen picture.
Image crop(const Image &page, int dx, int dy, int width, int height)
{
    Image out;
    out.width = width;
    out.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int px = x + dx, py = y + dy;
            // Parts beyond the page are filled with white, so the result has the full width *
            // height pixels that at() relies on.
            out.pixels.push_back(px >= 0 && py >= 0 && px < page.width && py < page.height ? page.at(px, py)
                                                                                           : Rgb{255, 255, 255});
        }
    return out;
}

TEST(Snapshot, PenColoursWhereThePlotDrawsWhiteElsewhere)
{
    const std::string plot = xenv::write_file("cross.hpgl", kCross);
    const Image img = snapshot_of({"--size", "400x260", plot}, "cross.png");
    // The sizes must hold before the positions mean anything, so they end the test when wrong.
    ASSERT_EQ(img.width, 400);
    ASSERT_EQ(img.height, 260);

    const Box red = ink_box(img, kRed), blue = ink_box(img, kBlue);
    // The horizontal line at 5362 of 21450 units up, from 10% to 90%
    // across; the vertical one at 25% across, from 2000 to 19000 units up.
    EXPECT_EQ(red.y0, red.y1);
    // Plotter units count upwards and image rows downwards, hence the subtraction. In whole
    // numbers 260 * 5362 / 21450 is 64, so the line is expected at row 196, give or take one.
    EXPECT_NEAR(red.y0, 260 - 260 * 5362 / 21450, 1);
    EXPECT_NEAR(red.x0, 40, 1);
    EXPECT_NEAR(red.x1, 360, 1);
    EXPECT_EQ(blue.x0, blue.x1);
    EXPECT_NEAR(blue.x0, 100, 1);
    // The upper end is at 260 - 230 = row 30 and the lower end at 260 - 24 = row 236.
    EXPECT_NEAR(blue.y0, 260 - 260 * 19000 / 21450, 1);
    EXPECT_NEAR(blue.y1, 260 - 260 * 2000 / 21450, 1);

    int white = 0;
    for (const Rgb &p : img.pixels)
        white += p == Rgb{255, 255, 255};
    // White is compared exactly here, while ink_class() also takes nearly white pixels for paper.
    // A faint pixel or one of another colour is therefore in none of the three counts and breaks
    // the sum.
    EXPECT_EQ(white + red.count + blue.count, 400 * 260) << "only the two lines are drawn";
    // Columns 40 to 360 are 321 pixels. One may be missing at each end, and the pixel where the
    // lines cross shows only one of the colours, which leaves 318. In the same way the 207 rows of
    // the blue line leave 204.
    EXPECT_GE(red.count, 318);
    EXPECT_GE(blue.count, 204);
}

TEST(Snapshot, SeveralWindowsStackInOrder)
{
    const std::string a = xenv::write_file("a.hpgl", "IN;\nSP1;\nPA0,10000;\nPD33000,10000;\n");
    const std::string b = xenv::write_file("b.hpgl", "IN;\nSP2;\nPA0,10000;\nPD33000,10000;\n");
    const Image img = snapshot_of({"--size", "300x200", a, b}, "two.png");
    ASSERT_EQ(img.width, 300);
    // Two windows of 200 rows, one above the other: the first plot fills rows 0 to 199 and the
    // second rows 200 to 399.
    ASSERT_EQ(img.height, 400);
    const Box red = ink_box(img, kRed), green = ink_box(img, kGreen);
    EXPECT_LT(red.y1, 200);
    EXPECT_GE(green.y0, 200);
    EXPECT_EQ(green.y0 - 200, red.y0) << "the same line in the same place of each window";
}

TEST(Snapshot, WindowsBelowTheViewAreScrolledInAndCaptured)
{
    // Four windows of 400 rows do not fit on the test server's 1024.
    std::vector<std::string> args{"--size", "300x400"};
    // Neighbouring windows use different pens, so a window captured twice or in the wrong place
    // shows the wrong colour. The fourth uses pen 1 again.
    const int pens[] = {1, 2, 3, 1};
    for (int i = 0; i < 4; ++i)
        args.push_back(xenv::write_file("tall" + std::to_string(i) + ".hpgl",
                                        "IN;\nSP" + std::to_string(pens[i]) + ";\nPU0,10000;\nPD33000,10000;\n"));
    const Image img = snapshot_of(args, "tall.png");
    ASSERT_EQ(img.height, 1600);
    // Indexed by pen number; pens start at 1 here, so entry 0 is only a filler.
    const int ink_of_pen[] = {0, kRed, kGreen, kBlue};
    int row_in_first = -1;
    for (int i = 0; i < 4; ++i) {
        Image part;
        part.width = img.width;
        part.height = 400;
        // Cuts out the 400 rows of window i. At 300 pixels a row, window 1 is pixels 120000 up to
        // 240000.
        part.pixels.assign(img.pixels.begin() + i * 400 * img.width, img.pixels.begin() + (i + 1) * 400 * img.width);
        const Box line = ink_box(part, ink_of_pen[pens[i]]);
        ASSERT_FALSE(line.empty()) << "window " << i + 1;
        // No ink but this window's own line lies in its part, so nothing of a neighbour has got
        // in.
        EXPECT_EQ(line.count, any_ink_box(part).count) << "window " << i + 1;
        EXPECT_EQ(line.y0, line.y1);
        if (i == 0)
            row_in_first = line.y0;
        EXPECT_EQ(line.y0, row_in_first) << "window " << i + 1;
    }
}

TEST(Snapshot, WithoutDisplayRunsOnItsOwnServer)
{
    const std::string plot = xenv::write_file("cross2.hpgl", kCross);
    const std::string png = path_in_temp("headless.png");
    // The last argument takes DISPLAY away, yet the run must succeed and give the same picture as
    // one with a display.
    const Outcome r = hpglview({"--size", "400x260", "--snapshot", png, plot}, true);
    ASSERT_EQ(r.status, 0) << r.err;
    const Image img = read_png(png);
    ASSERT_EQ(img.width, 400);
    EXPECT_EQ(ink_box(img, kRed).y0, ink_box(img, kRed).y1);
    EXPECT_NEAR(ink_box(img, kBlue).x0, 100, 1);
}

TEST(Interactive, WithoutDisplaySaysItNeedsOne)
{
    const std::string plot = xenv::write_file("cross3.hpgl", kCross);
    // With neither --print nor --snapshot the window itself is wanted, and that cannot be had
    // without a display. It must end with a single line of explanation.
    const Outcome r = hpglview({plot}, true);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(count_lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("needs an X display"), std::string::npos) << r.err;
}

struct PrintCase {
    const char *name;
    const char *paper;
    int dpi;
    // A4 is 210 mm wide, which at 96 pixels per inch is 793.7 and becomes 794; letter is 8.5
    // inches, exactly 816.
    int page_width, page_height;  // pixels at that resolution, as pdftoppm rounds them up
};

class PrintPdf : public ::testing::TestWithParam<PrintCase> {};

// Measures the two lines on the screen and on the page and compares lengths and distances, not
// positions, so the result does not depend on where the page places the plot.
TEST_P(PrintPdf, ShowsThePlotAsTheScreenDoes)
{
    const PrintCase &c = GetParam();
    const std::string plot = xenv::write_file("cross4.hpgl", kCross);
    const Image screen = snapshot_of({"--size", "400x260", plot}, "cross4.png");
    // The case's name is part of the file name, so the cases do not write over each other's PDF.
    const std::string pdf = path_in_temp(std::string("cross4-") + c.name + ".pdf");
    const Outcome r =
        hpglview({"--size", "400x260", "--paper", c.paper, "--dpi", std::to_string(c.dpi), "--print", pdf, plot});
    ASSERT_EQ(r.status, 0) << r.err;
    const Image page = rasterise_pdf(pdf, 1, c.dpi);
    ASSERT_EQ(page.width, c.page_width);
    ASSERT_EQ(page.height, c.page_height);

    const Box red = ink_box(page, kRed), blue = ink_box(page, kBlue);
    const Box sred = ink_box(screen, kRed), sblue = ink_box(screen, kBlue);
    ASSERT_FALSE(red.empty());
    ASSERT_FALSE(blue.empty());
    // The window is printed at 96 pixels per inch, whatever the
    // resolution: at 192 a pixel of the window is two of the page.
    const int k = c.dpi / 96;
    EXPECT_EQ(red.x1 - red.x0 + 1, k * (sred.x1 - sred.x0 + 1));
    EXPECT_EQ(red.y1 - red.y0 + 1, k) << "a one-pixel line";
    EXPECT_EQ(blue.x1 - blue.x0 + 1, k) << "a one-pixel line";
    EXPECT_EQ(blue.y1 - blue.y0 + 1, k * (sblue.y1 - sblue.y0 + 1));
    // The offsets between the two lines scale by the same factor. For lines that start at columns
    // 40 and 100, the 60 pixels between them become 120 at 192.
    EXPECT_EQ(blue.x0 - red.x0, k * (sblue.x0 - sred.x0));
    EXPECT_EQ(red.y0 - blue.y0, k * (sred.y0 - sblue.y0));
    // Inside the half-inch margins.
    const Box all = any_ink_box(page);
    // Half an inch in page pixels: 48 at 96 and 96 at 192.
    const int margin = c.dpi / 2;
    EXPECT_GE(all.x0, margin);
    EXPECT_GE(all.y0, margin);
    EXPECT_LE(all.x1, c.page_width - margin);
    // The whole page carries no ink beyond the two lines, such as a frame or a caption.
    EXPECT_EQ(all.count, red.count + blue.count);
}

INSTANTIATE_TEST_SUITE_P(Papers, PrintPdf,
                         ::testing::Values(PrintCase{"a4_96", "a4", 96, 794, 1123},
                                           PrintCase{"letter_96", "letter", 96, 816, 1056},
                                           PrintCase{"a3_96", "a3", 96, 1123, 1588},
                                           PrintCase{"legal_96", "legal", 96, 816, 1344},
                                           PrintCase{"a4_192", "a4", 192, 1588, 2246}),
                         [](const ::testing::TestParamInfo<PrintCase> &info) { return std::string(info.param.name); });

TEST(Print, LargePlotIsScaledDownToThePrintableArea)
{
    // The pen goes round the edge of the default plot window, so the red box found on the page is
    // the outline of the whole plot.
    const std::string plot = xenv::write_file("wide.hpgl", "IN;\nSP1;\nPA0,0;\nPD33000,0,33000,21450,0,21450,0,0;\n");
    const std::string png = path_in_temp("wide.png");
    // At 96 pixels per inch this window is 31.25 inches wide, while letter paper has 7.5 inches
    // between half-inch margins. It must shrink to 720 pixels, a factor of 0.24, and its height to
    // 468.
    const Outcome r = hpglview({"--size", "3000x1950", "--paper", "letter", "--print", png, plot});
    ASSERT_EQ(r.status, 0) << r.err;
    const Image page = read_png(png);
    ASSERT_EQ(page.width, 816);  // letter at 96 pixels per inch
    ASSERT_EQ(page.height, 1056);
    const Box red = ink_box(page, kRed);
    ASSERT_FALSE(red.empty());
    // The margin is 48 pixels; one pixel of blur is allowed on either side.
    EXPECT_GE(red.x0, 47);
    EXPECT_LE(red.x1, 816 - 47);
    // 816 less both margins is 720, with 4 pixels allowed for rounding and antialiasing.
    EXPECT_GE(red.x1 - red.x0, 816 - 96 - 4) << "the frame fills the printable width";
    const double aspect = static_cast<double>(red.y1 - red.y0) / (red.x1 - red.x0);
    // Height and width must shrink by the same factor, so the ratio stays at 0.65.
    EXPECT_NEAR(aspect, 1950.0 / 3000.0, 0.01);
}

TEST(Print, OnePagePerWindow)
{
    const std::string a = xenv::write_file("p1.hpgl", "IN;\nSP1;\nPA0,10000;\nPD33000,10000;\n");
    const std::string b = xenv::write_file("p2.hpgl", "IN;\nSP3;\nPA0,10000;\nPD33000,10000;\n");
    const std::string pdf = path_in_temp("two.pdf");
    const Outcome r = hpglview({"--size", "300x200", "--print", pdf, a, b});
    ASSERT_EQ(r.status, 0) << r.err;
    const Image p1 = rasterise_pdf(pdf, 1, 96), p2 = rasterise_pdf(pdf, 2, 96);
    // Each window draws with its own pen, so the colour alone shows which plot is on a page. The
    // checks for the other colour rule out both plots landing on one page.
    EXPECT_FALSE(ink_box(p1, kRed).empty());
    EXPECT_TRUE(ink_box(p1, kBlue).empty());
    EXPECT_FALSE(ink_box(p2, kBlue).empty());
    EXPECT_TRUE(ink_box(p2, kRed).empty());
    // rasterise_pdf() gives an empty image for a page it cannot produce, which is how the end of
    // the document is recognised.
    EXPECT_TRUE(rasterise_pdf(pdf, 3, 96).pixels.empty()) << "no third page";
}

TEST(Print, PenColoursComeFromTheScreensColormapOnAnEightBitDisplay)
{
    const char *display8 = std::getenv("HPGL_TEST_DISPLAY8");
    // The second display's name comes from the environment. Without it the test fails rather than
    // passing unseen.
    ASSERT_TRUE(display8 && *display8) << "run the tests through tests/with-xvfb.sh";
    const std::string plot = xenv::write_file("cross8.hpgl", kCross);
    const std::string png = path_in_temp("cross8.png");
    const std::string snap = path_in_temp("cross8-screen.png");
    // One run both prints and takes the snapshot, so the two files come from the same drawing and
    // must pass the same checks.
    const Outcome r = hpglview({"--size", "400x260", "--print", png, "--snapshot", snap, plot}, false, display8);
    ASSERT_EQ(r.status, 0) << r.err;
    // Pixels there are colormap cells, not colours.
    for (const std::string &file : {png, snap}) {
        const Image img = read_png(file);
        const Box red = ink_box(img, kRed), blue = ink_box(img, kBlue);
        EXPECT_EQ(red.y0, red.y1) << file;
        // The bounds are inclusive, so the 321 pixels of the line differ by 320 from end to end;
        // one pixel is allowed for.
        EXPECT_GE(red.x1 - red.x0, 319) << file;
        EXPECT_EQ(blue.x0, blue.x1) << file;
        EXPECT_EQ(red.count + blue.count, any_ink_box(img).count) << file;
    }
}

TEST(Print, SvgHoldsTheStrokes)
{
    // The first line runs across at half the height with pen 1; the second runs down the middle
    // with pen 2 and line type 2. Each pen makes one stroke, told apart by its colour.
    const std::string plot = xenv::write_file("svg.hpgl", "IN;\nSP1;\nPU0,10725;\nPD33000,10725;\nSP2;\nLT2;\n"
                                                          "PU16500,0;\nPD16500,21450;\nLT;\n");
    const std::string svg = path_in_temp("plot.svg");
    const Outcome r = hpglview({"--size", "400x260", "--print", svg, plot});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = slurp(svg);
    // Each stroke is a path whose class gives its style; here each has one
    // segment.
    struct Stroke {
        std::string style;
        double x1, y1, x2, y2;
    };
    std::vector<Stroke> strokes;
    for (std::size_t at = text.find("<path class=\""); at != std::string::npos;
         at = text.find("<path class=\"", at + 1)) {
        // 13 is the length of the text searched for, up to and including the opening quote of the
        // class name.
        const std::size_t class_start = at + 13;
        const std::size_t style_end = text.find('"', class_start);
        // The name is looked up as a rule, ".name{", and the text up to the closing brace is the
        // stroke's style. Searching the whole file makes the place of the style block unimportant.
        const std::size_t rule = text.find("." + text.substr(class_start, style_end - class_start) + "{");
        ASSERT_NE(rule, std::string::npos) << "the class of " << text.substr(at, 80) << " is defined";
        const std::string style = text.substr(rule, text.find('}', rule) - rule);
        if (style.find("stroke:rgb(") == std::string::npos)
            continue;  // glyph outlines are filled, not stroked
        const std::size_t d = text.find(" d=\"", style_end);
        Stroke st{style, 0, 0, 0, 0};
        // 4 skips the space, the d, the equals sign and the quote. All four numbers must be read,
        // so a path that does not begin with a move and a line fails here.
        ASSERT_EQ(std::sscanf(text.c_str() + d + 4, "M %lf %lf L %lf %lf", &st.x1, &st.y1, &st.x2, &st.y2), 4)
            << text.substr(d, 80);
        strokes.push_back(st);
    }
    // Ends the test unless both strokes are there, since the references below would otherwise
    // point outside the vector.
    ASSERT_EQ(strokes.size(), 2u) << text.substr(0, 2000);
    const Stroke &red = strokes[0], &green = strokes[1];
    EXPECT_NE(red.style.find("stroke:rgb(100%,0%,0%)"), std::string::npos) << red.style;
    // Both lines reach past the window (x = 400 and y = 260 are outside
    // it) and are cut at its last pixels: the solid one between the first
    // and last pixel centres, with square caps covering those pixels, the
    // dashed one with its half pixel at each end in the path.
    EXPECT_EQ(red.y1, red.y2) << "horizontal";
    EXPECT_NEAR(red.x2 - red.x1, 399, 0.01) << "from the first pixel's centre to the last one's";
    EXPECT_NE(red.style.find("stroke-linecap:square"), std::string::npos) << red.style;
    // The solid line must not be dashed, which shows that LT2 affected only the stroke drawn after
    // it.
    EXPECT_EQ(red.style.find("dasharray"), std::string::npos) << red.style;
    EXPECT_NE(green.style.find("stroke:rgb(0%,100%,0%)"), std::string::npos) << green.style;
    EXPECT_EQ(green.x1, green.x2) << "vertical";
    EXPECT_NEAR(std::abs(green.y2 - green.y1), 260, 0.01) << "the height of the window";
    EXPECT_NE(green.style.find("stroke-dasharray:8,8"), std::string::npos) << green.style;
}

TEST(Print, PostScriptRendersWithGhostscript)
{
    const std::string plot = xenv::write_file("ps.hpgl", kCross);
    const std::string ps = path_in_temp("plot.ps");
    const Outcome r = hpglview({"--size", "400x260", "--print", ps, plot});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string png = path_in_temp("ps.png");
    // run_program() uses no shell, so the file names need no quoting. -dNOPAUSE and -dBATCH make
    // gs finish without waiting for a key or for further commands.
    const Outcome gs = run_program(
        {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r96", "-sOutputFile=" + png, ps});
    EXPECT_EQ(gs.status, 0) << gs.err;
    // gs can end with status 0 and still have complained, so its error output must be empty too.
    EXPECT_EQ(gs.err, "");
    const Image page = read_png(png);
    EXPECT_FALSE(ink_box(page, kRed).empty());
    EXPECT_FALSE(ink_box(page, kBlue).empty());
}

TEST(HelpFile, BaggagePlotIsReadFromTheZip)
{
    const std::string zip = xenv::write_zip("help.zip", {{"plots/cross.hpgl", kCross}});
    // A leading "!" names a member of the help file instead of a file on disk.
    const Image img = snapshot_of({"--size", "400x260", "--help-file", zip, "!plots/cross.hpgl"}, "bag.png");
    EXPECT_NEAR(ink_box(img, kBlue).x0, 100, 1);
    EXPECT_NEAR(ink_box(img, kRed).x0, 40, 1);
}

TEST(HelpFile, MissingBaggageFileIsReportedBeforeAnythingIsDrawn)
{
    const std::string zip = xenv::write_zip("help2.zip", {{"cross.hpgl", kCross}});
    const std::string png = path_in_temp("nobag.png");
    const Outcome r = hpglview({"--size", "200x130", "--help-file", zip, "--snapshot", png, "!nothere.hpgl"});
    // Status 1 is for a plot that cannot be opened; wrong use of the command line gives 2, as the
    // Usage tests check.
    EXPECT_EQ(r.status, 1);
    // The plot is named as it was given, with the "!", and the member as it is looked up, without
    // it.
    EXPECT_EQ(r.err, "hpglview: cannot open plot !nothere.hpgl: the help file has no member nothere.hpgl\n");
    EXPECT_FALSE(exists(png));
}

TEST(Plot, MissingFileIsReportedBeforeAnythingIsDrawn)
{
    const std::string missing = path_in_temp("no-such-plot.hpgl");
    const std::string plot = xenv::write_file("after.hpgl", kCross);
    const std::string png = path_in_temp("missing.png");
    // The missing plot comes first and a good one follows, so this also shows that the good one
    // alone does not produce a snapshot.
    const Outcome r = hpglview({"--size", "400x260", "--snapshot", png, missing, plot});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hpglview: cannot open plot " + missing + ": No such file or directory\n");
    EXPECT_FALSE(exists(png));
}

// The drawing library learns from the server that the font is missing
// and says so to the module without an X error; the plot, undrawn, is no
// snapshot.
TEST(Plot, MissingLabelFontIsTheModulesMessageWithoutAnXError)
{
    const std::string plot = xenv::write_file("font.hpgl", kCross);
    const std::string png = path_in_temp("font.png");
    // Semicolons divide a plot's fields: the file, the colour file, left empty here, and the label
    // font.
    const Outcome r = hpglview({"--size", "200x130", "--snapshot", png, plot + ";;-nobody-nofont-medium-r-*"});
    EXPECT_EQ(r.status, 1) << r.err;
    // Searched for rather than compared whole, so other lines may stand beside it. The module's
    // message names the plot by its file name without the directory.
    EXPECT_NE(r.err.find("hpglview: font.hpgl: Could not load font -nobody-nofont-medium-r-*\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("hpglview: X error:"), std::string::npos) << r.err;
    EXPECT_FALSE(exists(png));
}

TEST(Install, InstalledViewerFindsItsModuleAndExamples)
{
    const std::string prefix = path_in_temp("prefix");
    // Installs from the finished build tree into a prefix under the temporary directory, so the
    // system is not touched.
    const Outcome install = run_program({"cmake", "--install", HPGL_BUILD_DIR, "--prefix", prefix});
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    const std::string examples = prefix + "/share/hpgl/examples";
    const std::string pdf = path_in_temp("installed.pdf");
    // Uses run_program() because hpglview() would start the build tree's program. No --module is
    // given, so the installed viewer has to find its module by itself.
    const Outcome r = run_program({prefix + "/bin/hpglview", "--help-file", examples + "/examples.zip", "--print", pdf,
                                   examples + "/chart.hpgl", "!tour.hpgl"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Page 1 is the plot read from disk and page 2 the one from the zip, in the order of the
    // arguments.
    EXPECT_FALSE(any_ink_box(rasterise_pdf(pdf, 1, 96)).empty());
    EXPECT_FALSE(ink_box(rasterise_pdf(pdf, 2, 96), kRed).empty()) << "the help file's plot";
}

// One wrong command line. what becomes the test's name, args may hold the @ words that the test
// replaces, and says is a piece of text the error line must contain.
struct BadUse {
    const char *what;
    std::vector<std::string> args;
    const char *says;
};

class Usage : public ::testing::TestWithParam<BadUse> {};

TEST_P(Usage, OneLineAndStatusTwo)
{
    const BadUse &c = GetParam();
    std::vector<std::string> args;
    // The @ words stand for files made when the test runs, so the table below needs no temporary
    // paths. Any other argument is passed on as it is.
    for (const std::string &a : c.args) {
        if (a == "@plot")
            args.push_back(xenv::write_file("usage.hpgl", kCross));
        else if (a == "@corrupt")
            args.push_back(xenv::write_file("corrupt.zip", "PK\3\4 this is no zip archive"));
        else if (a == "@text")
            args.push_back(xenv::write_file("notamodule.so", "not a shared library\n"));
        else if (a == "@out")
            args.push_back(path_in_temp("usage-out.pdf"));
        else
            args.push_back(a);
    }
    const Outcome r = hpglview(args);
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(count_lines(r.err), 1) << c.what << ": " << r.err;
    // rfind() from position 0 can match only at the very start, so this checks that the line
    // begins with the program's name.
    EXPECT_EQ(r.err.rfind("hpglview: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
    // The cases share this output name, so a file written by one would also show up in those after
    // it.
    EXPECT_FALSE(exists(path_in_temp("usage-out.pdf"))) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    BadUsage, Usage,
    ::testing::Values(
        // Without a plot the window opens with File > Open; a print or a
        // snapshot of nothing is bad usage.
        BadUse{"no plot to print", {"--print", "@out"}, "no plot"},
        BadUse{"no plot to capture", {"--snapshot", "out.png"}, "no plot"},
        BadUse{"unknown option", {"--colour", "x", "@plot"}, "unknown option --colour"},
        BadUse{"option without value", {"@plot", "--size"}, "--size needs a value"},
        BadUse{"size without x", {"--size", "800", "@plot"}, "--size"},
        BadUse{"zero size", {"--size", "0x520", "@plot"}, "--size"},
        BadUse{"print format", {"--print", "out.txt", "@plot"}, ".pdf, .ps, .eps, .svg or .png"},
        BadUse{"paper", {"--paper", "b5", "--print", "@out", "@plot"}, "a4, letter, a3 or legal"},
        BadUse{"dpi", {"--dpi", "0", "--print", "@out", "@plot"}, "--dpi"},
        BadUse{"snapshot format", {"--snapshot", "out.jpg", "@plot"}, ".png"},
        BadUse{"missing help file",
               {"--help-file", "/nonexistent/help.zip", "--print", "@out", "@plot"},
               "/nonexistent/help.zip"},
        BadUse{"corrupt help file", {"--help-file", "@corrupt", "--print", "@out", "@plot"}, "corrupt.zip"},
        BadUse{"missing module",
               {"--module", "/nonexistent/hpgl.so", "--print", "@out", "@plot"},
               "cannot load the plot module"},
        BadUse{"not a module", {"--module", "@text", "--print", "@out", "@plot"}, "cannot load the plot module"},
        // An empty value (a script's empty variable) is no request to open
        // the window.
        BadUse{"empty print", {"--print", "", "@plot"}, "--print wants a file, or - for standard output"},
        BadUse{"empty print after equals", {"--print=", "@plot"}, "--print wants a file, or - for standard output"},
        BadUse{"empty help file", {"--help-file=", "@plot"}, "--help-file wants the path of a help file"}),
    [](const ::testing::TestParamInfo<BadUse> &info) {
        // Turns the description into a name gtest accepts: "no plot to print" becomes
        // no_plot_to_print. A description may therefore hold only letters, digits and spaces, and
        // must be unique.
        std::string n = info.param.what;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

// Every example, printed and shown: the printed page, rasterised at the
// printer's resolution, holds the screen's picture, pixel for pixel up to
// antialiasing and the outline font's glyphs.
struct Example {
    // The name labels the test and its output files. An author_data entry is a plot, with a colour
    // file after a semicolon if it has one; a leading "!" takes the plot from the help file.
    const char *name;
    std::vector<std::string> author_data;
};

class Examples : public ::testing::TestWithParam<Example> {};

TEST_P(Examples, PrintedPdfMatchesTheScreen)
{
    const Example &e = GetParam();
    std::vector<std::string> args{"--size", "640x416", "--help-file", HPGL_EXAMPLE_HELPFILE};
    for (const std::string &a : e.author_data)
        args.push_back(a[0] == '!' ? a : example(a));
    // Colour files and plots are named relative to the examples.
    for (std::string &a : args)
        if (const std::size_t semi = a.find(';'); semi != std::string::npos)
            a = a.substr(0, semi + 1) + example(a.substr(semi + 1));
    const Image screen = snapshot_of(args, std::string(e.name) + ".png");
    const std::string pdf = path_in_temp(std::string(e.name) + ".pdf");
    // The same arguments are used for both runs, so size, plot and colours agree and only the kind
    // of output differs.
    std::vector<std::string> print{"--print", pdf};
    print.insert(print.end(), args.begin(), args.end());
    const Outcome r = hpglview(print);
    ASSERT_EQ(r.status, 0) << r.err;
    const Image page = rasterise_pdf(pdf, 1, 96);
    ASSERT_FALSE(page.pixels.empty());
    ASSERT_EQ(screen.width, 640);

    // The place of the plot on the page is found from the pictures, not computed from paper size
    // and margins. After the crop both pictures have the same size and need no further shift.
    const auto [dx, dy] = align(screen, page);
    const Image printed = crop(page, dx, dy, screen.width, screen.height);
    // The plot lies wholly inside the part of the page cut out.
    EXPECT_EQ(any_ink_box(printed).count, any_ink_box(page).count);
    // Measured both ways: ink missing from the print lowers the first share, and ink the print
    // adds lowers the second. A radius of 1 lets an edge lie one pixel off.
    const double screen_in_print = matched(screen, printed, 0, 0, 1);
    const double print_in_screen = matched(printed, screen, 0, 0, 1);
    // Of 10000 ink pixels, at most 400 may lack a pixel of the same colour next to them or in the
    // same place.
    EXPECT_GE(screen_in_print, 0.96) << e.name;
    EXPECT_GE(print_in_screen, 0.96) << e.name;
    std::printf("%s: %.4f of the screen's ink found in print, %.4f of the print's on screen\n", e.name, screen_in_print,
                print_in_screen);
    // All seven classes other than paper: 3, 5 and 6 are the mixtures cyan, magenta and yellow. A
    // colour with little ink could vanish without bringing the shares below the limit, so its
    // presence is compared separately.
    for (int ink : {kBlack, kRed, kGreen, kBlue, 3, 5, 6}) {
        const Box s = ink_box(screen, ink), p = ink_box(printed, ink);
        EXPECT_EQ(s.empty(), p.empty()) << e.name << " ink " << ink;
    }
}

INSTANTIATE_TEST_SUITE_P(All, Examples,
                         ::testing::Values(Example{"chart", {"chart.hpgl"}}, Example{"drawing", {"drawing.hpgl"}},
                                           Example{"linetypes", {"linetypes.hpgl;example.hpcolors"}},
                                           Example{"scale", {"scale.hpgl"}}, Example{"tour", {"!tour.hpgl"}}),
                         [](const ::testing::TestParamInfo<Example> &info) { return std::string(info.param.name); });

}  // namespace
