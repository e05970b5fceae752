// What PCL itself draws around HP-GL/2: rules and rectangular area fills as
// filled areas in their pattern's shade, raster graphics as rows of dots at
// the raster resolution and the cursor (no finer than a pixel of the
// window), and the plot size scaling the HP-GL/2 picture into the frame.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "command_text.h"
#include "prep/interpret/commands.h"
#include "prepared_plot.h"
#include "sink_recorder.h"

namespace {

using preptest::Plot;

#define ESC "\x1b"

// Portrait Letter: the picture frame 10 inches high from the top margin,
// half an inch down; PCL y runs down from the top of the page (ESC*p#Y
// from the top margin).
constexpr double kInch = 1016;
constexpr double kFrameTop = 10 * kInch;

double page_y(double inches_down)
{
    return kFrameTop - (inches_down - 0.5) * kInch;
}

void run_bytes(Plot &plot, const std::string &bytes)
{
    preptest::run_pcl_job(plot.p, bytes);
}

// The box of a ring.
struct Box {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
};
Box box(const std::vector<prep::Vec> &ring)
{
    Box b;
    for (const prep::Vec &v : ring) {
        b.x0 = std::fmin(b.x0, v.x), b.y0 = std::fmin(b.y0, v.y);
        b.x1 = std::fmax(b.x1, v.x), b.y1 = std::fmax(b.y1, v.y);
    }
    return b;
}

struct AreaCase {
    const char *what;
    std::string pcl;                // after ESC E
    double x0, top, width, height;  // inches: left, down from the page's top, size
    prep::FillStyle::Kind kind;
    double ink;  // shade: the share inked
};

TEST(PclAreas, RulesAndAreaFillsAreFilledAtTheCursorInTheirPatternsShade)
{
    using Kind = prep::FillStyle::Kind;
    const AreaCase cases[] = {
        {"a black rule in PCL units", ESC "*p300x300Y" ESC "*c600a150b0P", 1, 1.5, 2, 0.5, Kind::Solid, 1},
        {"its size in decipoints", ESC "*p300x300Y" ESC "*c1440h360v0P", 1, 1.5, 2, 0.5, Kind::Solid, 1},
        {"in units of 1/1200 inch", ESC "&u1200D" ESC "*p1200x0Y" ESC "*c2400a600B" ESC "*c0P", 1, 0.5, 2, 0.5,
         Kind::Solid, 1},
        {"a shaded area", ESC "*p300x300Y" ESC "*c600a150b25g2P", 1, 1.5, 2, 0.5, Kind::Shade, 0.25},
        {"a cross-hatched area", ESC "*p300x300Y" ESC "*c600a150b3g3P", 1, 1.5, 2, 0.5, Kind::Hatch, 1},
        {"the current pattern, with the fill ID it was made current with",
         ESC "*c40G" ESC "*v2T" ESC "*c3G" ESC "*p300x300Y" ESC "*c600a150b5P", 1, 1.5, 2, 0.5, Kind::Shade, 0.4},
        {"shading of 100 percent is black", ESC "*p300x300Y" ESC "*c600a150b100g2P", 1, 1.5, 2, 0.5, Kind::Solid, 1},
    };
    for (const AreaCase &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot;
        run_bytes(plot, ESC "E" + k.pcl);
        ASSERT_EQ(plot.sink.fills.size(), 1u);
        const prep::FillArea &f = plot.sink.fills[0];
        ASSERT_EQ(f.rings.size(), 1u);
        const Box b = box(f.rings[0]);
        EXPECT_NEAR(b.x0, k.x0 * kInch, 0.01);
        EXPECT_NEAR(b.x1, (k.x0 + k.width) * kInch, 0.01);
        EXPECT_NEAR(b.y1, page_y(k.top), 0.01);
        EXPECT_NEAR(b.y0, page_y(k.top + k.height), 0.01);
        EXPECT_EQ(f.style.kind, k.kind);
        if (k.kind == Kind::Shade) {
            EXPECT_DOUBLE_EQ(f.style.ink, k.ink);
        }
    }
}

TEST(PclAreas, DrawnInBlackOverTheWholePageAndLeaveTheCursor)
{
    // HP-GL/2's pen 2 and its window do not reach PCL's rules; the rule
    // leaves the cursor where it was, at its upper left.
    Plot plot;
    run_bytes(plot,
              ESC "E" ESC "%0BIN;SP2;IW0,0,10,10;" ESC "%0A" ESC "*p300x300Y" ESC "*c600a150b0P" ESC "%1BPD;PR100,0;");
    ASSERT_EQ(plot.sink.fills.size(), 1u);
    EXPECT_NEAR(box(plot.sink.fills[0].rings[0]).x1, 3 * kInch, 0.01) << "not cut by the window";
    EXPECT_EQ(plot.sink.calls.front(), "pen 0") << "black, the module's pen 0";
    ASSERT_EQ(plot.sink.segments.size(), 0u) << "the window still holds HP-GL/2's own drawing";
    Plot free;
    run_bytes(free, ESC "E" ESC "*p300x300Y" ESC "*c600a150b0P" ESC "%1BSP2;PD;PR100,0;");
    ASSERT_EQ(free.sink.segments.size(), 1u);
    EXPECT_EQ(preptest::point(free.sink.segments[0].first), preptest::point({kInch, page_y(1.5)}));
}

TEST(PclAreas, WhiteErasesAreCountedNotDrawn)
{
    Plot plot;
    run_bytes(plot, ESC "E" ESC "*p300x300Y" ESC "*c600a150b1P" ESC "*c0a150b0P");
    EXPECT_TRUE(plot.sink.fills.empty()) << "white, and a rule of no width";
    EXPECT_EQ(plot.dropped("PCL areas erased to white"), 1);
}

TEST(PclRaster, RowsOfDotsAtTheResolutionFromTheCursorDown)
{
    // Two runs, a blank row, one dot: each row one raster row below the
    // last, and the cursor below them all; in a window of pixels finer than
    // the dots. (While the window is not known, a row's runs are one, from
    // its first dot to its last: its extent.)
    Plot plot;
    plot.p.pixel = kInch / 1000;
    run_bytes(plot, ESC "E" ESC "*t300R" ESC "*p300x300Y" ESC "*r1A" ESC "*b2W\xf0\x0f" ESC "*b0W" ESC "*b1W\x80" ESC
                        "*rB" ESC "%1BSP1;PD;PR100,0;");
    const double dot = 1.0 / 300;
    struct Run {
        double x0, x1, top;  // inches
    };
    const Run want[] = {{1, 1 + 4 * dot, 1.5}, {1 + 12 * dot, 1 + 16 * dot, 1.5}, {1, 1 + dot, 1.5 + 2 * dot}};
    std::vector<Box> got;
    for (const prep::FillArea &f : plot.sink.fills) {
        EXPECT_EQ(f.style.kind, prep::FillStyle::Kind::Solid);
        for (const auto &ring : f.rings)
            got.push_back(box(ring));
    }
    ASSERT_EQ(got.size(), std::size(want));
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x0, want[i].x0 * kInch, 0.01);
        EXPECT_NEAR(got[i].x1, want[i].x1 * kInch, 0.01);
        EXPECT_NEAR(got[i].y1, page_y(want[i].top), 0.01);
        EXPECT_NEAR(got[i].y0, page_y(want[i].top + dot), 0.01);
    }
    ASSERT_EQ(plot.sink.segments.size(), 1u);
    EXPECT_EQ(preptest::point(plot.sink.segments[0].first), preptest::point({kInch, page_y(1.5 + 3 * dot)}));
    Plot extent;
    run_bytes(extent, ESC "E" ESC "*t300R" ESC "*p300x300Y" ESC "*r1A" ESC "*b2W\xf0\x0f" ESC "*rB");
    ASSERT_EQ(extent.sink.fills.size(), 1u);
    ASSERT_EQ(extent.sink.fills[0].rings.size(), 1u);
    const Box b = box(extent.sink.fills[0].rings[0]);
    EXPECT_NEAR(b.x0, kInch, 0.01);
    EXPECT_NEAR(b.x1, (1 + 16 * dot) * kInch, 0.01);
}

