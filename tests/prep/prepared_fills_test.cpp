// Fills in prepared plots: RA, RR, WG and FP written as the lines the
// module draws, with the fill type in force, and the polygon buffer drawn
// again only as often as it changes the picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "prepared_plot.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<Stroke> prepared_strokes(const std::string &plot, const prep::Options &o = {})
{
    const Prepared p = prepare_plot(plot, o);
    EXPECT_TRUE(p.ok) << p.error;
    return module_strokes(p.out);
}

struct Bounds {
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
};

Bounds bounds(const std::vector<Stroke> &s)
{
    Bounds b;
    for (const Stroke &t : s) {
        b.x0 = std::min({b.x0, t.x0, t.x1});
        b.x1 = std::max({b.x1, t.x0, t.x1});
        b.y0 = std::min({b.y0, t.y0, t.y1});
        b.y1 = std::max({b.y1, t.y0, t.y1});
    }
    return b;
}

// The strokes but those half a pixel between two rows (or columns) that
// are both drawn, which solid fills and wide lines add so that they stay
// solid shown larger.
std::vector<Stroke> whole(const std::vector<Stroke> &s)
{
    std::set<double> level, upright;
    for (const Stroke &t : s) {
        if (t.y0 == t.y1)
            level.insert(t.y0);
        if (t.x0 == t.x1)
            upright.insert(t.x0);
    }
    auto between = [](const std::set<double> &lines, double v) {
        return v - std::floor(v) == 0.5 && lines.count(v - 0.5) && lines.count(v + 0.5);
    };
    std::vector<Stroke> out;
    for (const Stroke &t : s)
        if (!(t.y0 == t.y1 && between(level, t.y0)) && !(t.x0 == t.x1 && between(upright, t.x0)))
            out.push_back(t);
    return out;
}

// The horizontal lines by row: each row's stretches, left to right.
std::map<double, std::vector<std::pair<double, double>>> rows(const std::vector<Stroke> &s)
{
    std::map<double, std::vector<std::pair<double, double>>> r;
    for (const Stroke &t : s) {
        EXPECT_EQ(t.y0, t.y1) << "a line of a solid fill or a shading runs along a row";
        r[t.y0].emplace_back(std::min(t.x0, t.x1), std::max(t.x0, t.x1));
    }
    for (auto &[y, v] : r)
        std::sort(v.begin(), v.end());
    return r;
}

TEST(Fills, WholeWindowSolidIsEveryRowAndSmall)
{
    // Nothing but the fill: the window is fitted to it.
    const Prepared p = prepare_plot("IN;SP1;PU0,0;RA10000,7200;");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_LT(p.out.size(), 1000000u);
    const auto s = module_strokes(p.out);
    const Bounds b = bounds(s);
    const auto r = rows(s);
    ASSERT_GT(b.y1 - b.y0, 480) << "the fill spans the window's height but for its margin";
    // Every row, none twice, and half a pixel between each two a line too.
    EXPECT_EQ(r.size(), 2 * static_cast<std::size_t>(b.y1 - b.y0) + 1);
    double previous = b.y0 - 0.5;
    for (const auto &[y, v] : r) {
        EXPECT_EQ(y, previous + 0.5) << "no row is missed";
        previous = y;
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0].first, b.x0);
        EXPECT_EQ(v[0].second, b.x1);
    }
}

TEST(Fills, EdgesCloserThanAPixelWriteOneLineARow)
{
    // A comb of 2000 teeth across 10000 units, about three to a pixel of the
    // window: each row is one line however many edges it crosses, and a comb
    // with gaps of about four pixels keeps every one.
    struct Case {
        int teeth;
        std::size_t most_a_row;
    } cases[] = {{2000, 1}, {100, 100}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.teeth);
        const double tooth = 10000.0 / k.teeth;
        std::string plot = "IN;SP1;PU0,0;PM0;PD";
        for (int i = 0; i < k.teeth; ++i) {
            const double x = i * tooth;
            plot += std::to_string(x) + ",7200," + std::to_string(x + tooth / 2) + ",7200," +
                    std::to_string(x + tooth / 2) + ",0," + std::to_string(x + tooth) + ",0,";
        }
        plot += "10000,0;PM2;FP;";
        const auto r = rows(prepared_strokes(plot));
        ASSERT_GT(r.size(), 400u);
        std::size_t most = 0;
        for (const auto &[y, v] : r)
            most = std::max(most, v.size());
        EXPECT_EQ(most, k.most_a_row);
    }
}

TEST(Fills, CutAtTheEdgesInTheFillsPen)
{
    // A right triangle: every row runs from the upright edge to the slanted
    // one, whose x + y is the same all along it.
    const Prepared p = prepare_plot("IN;SP1;PU0,0;SP3;PM0;PD7000,0,0,7000;PM2;FP;");
    ASSERT_TRUE(p.ok) << p.error;
    const auto s = module_strokes(p.out);
    ASSERT_GT(s.size(), 400u);
    const Bounds b = bounds(s);
    for (const Stroke &t : s) {
        EXPECT_EQ(t.pen, 2) << "pen 3 is green, the module's pen 2";
        EXPECT_EQ(std::min(t.x0, t.x1), b.x0);
        // A line half a pixel between two rows ends where the shorter does.
        const double half = t.y0 == std::floor(t.y0) ? 0 : 0.5;
        EXPECT_NEAR(std::max(t.x0, t.x1) + t.y0, b.x1 + b.y0 - half, 1.0 / 16 + 1e-9);
    }
}

