// Printed pages against the screen, pixel by pixel, in every format and at
// 48, 96, 144 and 288 dots per inch, and what the page files say of
// themselves. For the pixels, hpglview prints a plot, a real reader
// rasterises the page (the PNG page is itself), and each page pixel is
// held against the window pixels it covers in hpglview's snapshot.
//
// A window pixel is s = dpi / 96 page pixels on a side. A page pixel
// - that is inked (more than a reader's smoothing of an edge: at least
//   two fifths of the way from paper to the pen) must lie over an inked
//   window pixel, in its colour, or within one page pixel of one where
//   the reader smooths or paints every pixel a shape touches, or where a
//   page pixel is larger than a window pixel;
// - that lies wholly inside inked window pixels must be inked;
// and every inked window pixel must have an inked page pixel over it, so
// that nothing the screen shows is lost where a window pixel is smaller
// than a page pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "page_images.h"
#include "run.h"
#include "viewer/services/printer/printer.h"
#include "xenv.h"

namespace {

// A window of 400 x 260 pixels on A4 at 96 pixels per inch lies 197
// pixels from the paper's left edge and 48 from its top (its own page in
// EPS: 300 x 195 points).
constexpr int kW = 400, kH = 260;
constexpr int kLeft = 197, kTop = 48;
constexpr int kDpis[] = {48, 96, 144, 288};
constexpr int kRed = 4, kGreen = 2, kBlue = 1;

// One user unit a window pixel, y up from the bottom row.
#define ONE_UNIT_A_PIXEL "IN;SC0,400,0,260;"

struct Fixture {
    const char *name;
    const char *plot;
};

const Fixture kFixtures[] = {
    // Lines across, down and at 45 degrees, a closed path with its joins,
    // in two pens.
    {"solid", ONE_UNIT_A_PIXEL "SP1;PU20,200;PD380,200;PU60,60;PD120,60,120,100,60,100,60,60;"
                               "SP3;PU50,20;PD50,240;PU100,30;PD200,130,300,30;\n"},
    // Dashed lines that start far outside the window to the left, above
    // and to the right, of three patterns (some of one pattern, cut at
    // different points of it or not cut, one after another); a dashed line after a solid
    // one and a solid one after it; dashed lines wholly inside.
    {"dashed", ONE_UNIT_A_PIXEL "SP1;LT2;PU-20005,100;PD20000,100;PU-20002,90;PD20000,90;PU100,120;PD300,120;PU-20005,"
                                "130;PD20000,130;LT4;PU150,20263;PD150,-20000;"
                                "LT6;PU20000,50;PD-20000,50;"
                                "SP3;LT;PU10,10;PD390,10;LT2;PU10,20;PD390,20;LT;PU10,30;PD390,30;"
                                "LT3;PU300,40;PD300,240;LT5;PU20,240;PD280,240;LT;\n"},
    // Lines that cross each edge of the window and its corners, and lines
    // on its first and last rows and columns.
    {"clipped", ONE_UNIT_A_PIXEL "SP1;PU-50,130.5;PD450,130.5;PU200.5,-50;PD200.5,300;PU-30,-30;PD100,100;"
                                 "SP3;PU300,200;PD460,360;PU0.5,0.5;PD399.5,0.5,399.5,259.5,0.5,259.5,0.5,0.5;"
                                 "LT2;PU-7,70.5;PD500,70.5;LT;\n"},
    // Wide lines as the preparer draws them: bands of adjacent lines,
    // solid and dashed, across, down and at 45 degrees.
    {"wide", ONE_UNIT_A_PIXEL "SP1;PU40,200;PD360,200;PU40,201;PD360,201;PU40,202;PD360,202;PU40,203;PD360,203;"
                              "PU40,204;PD360,204;SP3;PU30,20;PD30,180;PU31,20;PD31,180;PU32,20;PD32,180;"
                              "PU100,30;PD200,130;PU101,30;PD201,130;PU102,30;PD202,130;"
                              "SP1;LT2;PU220,60;PD380,60;PU220,61;PD380,61;PU220,62;PD380,62;LT;\n"},
    // Dots and lines one pixel long, at even and odd pixels, which a page
    // of half the screen's resolution must still show.
    {"dots", ONE_UNIT_A_PIXEL "SP1;PU10,10;PD10,10;PU21,21;PD21,21;PU40,40;PD41,40;PU61,61;PD62,61;"
                              "PU80,80;PD80,81;PU101,101;PD101,102;SP3;PU200,100;PD200,100;PU203,103;PD203,103;\n"},
};

const char *const kFormats[] = {"pdf", "ps", "eps", "svg", "png"};

struct Case {
    Fixture fixture;
    const char *format;
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const Fixture &f : kFixtures)
        for (const char *format : kFormats)
            all.push_back({f, format});
    return all;
}

