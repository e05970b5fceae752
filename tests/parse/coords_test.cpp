// Coordinate lists and plot-window scaling, mostly on a 1000 x 650 canvas
// and some of other shapes: where the pen goes, which segments are drawn,
// and what SC does to the window.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "embedded.h"
#include "module.h"
#include "recording_drawlib.h"
#include "xenv.h"

namespace {

using Lines = std::vector<std::string>;

struct CoordCase {
    const char *source;
    Lines lines;       // the DrawLine calls of the pass, in order
    int cur_x, cur_y;  // the pen at the end of the pass
    const char *err;   // standard error of the pass
};

const std::string kInt = std::to_string(INT_MAX);
const std::string kNeg = std::to_string(INT_MIN);

const CoordCase kCoordCases[] = {
    // Corners of the default window.
    {"PA 33000,21450;", {}, 1000, 0, ""},
    {"PA 0,0;", {}, 0, 650, ""},
    // PU alone: the pen is lifted and does not move.
    {"PU;", {}, 0, 0, ""},
    // Straight after the reset the pen is at the top-left corner.
    {"PD 330,660,660,990;", {"(0,0)-(10,630)", "(10,630)-(20,620)"}, 20, 620, ""},
    // A lone number: the pen does not move and the ';' goes with it.
    {"PA 100;PD 330,330;", {"(0,0)-(10,640)"}, 10, 640, ""},
    // The same lists in small plot units: fractions of a pixel truncated.
    {"PD 10,20,30,40;", {"(0,0)-(0,650)", "(0,650)-(0,649)"}, 0, 649, ""},
    {"PA 10,20,30;", {}, 0, 650, ""},
    {"PA 10,20 PD 30,40;", {"(0,650)-(0,649)"}, 0, 649, ""},
    {"PD PA 10,20;", {}, 0, 0, ""},
    {"PA 10,20 30,40;",
     {},
     0,
     650,
     "\nSyntax error: Unexpected token 38, symbol `30'\n"
     "\nSyntax error: Unexpected token 36, symbol `,'\n"
     "\nSyntax error: Unexpected token 38, symbol `40'\n"},
    // A dangling third number is dropped with the ';'.
    {"PA 330,660,990;PD 0,0;", {"(10,630)-(0,650)"}, 0, 650, ""},
    // The token after a pair is read again by the loop.
    {"PA 330,660 PD 990,990;", {"(10,630)-(30,620)"}, 30, 620, ""},
    // PD meets PA where a number is due: down, but no move.
    {"PD PA 330,330;PA 660,660;", {"(0,0)-(20,630)"}, 20, 630, ""},
    // A pair without a comma before it: the loop reports what is left.
    {"PA 330,660 990,990;",
     {},
     10,
     630,
     "\nSyntax error: Unexpected token 38, symbol `990'\n"
     "\nSyntax error: Unexpected token 36, symbol `,'\n"
     "\nSyntax error: Unexpected token 38, symbol `990'\n"},
    // A missing number or comma drops the pair; complete pairs before it stay.
    {"PD 330,330,660;PD 990,990;", {"(0,0)-(10,640)", "(10,640)-(30,620)"}, 30, 620, ""},
    {"PD 330 330;PD 990,990;", {"(0,0)-(30,620)"}, 30, 620, ""},
    // The end of the input after a list, or inside a pair, ends the pass.
    {"PD 330,330", {"(0,0)-(10,640)"}, 10, 640, ""},
    {"PD 330,330,660", {"(0,0)-(10,640)"}, 10, 640, ""},
    {"PD 330,;PD 990,990;", {"(0,0)-(30,620)"}, 30, 620, ""},
    // Reals count with single precision.
    {"PD 330.0,330.5;", {"(0,0)-(10,640)"}, 10, 640, ""},
    {"SC 0,1000,0,650;PA 16777217.0,0;", {}, 16777216, 650, ""},
    {"SC 0,1000,0,650;PA 16777217,0;", {}, 16777217, 650, ""},
    // The window's minimums move absolute positions, not increments.
    {"SC -50,50,-50,50;PA 0,0;", {}, 325, 325, ""},
    {"SC -50,50,-50,50;PA -50,-50;PR 10,10;", {}, 65, 585, ""},
    // Relative steps are truncated one by one, toward zero.
    {"PR 20,0;PR 20,0;PR 20,0;", {}, 0, 0, ""},
    {"PR 20,0;PR 20,0;PR 20,0;PA 60,0;", {}, 1, 650, ""},
    {"PA 165,0;PR -20,0;", {}, 4, 650, ""},
    {"PR -20,0;", {}, 0, 0, ""},
    {"PA 0,0;PR 0,33;", {}, 0, 649, ""},
    {"PR;PD 0,-33;", {"(0,0)-(0,1)"}, 0, 1, ""},
    {"PA 3300,3300;PR;PD 3300,-3300;", {"(100,550)-(200,650)"}, 200, 650, ""},
    // Beyond the int range the nearer limit.
    {"PA 1000000000000000.0,-1000000000000000.0;", {}, INT_MAX, INT_MAX, ""},
    {"PA -1000000000000000.0,1000000000000000.0;", {}, INT_MIN, 650 - INT_MAX, ""},
    {"PA 1000000000000000.0,0;PR 1000000000000000.0,0;", {}, INT_MAX, 650, ""},
    {"PA 0,1000000000000000.0;PR 0,-1000000000000000.0;", {}, 0, INT_MAX, ""},
    {"PA 0,-1000000000000000.0;PR 0,-1000000000000000.0;", {}, 0, INT_MAX, ""},
    {"PA -2147483648,2147483647;", {}, -65075262, 650 - 65075262, ""},
    // One plot unit per pixel: just at and just beyond the limits.
    {"SC 0,1000,0,650;PA 2147483647,-2147483647;", {}, INT_MAX, INT_MAX, ""},
    {"SC 0,1000,0,650;PA -2147483648,2147483647;", {}, INT_MIN, 650 - INT_MAX, ""},
    {"SC 0,1000,0,650;PA 2500000000.0,-2500000000.0;", {}, INT_MAX, INT_MAX, ""},
    {"SC 0,1000,0,650;PA -2500000000.0,2500000000.0;", {}, INT_MIN, 650 - INT_MAX, ""},
    {"SC 0,1000,0,650;PA 2147483000,0;PR 1000,0;", {}, INT_MAX, 650, ""},
    {"SC 0,1000,0,650;PA -2147483000,0;PR -1000,0;", {}, INT_MIN, 650, ""},
    {"SC 0,1000,0,650;PA 0,2147483000;PR 0,1000;", {}, 0, 650 - INT_MAX, ""},
    {"SC 0,1000,0,650;PA 0,-2147483000;PR 0,-1000;", {}, 0, INT_MAX, ""},
    // Both ranges zero: the factors are infinite, positions are NaN at 0
    // and the limits elsewhere.
    {"SC 0,0,0,0;PA 0,0;", {}, 0, 650, ""},
    {"SC 0,0,0,0;PD 10,10;",
     {"(0,0)-(" + kInt + "," + std::to_string(650 - INT_MAX) + ")"},
     INT_MAX,
     650 - INT_MAX,
     ""},
    {"SC 0,0,0,0;PD -10,-10;", {"(0,0)-(" + kNeg + "," + kInt + ")"}, INT_MIN, INT_MAX, ""},
    {"SC 0,0,0,0;PA -10,-10;PR;PD 10,10;",
     {"(" + kNeg + "," + kInt + ")-(" + kInt + "," + std::to_string(650 - INT_MAX) + ")"},
     INT_MAX,
     650 - INT_MAX,
     ""},
    // SC equalises the factors to the smaller one.
    {"SC 0,100,0,100;PA 100,100;", {}, 650, 0, ""},
    {"SC 0,100,0,100;PA 150,0;", {}, 975, 650, ""},
    {"SC 0,0,0,100;PA 100,100;", {}, 650, 0, ""},
    {"SC 0,100,0,100,5;PA 100,100;",
     {},
     650,
     0,
     "\nSyntax error: Unexpected token 36, symbol `,'\n"
     "\nSyntax error: Unexpected token 38, symbol `5'\n"},
    // Both factors are computed again from the widened window, which
    // can differ from the smaller factor in its last bit: a pixel here.
    {"SC 0,119,0,85;PA 119,85;", {}, 909, 0, ""},
    {"SC 0,74,0,37;PA 74,37;", {}, 1000, 151, ""},
    // A mirrored x range mirrors both axes.
    {"SC 100,0,0,100;PA 0,0;", {}, 1000, 650, ""},
    {"SC 100,0,0,100;PA 100,-65;", {}, 0, 0, ""},
    // A malformed SC changes nothing; the next command runs as usual.
    {"SC 0,100;PA 33000,21450;", {}, 1000, 0, ""},
    {"SC;PA 33000,21450;", {}, 1000, 0, ""},
    {"SC 0 100 0 100;PA 33000,21450;", {}, 1000, 0, ""},
    {"SC 0,100,0;PA 33000,21450;", {}, 1000, 0, ""},
    {"SC 0,100,0,PA 1,1;PA 33000,21450;", {}, 1000, 0, ""},
};

TEST(Coordinates, PenPositionsAndSegments)
{
    for (const CoordCase &c : kCoordCases) {
        SCOPED_TRACE(c.source);
        EmbeddedPlot w(xenv::write_file(c.source));
        const std::string err = w.render();
        EXPECT_EQ(recording::lines(), c.lines);
        EXPECT_EQ(w.record()->cur_x, c.cur_x);
        EXPECT_EQ(w.record()->cur_y, c.cur_y);
        EXPECT_EQ(err, c.err);
    }
}

// Canvases of other shapes than the default window's: the default
// factors differ (width / 33000 across, height / 21450 up), so each axis
// must use its own; after SC, the widened axis keeps its minimum.
struct ShapeCase {
    int width, height;
    const char *source;
    Lines lines;
    int cur_x, cur_y;
};

const ShapeCase kShapeCases[] = {
    // Tall: 400 x 800, factors 1/82.5 across and 1/26.8125 up.
    {400, 800, "PA 10000,5000;PD 20000,15000;PR 5000,-3000;", {"(121,614)-(242,241)", "(242,241)-(302,353)"}, 302, 353},
    // Square: 500 x 500, factors 1/66 and 1/42.9.
    {500, 500, "PA 10000,5000;PD 20000,15000;PR 5000,-3000;", {"(151,384)-(303,151)", "(303,151)-(378,221)"}, 378, 221},
    // Wide: 1200 x 300, factors 1/27.5 and 1/71.5.
    {1200, 300, "PA 10000,5000;PD 20000,15000;PR 5000,-3000;", {"(363,231)-(727,91)", "(727,91)-(908,133)"}, 908, 133},
    // SC on the tall canvas: x's factor 4 is the smaller, so y's window
    // grows from its minimum 50 to 50 + 800 / 4 = 250.
    {400, 800, "SC 0,100,50,60;PA 0,60;", {}, 0, 760},
    // SC on the wide canvas: y's factor 3 is the smaller, so x's window
    // grows from its minimum 50 to 50 + 1200 / 3 = 450.
    {1200, 300, "SC 50,60,0,100;PA 60,0;", {}, 30, 300},
};

TEST(Coordinates, EachAxisHasItsOwnFactor)
{
    for (const ShapeCase &c : kShapeCases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.source);
        EmbeddedPlot w(xenv::write_file(c.source), c.width, c.height);
        const PlotInstance *pi = w.record();
        ASSERT_NE(pi, nullptr);
        EXPECT_DOUBLE_EQ(pi->xscale, c.width / 33000.0);
        EXPECT_DOUBLE_EQ(pi->yscale, c.height / 21450.0);
        EXPECT_EQ(w.render(), "");
        EXPECT_EQ(recording::lines(), c.lines);
        EXPECT_EQ(pi->cur_x, c.cur_x);
        EXPECT_EQ(pi->cur_y, c.cur_y);
    }
}