// The level strokes by their row, each row's stretches merged.
std::map<double, std::vector<std::pair<double, double>>> level_rows(const std::vector<Stroke> &s)
{
    std::map<double, std::vector<std::pair<double, double>>> r;
    for (const Stroke &t : s)
        if (t.y0 == t.y1)
            r[t.y0].emplace_back(std::min(t.x0, t.x1), std::max(t.x0, t.x1));
    for (auto &[y, v] : r) {
        std::sort(v.begin(), v.end());
        std::vector<std::pair<double, double>> merged;
        for (const auto &st : v)
            if (!merged.empty() && st.first <= merged.back().second + 1)
                merged.back().second = std::max(merged.back().second, st.second);
            else
                merged.push_back(st);
        v = merged;
    }
    return r;
}

TEST(Fills, ShownAtTwiceTheSizeTheRowsStillMeet)
{
    // The module draws each stroke a pixel wide at any size: rows of
    // strokes one pixel apart part at twice the size. Between any two rows
    // of a solid fill or a wide line, over the stretch both cover, there is
    // a line half a pixel from each.
    const char *plots[] = {
        "IN;SP1;PU0,0;RA10000,7200;",
        "IN;SP1;PU0,0;PM0;PD7000,0,0,7000;PM2;FP;",
        "IN;SP1;PU0,0;PD10000,0,10000,7200;PU0,3600;PW8;PD10000,3600;",
        "IN;SP1;PU0,0;PD10000,0,10000,7200;PU1000,1000;PW8;PD9000,5000;",
        // Two fills of one pen with rows between them that neither covers.
        "IN;SP1;PU0,0;RA10000,3600;PU0,3640;RA10000,7200;",
    };
    for (const char *plot : plots) {
        SCOPED_TRACE(plot);
        const auto r = level_rows(prepared_strokes(plot));
        int pairs = 0;
        for (const auto &[y, stretches] : r) {
            const auto next = r.find(y + 1), half = r.find(y + 0.5);
            if (y != std::floor(y) || next == r.end())
                continue;
            for (const auto &a : stretches)
                for (const auto &b : next->second) {
                    const double lo = std::max(a.first, b.first), hi = std::min(a.second, b.second);
                    if (hi - lo < 2)
                        continue;
                    ++pairs;
                    ASSERT_NE(half, r.end()) << "no line between the rows at " << y;
                    bool covered = false;
                    for (const auto &h : half->second)
                        covered = covered || (h.first <= lo + 1 && h.second >= hi - 1);
                    EXPECT_TRUE(covered) << "between the rows at " << y << " from " << lo << " to " << hi;
                }
        }
        EXPECT_GE(pairs, 20);
        // And only there: a line half a pixel off a row lies between two
        // rows that both cover it.
        for (const auto &[y, stretches] : r) {
            if (y == std::floor(y))
                continue;
            const auto above = r.find(y - 0.5), below = r.find(y + 0.5);
            ASSERT_TRUE(above != r.end() && below != r.end()) << "a line at " << y << " between rows not both drawn";
            for (const auto &h : stretches) {
                bool covered = false;
                for (const auto &a : above->second)
                    for (const auto &b : below->second)
                        covered = covered ||
                                  (std::max(a.first, b.first) <= h.first && std::min(a.second, b.second) >= h.second);
                EXPECT_TRUE(covered) << "the line at " << y << " from " << h.first << " to " << h.second;
            }
        }
    }
}

TEST(Fills, EvenOddOrNonZero)
{
    // The square with a circle in it: even-odd (FP, FP0) leaves the disc
    // empty, non-zero (FP1) fills it, both turning the same way.
    const std::string plot = "IN;SP1;PU0,0;PM0;PD2000,0,2000,2000,0,2000;PM1;PU1000,1000;CI500;PM2;";
    for (const char *fp : {"FP;", "FP0;", "FP1;"}) {
        SCOPED_TRACE(fp);
        const auto s = prepared_strokes(plot + fp);
        const Bounds b = bounds(s);
        const auto r = rows(s);
        const auto middle = r.find(std::round((b.y0 + b.y1) / 2));
        ASSERT_NE(middle, r.end());
        const double side = b.x1 - b.x0;
        if (std::string(fp) == "FP1;") {
            ASSERT_EQ(middle->second.size(), 1u);
        } else {
            ASSERT_EQ(middle->second.size(), 2u);
            EXPECT_NEAR(middle->second[0].second - b.x0, side / 4, 1);
            EXPECT_NEAR(b.x1 - middle->second[1].first, side / 4, 1);
        }
        EXPECT_EQ(r.begin()->second.size(), 1u) << "below the circle, one stretch";
    }
}

// The lines' directions in degrees (0 to 180) and their places across the
// direction, in pixels.
struct Hatch {
    std::map<long, std::vector<double>> offsets;  // by direction, rounded to a degree
};

Hatch hatch(const std::vector<Stroke> &s, const Bounds &b, double ox, double oy)
{
    Hatch h;
    for (const Stroke &t : s) {
        if (t.length() < 30)
            continue;  // too short for its direction to be read
        if ((t.x0 == t.x1 && (t.x0 == b.x0 || t.x0 == b.x1)) || (t.y0 == t.y1 && (t.y0 == b.y0 || t.y0 == b.y1)))
            continue;  // the frame
        double a = std::atan2(t.y1 - t.y0, t.x1 - t.x0) * 180 / kPi;
        if (a < 0)
            a += 180;
        if (a >= 179.5)
            a -= 180;
        const double r = static_cast<double>(std::lround(a)) * kPi / 180;
        h.offsets[std::lround(a)].push_back((t.y0 - oy) * std::cos(r) - (t.x0 - ox) * std::sin(r));
    }
    return h;
}