// The ink class of the window pixel at (x, y), paper beyond the window.
// The ink class of a page pixel that is more than an edge's smoothing.
int strong_ink(Rgb c)
{
    const int most = std::max({255 - c.r, 255 - c.g, 255 - c.b});
    return most >= 100 ? ink_class(c) : kPaper;
}

int screen_ink(const Image &screen, int x, int y)
{
    if (x < 0 || y < 0 || x >= screen.width || y >= screen.height)
        return kPaper;
    return ink_class(screen.at(x, y));
}

// The faults of a page at scale s against the screen, with the first few
// of each kind for the message.
struct Faults {
    int extra = 0, missing = 0, lost = 0;
    std::string where;
    void note(const char *kind, int x, int y, int *count)
    {
        if (++*count <= 4)
            where += std::string(" ") + kind + "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
};

Faults compare(const Image &screen, const Image &page, int left, int top, double s, double slack)
{
    Faults f;
    // The window pixels that a square of the page (in page pixels, from
    // the window's corner) overlaps with some area.
    const auto span = [&](double a, double b, int *first, int *last) {
        *first = static_cast<int>(std::floor(a / s + 1e-9));
        *last = static_cast<int>(std::ceil(b / s - 1e-9)) - 1;
    };
    const int ox = static_cast<int>(std::lround(left * s)), oy = static_cast<int>(std::lround(top * s));
    for (int v = 0; v < page.height; ++v)
        for (int u = 0; u < page.width; ++u) {
            const int ink = strong_ink(page.at(u, v));
            const double px = u - left * s, py = v - top * s;
            int x0, x1, y0, y1;
            if (ink != kPaper) {
                span(px - slack, px + 1 + slack, &x0, &x1);
                span(py - slack, py + 1 + slack, &y0, &y1);
                bool over = false;
                for (int y = y0; y <= y1 && !over; ++y)
                    for (int x = x0; x <= x1 && !over; ++x)
                        over = screen_ink(screen, x, y) == ink;
                if (!over)
                    f.note("extra", u - ox, v - oy, &f.extra);
            } else if (ink_class(page.at(u, v)) == kPaper) {
                span(px, px + 1, &x0, &x1);
                span(py, py + 1, &y0, &y1);
                bool inside = true;
                for (int y = y0; y <= y1 && inside; ++y)
                    for (int x = x0; x <= x1 && inside; ++x)
                        inside = screen_ink(screen, x, y) != kPaper;
                if (inside)
                    f.note("missing", u - ox, v - oy, &f.missing);
            }
        }
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            if (screen_ink(screen, x, y) == kPaper)
                continue;
            const int u0 = static_cast<int>(std::floor((x + left) * s - slack)),
                      u1 = static_cast<int>(std::ceil((x + left + 1) * s + slack));
            const int v0 = static_cast<int>(std::floor((y + top) * s - slack)),
                      v1 = static_cast<int>(std::ceil((y + top + 1) * s + slack));
            bool shown = false;
            for (int v = std::max(v0, 0); v < std::min(v1, page.height) && !shown; ++v)
                for (int u = std::max(u0, 0); u < std::min(u1, page.width) && !shown; ++u)
                    shown = ink_class(page.at(u, v)) != kPaper;
            if (!shown)
                f.note("lost", x, y, &f.lost);
        }
    return f;
}

class PrintedPixels : public ::testing::TestWithParam<Case> {};

