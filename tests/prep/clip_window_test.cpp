// The soft-clip window (IW): what the plot draws outside it never reaches
// the sink, and the fit is made from what is left. Page plotter units, the
// default frame 10000 x 7200 with P1 at the origin.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "prep/geometry/clip.h"
#include "prepared_plot.h"
#include "sink_recorder.h"

namespace {

using prep::Command;
using prep::Vec;
using preptest::cmd;
using preptest::Plot;
using preptest::text_cmd;
using Lines = std::vector<std::string>;

TEST(ClipWindow, SegmentsCutAtItsEdges)
{
    const Command window = cmd("IW", {0, 0, 1000, 1000});
    struct Case {
        const char *what;
        std::vector<Command> commands;
        Lines segments;
    } cases[] = {
        {"a segment that leaves the window ends at its edge",
         {window, cmd("PU", {500, 500}), cmd("PD", {3000, 500})},
         {"(500.0,500.0)-(1000.0,500.0)"}},
        {"one that crosses it keeps the part inside",
         {window, cmd("PU", {-500, 0}), cmd("PD", {1500, 1000})},
         {"(0.0,250.0)-(1000.0,750.0)"}},
        {"one wholly outside is left out, the next inside kept",
         {window, cmd("PU", {2000, 2000}), cmd("PD", {3000, 3000}), cmd("PU", {10, 10}), cmd("PD", {20, 20})},
         {"(10.0,10.0)-(20.0,20.0)"}},
        {"one that touches a corner keeps that point",
         {window, cmd("PU", {0, 2000}), cmd("PD", {2000, 0})},
         {"(1000.0,1000.0)-(1000.0,1000.0)"}},
        {"a dot outside is left out", {window, cmd("PU", {2000, 10}), cmd("PD", {2000, 10})}, {}},
        {"the corners in any order",
         {cmd("IW", {1000, 1000, 0, 0}), cmd("PU", {500, 500}), cmd("PD", {500, 3000})},
         {"(500.0,500.0)-(500.0,1000.0)"}},
        {"IW; lifts it",
         {window, cmd("IW"), cmd("PU", {500, 500}), cmd("PD", {3000, 500})},
         {"(500.0,500.0)-(3000.0,500.0)"}},
        {"IN lifts it",
         {window, cmd("IN"), cmd("PU", {500, 500}), cmd("PD", {3000, 500})},
         {"(500.0,500.0)-(3000.0,500.0)"}},
        {"in user units while the scaling is on",
         {cmd("SC", {0, 10, 0, 10}), cmd("IW", {0, 0, 5, 5}), cmd("PU", {0, 0}), cmd("PD", {10, 10})},
         {"(0.0,0.0)-(5000.0,3600.0)"}},
        {"a later IP moves a window given in user units",
         {cmd("SC", {0, 10, 0, 10}), cmd("IW", {0, 0, 5, 5}), cmd("IP", {0, 0, 2000, 2000}), cmd("PU", {0, 0}),
          cmd("PD", {10, 10})},
         {"(0.0,0.0)-(1000.0,1000.0)"}},
        {"a later SC leaves it where it is on the plotter",
         {cmd("SC", {0, 10, 0, 10}), cmd("IW", {0, 0, 5, 5}), cmd("SC", {0, 100, 0, 100}), cmd("PU", {0, 0}),
          cmd("PD", {100, 100})},
         {"(0.0,0.0)-(5000.0,3600.0)"}},
        {"SC, IW in user units, SC again and IP: it stays where it is on the plotter",
         {cmd("SC", {0, 10, 0, 10}), cmd("IW", {0, 0, 5, 5}), cmd("SC", {0, 100, 0, 100}),
          cmd("IP", {0, 0, 2000, 2000}), cmd("SC"), cmd("PU", {0, 0}), cmd("PD", {10000, 10000})},
         {"(0.0,0.0)-(3600.0,3600.0)"}},
        {"rectangles and circles are cut too",
         {window, cmd("PU", {500, 500}), cmd("EA", {1500, 800})},
         {"(500.0,500.0)-(1000.0,500.0)", "(1000.0,800.0)-(500.0,800.0)", "(500.0,800.0)-(500.0,500.0)"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot;
        plot.run({});
        for (const Command &c : k.commands)
            plot.run({c});
        EXPECT_EQ(plot.sink.lines(), k.segments);
    }
}

TEST(ClipWindow, StrokedCharactersCutTextLabelsOutsideLeftOut)
{
    // Characters drawn as strokes from x = 900: only what lies left of 1000.
    Plot strokes(prep::TextMode::Strokes);
    strokes.run({cmd("IW", {0, 0, 1000, 1000}), cmd("PA", {900, 500}), text_cmd("LB", "HHHH")});
    ASSERT_FALSE(strokes.sink.segments.empty());
    for (const auto &[a, b] : strokes.sink.segments)
        for (const Vec v : {a, b}) {
            EXPECT_LE(v.x, 1000 + 1e-9);
            EXPECT_GE(v.x, 900 - 1e-9);
        }
    // Text can't be cut: a label with a cell in the window is kept whole, one
    // wholly outside is left out.
    Plot text;
    text.run({cmd("IW", {0, 0, 1000, 1000}), cmd("PA", {900, 500}), text_cmd("LB", "in"), cmd("PA", {2000, 500}),
              text_cmd("LB", "out")});
    ASSERT_EQ(text.sink.labels.size(), 1u);
    EXPECT_EQ(text.sink.labels[0].text, "in");
    // A cell that starts on the window's right edge touches the window: kept.
    Plot edge;
    edge.run({cmd("IW", {0, 0, 1000, 1000}), cmd("PA", {1000, 500}), text_cmd("LB", "edge"), cmd("PA", {1001, 500}),
              text_cmd("LB", "beyond")});
    ASSERT_EQ(edge.sink.labels.size(), 1u);
    EXPECT_EQ(edge.sink.labels[0].text, "edge");
}

// Twice the signed area a closed path encloses: positive counter-clockwise.
double twice_area(const std::vector<Vec> &ring)
{
    double a = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Vec u = ring[i], v = ring[(i + 1) % ring.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a;
}

TEST(ClipWindow, AreasCutToTheWindowKeepTheirTurn)
{
    const prep::Box window{0, 0, 1000, 1000};
    std::vector<std::vector<Vec>> rings = {
        {{500, 500}, {1500, 500}, {1500, 1500}, {500, 1500}},  // a corner in the window
        {{2000, 0}, {3000, 0}, {3000, 500}},                   // wholly outside
        {{-500, 200}, {-500, 400}, {1500, 400}, {1500, 200}},  // a band across it, clockwise
        {{100, 100}, {200, 100}, {200, 200}},                  // wholly inside
    };
    prep::clip_rings(window, rings);
    ASSERT_EQ(rings.size(), 3u);
    EXPECT_DOUBLE_EQ(twice_area(rings[0]), 2 * 500.0 * 500);
    EXPECT_DOUBLE_EQ(twice_area(rings[1]), -2 * 1000.0 * 200);
    EXPECT_DOUBLE_EQ(twice_area(rings[2]), 100.0 * 100);
    for (const auto &ring : rings)
        for (const Vec v : ring) {
            EXPECT_GE(v.x, 0);
            EXPECT_LE(v.x, 1000);
            EXPECT_GE(v.y, 0);
            EXPECT_LE(v.y, 1000);
        }
}

// The extent of every position the prepared plot writes, in pixels.
struct Span {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
};

Span written_span(const std::string &out)
{
    Span s;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("PU", 0) != 0 && line.rfind("PD", 0) != 0)
            continue;
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream nums(line.substr(2, line.size() - 3));
        double x, y;
        while (nums >> x >> y) {
            s.x0 = std::min(s.x0, x / 16);
            s.x1 = std::max(s.x1, x / 16);
            s.y0 = std::min(s.y0, y / 16);
            s.y1 = std::max(s.y1, y / 16);
        }
    }
    return s;
}

TEST(ClipWindow, FitMadeFromWhatIsLeft)
{
    // A box, and a line from its middle far out to the right that the window
    // cuts at the box's edge: the box still fills the window's height (520
    // pixels less a 13 pixel margin at each edge).
    const Prepared p =
        prepare_plot("IN;SP1;PU0,0;PD1000,0,1000,1000,0,1000,0,0;IW0,0,1000,1000;PU500,500;PD100000,500;IW;");
    ASSERT_TRUE(p.ok) << p.error;
    const Span s = written_span(p.out);
    EXPECT_NEAR(s.y1 - s.y0, 494, 1);
    EXPECT_NEAR(s.x1 - s.x0, 494, 1);
}

}  // namespace

namespace {

// Dashed lines under a window are the same dashes as without it, cut: the
// pattern's phase counts the length before the window and beyond it, on a
// line that enters the window, one that leaves it and comes back, and a
// line that only crosses a corner of it. A frame in pen 3 (green, the
// module's pen 2), drawn first, makes the fit the same with the window and
// without; the lines are in pen 2 (red, the module's pen 1).
TEST(ClipWindow, DashesAreThoseOfTheWholeLineCut)
{
    const std::string frame = "IN;SP3;PU-4000,0;PD8000,0,8000,7000,-4000,7000,-4000,0;";
    const std::string lines = "SP2;LT2,4;PU-3210,1000;PD4000,1000,7300,1000,7300,2000,1000,2000;"
                              "PU-1000,4000;PD1500,6500;";
    const auto pen1 = [](const std::vector<Stroke> &all) {
        std::vector<Stroke> out;
        std::copy_if(all.begin(), all.end(), std::back_inserter(out), [](const Stroke &s) { return s.pen == 1; });
        return out;
    };
    const std::vector<Stroke> framed = module_strokes(prepare_plot(frame).out);
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const Stroke &s : framed) {
        x0 = std::min({x0, s.x0, s.x1}), x1 = std::max({x1, s.x0, s.x1});
        y0 = std::min({y0, s.y0, s.y1}), y1 = std::max({y1, s.y0, s.y1});
    }
    // The window 0, 0 to 5000, 5000 in the frame's pixels.
    const double sx = (x1 - x0) / 12000, sy = (y1 - y0) / 7000;
    const prep::Box window{x0 + 4000 * sx, y0, x0 + 9000 * sx, y0 + 5000 * sy};
    const std::vector<Stroke> whole = pen1(module_strokes(prepare_plot(frame + lines).out));
    const std::vector<Stroke> cut = pen1(module_strokes(prepare_plot(frame + "IW0,0,5000,5000;" + lines).out));
    std::vector<Stroke> expected;
    for (Stroke s : whole) {
        Vec a{s.x0, s.y0}, b{s.x1, s.y1};
        if (prep::clip_segment(window, a, b) && std::hypot(b.x - a.x, b.y - a.y) > 0.25)
            expected.push_back({1, a.x, a.y, b.x, b.y});
    }
    ASSERT_GT(expected.size(), 10u);
    ASSERT_EQ(cut.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(cut[i].x0, expected[i].x0, 0.2);
        EXPECT_NEAR(cut[i].y0, expected[i].y0, 0.2);
        EXPECT_NEAR(cut[i].x1, expected[i].x1, 0.2);
        EXPECT_NEAR(cut[i].y1, expected[i].y1, 0.2);
    }
}

}  // namespace