// The places of lines across their direction, in order, those closer
// than a fifth of a step taken as one.
std::vector<double> distinct(std::vector<double> v, double step)
{
    std::sort(v.begin(), v.end());
    std::vector<double> out;
    for (const double o : v)
        if (out.empty() || o - out.back() > step / 5)
            out.push_back(o);
    return out;
}

// Each fill type over one rectangle that fills the window, edged to show
// where it lies (10000 plotter units are `scale` pixels): a hatch's
// directions, the distance between its neighbouring lines and a point its
// lines pass through; a solid fill or a shading's share of the rows inked.
TEST(Fills, EachTypeWithItsSpacingAngleAndAnchor)
{
    const double diagonal = std::hypot(10000, 7200) / 100;  // the default spacing: 1 % of P1-P2
    struct Case {
        const char *what;
        std::string setup;
        std::vector<long> angles;  // none for a solid fill or a shading
        double spacing;            // plotter units (or the units the rectangle is given in)
        double ax, ay;             // a line passes through this point, plotter units
        double share;              // of the rows, without a hatch
    } cases[] = {
        {"FT1: solid", "FT1;", {}, 0, 0, 0, 1},
        {"FT2: solid too", "FT2;", {}, 0, 0, 0, 1},
        {"FT3 at 30 degrees, through the anchor", "FT3,500,30;AC250,0;", {30}, 500, 250, 0, 0},
        {"FT4: the lines again at a right angle", "FT4,700,10;AC0,100;", {10, 100}, 700, 0, 100, 0},
        {"spacing in user units along X, in the scaling when the fill is drawn (the rectangle in its units)",
         "SC0,1000,0,1000;FT3,50,90;SC0,2000,0,1000;",
         {90},
         50,
         0,
         0,
         0},
        {"in plotter units when the scaling is off by then", "SC0,1000,0,1000;FT3,50,90;SC;", {90}, 50, 0, 0, 0},
        {"the angle mirrored by a scaling whose X runs right to left",
         "SC10000,0,0,7200;FT3,500,30;",
         {150},
         500,
         0,
         0,
         0},
        {"and by one whose Y runs down", "SC0,10000,7200,0;FT3,500,30;", {150}, 500, 0, 0, 0},
        {"not by one that mirrors both", "SC10000,0,7200,0;FT3,500,30;", {30}, 500, 0, 0, 0},
        {"the default spacing: 1 % of the P1-P2 diagonal", "FT3;", {0}, diagonal, 0, 0, 0},
        {"the diagonal of another P1, P2", "IP0,0,3000,4000;FT3,0,45;", {45}, 50, 0, 0, 0},
        {"AC without a point: the anchor is the origin again", "FT3,500,30;AC250,0;AC;", {30}, 500, 0, 0, 0},
        {"FT10: a shading's level", "FT10,25;", {}, 0, 0, 0, 0.25},
        {"FT11: a pattern's share of inked cells", "RF2,2,2,0,1,0,0;FT11,2;", {}, 0, 0, 0, 0.25},
        {"FT11 of the last pattern", "RF8,4,1,1,1,1,0;FT11,8;", {}, 0, 0, 0, 0.75},
        {"FT21,1: horizontal lines", "FT21,1;AC0,60;", {0}, diagonal, 0, 60, 0},
        {"FT21,2: vertical lines", "FT21,2;AC60,0;", {90}, diagonal, 60, 0, 0},
        {"FT21,3: rising lines", "FT21,3;", {45}, diagonal, 0, 0, 0},
        {"FT21,4: falling lines", "FT21,4;", {135}, diagonal, 0, 0, 0},
        {"FT21,5: a square grid", "FT21,5;", {0, 90}, diagonal, 0, 0, 0},
        {"FT21,6: a diagonal grid", "FT21,6;", {45, 135}, diagonal, 0, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const Prepared p = prepare_plot("IN;SP1;" + k.setup + "PU0,0;RA10000,7200;EA10000,7200;");
        ASSERT_TRUE(p.ok) << p.error;
        // Each of these types is kept: none is drawn solid in its place.
        EXPECT_EQ(p.report.dropped, (std::vector<std::pair<std::string, long>>{})) << p.report.full();
        const auto s = module_strokes(p.out);
        const Bounds b = bounds(s);
        const double scale = (b.x1 - b.x0) / 10000;
        if (k.angles.empty()) {
            // The rows inside the edges that are inked across.
            std::vector<Stroke> across;
            std::copy_if(s.begin(), s.end(), std::back_inserter(across), [](const Stroke &t) { return t.y0 == t.y1; });
            int inked = 0;
            for (const auto &[y, v] : rows(whole(across)))
                if (y > b.y0 && y < b.y1 && !v.empty() && v.front().first == b.x0 && v.back().second == b.x1)
                    ++inked;
            EXPECT_NEAR(inked / (b.y1 - b.y0 - 1), k.share, 0.02);
            continue;
        }
        const Hatch h = hatch(s, b, b.x0 + k.ax * scale, b.y0 + k.ay * scale);
        std::vector<long> angles;
        for (const auto &[a, v] : h.offsets)
            angles.push_back(a);
        ASSERT_EQ(angles, k.angles);
        for (const auto &[a, v] : h.offsets) {
            SCOPED_TRACE(a);
            const double step = k.spacing * scale;
            ASSERT_GT(v.size(), 5u);
            for (const double o : v)
                EXPECT_NEAR(o / step, std::round(o / step), 0.03) << o;
            // And the lines are one step apart, not a multiple of it.
            std::vector<double> sorted = v;
            std::sort(sorted.begin(), sorted.end());
            double closest = 1e18;
            for (std::size_t i = 1; i < sorted.size(); ++i)
                if (sorted[i] - sorted[i - 1] > step / 2)
                    closest = std::min(closest, sorted[i] - sorted[i - 1]);
            EXPECT_NEAR(closest / step, 1, 0.03);
            // Neighbours one step apart: no line of the lattice left out.
            const std::vector<double> across = distinct(v, step);
            for (std::size_t i = 1; i < across.size(); ++i)
                EXPECT_NEAR(across[i] - across[i - 1], step, 0.05 * step) << across[i];
        }
    }
}

TEST(Fills, WideHatchLinesAreBandsOfLinesAPixelApart)
{
    // Lines 2 mm, 80 plotter units wide, some 5.5 pixels here; the lines of
    // a band at most a pixel apart. The pen's width (PW) is the width of
    // fill lines; PT's only in a plot that gives no PW (HP-GL/1), and PT is
    // held to 5 mm, 200 units. With neither, each is one line, as the
    // pen's lines are.
    const struct {
        const char *setup;
        double width;  // plotter units; 0 for a single line
    } cases[] = {{"PW2;", 80}, {"PW2,1;", 80}, {"PT2;", 80}, {"PT10;", 200}, {"PT2;PW0;", 0}, {"PW2,3;", 0}, {"", 0}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.setup);
        const auto s = prepared_strokes(std::string("IN;SP1;") + k.setup + "FT3,1000,0;PU0,0;RA10000,7200;");
        const Bounds b = bounds(s);
        const double scale = (b.x1 - b.x0) / 10000;
        const auto r = rows(s);
        std::vector<std::vector<double>> bands;
        double previous = -1e9;
        for (const auto &[y, v] : r) {
            if (y - previous > 2)
                bands.emplace_back();
            bands.back().push_back(y);
            previous = y;
        }
        ASSERT_GE(bands.size(), 7u);
        for (const auto &band : bands) {
            if (k.width == 0) {
                EXPECT_EQ(band.size(), 1u);
                continue;
            }
            if (band.front() == b.y0 || band.back() == b.y1)
                continue;  // cut by the rectangle's edge
            EXPECT_NEAR(band.back() - band.front(), k.width * scale, 1.0);
            for (std::size_t i = 1; i < band.size(); ++i)
                EXPECT_LE(band[i] - band[i - 1], 1.0);
        }
    }
}

