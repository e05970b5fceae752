// Wide lines as the module shows them: a prepared plot drawn by the module
// in hpglview's window on the X server inks exactly the pixels whose
// centres lie inside each wide line's outline: within half the width of a
// line with round ends and joins, inside the rectangle of a line with butt
// ends. Pixels whose centres lie within a twentieth of a pixel of an
// outline are not looked at.

#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "prepared_plot.h"
#include "xenv.h"

namespace {

struct P {
    double x, y;
};

// The frame, 10000 x 6500 plotter units, fills the 800 x 520 window inside
// its margin of 13 pixels: 494 / 6500 pixels a unit about the frame's
// centre, which is the window's. Window pixel (x, y up) is the picture's
// column x, row 520 - y.
constexpr int kWidth = 800, kHeight = 520;
constexpr double kScale = 494.0 / 6500;
// In pen 2, red, the module's pen 1.
const std::string kFrame = "IN;SP2;PU0,0;PD10000,0,10000,6500,0,6500,0,0;";

P plot_units(int column, int row)
{
    return {(column - kWidth / 2.0) / kScale + 5000, (kHeight - row - kHeight / 2.0) / kScale + 3250};
}

double distance_to(P p, P a, P b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    return std::hypot(p.x - (a.x + dx * t), p.y - (a.y + dy * t));
}

// How far outside the lines' outlines the place is, pixels (below 0 inside).
struct Lines {
    std::vector<P> round;  // a line with round ends and joins
    P butt0, butt1;        // a segment with butt ends
    double half;           // half the pens' width, plotter units

