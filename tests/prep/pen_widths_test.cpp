// Pen widths: a line 1.5 pixels wide or more at the window is drawn as
// strokes at most a pixel apart filling its outline, with LA's ends and
// joins; thinner lines stay one stroke. The plotter here draws at one page
// unit a pixel: PW0.25 (mm, 40 plotter units each) is 10 pixels wide.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "prep/interpret/drawing.h"
#include "prep/interpret/wide_lines.h"
#include "prepared_plot.h"
#include "sink_recorder.h"

namespace {

using prep::Command;
using prep::Vec;
using preptest::cmd;
using preptest::Plot;

// What the sink was handed: thin segments, and wide lines as the solid
// areas of their outlines.
struct Drawn {
    std::size_t segments = 0, areas = 0;
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    void add(Vec v)
    {
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
        y1 = std::max(y1, v.y);
    }
};

Drawn drawn(const Plot &plot)
{
    Drawn d;
    for (const auto &[a, b] : plot.sink.segments) {
        ++d.segments;
        d.add(a);
        d.add(b);
    }
    for (const prep::FillArea &f : plot.sink.fills) {
        EXPECT_NE(f.line, prep::FillArea::Line::None);
        EXPECT_TRUE(f.nonzero);
        EXPECT_EQ(f.style.kind, prep::FillStyle::Kind::Solid);
        ++d.areas;
        for (const auto &ring : f.rings)
            for (const Vec v : ring)
                d.add(v);
    }
    return d;
}

// The winding of the wide lines' outlines about the place: not 0 inside.
int winding(const Plot &plot, Vec at)
{
    int w = 0;
    for (const prep::FillArea &f : plot.sink.fills)
        for (const auto &ring : f.rings)
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const Vec a = ring[i], b = ring[(i + 1) % ring.size()];
                const double side = (b.x - a.x) * (at.y - a.y) - (at.x - a.x) * (b.y - a.y);
                if (a.y <= at.y && b.y > at.y && side > 0)
                    ++w;
                else if (a.y > at.y && b.y <= at.y && side < 0)
                    --w;
            }
    return w;
}

// The leftmost and rightmost places where the outlines cross the level line
// at y.
std::pair<double, double> reach(const Plot &plot, double y)
{
    double lo = 1e9, hi = -1e9;
    for (const prep::FillArea &f : plot.sink.fills)
        for (const auto &ring : f.rings)
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const Vec a = ring[i], b = ring[(i + 1) % ring.size()];
                if ((a.y - y) * (b.y - y) > 0 || a.y == b.y)
                    continue;
                const double x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return {lo, hi};
}

Plot &drawing(Plot &plot, const std::vector<Command> &commands)
{
    plot.p.pixel = 1;
    plot.run({cmd("IP", {0, 0, 3000, 4000}), cmd("PU", {0, 0})});
    for (const Command &c : commands)
        prep::run(plot.p, c);
    prep::finish_wide_line(plot.p);
    prep::hand_on_buffer_drawings(plot.p);
    return plot;
}