// The stretches of fill lines along the row nearest the middle of the
// drawing, and how far apart the rows of lines are.
struct MiddleRow {
    std::vector<std::pair<double, double>> stretches;
    double rows_apart = 0;
};

MiddleRow middle_row(const std::vector<Stroke> &s)
{
    const Bounds b = bounds(s);
    const auto r = rows(s);
    MiddleRow m;
    double best = 1e18, previous = -1e18;
    for (const auto &[y, v] : r) {
        if (std::fabs(y - (b.y0 + b.y1) / 2) < best) {
            best = std::fabs(y - (b.y0 + b.y1) / 2);
            m.stretches = v;
        }
        if (previous > -1e18)
            m.rows_apart = std::max(m.rows_apart, y - previous);
        previous = y;
    }
    return m;
}

TEST(Fills, FillLinesInTheLineType)
{
    // A rectangle 10000 by 7200 filled with level lines in a line type: one
    // pattern is 4 % of the diagonal (493 units), 20 patterns along a line.
    // Hatching takes the type; so does a solid fill or a shading under a
    // type other than solid, drawn as lines at the fill's spacing:
    // fig2dev's dotted shading, FT2,0.1,0;LT-1,1.1;FP;, here with its
    // spacing in user units of 1000 plotter units.
    struct Case {
        const char *what;
        std::string setup;
        std::size_t dashes;  // on the middle row
        double dash;         // each one's length, in pattern lengths
        double rows_apart;   // plotter units
        std::string rectangle = "PU0,0;RA10000,7200;LT;EA10000,7200;";
        bool fitted = false;  // whole patterns along each line, half a dash at each end
        double first_at = 0;  // where the middle row's first dash begins, plotter units from the fill's edge
    } cases[] = {
        {"hatch in a dashed type, its pattern laid from the anchor", "FT3,500,0;LT2;", 21, 0.5, 500},
        {"cross-hatch: its level lines dashed", "FT4,500,0;LT2;", 21, 0.5, 500},
        {"a fill that starts within a pattern: its dashes laid from the anchor, not its edge", "FT3,500,0;LT2;", 20,
         0.5, 500, "PU250,0;RA10250,7200;LT;EA10250,7200;", false, std::hypot(10000, 7200) * 0.04 - 250},
        {"a solid fill in a dotted type is dotted lines", "SC0,10,0,7.2;FT2,0.5,0;LT1;", 21, 0, 500,
         "PU0,0;RA10,7.2;LT;EA10,7.2;"},
        {"an adaptive type: whole patterns along each line, half a dash at each end", "FT1,500;LT-2;", 21, 0.5, 500,
         "PU0,0;RA10000,7200;LT;EA10000,7200;", true},
        {"fig2dev's shading: dots fitted to each line", "SC0,10,0,7.2;FT2,0.1,0;LT-1,2;", 41, 0, 100,
         "PU0,0;RA10,7.2;LT;EA10,7.2;"},
        {"type 0: a dot at each end of a line", "FT3,500,0;LT0;", 2, 0, 500},
        {"a type whose gaps are narrower than a pixel: whole lines", "FT3,500,0;LT4,0.3;", 1, 0, 500},
        {"shading in a dashed type: lines at 1 % of the diagonal over its share", "FT10,50;LT2;", 21, 0.5,
         std::hypot(10000, 7200) / 50},
        {"PCL's horizontal lines, the printer's own pattern, stay solid in a dashed type",
         "IP0,0,10000,7200;FT21,1;LT2;", 1, 0, std::hypot(10000, 7200) / 100},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<Stroke> s = prepared_strokes("IN;SP1;" + k.setup + k.rectangle);
        const Bounds b = bounds(s);
        // The level lines inside the edges.
        std::erase_if(s, [&](const Stroke &t) { return t.y0 != t.y1 || t.y0 == b.y0 || t.y0 == b.y1; });
        const double scale = (b.x1 - b.x0) / 10000, pattern = std::hypot(10000, 7200) * 0.04 * scale;
        const MiddleRow m = middle_row(s);
        EXPECT_EQ(m.stretches.size(), k.dashes);
        for (std::size_t i = 1; i + 1 < m.stretches.size(); ++i)
            EXPECT_NEAR(m.stretches[i].second - m.stretches[i].first, k.dash * pattern, 1.5) << i;
        EXPECT_NEAR(m.rows_apart, k.rows_apart * scale, 1.5);
        if (!m.stretches.empty()) {
            EXPECT_NEAR(m.stretches.front().first - b.x0, k.first_at * scale, 1.5);
        }
        if (k.fitted && !m.stretches.empty()) {
            // The patterns fitted to the line's length, the ends half dashes
            // (a fixed type's first dash would be whole, laid from the anchor).
            const double fitted = (b.x1 - b.x0) / std::round((b.x1 - b.x0) / pattern);
            EXPECT_NEAR(m.stretches.front().second - m.stretches.front().first, k.dash * fitted / 2, 1.5);
            EXPECT_NEAR(m.stretches.back().second - m.stretches.back().first, k.dash * fitted / 2, 1.5);
        }
    }
}