struct WindowCase {
    const char *source;
    double xmin, xmax, ymin, ymax, scale;
};

const WindowCase kWindowCases[] = {
    // The creation default.
    {"", 0, 33000, 0, 21450, 1000.0 / 33000},
    // Equal factors: y's maximum is computed again and stays.
    {"SC 0,33000,0,21450;", 0, 33000, 0, 21450, 1000.0 / 33000},
    {"SC 0,100,0,100;", 0, 1000 / 6.5, 0, 100, 6.5},
    {"SC 0,0,0,100;", 0, 1000 / 6.5, 0, 100, 6.5},
    {"SC 100,0,0,100;", 100, 0, 0, -65, -10},
    {"SC 0,10,0,1000;", 0, 1000 / 0.65, 0, 1000, 0.65},
    {"SC 0,1000,0,10;", 0, 1000, 0, 650, 1},
    {"SC -50,50,-50,50;", -50, -50 + 1000 / 6.5, -50, 50, 6.5},
    {"SC 0.5,100.5,0,100;", 0.5, 0.5 + 1000 / 6.5, 0, 100, 6.5},
    // The token after the fourth number is left to the loop.
    {"SC 0,100,0,100 PA;", 0, 1000 / 6.5, 0, 100, 6.5},
    // Malformed: unchanged.
    {"SC 0,100;", 0, 33000, 0, 21450, 1000.0 / 33000},
    {"SC 0,100,0 100;", 0, 33000, 0, 21450, 1000.0 / 33000},
};