TEST(PenWidths, WideLinesFillTheirWidth)
{
    // A wide line goes to the sink as the solid area of its outline, one
    // area for a line and its joins; a thin line as one segment.
    struct Case {
        const char *what;
        std::vector<Command> commands;
        std::size_t segments, areas;
        double x0, y0, x1, y1;
        std::vector<Vec> blank = {};  // places left blank
    } cases[] = {
        {"millimetres: 10 pixels wide, butt ends", {cmd("PW", {0.25}), cmd("PD", {100, 0})}, 0, 1, 0, -5, 100, 5},
        {"percent of the P1-P2 diagonal after WU1",
         {cmd("WU", {1}), cmd("PW", {0.2}), cmd("PD", {100, 0})},
         0,
         1,
         0,
         -5,
         100,
         5},
        {"one pen's width", {cmd("PW", {0.25, 2}), cmd("SP", {2}), cmd("PD", {100, 0})}, 0, 1, 0, -5, 100, 5},
        {"another pen's width is not this one's", {cmd("PW", {0.25, 2}), cmd("PD", {100, 0})}, 1, 0, 0, 0, 100, 0},
        {"thinner than 1.5 pixels: one stroke", {cmd("PW", {0.035}), cmd("PD", {100, 0})}, 1, 0, 0, 0, 100, 0},
        {"square ends", {cmd("PW", {0.25}), cmd("LA", {1, 2}), cmd("PD", {100, 0})}, 0, 1, -5, -5, 105, 5},
        {"round ends", {cmd("PW", {0.25}), cmd("LA", {1, 4}), cmd("PD", {100, 0})}, 0, 1, -5, -5, 105, 5},
        {"triangular ends", {cmd("PW", {0.25}), cmd("LA", {1, 3}), cmd("PD", {100, 0})}, 0, 1, -5, -5, 105, 5},
        {"LA after a line leaves the ends it was drawn with",
         {cmd("PW", {0.25}), cmd("LA", {1, 4}), cmd("PD", {100, 0}), cmd("LA", {1, 1})},
         0,
         1,
         -5,
         -5,
         105,
         5},
        {"IW after a line leaves it in the window it was drawn in",
         {cmd("PW", {0.25}), cmd("PD", {100, 0}), cmd("IW", {0, 50, 200, 100})},
         0,
         1,
         0,
         -5,
         100,
         5},
        {"IN after a line leaves it as it was drawn",
         {cmd("PW", {0.25}), cmd("LA", {1, 2}), cmd("PD", {100, 0}), cmd("IN")},
         0,
         1,
         -5,
         -5,
         105,
         5},
        {"a dot is a square of the width", {cmd("PW", {0.25}), cmd("PD", {0, 0})}, 0, 1, -5, -5, 5, 5},
        {"WU gives every pen its default width back",
         {cmd("PW", {0.25}), cmd("WU", {0}), cmd("PD", {100, 0})},
         1,
         0,
         0,
         0,
         100,
         0},
        {"PW; likewise", {cmd("PW", {0.25}), cmd("PW"), cmd("PD", {100, 0})}, 1, 0, 0, 0, 100, 0},
        {"IN likewise", {cmd("PW", {0.25}), cmd("IN"), cmd("PD", {100, 0})}, 1, 0, 0, 0, 100, 0},
        {"each dash of a dashed line is a wide line of its own, the pen's lines one area",
         {cmd("PW", {0.25}), cmd("LT", {2}), cmd("LA", {1, 2}), cmd("PD", {300, 0})},
         0,
         1,
         -5,
         -5,
         105 + 200,
         5,
         {{110, 0}, {190, 0}}},
        {"a corner and both segments in one area",
         {cmd("PW", {0.25}), cmd("PD", {100, 0, 200, 30})},
         0,
         1,
         0,
         -5,
         201.44,
         34.79},
        {"the parts of a line nearer the rows and those nearer the columns, an area each",
         {cmd("PW", {0.25}), cmd("PD", {100, 0, 100, 100, 200, 100})},
         0,
         2,
         0,
         -5,
         200,
         105},
        {"another pen's lines in another area",
         {cmd("PW", {0.25}), cmd("PD", {100, 0}), cmd("SP", {2}), cmd("PU", {0, 50}), cmd("PD", {100, 50})},
         0,
         2,
         0,
         -5,
         100,
         55},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot;
        const Drawn d = drawn(drawing(plot, k.commands));
        EXPECT_EQ(d.segments, k.segments);
        EXPECT_EQ(d.areas, k.areas);
        EXPECT_NEAR(d.x0, k.x0, 0.1);
        EXPECT_NEAR(d.y0, k.y0, 0.1);
        EXPECT_NEAR(d.x1, k.x1, 0.1);
        EXPECT_NEAR(d.y1, k.y1, 0.1);
        for (const Vec v : k.blank)
            EXPECT_EQ(winding(plot, v), 0) << v.x << "," << v.y;
    }
}

double distance_to(Vec p, Vec a, Vec b)
{
    const Vec d = b - a;
    const double len2 = prep::dot(d, d);
    const double t = len2 > 0 ? std::fmax(0.0, std::fmin(1.0, prep::dot(p - a, d) / len2)) : 0;
    return prep::length(p - (a + d * t));
}

// Whether some thin stroke passes within half a pixel of the place, or the
// place is inside a wide line's outline.
bool inked(const Plot &plot, Vec at)
{
    for (const auto &[a, b] : plot.sink.segments)
        if (distance_to(at, a, b) <= 0.5)
            return true;
    return winding(plot, at) != 0;
}