TEST(Fills, AHatchLineWiderThanTheWindowInksItAll)
{
    // The rectangle is the whole drawing, 1e-5 plotter units across, so PT5
    // is some 1e10 pixels wide and the window lies inside the band of the
    // hatch line through the anchor: every row is inked across.
    const auto s = prepared_strokes("IN;SP1;SC0,1e9,0,1e9;PA0,0;PT5;FT3,1e9;RA1,1;");
    const Bounds b = bounds(s);
    const auto r = rows(s);
    ASSERT_GT(b.y1 - b.y0, 480);
    EXPECT_EQ(r.size(), static_cast<std::size_t>(b.y1 - b.y0) + 1);
    for (const auto &[y, v] : r) {
        ASSERT_EQ(v.size(), 1u) << y;
        EXPECT_EQ(v[0].first, b.x0);
        EXPECT_EQ(v[0].second, b.x1);
    }
}

// An RF pattern w x h whose last `inked` cells are inked, filled with.
std::string raster_fill(int w, int h, int inked)
{
    std::string rf = "RF1," + std::to_string(w) + "," + std::to_string(h);
    for (int i = 0; i < w * h; ++i)
        rf += i < w * h - inked ? ",0" : ",1";
    return rf + ";FT11,1;";
}

TEST(Fills, ShadingInksItsShare)
{
    struct Case {
        std::string setup;
        double share;
    } cases[] = {
        {"FT10,25;", 0.25},
        {"FT10,50;", 0.50},
        {"FT10,80;", 0.80},
        {"FT10,0;", 0},
        {"RF2,2,2,0,1,0,0;FT11,2;", 0.25},
        {"RF1,4,1,3,3,0,3;FT11,1;", 0.75},
        {"RF1,4,1,3,3,0,3;RF1;FT11,1;", 1},
        // Patterns of more numbers than any other instruction keeps, their
        // ink in their last cells.
        {raster_fill(100, 100, 2500), 0.25},
        {raster_fill(255, 255, 255 * 255 / 2), 0.5},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.setup);
        // A frame around the fill, so that the window is the same without ink.
        const auto s =
            prepared_strokes("IN;SP1;PU0,0;PD10000,0;PU0,7200;PD10000,7200;" + k.setup + "PU0,0;RA10000,7200;");
        const auto r = rows(whole(s));
        const double top = r.rbegin()->first, bottom = r.begin()->first;
        const double inked = static_cast<double>(r.size() - 2);  // but the frame's two lines
        EXPECT_NEAR(inked / (top - bottom - 1), k.share, 0.02);
    }
}

TEST(Fills, EdgesOnlyWhereThePlotAsks)
{
    // RA fills without an edge; EA and EP edge. 10000 x 7200 fitted, the
    // fill's rows are all one length, and the edges' verticals stand out.
    struct Case {
        const char *plot;
        bool edged, filled;
    } cases[] = {
        {"RA10000,7200;", false, true},
        {"EA10000,7200;", true, false},
        {"RA10000,7200;EP;", true, true},
        {"PM0;PD10000,0,10000,7200,0,7200;PM2;FP;", false, true},
        {"PM0;PD10000,0,10000,7200,0,7200;PM2;EP;", true, false},
        {"WG1000,0,360;", false, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.plot);
        const auto s = prepared_strokes(std::string("IN;SP1;PU0,0;") + k.plot);
        long across = 0, upright = 0;
        for (const Stroke &t : s)
            (t.y0 == t.y1 ? across : upright) += 1;
        EXPECT_EQ(upright > 0, k.edged);
        EXPECT_EQ(across > 10, k.filled);
    }
}