TEST(Coordinates, ScaleSetsTheWindow)
{
    for (const WindowCase &c : kWindowCases) {
        SCOPED_TRACE(c.source);
        EmbeddedPlot w(xenv::write_file(c.source));
        EXPECT_EQ(w.render(), "");
        const PlotInstance *pi = w.record();
        EXPECT_DOUBLE_EQ(pi->sc_xmin, c.xmin);
        EXPECT_DOUBLE_EQ(pi->sc_xmax, c.xmax);
        EXPECT_DOUBLE_EQ(pi->sc_ymin, c.ymin);
        EXPECT_DOUBLE_EQ(pi->sc_ymax, c.ymax);
        EXPECT_DOUBLE_EQ(pi->xscale, c.scale);
        EXPECT_DOUBLE_EQ(pi->yscale, c.scale);
    }
}

TEST(Coordinates, UnorderedFactorsMoveTheYMaximum)
{
    // An x range of infinity minus infinity gives a factor that is not a
    // number; the comparison is unordered and y's maximum is moved.
    const std::string huge = "999999999999999999999999999999999999999999.0";
    EmbeddedPlot w(xenv::write_file("SC " + huge + "," + huge + ",0,100;PA 10,10;"));
    EXPECT_EQ(w.render(), "");
    const PlotInstance *pi = w.record();
    EXPECT_TRUE(std::isinf(pi->sc_xmin));
    EXPECT_TRUE(std::isinf(pi->sc_xmax));
    EXPECT_EQ(pi->sc_ymin, 0.0);
    EXPECT_TRUE(std::isnan(pi->sc_ymax));
    EXPECT_TRUE(std::isnan(pi->xscale));
    EXPECT_TRUE(std::isnan(pi->yscale));
    // Positions that are not numbers land at 0 before the turn-over.
    EXPECT_EQ(pi->cur_x, 0);
    EXPECT_EQ(pi->cur_y, 650);
}