TEST(PenWidths, RoundEndsAreRound)
{
    Plot plot;
    drawing(plot, {cmd("PW", {0.25}), cmd("LA", {1, 4}), cmd("PD", {100, 0})});
    // The row 4 pixels off the middle reaches sqrt(25 - 16) = 3 beyond each end.
    const auto [lo, hi] = reach(plot, 4);
    EXPECT_NEAR(lo, -3, 0.1);
    EXPECT_NEAR(hi, 103, 0.1);
}

TEST(PenWidths, DefaultsTakeTheEndsBackToButt)
{
    // DF, like IN, gives LA's butt ends and mitered joins back: the row 4
    // pixels off the middle ends where the line does.
    for (const char *reset : {"DF", "IN"}) {
        SCOPED_TRACE(reset);
        Plot plot;
        drawing(plot, {cmd("PW", {0.25}), cmd("LA", {1, 4, 2, 4}), cmd(reset), cmd("PW", {0.25}), cmd("PD", {100, 0})});
        const auto [lo, hi] = reach(plot, 4);
        EXPECT_NEAR(lo, 0, 0.1);
        EXPECT_NEAR(hi, 100, 0.1);
    }
}

TEST(PenWidths, JoinsAtCorners)
{
    // A corner at (100, 0), turning left from east to north: its outer side
    // is at the lower right. The miter's point is (105, -5); a bevel cuts
    // the corner along x - y = 105; a round join keeps within 5 of (100, 0).
    struct Case {
        const char *what;
        std::vector<Command> la;
        bool tip, corner, rim;  // (105,-5), (103.5,-3.5) and (104,-2): inside 5 of the corner but off the bevel
    } cases[] = {
        {"mitered by default", {}, true, true, true},
        {"beveled", {cmd("LA", {2, 5})}, false, false, false},
        {"round", {cmd("LA", {2, 4})}, false, true, true},
        {"a miter longer than its limit is beveled", {cmd("LA", {3, 1.2})}, false, false, false},
        {"no join", {cmd("LA", {2, 6})}, false, false, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot;
        std::vector<Command> commands = {cmd("PW", {0.25})};
        commands.insert(commands.end(), k.la.begin(), k.la.end());
        commands.push_back(cmd("PD", {100, 0, 100, 100}));
        drawing(plot, commands);
        EXPECT_TRUE(inked(plot, {99.5, -4.5})) << "the first segment's body";
        EXPECT_TRUE(inked(plot, {104.5, 1})) << "the second segment's body";
        EXPECT_EQ(inked(plot, {104.8, -4.8}), k.tip);
        EXPECT_EQ(inked(plot, {103.2, -3.2}), k.corner);
        EXPECT_EQ(inked(plot, {104.5, -1.8}), k.rim);
    }
}

TEST(PenWidths, ClosedOutlinesJoinAtTheirFirstCorner)
{
    // A square from (0,0) to (100,100) in a pen 10 wide: its first corner,
    // at (0,0), has its outer side at the lower left, the miter's point at
    // (-5,-5). An outline that comes back to its start joins there as at its
    // other corners; one left open ends there as its ends say.
    struct Case {
        const char *what;
        std::vector<Command> commands;
        // (-3.2,-3.2), (-4.8,-4.8), and (-4.8,4.8): beyond the first segment's
        // start, in the last segment's body when the outline is closed
        bool corner, tip, end_beyond;
    } cases[] = {
        {"EA", {cmd("EA", {100, 100})}, true, true, true},
        {"ER", {cmd("ER", {100, 100})}, true, true, true},
        {"PD round and back", {cmd("PD", {100, 0, 100, 100, 0, 100, 0, 0})}, true, true, true},
        {"EP of a closed polygon",
         {cmd("PM", {0}), cmd("PD", {100, 0, 100, 100, 0, 100}), cmd("PM", {2}), cmd("EP")},
         true,
         true,
         true},
        {"round joins", {cmd("LA", {2, 4}), cmd("EA", {100, 100})}, true, false, true},
        {"open, butt ends", {cmd("PD", {100, 0, 100, 100, 0, 100, 0, 10})}, false, false, false},
        {"open, square ends at the end of the line",
         {cmd("LA", {1, 2}), cmd("PD", {100, 0, 100, 100, 0, 100, 0, 10})},
         true,
         true,
         true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot;
        std::vector<Command> commands = {cmd("PW", {0.25})};
        commands.insert(commands.end(), k.commands.begin(), k.commands.end());
        drawing(plot, commands);
        EXPECT_TRUE(inked(plot, {50, -4.5})) << "the first segment's body";
        EXPECT_TRUE(inked(plot, {-4.5, 50})) << "the last segment's body";
        EXPECT_TRUE(inked(plot, {103.2, -3.2})) << "the second corner's join";
        EXPECT_EQ(inked(plot, {-3.2, -3.2}), k.corner);
        EXPECT_EQ(inked(plot, {-4.8, -4.8}), k.tip);
        EXPECT_EQ(inked(plot, {-4.8, 4.8}), k.end_beyond);
        EXPECT_FALSE(inked(plot, {-5.2, -5.2}));
    }
}

TEST(PenWidths, WrittenAsStrokesInTheWindow)
{
    // The frame of 1000 x 500 plotter units at 0.774 pixels each; the lower
    // edge 0.5 mm (20 plotter units, 15.5 pixels) wide, the others thin.
    const Prepared p = prepare_plot("IN;SP1;PU0,500;PD0,0;PW0.5;PD1000,0;PW;PD1000,500,0,500;");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.report.summary().find("line widths"), std::string::npos) << p.report.summary();
    // Each row of pixels the edge covers is a level stroke across the frame,
    // and so is the line half a pixel between each two rows.
    std::set<double> level, half;  // the y of each level stroke below the middle, pixels
    for (const Stroke &t : module_strokes(p.out))
        if (t.y0 == t.y1 && t.y0 < 260 && std::fabs(t.x1 - t.x0) > 700)
            (t.y0 == std::floor(t.y0) ? level : half).insert(t.y0);
    ASSERT_FALSE(level.empty());
    // The rows whose centres are inside 15.5 pixels: 15 or 16 of them, one
    // after the other.
    EXPECT_NEAR(static_cast<double>(level.size()), 15.5, 0.5);
    EXPECT_EQ(*level.rbegin() - *level.begin() + 1, static_cast<double>(level.size()));
    EXPECT_EQ(half.size(), level.size() - 1);
    EXPECT_EQ(*half.begin(), *level.begin() + 0.5);
}

TEST(PenWidths, WrittenInProportionToTheirInk)
{
    // A wide line of short pieces, or a curve of short chords, is written as
    // about two strokes for each row or column of pixels its outline covers
    // (the row's and the one half a pixel on), whatever the pieces overlap,
    // each stroke at most 30 bytes (PU and PD, numbers of at most 5 digits). The frame, 10000 x 6500 plotter units,
    // is fitted to 800 x 520 pixels at 494 / 6500 pixels a unit; PW5 is 200
    // units, 15.2 pixels.
    const std::string frame = "IN;SP1;PU0,0;PD10000,0,10000,6500,0,6500,0,0;";
    const double scale = 494.0 / 6500, width = 200 * scale;
    std::string pieces = "PW5;PU1000,1500;PD";
    for (int i = 1; i <= 400; ++i)
        pieces += std::to_string(1000 + 20 * i) + "," + std::to_string(1500 + 10 * i) + (i < 400 ? "," : ";");
    // The line runs 8000 x 4000 units: its outline covers its rise and, at
    // the butt ends, the width times the cosine of its slope.
    const double line_rows = 4000 * scale + width * 2 / std::sqrt(5.0) + 1;
    // The four parts of a circle within 45 degrees of level or of upright
    // are written along the rows or the columns: each part of radius r
    // crosses the lines from r sin 45 - w/2 to r + w/2 from the centre, each
    // at most twice.
    const double r = 2000 * scale;
    const double circle = 4 * 2 * (r * (1 - 1 / std::sqrt(2.0)) + width + 1);
    struct Case {
        const char *what;
        std::string plot;
        double strokes;  // at most
    } cases[] = {
        {"a line of 400 pieces, each a tenth of its width", pieces, line_rows},
        {"a circle of 5-degree chords", "PW5;PU5000,3250;CI2000;", circle},
    };
    const Prepared bare = prepare_plot(frame);
    ASSERT_TRUE(bare.ok) << bare.error;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const Prepared p = prepare_plot(frame + k.plot);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_LT(static_cast<double>(p.out.size() - bare.out.size()), 2 * k.strokes * 30);
    }
}

}  // namespace