namespace {

// fig2dev's portrait page: rotated, P1 and P2 on the corners of A4 (y
// turned over for its y-down figures) and the window on them; in inches.
const std::string kFig2devPage = "BP;IN;RO90;IP0,11881,8396,0;IW0,0,8396,11881;SC-0.0000,8.2639,-2.3218,9.3726;";

std::string without(std::string plot, const std::string &part)
{
    return plot.erase(plot.find(part), part.size());
}

// A window that is the page, on P1 and P2 and holding the plotter's whole
// frame, cuts nothing: a label in the stroke font, wider than the
// producer's own, and a drawing that runs off the page are whole, as
// without the window. A window on P1 and P2 inside the frame, an
// instrument's graticule, still cuts.
TEST(ClipWindow, AWindowThatIsThePageCutsNothing)
{
    prep::Options strokes;
    strokes.text = prep::TextMode::Strokes;
    struct Case {
        const char *what;
        std::string plot;
        std::string window;  // the part of the plot that sets the window
        bool cuts;
    } cases[] = {
        {"fig2dev's label past the page's edge",
         kFig2devPage + "SP1;PA0.3,0.3;PD6.7,0.3,6.7,8.7;SI0.1698,0.2375;PA5.5625,3.4375;LBfrom: The Design of Light "
                        "Aircraft\x03",
         "IW0,0,8396,11881;", false},
        {"fig2dev's drawing past the page's foot", kFig2devPage + "SP1;PA0.3,0.3;PD6.7,0.3;PA1,9;PD7,11.3;",
         "IW0,0,8396,11881;", false},
        {"a landscape page on the frame",
         "IN;IP0,0,10000,7200;IW0,0,10000,7200;SP1;PA1000,1000;PD2000,1000,2000,2000,1000,1000;PA-500,-500;PD11000,"
         "8000;",
         "IW0,0,10000,7200;", false},
        {"a graticule",
         "IN;IP1000,1000,5000,4000;IW1000,1000,5000,4000;SP1;PA1500,1500;PD4500,1500,4500,3500,1500,3500,1500,"
         "1500;PA0,0;PD6000,6000;",
         "IW1000,1000,5000,4000;", true},
        {"a window beyond the frame but not on P1 and P2",
         "IN;IW-100,-100,20000,20000;SP1;PA0,0;PD1000,0,1000,1000,0,1000,0,0;PA0,"
         "0;PD30000,30000;",
         "IW-100,-100,20000,20000;", true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const Prepared windowed = prepare_plot(k.plot, strokes),
                       open = prepare_plot(without(k.plot, k.window), strokes);
        ASSERT_TRUE(windowed.ok) << windowed.error;
        ASSERT_TRUE(open.ok) << open.error;
        EXPECT_EQ(windowed.out != open.out, k.cuts);
    }
}

}  // namespace
