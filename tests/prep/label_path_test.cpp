// Stacked labels (DV) drawn as strokes: upright characters one line apart
// down or up the page, or one cell apart to the left; line feeds a quarter
// turn clockwise from the path; the origin taken in the box of the cells,
// and the pen left after the last character where the origin is at the
// end the text starts from.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sink_recorder.h"

namespace {

using preptest::cmd;
using preptest::Plot;
using preptest::text_cmd;

struct Box {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
};

struct PathCase {
    const char *what;
    double path, origin;
    std::string text;
    Box ink;  // where the strokes lie (x within 20, y within 2 plotter units)
    prep::Vec pen_after;
};

TEST(LabelPath, StackedTextAsStrokes)
{
    // Characters 80 wide with capitals 120 high: cells 120 apart along a
    // level path, lines 240 apart. Every label at (1000, 1000).
    const PathCase cases[] = {
        {"down from the top left", 1, 3, "HH", {1000, 640, 1080, 1000}, {1000, 520}},
        {"up from the bottom left", 3, 1, "HH", {1000, 1000, 1080, 1360}, {1000, 1480}},
        {"left from the bottom right", 2, 7, "HH", {800, 1000, 1000, 1120}, {760, 1000}},
        {"down, the block above a bottom-left origin", 1, 1, "HH", {1000, 1000, 1080, 1360}, {1000, 1000}},
        // The line feed keeps the place along the path: the second H is a
        // cell on, on the line to the left.
        {"down, a line feed goes to the left", 1, 3, "H\nH", {880, 640, 1080, 1000}, {880, 520}},
    };
    for (const PathCase &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot(prep::TextMode::Strokes);
        plot.run({cmd("SP", {1}), cmd("SI", {0.2, 0.3}), cmd("DV", {k.path}), cmd("LO", {k.origin}),
                  cmd("PA", {1000, 1000}), text_cmd("LB", k.text)});
        ASSERT_FALSE(plot.sink.segments.empty());
        Box b;
        for (const auto &[from, to] : plot.sink.segments)
            for (const prep::Vec v : {from, to}) {
                b.x0 = std::min(b.x0, v.x), b.x1 = std::max(b.x1, v.x);
                b.y0 = std::min(b.y0, v.y), b.y1 = std::max(b.y1, v.y);
            }
        EXPECT_NEAR(b.x0, k.ink.x0, 20);
        EXPECT_NEAR(b.x1, k.ink.x1, 20);
        EXPECT_NEAR(b.y0, k.ink.y0, 2);
        EXPECT_NEAR(b.y1, k.ink.y1, 2);
        EXPECT_EQ(preptest::point(plot.p.pos), preptest::point(k.pen_after));
    }
}

TEST(LabelPath, ReversedLinesAndLevelAgain)
{
    // DV1,1: line feeds go to the right; DV0 (and DV;) is level text again.
    Plot reversed(prep::TextMode::Strokes);
    reversed.run(
        {cmd("SI", {0.2, 0.3}), cmd("DV", {1, 1}), cmd("LO", {3}), cmd("PA", {1000, 1000}), text_cmd("LB", "HH\nH")});
    double x1 = -1e9, y0 = 1e9;
    for (const auto &[from, to] : reversed.sink.segments) {
        x1 = std::max({x1, from.x, to.x});
        y0 = std::min({y0, from.y, to.y});
    }
    EXPECT_NEAR(x1, 1200, 20) << "the second line a cell to the right";
    EXPECT_NEAR(y0, 400, 2) << "its character two lines down the path";

    Plot level(prep::TextMode::Strokes);
    level.run({cmd("SI", {0.2, 0.3}), cmd("DV", {1}), cmd("DV"), cmd("PA", {1000, 1000}), text_cmd("LB", "HH")});
    double y1 = -1e9;
    for (const auto &[from, to] : level.sink.segments)
        y1 = std::max({y1, from.y, to.y});
    EXPECT_NEAR(y1, 1120, 2);
    EXPECT_EQ(preptest::point(level.p.pos), preptest::point({1240, 1000}));
}

}  // namespace