TEST(Fills, BufferDrawnAgainStaysInProportion)
{
    // A polygon of 400 points, then 100 EP or FP: drawn again unchanged with
    // nothing between, it adds nothing; in other pens, a few times at most.
    std::string polygon = "IN;SP1;PU0,0;PM0;PD";
    for (int i = 1; i <= 400; ++i)
        polygon += std::to_string(i * 10) + "," + std::to_string((i % 2) * 5000 + i) + (i < 400 ? "," : ";");
    polygon += "PM2;";
    for (const std::string draw : {"EP;", "FP;"}) {
        SCOPED_TRACE(draw);
        const std::size_t once = prepare_plot(polygon + draw).out.size();
        std::string again, pens;
        for (int i = 0; i < 100; ++i) {
            again += draw;
            pens += "SP" + std::to_string(1 + i % 2) + ";" + draw;
        }
        EXPECT_EQ(prepare_plot(polygon + again).out.size(), once);
        EXPECT_LT(prepare_plot(polygon + pens).out.size(), 10 * once);
        EXPECT_GT(prepare_plot(polygon + draw + "SP2;" + draw).out.size(), once + once / 2)
            << "drawn again in another pen, it is written again";
    }
}

TEST(Fills, BufferDrawnAgainWhenItsSettingsChanged)
{
    // The buffer drawn, a change, and the buffer drawn again: written again
    // when the change alters what it draws (the window, the pen's width, the
    // line ends of a wide pen), not otherwise.
    const std::string square = "IN;SP1;PU0,0;PM0;PD4000,0,4000,4000,0,4000;PM2;";
    struct Case {
        const char *before, *draw, *change;
        bool again;
    } cases[] = {
        {"", "EP;", "", false},
        {"IW0,0,2000,2000;", "EP;", "IW;", true},
        {"", "EP;", "PW2;", true},
        {"PW2;", "EP;", "LA1,4;", true},
        {"", "EP;", "LA1,4;", false},  // a thin pen has no ends to change
        {"", "FP;", "", false},
        // A diagonal fixes the fit; the second window's fill is not all
        // under the first's.
        {"PD4000,4000;PU0,0;IW0,0,2000,2000;", "FP;", "IW2000,2000,4000,4000;", true},
        {"", "FP;", "PW2;", false},
    };
    for (const Case &k : cases) {
        const std::string first = square + k.before + k.draw + k.change;
        SCOPED_TRACE(first + k.draw);
        const Prepared once = prepare_plot(first), twice = prepare_plot(first + k.draw);
        ASSERT_TRUE(once.ok && twice.ok) << once.error << twice.error;
        if (k.again)
            EXPECT_GT(twice.out.size(), once.out.size());
        else
            EXPECT_EQ(twice.out, once.out);
    }
}

TEST(Fills, SolidFillsOfOnePenThatMeetOrOverlapAreWrittenAsTheAreaTheyCover)
{
    // Each set of rectangles covers the page as one rectangle does, and is
    // written as its rows are: touching, less than a pixel apart (a pixel
    // is some 15 plotter units), or one inside the other in either order.
    const std::string one = "IN;SP1;PU0,0;RA10000,7200;";
    const struct {
        const char *what;
        const char *rectangles;
    } cases[] = {
        {"side by side", "PU0,0;RA5000,7200;PU5000,0;RA10000,7200;"},
        {"a gap narrower than a pixel", "PU0,0;RA5000,7200;PU5004,0;RA10000,7200;"},
        {"one above the other", "PU0,0;RA10000,3600;PU0,3600;RA10000,7200;"},
        {"a small one inside, drawn after", "PU0,0;RA10000,7200;PU2000,2000;RA3000,3000;"},
        {"a small one inside, drawn before", "PU2000,2000;RA3000,3000;PU0,0;RA10000,7200;"},
    };
    auto sorted = [](std::vector<Stroke> s) {
        std::sort(s.begin(), s.end(), [](const Stroke &a, const Stroke &b) {
            return std::tie(a.y0, a.x0, a.y1, a.x1) < std::tie(b.y0, b.x0, b.y1, b.x1);
        });
        return s;
    };
    const std::vector<Stroke> want = sorted(prepared_strokes(one));
    ASSERT_FALSE(want.empty());
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        const std::vector<Stroke> got = sorted(prepared_strokes(std::string("IN;SP1;") + k.rectangles));
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].y0, want[i].y0) << i;
            EXPECT_EQ(got[i].x0, want[i].x0) << i;
            EXPECT_EQ(got[i].x1, want[i].x1) << i;
        }
    }
}