struct RasterPlaceCase {
    const char *what;
    std::string pcl;        // after ESC E; one row of one byte 0x80
    double x0, width, top;  // inches
};

TEST(PclRaster, ResolutionAndStartPlaceTheDots)
{
    const RasterPlaceCase cases[] = {
        {"75 dots an inch by default", ESC "*p300x300Y" ESC "*r1A", 1, 1 / 75.0, 1.5},
        {"ESC*t#R scales them", ESC "*t150R" ESC "*p300x300Y" ESC "*r1A", 1, 1 / 150.0, 1.5},
        {"a resolution while an image is sent is ignored", ESC "*r1A" ESC "*t300R", 0, 1 / 75.0, 0.5 + 0.75 / 6},
        {"ESC*r0A starts at the left margin", ESC "&a5L" ESC "*p300x300Y" ESC "*r0A", 0.5, 1 / 75.0, 1.5},
        {"rows skipped move the cursor down", ESC "*t100R" ESC "*p300x300Y" ESC "*r1A" ESC "*b50Y", 1, 0.01, 2},
        {"rows with no start raster begin an image at the left margin", ESC "*p300x300Y", 0, 1 / 75.0, 1.5},
    };
    for (const RasterPlaceCase &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot;
        run_bytes(plot, ESC "E" + k.pcl + ESC "*b1W\x80" ESC "*rB");
        ASSERT_EQ(plot.sink.fills.size(), 1u);
        ASSERT_EQ(plot.sink.fills[0].rings.size(), 1u);
        const Box b = box(plot.sink.fills[0].rings[0]);
        EXPECT_NEAR(b.x0, k.x0 * kInch, 0.01);
        EXPECT_NEAR(b.x1 - b.x0, k.width * kInch, 0.01);
        EXPECT_NEAR(b.y1, page_y(k.top), 0.01);
    }
}