TEST_P(PrintedPixels, AreTheScreensAtEveryResolution)
{
    const Case &c = GetParam();
    const std::string format = c.format;
    const std::string name = std::string(c.fixture.name) + "-" + format;
    const std::string plot = xenv::write_file(name + ".hpgl", c.fixture.plot);
    const std::string shot = scratch_path(name + "-screen.png");
    const Outcome r = hpglview({"--size", "400x260", "--snapshot", shot, plot});
    ASSERT_EQ(r.status, 0) << r.err;
    const Image screen = read_png(shot);
    ASSERT_EQ(screen.width, kW);
    ASSERT_FALSE(any_ink_box(screen).empty());
    const bool eps = format == "eps";
    std::string printed;
    for (const int dpi : kDpis) {
        // A PNG page is drawn at its resolution; the others are the same
        // page at every resolution.
        if (printed.empty() || format == "png") {
            printed = scratch_path(name + "-" + std::to_string(dpi) + "." + format);
            const Outcome p = hpglview({"--size", "400x260", "--dpi", std::to_string(dpi), "--print", printed, plot});
            ASSERT_EQ(p.status, 0) << p.err;
        }
        const Image page = page_image(format, printed, dpi, 1, kW * 0.75, kH * 0.75);
        ASSERT_FALSE(page.pixels.empty()) << dpi;
        // The screen's staircase of a slanted line and the page's band
        // differ by less than a page pixel; ghostscript paints every pixel
        // a shape touches, one more where pixels are small.
        const double slack = format == "png" && dpi == 96 ? 0 : (format == "ps" || eps) && dpi > 144 ? 2 : 1;
        const Faults f = compare(screen, page, eps ? 0 : kLeft, eps ? 0 : kTop, dpi / 96.0, slack);
        EXPECT_EQ(f.extra + f.missing + f.lost, 0) << name << " at " << dpi << " dpi: " << f.extra << " extra, "
                                                   << f.missing << " missing, " << f.lost << " lost:" << f.where;
    }
}

// A PNG page larger than a band is drawn band by band (at 288 dpi an A4
// page is two bands, the second from page row 2348): lines on every row
// around that row, lines across it, one at 45 degrees, and a dot on it are
// the screen's, with no seam where the bands meet; a label over it lies
// where the screen has it (glyphs are outlines on the page, bitmaps on
// the screen: their boxes are compared, as for labels below).
TEST(PrintedPng, BandsMeetWithoutASeam)
{
    constexpr int kTall = 900;
    std::string lines = "IN;SC0,400,0,900;SP1;";
    // Window rows 720 to 750 from the top, 96 dpi pixels from the page's
    // 48th: page rows 2304 to 2394 at 288 dpi.
    for (int row = 720; row <= 750; ++row)
        lines += "PU40," + std::to_string(kTall - row) + ".5;PD120," + std::to_string(kTall - row) + ".5;";
    lines += "SP3;PU200.5,100;PD200.5,300;PU220,100;PD320,200;PU330,166.5;PD330,166.5;"
             "SP1;PU140,150;PD190,150,190,180,140,180,140,150;\n";
    const std::string label = "IN;SC0,400,0,900;SP3;PU240,160;LBBands over the seam\n";
    for (const std::string &plot : {lines, label}) {
        const bool labelled = plot == label;
        const std::string name = labelled ? "bands-label" : "bands-lines";
        const std::string path = xenv::write_file(name + ".hpgl", plot);
        const std::string shot = scratch_path(name + "-screen.png");
        const Outcome r = hpglview({"--size", "400x900", "--snapshot", shot, path});
        ASSERT_EQ(r.status, 0) << r.err;
        const Image screen = read_png(shot);
        ASSERT_EQ(screen.height, kTall);
        const std::string printed = scratch_path(name + "-288.png");
        const Outcome p = hpglview({"--size", "400x900", "--dpi", "288", "--print", printed, path});
        ASSERT_EQ(p.status, 0) << p.err;
        const Image page = page_image("png", printed, 288);
        ASSERT_GT(page.height, 2394);
        if (!labelled) {
            const Faults f = compare(screen, page, kLeft, kTop, 3, 1);
            EXPECT_EQ(f.extra + f.missing + f.lost, 0)
                << f.extra << " extra, " << f.missing << " missing, " << f.lost << " lost:" << f.where;
            continue;
        }
        const Box want = any_ink_box(screen), got = any_ink_box(page);
        ASSERT_FALSE(want.empty());
        ASSERT_FALSE(got.empty());
        EXPECT_LT(want.y0 + kTop, 2348 / 3);
        EXPECT_GT(want.y1 + kTop, 2348 / 3);
        EXPECT_NEAR(got.x0, (want.x0 + kLeft) * 3, 6.5);
        EXPECT_NEAR(got.x1 + 1, (want.x1 + 1 + kLeft) * 3, 6.5);
        EXPECT_NEAR(got.y0, (want.y0 + kTop) * 3, 6.5);
        EXPECT_NEAR(got.y1 + 1, (want.y1 + 1 + kTop) * 3, 6.5);
    }
}