TEST(Fills, SolidFillsOfOnePenWriteTheAreaTheyCover)
{
    // 500 full-page rectangles, each a little off the last, in one pen: the
    // rows of pixels they cover, written once; in two pens in turn, each
    // pen's fills are written in the order drawn, the later over the earlier.
    const std::string one = "IN;SP1;PU0,0;RA10000,7200;";
    std::string many = "IN;SP1;";
    for (int i = 0; i < 500; ++i)
        many += "PU" + std::to_string(i % 7) + "," + std::to_string(i % 5) + ";RA10000,7200;";
    const Prepared a = prepare_plot(one), b = prepare_plot(many);
    ASSERT_TRUE(a.ok && b.ok) << a.error << b.error;
    EXPECT_LT(b.out.size(), a.out.size() * 11 / 10);

    // Pens 2 and 3, red and green, are the module's 1 and 2.
    const Prepared turns = prepare_plot("IN;SP2;PU0,0;RA10000,7200;SP3;PU2000,2000;RA8000,5000;SP2;PU3000,3000;"
                                        "RA7000,4000;SP2;PU0,0;RA100,100;");
    ASSERT_TRUE(turns.ok) << turns.error;
    std::vector<std::string> pens;
    std::istringstream lines(turns.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("SP", 0) == 0)
            pens.push_back(line);
    EXPECT_EQ(pens, (std::vector<std::string>{"SP1;", "SP2;", "SP1;"}));
    // Pen 1's two later rectangles after pen 2's: 1000 and 100 plotter
    // units high, at 494 pixels for 7200 units.
    std::vector<std::pair<int, int>> runs;  // pen, strokes
    for (const Stroke &t : whole(module_strokes(turns.out))) {
        if (runs.empty() || runs.back().first != t.pen)
            runs.emplace_back(t.pen, 0);
        ++runs.back().second;
    }
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].first, 2);
    EXPECT_EQ(runs[2].first, 1);
    EXPECT_NEAR(runs[2].second, 1100 * 494 / 7200.0, 2);
}

TEST(Fills, ABufferDrawnMoreThanEightTimesShowsItsLastDrawings)
{
    // One full-page rectangle filled in pens 1 to 6, then 1 to 5, with
    // nothing else drawn between: the last 8 fills are written, so the page
    // shows pen 5 as the plotter leaves it; a line drawn after them comes
    // after them.
    std::string plot = "IN;";
    for (int i = 0; i < 11; ++i)
        plot += "SP" + std::to_string(i % 6 + 1) + ";PU0,0;RA10000,7200;";
    for (const bool line_after : {false, true}) {
        SCOPED_TRACE(line_after ? "a line after them" : "nothing after them");
        const Prepared p = prepare_plot(plot + (line_after ? "SP6;PU0,3600;PD10000,3600;" : ""));
        ASSERT_TRUE(p.ok) << p.error;
        std::vector<int> pens;
        for (const Stroke &t : module_strokes(p.out))
            if (pens.empty() || pens.back() != t.pen)
                pens.push_back(t.pen);
        // Pens 1 to 6 are black, red, green, yellow, blue and magenta: the
        // module's pens 0, 1, 2, 6, 3 and 5.
        constexpr int kModulePen[] = {-1, 0, 1, 2, 6, 3, 5};
        std::vector<int> want;
        for (const int plot_pen : {4, 5, 6, 1, 2, 3, 4, 5})
            want.push_back(kModulePen[plot_pen]);
        if (line_after)
            want.push_back(kModulePen[6]);
        EXPECT_EQ(pens, want);
        const std::vector<std::pair<std::string, long>> dropped = {{"polygons drawn more than 8 times", 3}};
        EXPECT_EQ(p.report.dropped, dropped) << p.report.full();
    }
}

TEST(Fills, ShapesGivenAgainAreTheBufferDrawnAgain)
{
    // A rectangle or wedge outside polygon mode becomes the polygon buffer:
    // given again, the same, it is that buffer drawn again. So 100 of them
    // with nothing between write what one does, and with a line drawn between
    // each they write what the first 8 and the lines do; another shape, or
    // the same one edged after it was filled, is drawn.
    struct Case {
        const char *shape, *other;
    } cases[] = {
        {"PA0,0;RA4000,4000;", "PA0,0;RA4000,3000;"},
        {"PA0,0;EA4000,4000;", "PA0,0;EA4000,3000;"},
        {"PA0,0;RR4000,4000;", "PA0,0;RR3000,4000;"},
        {"PA0,0;ER4000,4000;", "PA0,0;ER3000,4000;"},
        {"PA2000,2000;WG1500,0,270;", "PA2000,2000;WG1500,0,180;"},
        {"PA2000,2000;EW1500,0,270;", "PA2000,2000;EW1500,90,270;"},
    };
    const std::string start = "IN;SP1;FT3,50,45;PU0,6000;PD8000,6000;PU;";  // the same fit for all
    const std::string line = "SP2;PU0,5000;PD5000,5000;PU;SP1;";
    for (const Case &k : cases) {
        SCOPED_TRACE(k.shape);
        std::string again, between, first_eight;
        for (int i = 0; i < 100; ++i) {
            again += k.shape;
            between += k.shape + line;
            first_eight += (i < 8 ? k.shape : "") + line;
        }
        const Prepared once = prepare_plot(start + k.shape), many = prepare_plot(start + again);
        ASSERT_TRUE(once.ok && many.ok) << once.error << many.error;
        EXPECT_EQ(many.out, once.out);
        EXPECT_TRUE(many.report.dropped.empty()) << many.report.full();
        const Prepared drawn = prepare_plot(start + between), eight = prepare_plot(start + first_eight);
        ASSERT_TRUE(drawn.ok && eight.ok) << drawn.error << eight.error;
        EXPECT_EQ(drawn.out, eight.out);
        EXPECT_NE(drawn.report.full().find("polygons drawn more than 8 times"), std::string::npos)
            << drawn.report.full();
        const Prepared both = prepare_plot(start + k.shape + k.other), other = prepare_plot(start + k.other);
        EXPECT_GT(both.out.size(), once.out.size()) << "another shape is drawn";
        EXPECT_GT(both.out.size(), other.out.size()) << "the first is still drawn";
    }
    const Prepared filled = prepare_plot(start + "PA0,0;RA4000,4000;"),
                   edged = prepare_plot(start + "PA0,0;RA4000,4000;EA4000,4000;");
    EXPECT_GT(edged.out.size(), filled.out.size()) << "a filled rectangle edged after";
}

}  // namespace