    double outside(P p) const
    {
        double d = 1e9;
        for (std::size_t i = 1; i < round.size(); ++i)
            d = std::min(d, distance_to(p, round[i - 1], round[i]) - half);
        const double dx = butt1.x - butt0.x, dy = butt1.y - butt0.y, len = std::hypot(dx, dy);
        const double along = ((p.x - butt0.x) * dx + (p.y - butt0.y) * dy) / len;
        const double across = ((p.y - butt0.y) * dx - (p.x - butt0.x) * dy) / len;
        d = std::min(d, std::max({-along, along - len, std::fabs(across) - half}));
        return d * kScale;
    }
};

std::string points(const std::vector<P> &v)
{
    std::string s;
    for (const P &p : v)
        s += (s.empty() ? "" : ",") + std::to_string(static_cast<int>(p.x)) + "," +
             std::to_string(static_cast<int>(p.y));
    return s;
}

TEST(WideLinePixels, InkedWhereTheOutlineIs)
{
    // PW5 is 200 plotter units, 15.2 pixels.
    const Lines lines{
        {{1500, 1500}, {3000, 4800}, {4500, 2000}, {6200, 5000}, {8500, 1800}}, {1200, 5900}, {8800, 5400}, 100};
    const std::string plot = kFrame + "PW5;LA1,4,2,4;PU" + points({lines.round[0]}) + ";PD" +
                             points({lines.round.begin() + 1, lines.round.end()}) + ";LA1,1;PU" +
                             points({lines.butt0}) + ";PD" + points({lines.butt1}) + ";";
    const Prepared prepared = prepare_plot(plot);
    ASSERT_TRUE(prepared.ok) << prepared.error;

    const std::string shot = xenv::temp_dir() + "/wide.png", err = xenv::temp_dir() + "/hpglview.err";
    const std::string line =
        "'" HPGLVIEW "' --snapshot '" + shot + "' '" + prepared.path + "' 2>'" + err + "' >/dev/null";
    const int status = std::system(line.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << line;

    cairo_surface_t *s = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(s);
    ASSERT_EQ(cairo_image_surface_get_width(s), kWidth);
    ASSERT_EQ(cairo_image_surface_get_height(s), kHeight);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char *data = cairo_image_surface_get_data(s);
    auto inked = [&](int column, int row) {
        return (*reinterpret_cast<const unsigned *>(data + row * stride + column * 4) & 0xffffff) != 0xffffff;
    };
    // The thin frame where the fit puts it: the picture is read as the
    // window it was written for.
    EXPECT_TRUE(inked(20, 260) && inked(780, 260) && inked(400, 13) && inked(400, 507));
    EXPECT_FALSE(inked(21, 260) || inked(779, 260) || inked(400, 14) || inked(400, 506));

    long inside = 0, missed = 0, beyond = 0;
    std::string where;
    for (int row = 17; row < kHeight - 17; ++row)
        for (int column = 24; column < kWidth - 24; ++column) {
            const double d = lines.outside(plot_units(column, row));
            if (std::fabs(d) < 0.05)
                continue;
            const bool ink = inked(column, row);
            inside += d < 0;
            if (d < 0 && !ink)
                ++missed;
            if (d > 0 && ink)
                ++beyond;
            if ((d < 0) != ink && where.size() < 200)
                where += " " + std::to_string(column) + "," + std::to_string(row);
        }
    cairo_surface_destroy(s);
    EXPECT_GT(inside, 20000);
    EXPECT_EQ(missed, 0) << "pixels inside left blank:" << where;
    EXPECT_EQ(beyond, 0) << "pixels outside inked:" << where;
}

}  // namespace

namespace {

// The window's pixels as the module inks them from the prepared plot's
// lines (a line of single pixels, a step along its longer axis), each with
// the pen drawn last; 0 for paper. Pixel (x, y) is centred on the window
// point (x, y), y up.
struct Raster {
    std::vector<int> pens = std::vector<int>(static_cast<std::size_t>(kWidth) * kHeight, 0);
    int &at(long x, long y) { return pens[static_cast<std::size_t>(y) * kWidth + x]; }
    int pen_at(P plot)
    {
        const long x = std::lround((plot.x - 5000) * kScale + kWidth / 2.0);
        const long y = std::lround((plot.y - 3250) * kScale + kHeight / 2.0);
        return x >= 0 && y >= 0 && x < kWidth && y < kHeight ? at(x, y) : -1;
    }
};

Raster raster(const std::vector<Stroke> &strokes)
{
    Raster r;
    for (const Stroke &s : strokes) {
        const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
        const long n = std::lround(std::max(std::fabs(dx), std::fabs(dy)));
        for (long i = 0; i <= n; ++i) {
            const double t = n ? static_cast<double>(i) / n : 0;
            const long x = std::lround(s.x0 + dx * t), y = std::lround(s.y0 + dy * t);
            if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
                r.at(x, y) = s.pen;
        }
    }
    return r;
}

// Wide lines' ends, joins and window: places (plotter units, each some
// pixels from any outline) that must show a pen's ink, and places that
// must stay paper. PW5 is 200 units, 15.2 pixels wide; PW1 40 units, 3
// pixels.
struct Inked {
    const char *what;
    const char *lines;                   // drawn after the frame
    std::vector<std::pair<P, int>> ink;  // a place and the pen it shows
    std::vector<P> paper;
};

const Inked kInked[] = {
    {"square ends reach half the width beyond, both corners",
     "LA1,2;PW5;PU3000,3000;PD7000,3000;",
     {{{7080, 2920}, 1}, {{7080, 3080}, 1}, {{2920, 2920}, 1}, {{2920, 3080}, 1}},
     {{7125, 3000}, {7080, 3125}, {2875, 3000}}},
    {"butt ends stop at the ends",
     "LA1,1;PW5;PU3000,3000;PD7000,3000;",
     {{{6970, 3080}, 1}},
     {{7030, 3000}, {2970, 3000}}},
    {"a dot with round ends is a disc",
     "LA1,4;PW5;PU5000,5000;PD5000,5000;",
     {{{5000, 5000}, 1}, {{5060, 5000}, 1}, {{5000, 4940}, 1}, {{5050, 5050}, 1}},
     {{5085, 5085}, {4915, 4915}, {5125, 5000}}},
    {"a dot with butt ends is a square too",
     "LA1,1;PW5;PU5000,5000;PD5000,5000;",
     {{{5085, 5085}, 1}, {{4915, 4915}, 1}},
     {{5125, 5000}}},
    {"a dot with square ends is a square",
     "LA1,2;PW5;PU5000,5000;PD5000,5000;",
     {{{5085, 5085}, 1}, {{4915, 4915}, 1}},
     {{5125, 5000}}},
    {"cut by IW", "IW0,0,5000,6500;PW1;PU1000,1000;PD9000,1000;", {{{4900, 1000}, 1}}, {{5100, 1000}, {8000, 1000}}},
    {"3 pixels wide is a band, not one line",
     "PW1;PU1000,2000;PD9000,2000;",
     {{{5000, 1987}, 1}, {{5000, 2013}, 1}},
     {{5000, 1967}, {5000, 2033}}},
    {"a narrower pen next does not join on",
     "LA1,2;PW5;PU2000,5000;PD4000,5000;PW1;PD6000,5000;",
     {{{4080, 5080}, 1}, {{4080, 4920}, 1}},
     {{4080, 5125}, {5000, 5060}}},
    {"a corner bevelled, the next segment with no end of its own",
     "LA1,2,2,5;PW5;PU2000,1500;PD4000,1500,4000,3000;",
     {{{4030, 1470}, 1}},
     {{4090, 1410}}},
    {"a closed outline bevelled at its first corner, with no end there, a dot after it",
     "LA1,2,2,5;PW5;PU3000,2000;PD5000,2000,5000,4000,3000,4000,3000,2000;PU8000,5000;PD8000,5000;",
     {{{2960, 1960}, 1}, {{8000, 5000}, 1}},
     {{2915, 1915}}},
    {"doubling back, a round join",
     "LA1,1,2,4;PW5;PU2000,4000;PD7000,4000,5000,4000;",
     {{{7080, 4000}, 1}},
     {{7125, 4000}}},
    {"a thin line in another pen over a wide one",
     "PW5,2;PW0.1,3;SP2;PU3000,2500;PD7000,2500;SP3;PU5000,1500;PD5000,3500;",
     {{{5000, 2500}, 2}, {{4000, 2500}, 1}},
     {}},
};

class WideLineInk : public ::testing::TestWithParam<Inked> {};

TEST_P(WideLineInk, WhereTheOutlineIsAndNowhereElse)
{
    const Inked &k = GetParam();
    const Prepared prepared = prepare_plot(kFrame + k.lines);
    ASSERT_TRUE(prepared.ok) << prepared.error;
    Raster r = raster(module_strokes(prepared.out));
    // The frame where the fit puts it.
    ASSERT_EQ(r.pen_at({0, 3250}), 1);
    ASSERT_EQ(r.pen_at({10000, 3250}), 1);
    for (const auto &[place, pen] : k.ink)
        EXPECT_EQ(r.pen_at(place), pen) << place.x << "," << place.y;
    for (const P &place : k.paper)
        EXPECT_EQ(r.pen_at(place), 0) << place.x << "," << place.y;
}

INSTANTIATE_TEST_SUITE_P(Cases, WideLineInk, ::testing::ValuesIn(kInked), [](const auto &info) {
    std::string name;
    for (const char *c = info.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

}  // namespace