// Labels are drawn from outlines on the page and from the X font's bitmaps
// on the screen: each pen's ink lies where the screen has it, within a
// window pixel and a half and two page pixels, and nothing is inked beyond
// the window. The labels hold the bytes a page's string must escape,
// Latin-1 letters, bytes the X font has no glyph for (drawn as its default
// character; first and last in a label, where losing them moves its ink's
// edges), and run across the window's right and bottom edges; in the
// default face (a standard PostScript font) and in one that is not.
struct Labelled {
    const char *name;
    const char *font;  // the author data's font field, or ""
    const char *format;
};

// Each label in a pen of its own but for the two that run across the
// window's edges.
const char kLabels[] = "IN;SP1;PA2000,15000;LBA (b) \\ c) \xe9\xdf (\x01\x02\n"
                       "SP3;PA20000,4000;LB\x01World 42\x02\nSP2;PA29000,9000;LBMMMMMMMM\nPA8000,80;LBgjpqy gjpqy\n";

const Labelled kLabelled[] = {
    {"helvetica", "", "pdf"},
    {"helvetica", "", "ps"},
    {"helvetica", "", "eps"},
    {"helvetica", "", "svg"},
    {"helvetica", "", "png"},
    {"palatino", "-adobe-palatino-medium-r-normal--18-*-*-*-*-*-iso8859-1", "pdf"},
    {"palatino", "-adobe-palatino-medium-r-normal--18-*-*-*-*-*-iso8859-1", "ps"},
    {"palatino", "-adobe-palatino-medium-r-normal--18-*-*-*-*-*-iso8859-1", "svg"},
    {"palatino", "-adobe-palatino-medium-r-normal--18-*-*-*-*-*-iso8859-1", "png"},
};

// The pixels of an image in the ink class, strongly inked for a page.
Box strong_box(const Image &image, int ink)
{
    Box b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (strong_ink(image.at(x, y)) == ink)
                b.add(x, y);
    return b;
}

class PrintedLabels : public ::testing::TestWithParam<Labelled> {};

