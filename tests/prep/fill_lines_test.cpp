// The fill stage: which stretches of a family of parallel lines lie inside
// closed paths, by the even-odd and the non-zero rule, cut where the lines
// cross the edges and clipped to a box.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "prep/geometry/line_families.h"

namespace {

using prep::LineFamily;
using prep::Ring;
using prep::Vec;

struct Stretch {
    Vec a, b;
};

std::vector<Stretch> stretches(const std::vector<Ring> &rings, bool nonzero, const LineFamily &lines,
                               prep::Box box = {-1e9, -1e9, 1e9, 1e9})
{
    std::vector<Stretch> out;
    prep::fill_lines(rings, nonzero, lines, box, [&](Vec a, Vec b) { out.push_back({a, b}); });
    return out;
}

// The stretches on the horizontal line y, as "x0..x1" (one decimal).
std::vector<std::string> on_row(const std::vector<Stretch> &s, double y)
{
    std::vector<std::string> out;
    for (const Stretch &t : s)
        if (std::fabs(t.a.y - y) < 1e-9 && std::fabs(t.b.y - y) < 1e-9) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.1f..%.1f", std::fmin(t.a.x, t.b.x), std::fmax(t.a.x, t.b.x));
            out.push_back(buf);
        }
    return out;
}

Ring square(double x0, double y0, double side, bool clockwise = false)
{
    Ring r = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
    if (clockwise)
        std::swap(r[1], r[3]);
    return r;
}

using Rows = std::vector<std::string>;

