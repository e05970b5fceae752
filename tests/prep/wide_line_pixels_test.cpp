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
const std::string kFrame = "IN;SP1;PU0,0;PD10000,0,10000,6500,0,6500,0,0;";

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