TEST_P(PrintedLabels, LieWhereTheScreenHasThemAtEveryResolution)
{
    const Labelled &c = GetParam();
    const std::string format = c.format;
    const std::string name = std::string(c.name) + "-" + format;
    const std::string plot = xenv::write_file(name + ".hpgl", kLabels);
    const std::string author = *c.font ? plot + ";;" + c.font : plot;
    const std::string shot = scratch_path(name + "-screen.png");
    const Outcome r = hpglview({"--size", "400x260", "--snapshot", shot, author});
    ASSERT_EQ(r.status, 0) << r.err;
    const Image screen = read_png(shot);
    ASSERT_EQ(screen.width, kW);
    const bool eps = format == "eps";
    const int left = eps ? 0 : kLeft, top = eps ? 0 : kTop;
    std::string printed;
    for (const int dpi : kDpis) {
        if (printed.empty() || format == "png") {
            printed = scratch_path(name + "-" + std::to_string(dpi) + "." + format);
            const Outcome p = hpglview({"--size", "400x260", "--dpi", std::to_string(dpi), "--print", printed, author});
            ASSERT_EQ(p.status, 0) << p.err;
        }
        const Image page = page_image(format, printed, dpi, 1, kW * 0.75, kH * 0.75);
        ASSERT_FALSE(page.pixels.empty()) << dpi;
        const double s = dpi / 96.0;
        // Within a window pixel and a half, and two page pixels of the readers'
        // own rounding of small glyphs.
        const double near = 1.5 * s + 2;
        for (const int ink : {kRed, kBlue, kGreen}) {
            // Where: any ink, as the thin strokes of a default character are
            // faint where page pixels are large; how much: strong ink.
            const Box want = ink_box(screen, ink), got = ink_box(page, ink), strong = strong_box(page, ink);
            ASSERT_FALSE(want.empty()) << ink;
            ASSERT_FALSE(got.empty()) << name << " at " << dpi << " dpi: no label in ink " << ink;
            EXPECT_NEAR(got.x0, (want.x0 + left) * s, near) << name << " at " << dpi << " dpi, ink " << ink;
            EXPECT_NEAR(got.x1 + 1, (want.x1 + 1 + left) * s, near) << name << " at " << dpi << " dpi, ink " << ink;
            EXPECT_NEAR(got.y0, (want.y0 + top) * s, near) << name << " at " << dpi << " dpi, ink " << ink;
            EXPECT_NEAR(got.y1 + 1, (want.y1 + 1 + top) * s, near) << name << " at " << dpi << " dpi, ink " << ink;
            // As much ink, within what smoothing and outlines change.
            const double area = want.count * s * s;
            EXPECT_GT(strong.count, area / 2) << name << " at " << dpi << " dpi, ink " << ink;
            // Ghostscript paints every pixel a shape touches: a glyph's thin
            // strokes fill whole page pixels where they are larger, one for
            // each window pixel inked at worst.
            EXPECT_LT(strong.count, area * ((format == "ps" || eps) && dpi < 96 ? 4 : 2))
                << name << " at " << dpi << " dpi, ink " << ink;
        }
        // Nothing beyond the window's edges, where the labels are cut.
        const Box all = strong_box(page, kGreen);
        EXPECT_LE(all.x1 + 1, (left + kW) * s + 1) << name << " at " << dpi << " dpi";
        EXPECT_LE(all.y1 + 1, (top + kH) * s + 1) << name << " at " << dpi << " dpi";
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, PrintedLabels, ::testing::ValuesIn(kLabelled),
                         [](const auto &info) { return std::string(info.param.name) + "_" + info.param.format; });

INSTANTIATE_TEST_SUITE_P(Plots, PrintedPixels, ::testing::ValuesIn(cases()), [](const auto &info) {
    return std::string(info.param.fixture.name) + "_" + info.param.format;
});

// The numbers after a DSC comment, or none when the file has no such line.
std::vector<double> dsc_numbers(const std::string &text, const std::string &comment)
{
    std::vector<double> numbers;
    const std::size_t at = text.find("\n" + comment + " ");
    if (at == std::string::npos)
        return numbers;
    std::istringstream line(text.substr(at + comment.size() + 2, text.find('\n', at + 1) - at - comment.size() - 2));
    for (double v; line >> v;)
        numbers.push_back(v);
    return numbers;
}

// The EPS bounding box in whole points holds the exact one: each edge
// rounded outward, for a window whose size in points is not whole
// (401 x 261 pixels are 300.75 x 195.75 points) and ink to its edges.
TEST(PrintedEps, BoundingBoxIsRoundedOutward)
{
    const std::string plot = xenv::write_file(
        "eps-edges.hpgl", "IN;SC0,401,0,261;SP1;PU0.5,0.5;PD400.5,0.5,400.5,260.5,0.5,260.5,0.5,0.5;\n");
    const std::string eps = scratch_path("edges.eps");
    const Outcome r = hpglview({"--size", "401x261", "--print", eps, plot});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = slurp(eps);
    const std::vector<double> box = dsc_numbers(text, "%%BoundingBox:");
    const std::vector<double> exact = dsc_numbers(text, "%%HiResBoundingBox:");
    ASSERT_EQ(box.size(), 4u) << text.substr(0, 400);
    ASSERT_EQ(exact.size(), 4u) << text.substr(0, 400);
    EXPECT_GT(exact[2], 300) << "the ink reaches the window's right edge";
    EXPECT_GT(exact[3], 195) << "the ink reaches the window's top edge";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(box[i], std::floor(box[i])) << i;
        if (i < 2) {
            EXPECT_LE(box[i], exact[i]) << i;
            EXPECT_GT(box[i], exact[i] - 1) << i;
        } else {
            EXPECT_GE(box[i], exact[i]) << i;
            EXPECT_LT(box[i], exact[i] + 1) << i;
        }
    }
}

// A PostScript job of three plots is three pages, each a %%Page, and the
// document says so in its %%Pages comment.
TEST(PrintedPostScript, CountsItsPages)
{
    const std::string plot = xenv::write_file("three.hpgl", "IN;SP1;PU1000,1000;PD20000,15000;\n");
    const std::string ps = scratch_path("three.ps");
    const Outcome r = hpglview({"--size", "400x260", "--print", ps, plot, plot, plot});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = slurp(ps);
    int pages = 0;
    for (std::size_t at = text.find("\n%%Page: "); at != std::string::npos; at = text.find("\n%%Page: ", at + 1))
        ++pages;
    EXPECT_EQ(pages, 3);
    const std::size_t trailer = text.find("\n%%Trailer\n");
    ASSERT_NE(trailer, std::string::npos);
    EXPECT_EQ(dsc_numbers(text.substr(trailer), "%%Pages:"), std::vector<double>{3});
    EXPECT_EQ(dsc_numbers(text.substr(0, text.find("%%EndComments")), "%%Pages:"), std::vector<double>{})
        << "the header defers the count to the trailer";
    EXPECT_NE(text.find("%%Pages: (atend)"), std::string::npos);
    EXPECT_FALSE(ink_box(page_image("ps", ps, 96, 3), kRed).empty()) << "the third page";
}

