// Printing end to end: hpglview prints as a user prints, the pages are read
// back by real readers and compared with what the window shows; output
// that can't be written is reported and leaves nothing half-written.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

#include "run.h"
#include "xenv.h"

namespace {

constexpr int kRed = 4, kBlue = 1;

// A window of 400 x 260 pixels printed on A4 at 96 pixels per inch lies
// centred across the page and half an inch from its top: the page is
// 794 x 1123 pixels, the window's left edge at (595.276 pt - 300 pt) / 2
// = 147.6 pt, 197 pixels; its top at 36 pt, 48 pixels.
constexpr int kW = 400, kH = 260;
constexpr int kLeft = 197, kTop = 48;

// A red horizontal and a blue vertical line, as in the viewer's tests.
const char kCross[] = "IN;\nLT;\nSP1;\nPU3300,5362;\nPD29700,5362;\nSP3;\nPU8250,2000;\nPD8250,19000;\n";

// The stroked paths of an SVG file: the style of each <path> whose class
// strokes (its class's rule, then its own attributes), and its path data.
std::vector<std::pair<std::string, std::string>> stroke_paths(const std::string &text)
{
    std::vector<std::pair<std::string, std::string>> paths;
    const std::string open = "<path class=\"";
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const std::size_t class_start = at + open.size();
        const std::size_t class_end = text.find('"', class_start);
        const std::string name = text.substr(class_start, class_end - class_start);
        const std::size_t rule = text.find("." + name + "{");
        const std::size_t d = text.find(" d=\"", class_end);
        if (rule == std::string::npos || d == std::string::npos)
            continue;
        std::string style = text.substr(rule, text.find('}', rule) - rule);
        if (style.find("stroke:rgb") == std::string::npos)
            continue;
        style += text.substr(class_end, d - class_end);
        const std::size_t d_end = text.find('"', d + 4);
        paths.emplace_back(style, text.substr(d + 4, d_end - d - 4));
    }
    return paths;
}

// The numbers of SVG path data, in order.
std::vector<double> path_numbers(const std::string &d)
{
    std::vector<double> numbers;
    const char *p = d.c_str();
    while (*p) {
        char *end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p) {
            ++p;
            continue;
        }
        numbers.push_back(v);
        p = end;
    }
    return numbers;
}