TEST(PclRaster, AGiantRasterWritesNoMoreThanTheWindowHolds)
{
    // An inch square of 600 dots an inch, every dot inked, as 600 rows; in
    // a window of 10 pixels an inch its dots are gathered into cells a
    // pixel square, 60 dots, and each band of 60 rows is one rectangle.
    std::string image = ESC "E" ESC "*t600R" ESC "*p300x300Y" ESC "*r1A";
    for (int i = 0; i < 600; ++i)
        image += ESC "*b75W" + std::string(75, '\xff');
    image += ESC "*rB";
    Plot fine;
    run_bytes(fine, image);
    EXPECT_EQ(fine.sink.fills.size(), 600u) << "with no window known yet, every row";
    Plot fitted;
    fitted.p.pixel = kInch / 10;
    run_bytes(fitted, image);
    ASSERT_EQ(fitted.sink.fills.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(fitted.sink.fills[i].rings.size(), 1u);
        const Box b = box(fitted.sink.fills[i].rings[0]);
        EXPECT_NEAR(b.x0, kInch, 0.01);
        EXPECT_NEAR(b.x1, 2 * kInch, 0.01);
        EXPECT_NEAR(b.y1 - b.y0, kInch / 10, 0.01);
    }
}

TEST(PclRaster, APreparedRasterIsInkedWhereItsDotsAre)
{
    // A black bar of a 300 dpi raster, two inches by a quarter, prepared:
    // the module's strokes cover the bar and nothing else.
    std::string image = ESC "E" ESC "*t300R" ESC "*p300x300Y" ESC "*r1A" ESC "*b2M";
    for (int i = 0; i < 75; ++i)
        image += ESC "*b2W"
                     "\xb5\xff";  // PackBits: 76 bytes of ink (600 dots, 2 in)
    image += ESC "*rB";
    const Prepared p = prepare_plot(image);
    ASSERT_TRUE(p.ok) << p.error;
    const std::vector<Stroke> strokes = module_strokes(p.out);
    ASSERT_FALSE(strokes.empty());
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const Stroke &s : strokes) {
        x0 = std::fmin(x0, std::fmin(s.x0, s.x1)), x1 = std::fmax(x1, std::fmax(s.x0, s.x1));
        y0 = std::fmin(y0, std::fmin(s.y0, s.y1)), y1 = std::fmax(y1, std::fmax(s.y0, s.y1));
    }
    // Fitted to the 800x520 window: 8 to 1 across and down.
    EXPECT_NEAR((x1 - x0) / (y1 - y0), 8, 0.5);
    EXPECT_EQ(p.report.dropped.size(), 0u);
}

struct PlotSizeCase {
    const char *what;
    std::string pcl;  // before ESC%0B
    double dx, dy;    // page units HP-GL/2's PR1016,1016 draws
};

TEST(PclPlotSize, ScalesTheHpGl2PictureIntoTheFrame)
{
    // Portrait Letter: the picture frame is 8 by 10 inches.
    const PlotSizeCase cases[] = {
        {"no plot size", "", 1016, 1016},
        {"half the frame's width: twice as large", ESC "*c4K", 2032, 2032},
        {"twice the frame each way: half as large", ESC "*c16k20L", 508, 508},
        {"a width alone scales both ways", ESC "*c16K", 508, 508},
        {"a height alone scales both ways", ESC "*c5L", 2032, 2032},
        {"each side its own", ESC "*c8k5L", 1016, 2032},
        {"ESC E ends it", ESC "*c4K" ESC "E", 1016, 1016},
    };
    for (const PlotSizeCase &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot;
        run_bytes(plot, ESC "E" + k.pcl + ESC "%0BIN;SP1;PD;PR1016,1016;");
        ASSERT_EQ(plot.sink.segments.size(), 1u);
        const auto &[a, b] = plot.sink.segments[0];
        EXPECT_NEAR(b.x - a.x, k.dx, 0.01);
        EXPECT_NEAR(b.y - a.y, k.dy, 0.01);
        EXPECT_NEAR(a.x, 0, 0.01) << "from P1 at the frame's lower left";
        EXPECT_NEAR(a.y, 0, 0.01);
    }
    // P1 and P2 at the plot size's corners: scaled to the frame's.
    Plot plot;
    run_bytes(plot, ESC "E" ESC "*c16k20L" ESC "%0BIN;SC0,1,0,1;SP1;PU0,0;PD1,1;");
    ASSERT_EQ(plot.sink.segments.size(), 1u);
    EXPECT_EQ(preptest::point(plot.sink.segments[0].second), preptest::point({8 * kInch, kFrameTop}));
}

}  // namespace