// Each default character an SVG page draws (for the bytes the X font has
// no glyph for) is defined once and every use names a definition, across
// labels that share them; the other characters are the labels' text.
TEST(PrintedSvg, DefinesEachGlyphOnce)
{
    const std::string plot = xenv::write_file("glyphs.hpgl", "IN;SP1;PA2000,15000;LBA\x01\x01"
                                                             "B\x01\nPA2000,9000;LB\x02"
                                                             "A\x01 AC\nSP3;PA2000,4000;LBCA\x02\n");
    const std::string svg = scratch_path("glyphs.svg");
    const Outcome r = hpglview({"--size", "400x260", "--print", svg, plot});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = slurp(svg);
    std::set<std::string> ids;
    int defined = 0;
    for (std::size_t at = text.find(" id=\""); at != std::string::npos; at = text.find(" id=\"", at + 1)) {
        const std::string id = text.substr(at + 5, text.find('"', at + 5) - at - 5);
        EXPECT_TRUE(ids.insert(id).second) << "id " << id << " is defined twice";
        ++defined;
    }
    int uses = 0;
    for (std::size_t at = text.find("xlink:href=\"#"); at != std::string::npos;
         at = text.find("xlink:href=\"#", at + 1)) {
        const std::string id = text.substr(at + 13, text.find('"', at + 13) - at - 13);
        EXPECT_EQ(ids.count(id), 1u) << "a use of " << id << ", which is not defined";
        ++uses;
    }
    EXPECT_EQ(uses, 3 + 2 + 1) << "one use per byte without a glyph";
    EXPECT_EQ(defined, 1 + 2) << "the window's clip and the shapes of bytes 1 and 2";
}

// Two items of a label in different fonts, drawn back to back through the
// printer device as the drawing library hands them over: in PDF, each in
// its own font, where the PNG page (which draws each glyph from its font)
// has them.
TEST(PrinterDevice, LabelItemsInTwoFontsKeepTheirFonts)
{
    const auto page = [](PrintFormat format, const std::string &path) {
        Printer printer(nullptr, format, path, PaperSize{595.276, 841.89}, 96);
        EXPECT_EQ(printer.error(), "");
        const Font small = printer.load_font("-adobe-helvetica-medium-r-normal--10-*-*-*-*-*-iso8859-1");
        const Font large = printer.load_font("-adobe-helvetica-bold-r-normal--34-*-*-*-*-*-iso8859-1");
        EXPECT_NE(small, 0u);
        EXPECT_NE(large, 0u);
        printer.query_font(small);
        printer.query_font(large);
        unsigned short x = 0, y = 0;
        EXPECT_TRUE(printer.begin_page(400, 260, &x, &y));
        char a[] = "iii", b[] = "MMM";
        XTextItem items[] = {{a, 3, 0, small}, {b, 3, 4, large}};
        printer.draw_text(0, printer.gc(), x + 20, y + 100, items, 2);
        printer.draw_text(0, printer.gc(), x + 20, y + 200, items + 1, 1);
        EXPECT_TRUE(printer.end_page());
        EXPECT_TRUE(printer.finish()) << printer.error();
        return page_image(format == PrintFormat::pdf ? "pdf" : "png", path);
    };
    const Image pdf = page(PrintFormat::pdf, scratch_path("fonts.pdf")),
                png = page(PrintFormat::png, scratch_path("fonts.png"));
    ASSERT_EQ(pdf.width, png.width);
    // The rows of the two labels, each alone.
    for (const int row : {100, 200}) {
        const Box want = any_ink_box(cut(png, 0, kTop + row - 60, png.width, 80));
        const Box got = any_ink_box(cut(pdf, 0, kTop + row - 60, pdf.width, 80));
        ASSERT_FALSE(want.empty()) << row;
        ASSERT_FALSE(got.empty()) << row;
        EXPECT_NEAR(got.x0, want.x0, 2) << row;
        EXPECT_NEAR(got.x1, want.x1, 2) << row;
        EXPECT_NEAR(got.y0, want.y0, 2) << row << ": the large letters' height";
        EXPECT_NEAR(got.y1, want.y1, 2) << row;
    }
}

}  // namespace