// PostScript and EPS pages rendered by ghostscript, an EPS page on paper of
// the size of a window of kW x kH pixels (300 x 195 points), which its
// coordinates start at (its bounding box is the ink's alone).
Image rasterise_ps(const std::string &path, bool eps)
{
    static int serial = 0;
    const std::string png = scratch_path("gs" + std::to_string(++serial) + ".png");
    std::vector<std::string> argv{
        "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r96", "-dFirstPage=1", "-dLastPage=1"};
    if (eps) {
        argv.push_back("-dDEVICEWIDTHPOINTS=300");
        argv.push_back("-dDEVICEHEIGHTPOINTS=195");
        argv.push_back("-dFIXEDMEDIA");
    }
    argv.push_back("-sOutputFile=" + png);
    argv.push_back(path);
    const Outcome r = run_program(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return read_png(png);
}

// A PDF page rendered by poppler, which must have nothing to say about
// the file.
Image rasterise_pdf_quietly(const std::string &path)
{
    static int serial = 0;
    const std::string out = scratch_path("pdf" + std::to_string(++serial));
    const Outcome r = run_program({"pdftoppm", "-r", "96", "-png", "-f", "1", "-l", "1", "-singlefile", path, out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return read_png(out + ".png");
}

// An SVG page read by an XML parser and rendered by librsvg on white.
Image rasterise_svg(const std::string &path)
{
    static int serial = 0;
    const Outcome xml = run_program({"xmllint", "--noout", path});
    EXPECT_EQ(xml.status, 0) << xml.err;
    EXPECT_EQ(xml.err, "");
    const std::string png = scratch_path("svg" + std::to_string(++serial) + ".png");
    const Outcome r = run_program({"rsvg-convert", "-d", "96", "-p", "96", "-b", "white", "-o", png, path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return read_png(png);
}

Image page_image(const std::string &format, const std::string &path)
{
    if (format == "png")
        return read_png(path);
    if (format == "pdf")
        return rasterise_pdf_quietly(path);
    if (format == "svg")
        return rasterise_svg(path);
    return rasterise_ps(path, format == "eps");
}

// The part of an image at (x, y) of the given size; paper beyond its edges.
Image cut(const Image &page, int x, int y, int w, int h)
{
    Image out;
    out.width = w;
    out.height = h;
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u) {
            const int px = x + u, py = y + v;
            out.pixels.push_back(px >= 0 && py >= 0 && px < page.width && py < page.height ? page.at(px, py)
                                                                                           : Rgb{255, 255, 255});
        }
    return out;
}

// Pixels whose ink class differs between two images of one size, with
// the first few of them for the failure message.
int differences(const Image &a, const Image &b, std::string *where)
{
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (ink_class(a.at(x, y)) != ink_class(b.at(x, y)) && ++n <= 12)
                *where += " (" + std::to_string(x) + "," + std::to_string(y) +
                          "): " + std::to_string(ink_class(a.at(x, y))) + " " + std::to_string(ink_class(b.at(x, y)));
    return n;
}

Image snapshot(const std::string &plot, const std::string &name)
{
    const std::string png = scratch_path(name + "-screen.png");
    const Outcome r = hpglview({"--size", "400x260", "--snapshot", png, plot});
    EXPECT_EQ(r.status, 0) << r.err;
    return read_png(png);
}

Image printed_window(const std::string &plot, const std::string &name)
{
    const std::string png = scratch_path(name + "-page.png");
    const Outcome r = hpglview({"--size", "400x260", "--print", png, plot});
    EXPECT_EQ(r.status, 0) << r.err;
    const Image page = read_png(png);
    EXPECT_EQ(page.width, 794);
    EXPECT_EQ(any_ink_box(cut(page, kLeft, kTop, kW, kH)).count, any_ink_box(page).count)
        << name << ": ink outside the window's rectangle";
    return cut(page, kLeft, kTop, kW, kH);
}

// Lines far outside the window, with ends at and beyond the int limits of
// device coordinates: SC makes a plot unit 260 pixels on both axes. What
// reaches the window is drawn across it, in every format, and nothing runs
// into the margins.
const char kFarLines[] = "IN;SP1;SC0,1,0,1;\n"
                         "PU-3000000,0.5;PD3000000,0.5;\n"       // row 130, from x = -7.8e8 to 7.8e8
                         "PU-9000000,0.25;PD9000000,0.25;\n"     // row 195, ends clamped to the int limits
                         "PU-3000000,0;PD3000000,0;\n"           // row 260: just below the window
                         "SP3;PU0.5,-3000000;PD0.5,3000000;\n";  // column 130, top to bottom

class EveryFormat : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryFormat, FarLinesAreClippedToTheWindow)
{
    const std::string &format = GetParam();
    const std::string plot = xenv::write_file("far.hpgl", kFarLines);
    const std::string out = scratch_path("far." + format);
    const Outcome r = hpglview({"--size", "400x260", "--print", out, plot});
    ASSERT_EQ(r.status, 0) << r.err;
    const Image page = page_image(format, out);
    ASSERT_FALSE(page.pixels.empty());
    // An EPS page is the window alone.
    const int left = format == "eps" ? 0 : kLeft, top = format == "eps" ? 0 : kTop;
    if (format == "eps") {
        EXPECT_EQ(page.width, kW);
        EXPECT_EQ(page.height, kH);
    }
    // Ghostscript paints every pixel a shape touches, so a line of one
    // pixel may come out two pixels wide.
    const int slack = format == "ps" || format == "eps" ? 1 : 0;
    const Box all = any_ink_box(page);
    EXPECT_GE(all.x0, left);
    EXPECT_LE(all.x1, left + kW - 1 + slack);
    EXPECT_GE(all.y0, top);
    EXPECT_LE(all.y1, top + kH - 1 + slack) << "the line at y = height is not printed";
    const Box red = ink_box(page, kRed), blue = ink_box(page, kBlue);
    ASSERT_FALSE(red.empty());
    ASSERT_FALSE(blue.empty());
    EXPECT_NEAR(red.x0, left, slack);
    EXPECT_NEAR(red.x1, left + kW - 1, slack);
    EXPECT_NEAR(red.y0, top + 130, slack);
    EXPECT_NEAR(red.y1, top + 195, slack);
    EXPECT_GE(red.count, 2 * kW - 2) << "both red rows, across the window";
    EXPECT_NEAR(blue.x0, left + 130, slack);
    EXPECT_NEAR(blue.x1, left + 130, slack);
    EXPECT_NEAR(blue.y0, top, slack);
    EXPECT_NEAR(blue.y1, top + kH - 1, slack);
}

// Page n (1 or 2) of a print: the second page of a PDF or PostScript job
// is in the same file, of the others in a file of its own.
Image printed_page(const std::string &format, const std::string &path, int n)
{
    if (n == 1)
        return page_image(format, path);
    if (format == "pdf" || format == "ps") {
        const std::string png = scratch_path(format + "-page2.png");
        const Outcome r = format == "pdf"
                              ? run_program({"pdftoppm", "-r", "96", "-png", "-f", "2", "-l", "2", "-singlefile", path,
                                             png.substr(0, png.size() - 4)})
                              : run_program({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r96",
                                             "-dFirstPage=2", "-dLastPage=2", "-sOutputFile=" + png, path});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return read_png(png);
    }
    const std::size_t dot = path.rfind('.');
    return page_image(format, path.substr(0, dot) + "-2" + path.substr(dot));
}

// Labels in every format where the PNG page has them: the same ink boxes
// within two pixels (each reader has its own rasteriser), with the bytes
// a page's string must escape, Latin-1 letters and a byte the X font has
// no glyph for (its default character), on the second page too.
TEST_P(EveryFormat, LabelsLandWhereThePngPageHasThem)
{
    const std::string &format = GetParam();
    const std::string plot = xenv::write_file(
        "labels.hpgl", "IN;SP1;PA2000,15000;\nLBA (b) \\ c) \xe9\xdf\x01 (\nSP3;PA20000,4000;\nLBWorld 42\n");
    // The red and the blue label's boxes on both pages, in the window's
    // place on the paper (an EPS page is the window alone).
    const auto boxes = [&](const std::string &f) {
        const std::string out = fresh_dir("labels-" + f) + "/labels." + f;
        const Outcome r = hpglview({"--size", "400x260", "--print", out, plot, plot});
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<Box> found;
        for (int n = 1; n <= 2; ++n) {
            Image page = printed_page(f, out, n);
            if (f == "eps")
                page = cut(page, -kLeft, -kTop, kLeft + kW, kTop + kH);
            found.push_back(ink_box(page, kRed));
            found.push_back(ink_box(page, kBlue));
        }
        return found;
    };
    const std::vector<Box> png = boxes("png"), page = boxes(format);
    ASSERT_EQ(png.size(), page.size());
    for (std::size_t i = 0; i < png.size(); ++i) {
        ASSERT_FALSE(png[i].empty()) << i;
        ASSERT_FALSE(page[i].empty()) << format << " label " << i << " is missing";
        EXPECT_NEAR(page[i].x0, png[i].x0, 2) << format << " label " << i;
        EXPECT_NEAR(page[i].x1, png[i].x1, 2) << format << " label " << i;
        EXPECT_NEAR(page[i].y0, png[i].y0, 2) << format << " label " << i;
        EXPECT_NEAR(page[i].y1, png[i].y1, 2) << format << " label " << i;
        EXPECT_GT(page[i].count, png[i].count / 2) << format << " label " << i;
        EXPECT_LT(page[i].count, png[i].count * 2) << format << " label " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat, ::testing::Values("pdf", "ps", "eps", "svg", "png"),
                         [](const auto &info) { return info.param; });

TEST(Svg, FarLinesAreClippedToTheWindow)
{
    const std::string plot = xenv::write_file("far-svg.hpgl", kFarLines);
    const std::string svg = scratch_path("far.svg");
    const Outcome r = hpglview({"--size", "400x260", "--print", svg, plot});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = slurp(svg);
    // Every point of every stroke lies within the window, in device
    // pixels from the page's corner (cairo writes the scale apart).
    int strokes = 0, numbers = 0;
    for (const auto &[style, d] : stroke_paths(text)) {
        ++strokes;
        const std::vector<double> values = path_numbers(d);
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double low = i % 2 ? kTop : kLeft, high = i % 2 ? kTop + kH : kLeft + kW;
            EXPECT_GE(values[i], low) << d;
            EXPECT_LE(values[i], high) << d;
            ++numbers;
        }
    }
    EXPECT_EQ(strokes, 2) << "one path per pen";
    EXPECT_GE(numbers, 12);
    EXPECT_NE(text.find("<clipPath"), std::string::npos) << "clipped to the window";
}

// What the page shows of the window is what the screen shows, pixel for
// pixel, for lines that leave the window or lie on its far edges, dashed
// lines that start far to the left or above, and bytes the label font has
// no glyph for.
struct Same {
    const char *name;
    const char *plot;
};

class PageAndScreen : public ::testing::TestWithParam<Same> {};

TEST_P(PageAndScreen, ShowTheSamePixels)
{
    const Same &c = GetParam();
    const std::string plot = xenv::write_file(std::string(c.name) + ".hpgl", c.plot);
    const Image screen = snapshot(plot, c.name);
    const Image page = printed_window(plot, c.name);
    ASSERT_EQ(screen.width, kW);
    EXPECT_FALSE(any_ink_box(screen).empty());
    std::string where;
    EXPECT_EQ(differences(screen, page, &where), 0) << c.name << ", pixel: screen page" << where;
}

INSTANTIATE_TEST_SUITE_P(
    Plots, PageAndScreen,
    ::testing::Values(Same{"leaving", "IN;SP1;PU16500,10000;PD60000,10000;PU16500,10000;PD16500,-9000;"
                                      "SP3;PU20000,12000;PD-20000,12000;PU20000,12000;PD20000,40000;\n"},
                      // x = width and y = height are just outside the window; x = 0 and
                      // the top row inside.
                      Same{"edges", "IN;SP1;PU33000,0;PD33000,21450;PU0,0;PD33000,0;SP3;PU0,21450;PD33000,21450;"
                                    "PU0,0;PD0,21450;\n"},
                      // One plotter unit a pixel: the dashes start 20005 and 20003
                      // pixels outside the window.
                      Same{"dashed", "IN;SP1;SC0,400,0,260;LT2;PU-20005,100;PD20000,100;LT4;PU150,20263;PD150,-20000;"
                                     "LT6;PU20000,50;PD-20000,50;LT;\n"},
                      // Bytes the label font has no glyph for: its default character.
                      Same{"controls", "IN;SP1;PU3300,10000;LB\x01\x02\x1f\x7f\x81\x9f\n"},
                      // Lines of every slope, drawn either way, solid and dashed, some
                      // from far outside the window: the server's thin lines, pixel for
                      // pixel, their dashes counted from where each line starts.
                      Same{"slopes",
                           "IN;SP1;PU1000,1000;PD20000,7000;PU30000,2000;PD3000,19000;PU5000,20000;PD9000,1000;"
                           "SP3;PU16500,10000;PD17500,20000;PU2000,15000;PD31000,15500;PU31000,21000;PD900,300;"
                           "SP1;LT2;PU1000,3000;PD32000,20000;LT4;PU30000,1000;PD2000,20000;"
                           "LT6;PU-400000,-150000;PD30000,14000;LT1;PU33000,-90000;PD1000,21000;LT;\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PrintedPage, LongLabelEndsAtTheWindowsEdge)
{
    const std::string plot =
        xenv::write_file("long.hpgl", "IN;SP1;PA30000,10000;\nLBMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM\n");
    const Image page = printed_window(plot, "long");
    const Box red = ink_box(page, kRed);
    ASSERT_FALSE(red.empty());
    EXPECT_GE(red.x1, kW - 2) << "the label runs to the window's right edge";
}

// Labels whose positions the module clamps to the int limits: the pen runs
// on beyond them character by character, the rows above the highest one are
// measured from it, and nothing of them reaches the page.
TEST(PrintedPage, LabelsAtTheIntLimitsAreLeftOffTheWindow)
{
    const std::string plot =
        xenv::write_file("int-limit.hpgl", "IN;SC0,1,0,1;SP1;PA100000000,0.5;\nLBMMMMMMMMMMMMMMMMMMMM\n"
                                           "SP3;PA-100000000,0.5;\nLBMMMMMMMMMMMMMMMMMMMM\n"
                                           "PA0.5,100000000;\nLBM\n");
    const Image page = printed_window(plot, "int-limit");
    EXPECT_TRUE(any_ink_box(page).empty());
}

// --dpi is the resolution: the printed plot keeps the size of the window
// at 96 pixels per inch.
TEST(Dpi, SetsTheResolutionNotTheSize)
{
    const std::string plot = xenv::write_file("dpi.hpgl", kCross);
    double inches[2] = {0, 0};
    const int dpis[2] = {96, 300};
    for (int i = 0; i < 2; ++i) {
        const std::string png = scratch_path("dpi" + std::to_string(dpis[i]) + ".png");
        const Outcome r = hpglview({"--size", "400x260", "--dpi", std::to_string(dpis[i]), "--print", png, plot});
        ASSERT_EQ(r.status, 0) << r.err;
        const Image page = read_png(png);
        EXPECT_EQ(page.width, i == 0 ? 794 : 2480) << "A4 at the resolution";
        const Box red = ink_box(page, kRed);
        ASSERT_FALSE(red.empty());
        inches[i] = (red.x1 - red.x0 + 1) / static_cast<double>(dpis[i]);
        if (i == 1) {
            EXPECT_GE(red.y1 - red.y0, 2) << "a window pixel is three page pixels thick";
        }
    }
    EXPECT_NEAR(inches[0], 321.0 / 96, 0.5 / 96);
    EXPECT_NEAR(inches[1], inches[0], 1.0 / 96);
}

TEST(Eps, OnePagePerFileWithItsBoundingBox)
{
    const std::string a = xenv::write_file("eps1.hpgl", kCross);
    const std::string b = xenv::write_file("eps2.hpgl", "IN;SP3;PA0,10000;PD33000,10000;\n");
    const std::string dir = fresh_dir("eps");
    const Outcome r = hpglview({"--size", "400x260", "--print", dir + "/plot.eps", a, b});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"plot-2.eps", "plot.eps"}));
    for (const std::string name : {"plot.eps", "plot-2.eps"}) {
        const std::string text = slurp(dir + "/" + name);
        EXPECT_EQ(text.rfind("%!PS-Adobe-3.0 EPSF-3.0", 0), 0u) << name;
        int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
        const std::size_t at = text.find("%%BoundingBox: ");
        ASSERT_NE(at, std::string::npos) << name;
        ASSERT_EQ(std::sscanf(text.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1), 4);
        // Inside the window of 300 x 195 points, around the plot's ink.
        EXPECT_GE(x0, 0);
        EXPECT_GE(y0, 0);
        EXPECT_LE(x1, 300);
        EXPECT_LE(y1, 195);
        EXPECT_GT(x1 - x0, 200) << name;
        EXPECT_EQ(text.find("%%Pages: 2"), std::string::npos) << name;
    }
    EXPECT_FALSE(ink_box(rasterise_ps(dir + "/plot.eps", true), kRed).empty());
    EXPECT_FALSE(ink_box(rasterise_ps(dir + "/plot-2.eps", true), kBlue).empty());
}

// The files a print of two plots in a one-page-per-file format writes: the
// second page's number goes before the file name's own extension, never into
// a folder's name, and a name without an extension gets it at its end.
struct PageNames {
    const char *name;
    const char *format;  // given with --format
    const char *folder;  // made inside the test's folder, "" for none
    const char *output;  // the name printed to, inside the folder
    const char *second;  // the file of the second page
};
constexpr PageNames kPageNames[] = {
    {"EpsNoExtension", "eps", "", "out", "out-2"},
    {"PngNoExtension", "png", "", "out", "out-2"},
    {"SvgNoExtension", "svg", "", "out", "out-2"},
    {"EpsDotInTheFolder", "eps", "dir.d", "dir.d/q3", "dir.d/q3-2"},
    {"SvgDotInTheFolder", "svg", "dir.d", "dir.d/q3", "dir.d/q3-2"},
    {"PngExtensionAfterADottedFolder", "png", "dir.d", "dir.d/q3.png", "dir.d/q3-2.png"},
    {"EpsHiddenFile", "eps", "", ".plot", ".plot-2"},
};

class PageName : public ::testing::TestWithParam<PageNames> {};

TEST_P(PageName, ComesFromTheFileNamesOwnExtension)
{
    const PageNames &c = GetParam();
    const std::string dir = fresh_dir(std::string("pages-") + c.name);
    if (*c.folder)
        mkdir((dir + "/" + c.folder).c_str(), 0755);
    const std::string a = xenv::write_file("pages-a.hpgl", kCross);
    const std::string b = xenv::write_file("pages-b.hpgl", "IN;SP3;PA0,10000;PD33000,10000;\n");
    const std::string first = dir + "/" + c.output, second = dir + "/" + c.second;
    const Outcome r = hpglview({"--size", "200x130", "--format", c.format, "--print", first, a, b});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> expected{c.output, c.second};
    std::string top = dir;
    if (*c.folder) {
        EXPECT_EQ(names_in(dir), std::vector<std::string>{c.folder}) << "nothing beside the folder";
        top = dir + "/" + c.folder;
        for (std::string &e : expected)
            e = e.substr(std::string(c.folder).size() + 1);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(top), expected);
    const std::string format = c.format;
    if (format == "svg") {
        EXPECT_NE(slurp(first).find("<svg"), std::string::npos);
        EXPECT_NE(slurp(second).find("<svg"), std::string::npos);
    } else {
        EXPECT_FALSE(ink_box(page_image(format, first), kRed).empty()) << "page 1 is the first plot";
        EXPECT_FALSE(ink_box(page_image(format, second), kBlue).empty()) << "page 2 is the second plot";
        EXPECT_TRUE(ink_box(page_image(format, second), kRed).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Names, PageName, ::testing::ValuesIn(kPageNames),
                         [](const ::testing::TestParamInfo<PageNames> &info) { return std::string(info.param.name); });

// Connected segments of one pen and line type go out as one path.
TEST(Svg, ConnectedSegmentsAreOnePath)
{
    std::string plot = "IN;SP1;PA1000,1000;PD";
    for (int i = 1; i <= 100; ++i) {
        plot += std::to_string(1000 + i * 300) + "," + std::to_string(1000 + (i % 2) * 5000);
        plot += i < 100 ? "," : ";\n";
    }
    plot += "SP3;LT2;PU1000,15000;PD5000,15000,9000,15000;LT;\n";
    const std::string svg = scratch_path("path.svg");
    const Outcome r = hpglview({"--size", "400x260", "--print", svg, xenv::write_file("path.hpgl", plot)});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = slurp(svg);
    const std::vector<std::pair<std::string, std::string>> paths = stroke_paths(text);
    ASSERT_EQ(paths.size(), 2u) << text.substr(0, 3000);
    const auto count = [](const std::string &d, char op) { return std::count(d.begin(), d.end(), op); };
    EXPECT_NE(paths[0].first.find("stroke:rgb(100%,0%,0%)"), std::string::npos);
    EXPECT_EQ(count(paths[0].second, 'M'), 1) << "one line through the hundred points";
    EXPECT_EQ(count(paths[0].second, 'L'), 100);
    // Each dashed segment starts its dashes anew, as each line does on
    // the screen: a subpath per segment.
    EXPECT_NE(paths[1].first.find("stroke-dasharray:8,8"), std::string::npos) << paths[1].first;
    EXPECT_EQ(count(paths[1].second, 'M'), 2);
    EXPECT_EQ(count(paths[1].second, 'L'), 2);
}

// --- output that can't be written ----------------------------------------

// Runs hpglview with its output files limited to `limit` bytes (0: no
// limit); the process does not start until start() and is reaped by
// finish(), so that several can run at once.
struct Job {
    std::vector<std::string> args;
    pid_t pid = -1;
    std::string out, err;
    Outcome outcome;

    void start(const std::vector<std::string> &arguments, rlim_t limit = 0)
    {
        args = arguments;
        static int serial = 0;
        const std::string base = scratch_path("job" + std::to_string(++serial));
        out = base + ".out";
        err = base + ".err";
        pid = fork();
        if (pid == 0) {
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(e, 2);
            setenv("HOME", xenv::temp_dir().c_str(), 1);
            if (!std::getenv("ASAN_OPTIONS"))
                setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            if (limit) {
                signal(SIGXFSZ, SIG_IGN);
                rlimit l{limit, limit};
                setrlimit(RLIMIT_FSIZE, &l);
            }
            std::vector<char *> argv{const_cast<char *>(HPGLVIEW_PATH)};
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    const Outcome &finish()
    {
        wait_for_exit(pid, "hpglview " + command_line(args), &outcome.status);
        outcome.out = slurp(out);
        outcome.err = slurp(err);
        return outcome;
    }
};

// A plot of `lines` lines: 4000 make a print of a few hundred kilobytes
// in any format.
std::string busy_plot(int lines = 4000)
{
    std::string text = "IN;SP1;";
    for (int i = 0; i < lines; ++i)
        text += "PA" + std::to_string(i * 7 % 33000) + "," + std::to_string(i * 13 % 21450) + ";PD" +
                std::to_string(i * 11 % 33000) + "," + std::to_string(i * 17 % 21450) + ";\n";
    return xenv::write_file("busy" + std::to_string(lines) + ".hpgl", text);
}

class Unwritable : public ::testing::TestWithParam<std::string> {};

TEST_P(Unwritable, FullDeviceIsAFailureNamingTheFileAndTheReason)
{
    const std::string out = scratch_path("full." + GetParam());
    unlink(out.c_str());
    ASSERT_EQ(symlink("/dev/full", out.c_str()), 0);
    const Outcome r = hpglview({"--size", "400x260", "--print", out, busy_plot()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.find("printed"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "hpglview: cannot write " + out + ": No space left on device\n");
}

TEST_P(Unwritable, FailureHalfwayLeavesTheOldFileAndNoOther)
{
    const std::string dir = fresh_dir("limit-" + GetParam());
    const std::string out = dir + "/plot." + GetParam();
    {
        std::ofstream(out) << "the old print";
    }
    Job job;
    job.start({"--size", "400x260", "--print", out, busy_plot()}, 6000);
    const Outcome &r = job.finish();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "hpglview: cannot write " + out + ": File too large\n");
    EXPECT_EQ(slurp(out), "the old print");
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"plot." + GetParam()}) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Formats, Unwritable, ::testing::Values("pdf", "ps", "eps", "svg", "png"),
                         [](const auto &info) { return info.param; });

TEST(Output, MissingDirectoryIsNamedWithTheReason)
{
    const std::string out = scratch_path("no-such-dir/plot.pdf");
    const Outcome r = hpglview({"--size", "400x260", "--print", out, xenv::write_file("c.hpgl", kCross)});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hpglview: cannot write " + out + ": No such file or directory\n");
}

TEST(Output, ConcurrentPrintsToOneNameLeaveOneWholeFile)
{
    const std::string dir = fresh_dir("concurrent");
    const std::string out = dir + "/plot.ps";
    // Prints of different lengths, of up to some megabytes, written while
    // the others write theirs: interleaved, the file would hold more than
    // one end.
    Job jobs[6];
    for (int i = 0; i < 6; ++i)
        jobs[i].start({"--size", "400x260", "--print", out, busy_plot(10000 * (i + 1))});
    for (Job &j : jobs) {
        const Outcome &r = j.finish();
        EXPECT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"plot.ps"});
    const std::string text = slurp(out);
    int ends = 0;
    for (std::size_t at = text.find("%%EOF"); at != std::string::npos; at = text.find("%%EOF", at + 1))
        ++ends;
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(ink_box(rasterise_ps(out, false), kRed).empty());
}

// A new print file is made as the shell makes one, 0666 less the umask;
// a print over a file keeps that file's mode.
struct ModeCase {
    const char *name;
    mode_t umask_value;
    mode_t existing;  // the mode of the file already there; 0 for none
    mode_t expected;
};
constexpr ModeCase kModes[] = {
    {"NewUnderUmask022", 022, 0, 0644}, {"NewUnderUmask077", 077, 0, 0600}, {"NewUnderUmask0", 0, 0, 0666},
    {"Over0600Kept", 022, 0600, 0600},  {"Over0660Kept", 077, 0660, 0660},
};

class PrintFileMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(PrintFileMode, IsTheShellsOrTheOldFiles)
{
    const ModeCase &c = GetParam();
    const std::string plot = xenv::write_file("mode.hpgl", kCross);
    const std::string dir = fresh_dir(std::string("mode-") + c.name);
    for (const char *format : {"pdf", "png"}) {
        SCOPED_TRACE(format);
        const std::string out = dir + "/out." + format;
        if (c.existing) {
            put_file(out, "old\n");
            ASSERT_EQ(chmod(out.c_str(), c.existing), 0);
        }
        const mode_t before = umask(c.umask_value);
        const Outcome r = hpglview({"--size", "200x130", "--print", out, plot});
        umask(before);
        ASSERT_EQ(r.status, 0) << r.err;
        struct stat st;
        ASSERT_EQ(stat(out.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected);
        EXPECT_NE(slurp(out), "old\n") << "the print replaced it";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PrintFileMode, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<ModeCase> &info) { return std::string(info.param.name); });

TEST(Output, LinkedFileIsReplacedAndTheLinkKept)
{
    const std::string dir = fresh_dir("linked");
    const std::string real = dir + "/real.pdf", link = dir + "/link.pdf";
    {
        std::ofstream(real) << "old";
    }
    ASSERT_EQ(symlink("real.pdf", link.c_str()), 0);
    const Outcome r = hpglview({"--size", "400x260", "--print", link, xenv::write_file("l.hpgl", kCross)});
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(slurp(real).rfind("%PDF-", 0), 0u);
    EXPECT_FALSE(ink_box(rasterise_pdf(link, 1, 96), kRed).empty());
}

TEST(Output, DamagedHelpFileMemberIsNamedAndNothingIsPrinted)
{
    std::string plot = "IN;SP1;";
    for (int i = 0; i < 3000; ++i)
        plot += "PA" + std::to_string(i * 7 % 33000) + "," + std::to_string(i * 13 % 21450) + ";PD0,0;\n";
    std::string zip = slurp(xenv::write_zip("damaged-source.zip", {{"plot.hpgl", plot}}));
    // A byte inside the member's compressed data: the directory is sound.
    zip[zip.size() / 2] = static_cast<char>(zip[zip.size() / 2] ^ 0x55);
    const std::string dir = fresh_dir("damaged");
    const std::string help = put_file(dir + "/help.zip", zip);
    const Outcome r = hpglview({"--help-file", help, "--print", dir + "/out.pdf", "!plot.hpgl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("help file \"" + help + "\": member \"plot.hpgl\": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cannot open plot !plot.hpgl: its data in the help file is damaged"), std::string::npos)
        << r.err;
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"help.zip"});
}

// --- outputs that are inputs, and modules that are no files ----------------

struct Refused {
    const char *name;
    // Makes the files in dir and gives the arguments.
    std::vector<std::string> (*setup)(const std::string &dir);
    const char *says;
    const char *kept;  // a file in dir that must keep its bytes, or null
};

const Refused kRefused[] = {
    {"PrintOntoThePlot",
     [](const std::string &d) -> std::vector<std::string> {
         put_file(d + "/same.pdf", kCross);
         return {"--print", d + "/same.pdf", d + "/same.pdf"};
     },
     "is the plot", "same.pdf"},
    {"PrintOntoALinkOfThePlot",
     [](const std::string &d) -> std::vector<std::string> {
         put_file(d + "/plot.hpgl", kCross);
         link((d + "/plot.hpgl").c_str(), (d + "/out.ps").c_str());
         return {"--print", d + "/out.ps", d + "/plot.hpgl"};
     },
     "is the plot", "plot.hpgl"},
    {"PrintOntoTheColourFile",
     [](const std::string &d) -> std::vector<std::string> {
         put_file(d + "/plot.hpgl", kCross);
         put_file(d + "/pens.svg", "1 blue\n");
         return {"--print", d + "/pens.svg", d + "/plot.hpgl;" + d + "/pens.svg"};
     },
     "is the colour file", "pens.svg"},
    {"PrintOntoTheHelpFile",
     [](const std::string &d) -> std::vector<std::string> {
         const std::string zip = xenv::write_zip("help-as-pdf.zip", {{"plot.hpgl", kCross}});
         put_file(d + "/help.pdf", slurp(zip));
         return {"--help-file", d + "/help.pdf", "--print", d + "/help.pdf", "!plot.hpgl"};
     },
     "is the help file", "help.pdf"},
    {"SecondPageOntoThePlot",
     [](const std::string &d) -> std::vector<std::string> {
         put_file(d + "/a.hpgl", kCross);
         put_file(d + "/out-2.png", kCross);
         return {"--print", d + "/out.png", d + "/a.hpgl", d + "/out-2.png"};
     },
     "is the plot", "out-2.png"},
    {"SnapshotOntoThePlot",
     [](const std::string &d) -> std::vector<std::string> {
         put_file(d + "/plot.png", kCross);
         return {"--snapshot", d + "/plot.png", d + "/plot.png"};
     },
     "is the plot", "plot.png"},
    {"ModuleIsANamedPipe",
     [](const std::string &d) -> std::vector<std::string> {
         put_file(d + "/plot.hpgl", kCross);
         mkfifo((d + "/hpgl.so").c_str(), 0600);
         return {"--module", d + "/hpgl.so", "--print", d + "/out.pdf", d + "/plot.hpgl"};
     },
     "not a regular file", nullptr},
    {"ModuleIsADirectory",
     [](const std::string &d) -> std::vector<std::string> {
         put_file(d + "/plot.hpgl", kCross);
         return {"--module", d, "--print", d + "/out.pdf", d + "/plot.hpgl"};
     },
     "not a regular file", nullptr},
    {"ModuleIsEmpty",
     [](const std::string &d) -> std::vector<std::string> {
         put_file(d + "/plot.hpgl", kCross);
         return {"--module", "", "--print", d + "/out.pdf", d + "/plot.hpgl"};
     },
     "--module wants the path", nullptr},
};

class Refusal : public ::testing::TestWithParam<Refused> {};

TEST_P(Refusal, IsBadUsageAndTouchesNothing)
{
    const Refused &c = GetParam();
    const std::string dir = fresh_dir(std::string("refused-") + c.name);
    const std::vector<std::string> args = c.setup(dir);
    const std::vector<std::string> before = names_in(dir);
    const std::string kept = c.kept ? slurp(dir + "/" + c.kept) : "";
    const Outcome r = hpglview(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(names_in(dir), before) << "no file made";
    if (c.kept) {
        EXPECT_EQ(slurp(dir + "/" + c.kept), kept) << c.kept << " keeps its bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, Refusal, ::testing::ValuesIn(kRefused),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
