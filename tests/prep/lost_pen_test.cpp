// A pen moved beyond the coordinate range (2^30 - 1 plotter units) by a
// relative move is lost: nothing is drawn until an absolute move, and the
// fit takes no account of it. Page plotter units, P1 at the origin.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "prepared_plot.h"
#include "sink_recorder.h"

namespace {

using prep::Command;
using prep::PolylineStep;
using preptest::cmd;
using preptest::Plot;
using preptest::text_cmd;
using Lines = std::vector<std::string>;

// Builds a PE command whose points travel in `steps` instead of in numeric parameters. In the
// table below, a step's bool marks its point as absolute: (200, 200) with true finds the pen, and
// the (100, 0) with false that follows is added to it, giving the segment to (300, 200).
Command encoded(std::vector<PolylineStep> steps)
{
    Command c = cmd("PE");
    c.steps = std::move(steps);
    return c;
}

// Each row runs on its own and lists the segments that must remain, so a move that should be
// dropped shows up as an extra line.
TEST(LostPen, NothingDrawnUntilAnAbsoluteMove)
{
    // The limit itself, so it loses the pen only when it starts from x above 0: from 1000 the sum
    // is 1073742823, past 1073741823. That is why the rows using it go to x = 1000 first. It also
    // leaves the plot in relative mode, so a later PD stays lost until a PA or another absolute
    // point.
    const Command lose = cmd("PR", {1073741823, 0});
    struct Case {
        const char *what;
        std::vector<Command> commands;
        // In drawing order; an empty list demands that nothing at all is drawn.
        Lines segments;
    } cases[] = {
        {"the move that loses it is not drawn, nor relative moves after it",
         {cmd("PD", {1000, 0}), lose, cmd("PD", {1000, 1000}), cmd("PU"), cmd("PA", {0, 1000}),
          cmd("PD", {1000, 1000})},
         {"(0.0,0.0)-(1000.0,0.0)", "(0.0,1000.0)-(1000.0,1000.0)"}},
        {"relative moves back into the range do not find it",
         {cmd("PU", {1000, 0}), cmd("PR"), cmd("PU", {1073741823, 0, -1073741823, 0}), cmd("PD", {0, 500})},
         {}},
        {"two moves that each stay in the range but together leave it",
         {cmd("PR"), cmd("PU", {600000000, 0, 600000000, 0}), cmd("PD", {0, 500})},
         {}},
        {"an absolute point of an encoded polyline finds it",
         {cmd("PU", {1000, 0}), lose,
          encoded({{PolylineStep::Point, false, 0, 10, 10},
                   {PolylineStep::PenUp},
                   {PolylineStep::Point, true, 0, 200, 200},
                   {PolylineStep::Point, false, 0, 100, 0}})},
         {"(200.0,200.0)-(300.0,200.0)"}},
        {"shapes, rectangles and ticks draw nothing while it is lost",
         {cmd("PU", {1000, 0}), lose, cmd("PD"), cmd("CI", {100}), cmd("EA", {0, 0}), cmd("ER", {100, 100}), cmd("XT"),
          cmd("AA", {0, 0, 90})},
         {}},
        {"polygons take no points while it is lost",
         {cmd("PU", {1000, 0}), lose, cmd("PM", {0}), cmd("PD", {0, 500, 500, 0}), cmd("PM", {2}), cmd("EP"),
          cmd("PA")},
         {}},
        {"the absolute move that finds it is put there, not drawn there",
         {cmd("PD", {1000, 0}), cmd("PR"), cmd("PD", {1073741823, 0}), cmd("PA"), cmd("PD", {0, 0, 0, 1000})},
         {"(0.0,0.0)-(1000.0,0.0)", "(0.0,0.0)-(0.0,1000.0)"}},
        {"a relative move by a number beyond the range (as the reader leaves it) loses it wherever it starts",
         {cmd("PU", {-5000, 0}), cmd("PR"), cmd("PU", {1073741824, 0}), cmd("PD", {0, 500})},
         {}},
        {"CP beyond the range loses it",
         {cmd("CP", {100000000, 0}), cmd("PD"), cmd("PA", {0, 0}), cmd("PD", {0, 500})},
         {"(0.0,0.0)-(0.0,500.0)"}},
        {"and so does a label that ends beyond it",
         {cmd("SI", {1000000, 1000000}), text_cmd("LB", "ABC"), cmd("PD"), cmd("PA", {0, 0}), cmd("PD", {0, 500})},
         {"(0.0,0.0)-(0.0,500.0)"}},
        {"IN finds it", {cmd("PU", {1000, 0}), lose, cmd("IN"), cmd("PD", {100, 100})}, {"(0.0,0.0)-(100.0,100.0)"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh plot for each row, since a lost pen or relative mode would otherwise carry over
        // into the next.
        Plot plot;
        for (const Command &c : k.commands)
            prep::run(plot.p, c);
        EXPECT_EQ(plot.sink.lines(), k.segments);
    }
    // Labels are recorded apart from segments, so the table above can't see whether one was
    // dropped.
    Plot labels;
    labels.run({cmd("PU", {1000, 0}), lose, text_cmd("LB", "lost"), cmd("PA", {0, 0}), text_cmd("LB", "found")});
    // Stops here on a wrong count, as the next line indexes the first label.
    ASSERT_EQ(labels.sink.labels.size(), 1u);
    EXPECT_EQ(labels.sink.labels[0].text, "found");
}

TEST(LostPen, FitIgnoresThePath)
{
    // Two lines 1000 apart and as long: they fill the window's height (520
    // pixels less a 13 pixel margin at each edge).
    const Prepared p = prepare_plot("IN;SP1;PU0,0;PD1000,0;PR2000000000,0;PD1000,1000;PU;PA0,1000;PD1000,1000;");
    ASSERT_TRUE(p.ok) << p.error;
    std::istringstream lines(p.out);
    std::string line;
    std::vector<double> ys;
    while (std::getline(lines, line))
        if (line.rfind("PU", 0) == 0 || line.rfind("PD", 0) == 0) {
            std::replace(line.begin(), line.end(), ',', ' ');
            // Drops the two command letters and the closing semicolon: "PD16 32;" leaves "16 32",
            // and a bare "PU;" leaves nothing to read.
            std::istringstream nums(line.substr(2, line.size() - 3));
            double x, y;
            // Only y is kept, divided by 16 to give pixels.
            while (nums >> x >> y)
                ys.push_back(y / 16);
        }
    // The iterators below may not be dereferenced when there are no values.
    ASSERT_FALSE(ys.empty());
    const auto [lo, hi] = std::minmax_element(ys.begin(), ys.end());
    // 520 - 2 * 13 = 494. Were the lost path counted, its huge x extent would shrink the scale and
    // this spread with it.
    EXPECT_NEAR(*hi - *lo, 494, 1);
}

}  // namespace