TEST(FillLines, CutAtTheEdgesByTheRule)
{
    const Ring triangle = {{0, 0}, {8, 0}, {0, 8}};
    const Ring a = square(0, 0, 10), b = square(5, 0, 10), b_back = square(5, 0, 10, true);
    struct Case {
        const char *what;
        std::vector<Ring> rings;
        bool nonzero;
        double y;
        Rows want;
    } cases[] = {
        {"a slanted edge is crossed where it lies", {triangle}, false, 2, {"0.0..6.0"}},
        {"again higher up", {triangle}, false, 6, {"0.0..2.0"}},
        {"overlap, even-odd: a hole", {a, b}, false, 3, {"0.0..5.0", "10.0..15.0"}},
        {"overlap, non-zero, same turn: one stretch", {a, b}, true, 3, {"0.0..15.0"}},
        {"overlap, non-zero, turns opposed: a hole", {a, b_back}, true, 3, {"0.0..5.0", "10.0..15.0"}},
        {"a ring of two points holds nothing", {{{0, 0}, {10, 10}}}, false, 5, {}},
        {"the top edge is not on the fill, the bottom one is", {a}, false, 10, {}},
        {"the bottom edge", {a}, false, 0, {"0.0..10.0"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(on_row(stretches(k.rings, k.nonzero, LineFamily{}), k.y), k.want);
    }
}

TEST(FillLines, SquareWithACircularHole)
{
    // A square 2000 across with a circle of radius 450 about its middle, as
    // polygon mode gives it: even-odd leaves the disc empty.
    Ring circle;
    for (int i = 0; i < 720; ++i)
        circle.push_back({1000 + 450 * std::cos(i * M_PI / 360), 1000 + 450 * std::sin(i * M_PI / 360)});
    LineFamily lines;
    lines.spacing = 100;
    const auto s = stretches({square(0, 0, 2000), circle}, false, lines);
    EXPECT_EQ(on_row(s, 1000), (Rows{"0.0..550.0", "1450.0..2000.0"}));
    EXPECT_EQ(on_row(s, 200), (Rows{"0.0..2000.0"}));
    EXPECT_EQ(s.size(), 20u + 9) << "rows 0 to 1900, nine of them (600 to 1400) through the hole";
}

TEST(FillLines, FamilyAtAnAngleThroughItsPoint)
{
    // Lines at 45 degrees, 10 apart, one through (3,0): in the square every
    // stretch runs at 45 degrees and its line lies a multiple of 10 from (3,0).
    LineFamily lines;
    lines.along = {std::sqrt(0.5), std::sqrt(0.5)};
    lines.through = {3, 0};
    lines.spacing = 10;
    const auto s = stretches({square(0, 0, 100)}, false, lines);
    ASSERT_EQ(s.size(), 14u) << "the square is 141 across the lines: 14 spacings";
    for (const Stretch &t : s) {
        EXPECT_NEAR(t.b.x - t.a.x, t.b.y - t.a.y, 1e-9);
        const double across = (t.a.y - 0) * std::sqrt(0.5) - (t.a.x - 3) * std::sqrt(0.5);
        EXPECT_NEAR(across / 10, std::round(across / 10), 1e-9);
        for (const Vec &v : {t.a, t.b}) {
            EXPECT_GE(v.x, -1e-9);
            EXPECT_LE(v.x, 100 + 1e-9);
            EXPECT_GE(v.y, -1e-9);
            EXPECT_LE(v.y, 100 + 1e-9);
        }
    }
}

TEST(FillLines, StretchesCloserThanTheJoinAreOne)
{
    // Three squares side by side on row 5: gaps of 0.5 and 2 between them.
    const std::vector<Ring> rings = {square(0, 0, 10), square(10.5, 0, 10), square(22.5, 0, 10)};
    struct Case {
        const char *what;
        double join;
        Rows want;
    } cases[] = {
        {"without a join every stretch is its own", 0, {"0.0..10.0", "10.5..20.5", "22.5..32.5"}},
        {"a gap under the join closes", 1, {"0.0..20.5", "22.5..32.5"}},
        {"one as wide as the join stays", 2, {"0.0..20.5", "22.5..32.5"}},
        {"all under it: one stretch", 2.5, {"0.0..32.5"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        LineFamily lines;
        lines.join = k.join;
        EXPECT_EQ(on_row(stretches(rings, false, lines), 5), k.want);
    }
}

TEST(FillLines, AFamilyThroughAFarPointIsCutAsPreciselyAsANearOne)
{
    // Lines 10 apart through a point far off: in the square each runs from
    // edge to edge, and they stay 10 apart, up to a point so far that a
    // count of spacings to it is beyond a double's whole numbers.
    for (const Vec through : {Vec{0, 0}, Vec{3e15, 3e15}, Vec{-2e15, 1e15}, Vec{1e17, 1e17}}) {
        SCOPED_TRACE(through.x);
        LineFamily lines;
        lines.spacing = 10;
        lines.through = through;
        const auto s = stretches({square(0.3, 0.3, 100)}, false, lines);
        ASSERT_EQ(s.size(), 10u);
        for (std::size_t i = 0; i < s.size(); ++i) {
            ASSERT_NEAR(std::fmin(s[i].a.x, s[i].b.x), 0.3, 1e-9);
            ASSERT_NEAR(std::fmax(s[i].a.x, s[i].b.x), 100.3, 1e-9);
            if (i > 0) {
                ASSERT_NEAR(s[i].a.y - s[i - 1].a.y, 10, 1e-9);
            }
        }
    }
}

TEST(FillLines, BandsAndTheClipBox)
{
    LineFamily lines;
    lines.spacing = 10;
    lines.strokes = 3;
    lines.step = 1;
    const auto s = stretches({square(0, 0, 30)}, false, lines, {5, -100, 25, 100});
    Rows rows;
    for (const Stretch &t : s) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f:%.1f..%.1f", t.a.y, t.a.x, t.b.x);
        rows.push_back(buf);
    }
    EXPECT_EQ(rows, (Rows{"0.0:5.0..25.0", "1.0:5.0..25.0", "2.0:5.0..25.0", "10.0:5.0..25.0", "11.0:5.0..25.0",
                          "12.0:5.0..25.0", "20.0:5.0..25.0", "21.0:5.0..25.0", "22.0:5.0..25.0"}));
}

TEST(FillLines, ABandWiderThanTheBoxGivesOnlyItsLinesInTheBox)
{
    // A band of ten billion lines a unit apart, centred on the box.
    LineFamily lines;
    lines.spacing = 1e12;
    lines.strokes = 1e10 + 1;
    lines.step = 1;
    lines.through = {0, -5e9};
    const auto s = stretches({square(0, 0, 10)}, false, lines);
    ASSERT_EQ(s.size(), 10u);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(on_row(s, y), (Rows{"0.0..10.0"})) << y;
}

}  // namespace