TEST(Coordinates, BothRangesZeroLeaveInfiniteFactors)
{
    EmbeddedPlot w(xenv::write_file("SC 0,0,0,0;"));
    EXPECT_EQ(w.render(), "");
    EXPECT_TRUE(std::isinf(w.record()->xscale));
    EXPECT_TRUE(std::isinf(w.record()->yscale));
    EXPECT_EQ(w.record()->sc_ymax, 0.0);
}

struct RectCase {
    const char *source;
    Lines lines;
    int cur_x, cur_y;
};

const RectCase kRectCases[] = {
    // From the pen to the corner, pen up, in the fixed order of edges.
    {"EA 3300,3300;", {"(0,0)-(0,550)", "(0,0)-(100,0)", "(0,550)-(100,550)", "(100,0)-(100,550)"}, 100, 550},
    {"RA 3300,3300;", {"(0,0)-(0,550)", "(0,0)-(100,0)", "(0,550)-(100,550)", "(100,0)-(100,550)"}, 100, 550},
    {"EA 100,100;", {"(0,0)-(0,647)", "(0,0)-(3,0)", "(0,647)-(3,647)", "(3,0)-(3,647)"}, 3, 647},
    // From a corner to the opposite one, with the pen down.
    {"PA 6600,6600;PD;EA 3300,3300;",
     {"(200,450)-(200,550)", "(200,450)-(100,450)", "(200,550)-(100,550)", "(100,450)-(100,550)"},
     100,
     550},
    // Coinciding corners: four lines of no length.
    {"PA 3300,3300;EA 3300,3300;",
     {"(100,550)-(100,550)", "(100,550)-(100,550)", "(100,550)-(100,550)", "(100,550)-(100,550)"},
     100,
     550},
    // After PR; the corner is relative to the pen.
    {"PA 3300,3300;PR;RA 3300,3300;",
     {"(100,550)-(100,450)", "(100,550)-(200,550)", "(100,450)-(200,450)", "(200,550)-(200,450)"},
     200,
     450},
    // A list: each pair draws from the previous corner.
    {"EA 3300,3300,6600,6600;",
     {"(0,0)-(0,550)", "(0,0)-(100,0)", "(0,550)-(100,550)", "(100,0)-(100,550)", "(100,550)-(100,450)",
      "(100,550)-(200,550)", "(100,450)-(200,450)", "(200,550)-(200,450)"},
     200,
     450},
    // After EA the mode is over: PA with the pen up only moves.
    {"EA 3300,3300;PA 6600,6600;",
     {"(0,0)-(0,550)", "(0,0)-(100,0)", "(0,550)-(100,550)", "(100,0)-(100,550)"},
     200,
     450},
};

TEST(Rectangles, FourLinesInOrder)
{
    for (const RectCase &c : kRectCases) {
        SCOPED_TRACE(c.source);
        EmbeddedPlot w(xenv::write_file(c.source));
        EXPECT_EQ(w.render(), "");
        EXPECT_EQ(recording::lines(), c.lines);
        EXPECT_EQ(w.record()->cur_x, c.cur_x);
        EXPECT_EQ(w.record()->cur_y, c.cur_y);
        EXPECT_EQ(w.record()->rect_mode, 0);
    }
}

TEST(Rectangles, KeepTheCoordinateModeAndPen)
{
    EmbeddedPlot w(xenv::write_file("PR;EA 3300,3300;"));
    EXPECT_EQ(w.render(), "");
    EXPECT_EQ(w.record()->absolute, 0);
    EXPECT_EQ(w.record()->pen_down, 0);
    EXPECT_EQ(w.record()->rect_mode, 0);
    EXPECT_EQ(recording::lines(),
              (Lines{"(0,0)-(0,-100)", "(0,0)-(100,0)", "(0,-100)-(100,-100)", "(100,0)-(100,-100)"}));
}

}  // namespace