TEST(Fills, EachNewBufferIsDrawn)
{
    // Twelve buffers of the same size, one after the other with nothing drawn
    // between (as plotutils draws its ticks and markers): each a new buffer
    // that EP or FP draws, however many there are.
    struct Case {
        const char *draw;
        const char *shape;  // a path from the pen's place, drawn in polygon mode
    };
    const Case cases[] = {
        {"EP;", "PM0;PD;PR0,1000;PU;PM2;"},
        {"FP;", "PM0;PD;PR500,0,0,1000,-500,0;PM2;"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.draw);
        std::string plot = "IN;SP1;";
        for (int i = 0; i < 12; ++i)
            plot += "PA" + std::to_string(i * 1000) + ",0;" + k.shape + k.draw;
        const Prepared p = prepare_plot(plot);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_TRUE(p.report.dropped.empty()) << p.report.full();
        // The places across the window that the shapes cover, at mid height.
        const std::vector<Stroke> s = module_strokes(p.out);
        const Bounds b = bounds(s);
        const double mid = std::round((b.y0 + b.y1) / 2);
        std::vector<std::pair<double, double>> across;
        for (const Stroke &t : s)
            if (std::min(t.y0, t.y1) <= mid && std::max(t.y0, t.y1) >= mid)
                across.emplace_back(std::min(t.x0, t.x1), std::max(t.x0, t.x1));
        std::sort(across.begin(), across.end());
        int shapes = 0;
        double reach = -1e18;
        for (const auto &[x0, x1] : across) {
            if (x0 > reach + 1)
                ++shapes;
            reach = std::max(reach, x1);
        }
        EXPECT_EQ(shapes, 12);
    }
}

namespace {

// A fill cut by IW is the fill of the window's part: the same rows as the
// rectangle of that part filled alone, none on the window's top edge.
// A hatch line that lies on the window's top edge is left out, as a fill's
// rows end below its top: FT3 every 5000 units from y = 0, cut at 35000,
// each line narrower than a pixel.
TEST(Fills, CutByTheWindowHasNoHatchLineOnItsTopEdge)
{
    int bands = 0;
    double previous = -1e9;
    for (const auto &[y, v] : rows(prepared_strokes("IN;SP1;FT3,5000,0;IW0,0,50000,35000;PU0,0;RA100000,72000;"))) {
        bands += y - previous > 2;
        previous = y;
    }
    EXPECT_EQ(bands, 7) << "y = 0, 5000, ..., 30000";
}

// A fill cut by IW takes the rows of pixel centres from the window's bottom
// edge up to below its top edge, as a fill's own outline does: a frame in
// another pen along the window's edges shows where they are.
TEST(Fills, CutByTheWindowEndsBelowItsTopEdge)
{
    const auto s =
        prepared_strokes("IN;SP3;PU0,0;PD5000,0,5000,3600,0,3600,0,0;SP1;IW0,0,5000,3600;PU0,0;RA10000,7200;");
    double frame_lo = 1e9, frame_hi = -1e9, fill_lo = 1e9, fill_hi = -1e9;
    for (const Stroke &t : s) {
        // The frame in pen 3, green, the module's pen 2.
        double &lo = t.pen == 2 ? frame_lo : fill_lo, &hi = t.pen == 2 ? frame_hi : fill_hi;
        lo = std::min({lo, t.y0, t.y1});
        hi = std::max({hi, t.y0, t.y1});
    }
    ASSERT_GT(frame_hi - frame_lo, 100);
    EXPECT_EQ(fill_lo, frame_lo);
    EXPECT_EQ(fill_hi, frame_hi - 1);
}

TEST(Fills, CutByTheWindowIsTheFillOfItsPart)
{
    const auto cut = rows(prepared_strokes("IN;SP1;IW0,0,5000,3600;PU0,0;RA10000,7200;"));
    const auto part = rows(prepared_strokes("IN;SP1;PU0,0;RA5000,3600;"));
    ASSERT_GT(part.size(), 100u);
    EXPECT_EQ(cut, part);
}

}  // namespace

namespace {

// One buffer is drawn by EP at most 8 times, however often a plot asks in
// pens that change the picture; each of those 8 drawings is whole.
TEST(Fills, BufferDrawnAtMostEightTimes)
{
    const std::string polygon = "IN;SP1;PU0,0;PM0;PD4000,0,4000,3000,2000,5000,0,3000;PM2;";
    const auto drawings = [&](int n) {
        std::string plot = polygon;
        for (int i = 0; i < n; ++i)
            plot += "SP" + std::to_string(1 + i % 2) + ";EP;";
        return prepared_strokes(plot).size();
    };
    const std::size_t once = drawings(1);
    ASSERT_GE(once, 5u);
    for (const int n : {2, 7, 8})
        EXPECT_EQ(drawings(n), n * once) << n;
    for (const int n : {9, 20, 100})
        EXPECT_EQ(drawings(n), 8 * once) << n;
}

}  // namespace
