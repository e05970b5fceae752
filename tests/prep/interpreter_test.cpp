// The preparer's interpreter, driven by hand-built commands: where pen
// motion, scaling, shapes, labels, pens and pages put their drawing, in
// page plotter units (the default frame is 10000 x 7200, P1 at the origin).

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "prep/module/module_pens.h"
#include "sink_recorder.h"

namespace {

using prep::Command;
using prep::PolylineStep;
using prep::Vec;
using preptest::cmd;
using preptest::Plot;
using preptest::text_cmd;
using Lines = std::vector<std::string>;

// One table row: the commands run in order on a plot of their own, and the segments expected from
// them as text with one decimal place. The list is compared whole and in order, so an extra,
// missing or reversed segment fails the row, while a difference lost in rounding to a tenth of a
// plotter unit does not.
struct MotionCase {
    const char *what;
    std::vector<Command> commands;
    Lines segments;
};

// Each row gets a new Plot, so scaling, pen state and position never carry from one row to the
// next and rows can be reordered or removed freely. Each starts with the pen up at (0,0).
void check(const MotionCase &k)
{
    SCOPED_TRACE(k.what);
    Plot plot;
    for (const Command &c : k.commands)
        prep::run(plot.p, c);
    // lines() holds the drawn segments alone. Pen and line type changes are recorded in
    // sink.calls, so these tables do not notice them.
    EXPECT_EQ(plot.sink.lines(), k.segments);
}

TEST(PenMotion, AbsoluteRelativeUpDown)
{
    // The pen starts up at the origin, and PD lowers it before it takes its pairs, which is why
    // the first row already draws from (0,0). In the second row PA moves without drawing to
    // (100,100), then the increments (10,0) and (0,10) lead to (110,100) and (110,110). The row
    // with 10,20,30 uses one pair and leaves the 30.
    const MotionCase cases[] = {
        {"PD draws from the pen, each pair from the last",
         {cmd("PD", {100, 200, 300, 400})},
         {"(0.0,0.0)-(100.0,200.0)", "(100.0,200.0)-(300.0,400.0)"}},
        {"PR makes pairs increments",
         {cmd("PA", {100, 100}), cmd("PR"), cmd("PD", {10, 0, 0, 10})},
         {"(100.0,100.0)-(110.0,100.0)", "(110.0,100.0)-(110.0,110.0)"}},
        {"PU moves without drawing; PD alone lowers the pen",
         {cmd("PU", {50, 50}), cmd("PD"), cmd("PA", {60, 50})},
         {"(50.0,50.0)-(60.0,50.0)"}},
        {"a lone last number is dropped", {cmd("PD", {10, 20, 30})}, {"(0.0,0.0)-(10.0,20.0)"}},
        {"a zero-length move with the pen down is a dot",
         {cmd("PU", {7, 7}), cmd("PD", {7, 7})},
         {"(7.0,7.0)-(7.0,7.0)"}},
    };
    for (const MotionCase &k : cases)
        check(k);
}

TEST(PenMotion, EncodedPolylineSteps)
{
    // The steps are filled in by hand, so this covers how decoded steps are drawn and not how PE
    // text is decoded.
    Command pe = cmd("PE");
    // PenUp holds for the next point only: the pen goes up to (1000,1000), and the two later
    // points draw without any pen-down step. A point with false is an increment, so (500,0) leads
    // to (1500,1000) and (0,500) to (1500,1500).
    pe.steps = {{PolylineStep::PenUp},
                {PolylineStep::Point, true, 0, 1000, 1000},
                {PolylineStep::Point, false, 0, 500, 0},
                {PolylineStep::SelectPen, false, 3},
                {PolylineStep::Point, false, 0, 0, 500}};
    Plot plot;
    // The whole call list is compared here because the order counts: pen and line type come just
    // before the first segment that needs them, and the change to pen 3 sends a pen but does not
    // send the unchanged line type again.
    plot.run({pe, cmd("PA", {1500, 2000})});
    // Pen 1 is black, the module's pen 0; pen 3 green, its pen 2.
    EXPECT_EQ(plot.sink.calls, (Lines{"pen 0", "type -1", "(1000.0,1000.0)-(1500.0,1000.0)", "pen 2",
                                      "(1500.0,1000.0)-(1500.0,1500.0)", "(1500.0,1500.0)-(1500.0,2000.0)"}))
        << "the pen stays down after a drawn step, and PA after PE is absolute";
}

TEST(Scaling, EveryFormOfScAndIp)
{
    // An absolute move in whatever units are in force. With a scale of 0 to 100 it ends on P2; it
    // starts where the pen stands, so rows that shift P1 first send PU to user (0,0).
    const Command box = cmd("PD", {100, 100});
    // With the default frame, 0 to 100 gives 100 plotter units per user unit in x and 72 in y. The
    // isotropic rows take the smaller, 72, so the drawing is 7200 wide and leaves 2800: half of
    // it, 1400, goes on the left, or none with the left percentage 0. With point factors, (15,30)
    // lies (5,10) from the minimum (10,20), and factors 2 and 3 make that (10,30). A later IP
    // keeps the user range and fits it again: 1000/100 = 10 and 2000/100 = 20 a unit.
    const MotionCase cases[] = {
        {"SC fills P1 to P2 on each axis", {cmd("SC", {0, 100, 0, 100}), box}, {"(0.0,0.0)-(10000.0,7200.0)"}},
        {"type 0 given explicitly", {cmd("SC", {0, 100, 0, 100, 0}), box}, {"(0.0,0.0)-(10000.0,7200.0)"}},
        {"isotropic: one factor, the spare width split in the middle",
         {cmd("PU", {0, 0}), cmd("SC", {0, 100, 0, 100, 1}), cmd("PU", {0, 0}), box},
         {"(1400.0,0.0)-(8600.0,7200.0)"}},
        {"isotropic placed left",
         {cmd("SC", {0, 100, 0, 100, 1, 0, 0}), cmd("PU", {0, 0}), box},
         {"(0.0,0.0)-(7200.0,7200.0)"}},
        {"point factors: the minimum on P1, plotter units per user unit",
         {cmd("SC", {10, 2, 20, 3, 2}), cmd("PU", {10, 20}), cmd("PD", {15, 30})},
         {"(0.0,0.0)-(10.0,30.0)"}},
        {"mirrored x range",
         {cmd("SC", {100, 0, 0, 100}), cmd("PU", {100, 0}), cmd("PD", {0, 0})},
         {"(0.0,0.0)-(10000.0,0.0)"}},
        {"IP with two numbers moves P1, P2 follows",
         {cmd("IP", {1000, 1000}), cmd("SC", {0, 100, 0, 100}), cmd("PU", {0, 0}), box},
         {"(1000.0,1000.0)-(11000.0,8200.0)"}},
        {"a later IP changes the size of a user unit",
         {cmd("SC", {0, 100, 0, 100}), cmd("IP", {0, 0, 1000, 2000}), cmd("PU", {0, 0}), box},
         {"(0.0,0.0)-(1000.0,2000.0)"}},
        {"IR in percent of the frame",
         {cmd("IR", {10, 10, 20, 20}), cmd("SC", {0, 1, 0, 1}), cmd("PU", {0, 0}), cmd("PD", {1, 1})},
         {"(1000.0,720.0)-(2000.0,1440.0)"}},
        {"SC; turns scaling off",
         {cmd("SC", {0, 100, 0, 100}), cmd("SC"), cmd("PU", {0, 0}), box},
         {"(0.0,0.0)-(100.0,100.0)"}},
        {"a zero range is refused and the scaling kept",
         {cmd("SC", {0, 100, 0, 100}), cmd("SC", {5, 5, 0, 100}), cmd("PU", {0, 0}), box},
         {"(0.0,0.0)-(10000.0,7200.0)"}},
        {"the pen keeps its place in plotter units across SC",
         {cmd("PU", {500, 500}), cmd("SC", {0, 100, 0, 100}), cmd("PR"), cmd("PD", {1, 0})},
         {"(500.0,500.0)-(600.0,500.0)"}},
        {"IP with two equal y values: P2 one unit above P1, and SC is taken",
         {cmd("IP", {0, 0, 1000, 0}), cmd("SC", {0, 10, 0, 10}), cmd("PU", {0, 0}), cmd("PD", {10, 10})},
         {"(0.0,0.0)-(1000.0,1.0)"}},
        {"IP with two equal x values: P2 one unit right of P1, and SC is taken",
         {cmd("IP", {500, 0, 500, 2000}), cmd("SC", {0, 10, 0, 10}), cmd("PU", {0, 0}), cmd("PD", {10, 10})},
         {"(500.0,0.0)-(501.0,2000.0)"}},
        {"RO 90 turns the page: x runs up from the lower right corner",
         {cmd("RO", {90}), cmd("PU", {0, 0}), cmd("PD", {100, 0, 100, 50})},
         {"(10000.0,0.0)-(10000.0,100.0)", "(10000.0,100.0)-(9950.0,100.0)"}},
        {"RO 180", {cmd("RO", {180}), cmd("PU", {0, 0}), cmd("PD", {100, 0})}, {"(10000.0,7200.0)-(9900.0,7200.0)"}},
    };
    // In the RO rows, a quarter turn sends (x,y) to (10000 - y, x), so (100,50) lands on
    // (9950,100). A half turn sends it to (10000 - x, 7200 - y), so (100,0) lands on (9900,7200).
    for (const MotionCase &k : cases)
        check(k);
}

TEST(Scaling, MalformedScIsReported)
{
    Plot plot;
    // Three numbers are neither the empty SC that turns scaling off nor the four that a range
    // needs.
    Command sc = cmd("SC", {0, 1, 2});
    // The offset is what ties a complaint to its place in the plot. Setting it by hand shows that
    // the tally takes it from the command.
    sc.offset = 42;
    plot.run({sc});
    // This must stop the test on failure, because the next line reads the first entry.
    ASSERT_EQ(plot.tally.places().size(), 1u);
    EXPECT_EQ(plot.tally.places()[0].first, 42u);
}

double distance(Vec a, Vec b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Distance from a point to the segment a to b, found by projecting the point on the line through
// them. For p = (5,3), a = (0,0), b = (10,0): t = 50/100 = 0.5, the foot is (5,0) and the distance
// 3.
double to_segment(Vec p, Vec a, Vec b)
{
    const Vec d = b - a;
    const double len2 = prep::dot(d, d);
    // The clamp keeps the foot between the ends: for (12,0) against (0,0) to (10,0), t would be
    // 1.2 and the distance 0, but with t held at 1 it is 2. A segment of no length, as a dot has,
    // gives t = 0 and so the distance to its one point, with no division by zero.
    const double t = len2 > 0 ? std::fmax(0.0, std::fmin(1.0, prep::dot(p - a, d) / len2)) : 0;
    return distance(p, a + d * t);
}

TEST(Shapes, CircleWithinTheChordTolerance)
{
    // Radius 100, tolerance 1: chords of 2 acos(0.99) = 0.2831 rad, so 23.
    for (bool down : {false, true}) {
        SCOPED_TRACE(down ? "pen down" : "pen up");
        Plot plot(prep::TextMode::Labels, 1);
        plot.run({cmd("PU", {1000, 1000})});
        if (down)
            plot.run({cmd("PD")});
        plot.run({cmd("CI", {100})});
        const auto &s = plot.sink.segments;
        // A turn of 6.2832 rad over 0.2831 is 22.2, rounded up to 23 equal chords. Each then
        // strays 0.93 from the circle, just inside the tolerance; 22 would be too few.
        ASSERT_EQ(s.size(), 23u);
        EXPECT_EQ(preptest::point(s.front().first), "(1100.0,1000.0)");
        EXPECT_EQ(preptest::point(s.back().second), "(1100.0,1000.0)");
        for (const auto &[a, b] : s) {
            EXPECT_NEAR(distance(a, {1000, 1000}), 100, 1e-9);
            // A chord is farthest from its circle at its middle, so one check there bounds the
            // whole chord.
            EXPECT_LE(100 - distance((a + b) * 0.5, {1000, 1000}), 1.0);
        }
        // Back at the centre, in the pen state it had.
        plot.run({cmd("PA", {1010, 1000})});
        // The move to (1010,1000) makes the pen state visible: it adds a 24th segment only if the
        // pen is still down after the circle. CI itself draws in either state.
        EXPECT_EQ(plot.sink.segments.size(), down ? 24u : 23u);
        if (down) {
            EXPECT_EQ(preptest::point(plot.sink.segments.back().first), "(1000.0,1000.0)");
        }
    }
}

TEST(Shapes, NegativeRadiusStartsAtHalfTurn)
{
    Plot plot;
    plot.run({cmd("PU", {1000, 1000}), cmd("CI", {-100})});
    // The start is the centre plus the signed radius at angle 0: 1000 - 100 = 900.
    EXPECT_EQ(preptest::point(plot.sink.segments.front().first), "(900.0,1000.0)");
}

TEST(Shapes, ArcsEndWhereTheyShould)
{
    struct ArcCase {
        const char *what;
        std::vector<Command> commands;
        const char *end;  // the pen after the arc
        Vec centre;
        double radius;
        // Used only as zero or not zero; 1 stands for some segments, not for a count of one.
        std::size_t drawn;  // 0 when the pen is up
    };
    // For the three-point rows the centre is worked out from the points: (0,0), (100,100) and
    // (200,0) all lie 100 from (100,0). AR and RT give the same kind of arcs with all their
    // coordinates counted from the pen's place at the start.
    const ArcCase cases[] = {
        {"AA a quarter turn counter-clockwise",
         {cmd("PU", {1100, 1000}), cmd("PD"), cmd("AA", {1000, 1000, 90})},
         "(1000.0,1100.0)",
         {1000, 1000},
         100,
         1},
        {"AA clockwise",
         {cmd("PU", {1100, 1000}), cmd("PD"), cmd("AA", {1000, 1000, -90})},
         "(1000.0,900.0)",
         {1000, 1000},
         100,
         1},
        {"AR with the centre relative to the pen",
         {cmd("PU", {1100, 1000}), cmd("PD"), cmd("AR", {-100, 0, 180})},
         "(900.0,1000.0)",
         {1000, 1000},
         100,
         1},
        {"AA with the pen up is a move",
         {cmd("PU", {1100, 1000}), cmd("AA", {1000, 1000, 90})},
         "(1000.0,1100.0)",
         {1000, 1000},
         100,
         0},
        {"AT through three points, clockwise over the top",
         {cmd("PU", {0, 0}), cmd("PD"), cmd("AT", {100, 100, 200, 0})},
         "(200.0,0.0)",
         {100, 0},
         100,
         1},
        {"RT relative to the pen",
         {cmd("PU", {0, 0}), cmd("PD"), cmd("RT", {100, -100, 200, 0})},
         "(200.0,0.0)",
         {100, 0},
         100,
         1},
    };
    for (const ArcCase &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot;
        for (const Command &c : k.commands)
            prep::run(plot.p, c);
        // The end is read from the interpreter's own pen position and not from the last segment,
        // so that the row with the pen up can be checked too.
        EXPECT_EQ(preptest::point(plot.p.pos), k.end);
        if (k.drawn == 0) {
            EXPECT_TRUE(plot.sink.segments.empty());
            continue;
        }
        ASSERT_GE(plot.sink.segments.size(), 4u);
        // Only the far end of each segment is measured. Each near end is the end before it, and
        // the first one is the starting point the row sets up itself.
        for (const auto &[a, b] : plot.sink.segments)
            EXPECT_NEAR(distance(b, k.centre), k.radius, 1e-6);
    }
    // The three-point arc goes through its middle point's side.
    Plot plot;
    // End point, centre and radius are the same for the upper and the lower half circle, so the
    // table above cannot tell them apart. The sign of y does: an arc through (100,-100) would go
    // down to -100.
    plot.run({cmd("PU", {0, 0}), cmd("PD"), cmd("AT", {100, 100, 200, 0})});
    for (const auto &[a, b] : plot.sink.segments)
        EXPECT_GE(b.y, -1e-9);
}

TEST(Shapes, SweepBeyondATurnDrawsTheCircleOnceAndEndsWhereTheTurnsEnd)
{
    // Radius 100 at a tolerance of 1: 23 chords a turn. The pen starts at
    // angle 0 about (1000, 1000).
    struct Case {
        const char *what;
        Command arc;
        double end_degrees;  // where the sweep ends, modulo a turn
    };
    // The ends are the sweep modulo 360: 1073741823 = 2982616 * 360 + 63, 450 = 360 + 90, and 3420
    // = 9 * 360 + 180, where a half turn is the same place in both directions.
    const Case cases[] = {
        {"AA of 2^30 - 1 degrees", cmd("AA", {1000, 1000, 1073741823}), 63},
        {"AA of as many degrees clockwise", cmd("AA", {1000, 1000, -1073741823}), -63},
        {"AR of two turns", cmd("AR", {-100, 0, 720}), 0},
        {"AR of a turn and a quarter", cmd("AR", {-100, 0, 450}), 90},
        {"AA of nine and a half turns clockwise", cmd("AA", {1000, 1000, -3420}), 180},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot;
        plot.run({cmd("PU", {1100, 1000}), cmd("PD"), k.arc});
        const auto &s = plot.sink.segments;
        // The bound keeps a huge sweep from flooding the output: at 23 chords a turn, 2982616
        // turns would give over 68 million segments. One turn already covers the circle, and at
        // most another 23 are needed to reach the end angle.
        EXPECT_LE(s.size(), 2 * 23u) << "no more than a turn and the rest";
        EXPECT_GE(s.size(), 23u);
        const double end = k.end_degrees * 3.14159265358979323846 / 180;
        EXPECT_NEAR(plot.p.pos.x, 1000 + 100 * std::cos(end), 1e-6);
        // The end is still compared to 1e-6, so dropping whole turns must not shift the pen's
        // final place.
        EXPECT_NEAR(plot.p.pos.y, 1000 + 100 * std::sin(end), 1e-6);
        // Every point of the circle is drawn, within the tolerance.
        for (int degrees = 0; degrees < 360; degrees += 5) {
            const double a = degrees * 3.14159265358979323846 / 180;
            const Vec on{1000 + 100 * std::cos(a), 1000 + 100 * std::sin(a)};
            double nearest = 1e9;
            for (const auto &[from, to] : s) {
                EXPECT_NEAR(distance(to, {1000, 1000}), 100, 1e-6);
                // Taking the least distance over all the segments makes the check independent of
                // where the chords begin and of any part drawn twice. A gap in the circle shows as
                // a sample point with nothing near it.
                nearest = std::min(nearest, to_segment(on, from, to));
            }
            EXPECT_LE(nearest, 1.0 + 1e-9) << degrees << " degrees";
        }
    }
}

TEST(Shapes, ChordAnglesCoarserThanTheToleranceAreKept)
{
    // Radius 100 about (1000, 1000) at a tolerance of 1: 23 chords a turn,
    // 15.7 degrees each. A coarser chord angle gives chords of that angle,
    // the last one shorter where the sweep is no whole number of them; a
    // finer one is the tolerance's.
    struct Case {
        const char *what;
        std::vector<Command> commands;
        // For CI, AA, AR, AT and RT the starting point is not listed, because only segment ends
        // are collected. EW lists it, as the end of its first radius, and WG too, since its points
        // come from the fill path.
        std::vector<double> vertices;  // the ends on the circle of the segments drawn, degrees
                                       // about the centre (a wedge's first radius ends at its start)
    };
    // The angles run on from the start without wrapping: a negative radius starts at 180, so
    // chords of 90 degrees end at 270, 360, 450 and 540. Clockwise sweeps count down: -100 in
    // chords of 40 gives -40, -80 and a last chord of 20 to -100.
    const Case cases[] = {
        {"CI r,60 is a hexagon", {cmd("PA", {1000, 1000}), cmd("CI", {100, 60})}, {60, 120, 180, 240, 300, 360}},
        {"CI with a negative radius starts at the half turn",
         {cmd("PA", {1000, 1000}), cmd("CI", {-100, 90})},
         {270, 360, 450, 540}},
        {"CI r,120 is a triangle, the sign of the angle aside",
         {cmd("PA", {1000, 1000}), cmd("CI", {100, -120})},
         {120, 240, 360}},
        {"CI r,100: three chords of 100 degrees and one of 60",
         {cmd("PA", {1000, 1000}), cmd("CI", {100, 100})},
         {100, 200, 300, 360}},
        {"CI r,300 is clamped to 180 degrees", {cmd("PA", {1000, 1000}), cmd("CI", {100, 300})}, {180, 360}},
        {"AA with chords of 30 degrees",
         {cmd("PA", {1100, 1000}), cmd("PD"), cmd("AA", {1000, 1000, 90, 30})},
         {30, 60, 90}},
        {"AR clockwise with chords of 40 degrees",
         {cmd("PA", {1100, 1000}), cmd("PD"), cmd("AR", {-100, 0, -100, 40})},
         {-40, -80, -100}},
        {"AT through the top with chords of 60 degrees",
         {cmd("PA", {1100, 1000}), cmd("PD"), cmd("AT", {1000, 1100, 900, 1000, 60})},
         {60, 120, 180}},
        {"RT with chords of 90 degrees",
         {cmd("PA", {1100, 1000}), cmd("PD"), cmd("RT", {-100, 100, -200, 0, 90})},
         {90, 180}},
        {"EW with chords of 45 degrees", {cmd("PA", {1000, 1000}), cmd("EW", {100, 0, 90, 45})}, {0, 45, 90}},
        {"WG with chords of 60 degrees", {cmd("PA", {1000, 1000}), cmd("WG", {100, 90, 180, 60})}, {90, 150, 210, 270}},
    };
    const double degree = 3.14159265358979323846 / 180;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot;
        for (const Command &c : k.commands)
            prep::run(plot.p, c);
        // Has to come before the sink is read: the rows go through prep::run alone, and this
        // passes on what was drawn from the polygon buffer.
        prep::hand_on_buffer_drawings(plot.p);
        std::vector<Vec> on_circle;
        // The radius test picks out the arc. It drops the end of a wedge's last radius, which lies
        // on the centre, and likewise the centre points in a filled wedge's path.
        for (const auto &[a, b] : plot.sink.segments)
            if (std::fabs(distance(b, {1000, 1000}) - 100) < 1e-6)
                on_circle.push_back(b);
        for (const auto &f : plot.sink.fills)  // a filled wedge: the points of its path
            for (const auto &ring : f.rings)
                for (const Vec &v : ring)
                    if (std::fabs(distance(v, {1000, 1000}) - 100) < 1e-6)
                        on_circle.push_back(v);
        // A wrong count does not stop the row; the loop below runs to the shorter list, so that
        // the vertices which do exist are still compared and named.
        EXPECT_EQ(on_circle.size(), k.vertices.size());
        for (std::size_t i = 0; i < std::min(on_circle.size(), k.vertices.size()); ++i) {
            const double a = k.vertices[i] * degree;
            // Comparing coordinates instead of angles lets 0 and 360, or 180 and 540, count as the
            // same vertex.
            EXPECT_NEAR(on_circle[i].x, 1000 + 100 * std::cos(a), 1e-6) << "vertex " << i;
            EXPECT_NEAR(on_circle[i].y, 1000 + 100 * std::sin(a), 1e-6) << "vertex " << i;
        }
    }
    // Finer than the tolerance: the tolerance's 23 chords, as with no angle.
    for (const double chord : {5.0, 0.1}) {
        SCOPED_TRACE(chord);
        Plot plot;
        plot.run({cmd("PA", {1000, 1000}), cmd("CI", {100, chord})});
        EXPECT_EQ(plot.sink.segments.size(), 23u);
    }
    // An adaptive line type is drawn on the chords given, however fine, but
    // none finer than half a degree: 720 a turn.
    for (const double chord : {0.5, 0.1, 0.01}) {
        SCOPED_TRACE(chord);
        Plot plot;
        plot.run({cmd("LT", {-2}), cmd("PA", {1000, 1000}), cmd("CI", {100, chord})});
        EXPECT_EQ(plot.sink.segments.size(), 720u);
    }
}

TEST(Shapes, CollinearAtIsALine)
{
    Plot plot;
    // Three points on one line have no circle through them, so there is no centre to compute. The
    // middle point lies on the way and adds no vertex: one segment runs from the pen to the last
    // point.
    plot.run({cmd("PD"), cmd("AT", {50, 50, 100, 100})});
    EXPECT_EQ(plot.sink.lines(), (Lines{"(0.0,0.0)-(100.0,100.0)"}));
}

TEST(Shapes, RectanglesEdgedOrFilled)
{
    const Lines rect = {"(100.0,100.0)-(300.0,100.0)", "(300.0,100.0)-(300.0,200.0)", "(300.0,200.0)-(100.0,200.0)",
                        "(100.0,200.0)-(100.0,100.0)"};
    // The path names its first corner again at the end, so four corners give five points.
    const std::string ring = "fill ring (100.0,100.0) (300.0,100.0) (300.0,200.0) (100.0,200.0) (100.0,100.0)";
    // EA and RA name the opposite corner (300,200) itself, ER and RR its offset (200,100) from the
    // pen at (100,100). All four rows therefore describe one rectangle and share the expected
    // corners.
    struct Case {
        const char *what;
        Command shape;
        bool filled;
    } cases[] = {
        {"EA", cmd("EA", {300, 200}), false},
        {"ER", cmd("ER", {200, 100}), false},
        {"RA", cmd("RA", {300, 200}), true},
        {"RR", cmd("RR", {200, 100}), true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot;
        plot.run({cmd("PU", {100, 100}), k.shape, cmd("PD", {100, 150})});
        Lines want = k.filled ? Lines{} : rect;         // a filled rectangle has no edge
        want.push_back("(100.0,100.0)-(100.0,150.0)");  // the pen stayed, and is down again
        EXPECT_EQ(plot.sink.lines(), want);
        EXPECT_EQ(plot.sink.fills.size(), k.filled ? 1u : 0u);
        if (k.filled) {
            // Counted from the end: the last call is the line drawn by PD after the shape, before
            // it comes the fill, and before that the line type set for it.
            EXPECT_EQ(plot.sink.calls[plot.sink.calls.size() - 2], ring);
            EXPECT_EQ(plot.sink.calls[plot.sink.calls.size() - 3], "type -1") << "fill lines are solid";
        }
        // The rectangle is the polygon buffer now, for EP to edge.
        plot.run({cmd("EP")});
        // The list also holds what was drawn earlier, so only the last four segments are EP's: of
        // nine for an edged shape, of five for a filled one.
        const Lines all = plot.sink.lines();
        const Lines edged(all.end() - 4, all.end());
        EXPECT_EQ(edged, rect);
    }
}

TEST(Shapes, WedgeRadiiAndArc)
{
    Plot plot;
    plot.run({cmd("PU", {1000, 1000}), cmd("EW", {100, 0, 90})});
    // A reference to the sink's own list, which grows with later commands. That is why the number
    // of edges is saved by value below, before WG runs.
    const auto &s = plot.sink.segments;
    ASSERT_GE(s.size(), 4u);
    EXPECT_EQ(preptest::point(s.front().first) + "-" + preptest::point(s.front().second),
              "(1000.0,1000.0)-(1100.0,1000.0)");
    EXPECT_EQ(preptest::point(s.back().first) + "-" + preptest::point(s.back().second),
              "(1000.0,1100.0)-(1000.0,1000.0)");
    EXPECT_EQ(preptest::point(plot.p.pos), "(1000.0,1000.0)");
    EXPECT_TRUE(plot.sink.fills.empty());
    const std::size_t edges = s.size();
    plot.run({cmd("WG", {100, 0, 90})});
    EXPECT_EQ(s.size(), edges) << "a filled wedge has no edge";
    ASSERT_EQ(plot.sink.fills.size(), 1u);
    const auto &ring = plot.sink.fills[0].rings.at(0);
    // The fill path has the same points as the edged outline, in the same order: the start of each
    // edge, plus the centre once more at the end to close it.
    ASSERT_EQ(ring.size(), edges + 1);
    for (std::size_t i = 0; i < edges; ++i)
        EXPECT_EQ(preptest::point(ring[i]), preptest::point(s[i].first));
}

TEST(Shapes, ClockwiseWedgesKeepTheirArc)
{
    // About (1000, 1000), radius 100, from 0 degrees: a quarter clockwise
    // down to (1000, 900), or a whole turn, which has no radii.
    struct Case {
        const char *what;
        Command wedge;
        const char *arc_end;
        // A wedge of a whole turn or more is drawn as a plain circle, starting and ending at
        // (1100,1000). A sweep of -500 is cut to one turn and does not go on to -140 degrees.
        bool radii;
    } cases[] = {
        {"a quarter turn clockwise", cmd("EW", {100, 0, -90}), "(1000.0,900.0)", true},
        {"a whole turn clockwise", cmd("EW", {100, 0, -360}), "(1100.0,1000.0)", false},
        {"beyond a whole turn clockwise", cmd("EW", {100, 0, -500}), "(1100.0,1000.0)", false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot;
        plot.run({cmd("PU", {1000, 1000}), k.wedge});
        // A copy, unlike the reference in the test before, because the radii are cut off it below.
        std::vector<std::pair<Vec, Vec>> s = plot.sink.segments;
        // A quarter of 23 chords is 5.75, rounded up to 6, and the two radii make 8.
        ASSERT_GE(s.size(), 8u);
        if (k.radii) {
            EXPECT_EQ(preptest::point(s.front().first) + "-" + preptest::point(s.front().second),
                      "(1000.0,1000.0)-(1100.0,1000.0)");
            EXPECT_EQ(preptest::point(s.back().second), "(1000.0,1000.0)");
            // Leaves the arc alone, so that every remaining end must lie on the circle. The last
            // radius ends on the centre and would fail that check.
            s = {s.begin() + 1, s.end() - 1};
        }
        EXPECT_EQ(preptest::point(s.back().second), k.arc_end);
        double lowest = 1e9;
        for (const auto &[a, b] : s) {
            EXPECT_NEAR(distance(b, {1000, 1000}), 100, 1e-6);
            if (k.radii) {
                EXPECT_LE(b.y, 1000 + 1e-9) << "below the centre: clockwise from 0 degrees";
                EXPECT_GE(b.x, 1000 - 1e-9);
            }
            lowest = std::min(lowest, b.y);
        }
        // A quarter turn ends exactly at y = 900. Chords of a whole turn need not have a vertex at
        // the bottom, hence the allowance of one plotter unit.
        EXPECT_LE(lowest, 901) << "the arc reaches the bottom of the circle, within the tolerance";
    }
}

TEST(Shapes, PolygonBufferDrawnByEdgeOrFill)
{
    // The outline goes (0,0), (100,0), (100,100) with the pen down, then to (50,100) with it up,
    // and PM2 closes it to (0,0) with the pen still up. The buffer must keep the pen state with
    // each edge: EP draws the two pen-down edges, FP uses all five.
    const std::vector<Command> polygon = {cmd("PU", {0, 0}), cmd("PM", {0}), cmd("PD", {100, 0, 100, 100}),
                                          cmd("PU", {50, 100}), cmd("PM", {2})};
    {
        Plot plot;
        for (const Command &c : polygon)
            prep::run(plot.p, c);
        EXPECT_TRUE(plot.sink.segments.empty()) << "nothing is drawn while the polygon is built";
        plot.run({cmd("EP")});
        EXPECT_EQ(plot.sink.lines(), (Lines{"(0.0,0.0)-(100.0,0.0)", "(100.0,0.0)-(100.0,100.0)"}))
            << "pen-up edges are not edged, nor the closing edge of a subpolygon closed with the pen up";
    }
    {
        Plot plot;
        for (const Command &c : polygon)
            prep::run(plot.p, c);
        plot.run({cmd("FP")});
        EXPECT_TRUE(plot.sink.segments.empty()) << "a fill has no edge";
        EXPECT_EQ(plot.sink.calls.back(), "fill ring (0.0,0.0) (100.0,0.0) (100.0,100.0) (50.0,100.0) (0.0,0.0)")
            << "a fill runs round every edge";
    }
}

TEST(Shapes, EachSubpolygonClosesToItsOwnStart)
{
    // The pen reaches the second square's first corner up after PM1: no edge
    // joins the squares, and the second closes to (2000,0), not to (0,0).
    Plot plot;
    plot.run({cmd("SP", {1}), cmd("PU", {0, 0}), cmd("PM", {0}), cmd("PD", {1000, 0, 1000, 1000, 0, 1000}),
              cmd("PM", {1}), cmd("PU", {2000, 0}), cmd("PD", {3000, 0, 3000, 1000, 2000, 1000}), cmd("PM", {2}),
              cmd("EP")});
    // The pen is down when PM1 and PM2 arrive, so here the closing edges are drawn, the fourth and
    // the eighth, in contrast to the outline closed with the pen up in the test before.
    EXPECT_EQ(plot.sink.lines(),
              (Lines{"(0.0,0.0)-(1000.0,0.0)", "(1000.0,0.0)-(1000.0,1000.0)", "(1000.0,1000.0)-(0.0,1000.0)",
                     "(0.0,1000.0)-(0.0,0.0)", "(2000.0,0.0)-(3000.0,0.0)", "(3000.0,0.0)-(3000.0,1000.0)",
                     "(3000.0,1000.0)-(2000.0,1000.0)", "(2000.0,1000.0)-(2000.0,0.0)"}));
}

TEST(Shapes, CircleInPolygonModeIsItsOwnSubpolygon)
{
    // A square, then a circle about its middle: edged, the circle is a closed
    // ring of chords on its radius, with no radius line and no diagonal.
    Plot plot;
    plot.run({cmd("SP", {1}), cmd("PU", {0, 0}), cmd("PM", {0}), cmd("PD", {2000, 0, 2000, 2000, 0, 2000}),
              cmd("PM", {1}), cmd("PU", {1000, 1000}), cmd("CI", {500}), cmd("PM", {2}), cmd("EP")});
    const auto &s = plot.sink.segments;
    // Four edges of the square come first, so the circle starts at index 4. The 16 is a loose
    // lower bound that only rules out a crude circle.
    ASSERT_GE(s.size(), 4u + 16u);
    EXPECT_EQ(plot.sink.lines()[3], "(0.0,2000.0)-(0.0,0.0)");
    for (std::size_t i = 4; i < s.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(distance(s[i].first, {1000, 1000}), 500, 1e-6);
        EXPECT_NEAR(distance(s[i].second, {1000, 1000}), 500, 1e-6);
        // The circle's first chord is left out, because the segment before it belongs to the
        // square and does not touch it.
        if (i > 4) {
            EXPECT_EQ(preptest::point(s[i].first), preptest::point(s[i - 1].second));
        }
    }
    EXPECT_EQ(preptest::point(s.back().second), preptest::point(s[4].first)) << "the circle closes";
    EXPECT_EQ(preptest::point(plot.p.pos), "(1000.0,1000.0)");
}

TEST(Shapes, BezierThroughItsMiddleWithinTolerance)
{
    Plot plot(prep::TextMode::Labels, 0.5);
    // The curve starts at the pen, (0,0), which is the first of its four points. BZ gives the two
    // control points and the end.
    plot.run({cmd("PD"), cmd("BZ", {0, 100, 100, 100, 100, 0})});
    EXPECT_EQ(preptest::point(plot.p.pos), "(100.0,0.0)");
    // Points of the curve lie within the tolerance of the chords: B(1/2) =
    // (50, 75), B(1/4) = (15.625, 56.25).
    for (const Vec on : {Vec{50, 75}, Vec{15.625, 56.25}}) {
        double nearest = 1e9;
        for (const auto &[a, b] : plot.sink.segments)
            nearest = std::min(nearest, to_segment(on, a, b));
        EXPECT_LE(nearest, 0.5 + 1e-9);
    }
    // Two sampled points say nothing about the rest of the curve, so the count adds a second guard
    // against a coarse outline.
    EXPECT_GE(plot.sink.segments.size(), 5u);
}

TEST(Shapes, TicksOfTheFrame)
{
    // 0.5 % of the 7200 and 10000 plotter units between P1 and P2.
    Plot plot;
    // An x tick is vertical and measured by the frame's height: 36 each way from y = 500. A y tick
    // is horizontal and measured by the width: 50 each way. TL 1,0 makes the next one 72 up and
    // nothing down. The ticks leave the pen at (500,500), so each is centred on the same place.
    plot.run({cmd("PU", {500, 500}), cmd("XT"), cmd("YT"), cmd("TL", {1, 0}), cmd("XT")});
    EXPECT_EQ(plot.sink.lines(),
              (Lines{"(500.0,536.0)-(500.0,464.0)", "(550.0,500.0)-(450.0,500.0)", "(500.0,572.0)-(500.0,500.0)"}));
}

// Labels: default size 0.187 x 0.269 cm = 74.8 x 107.6 plotter units, cells
// 1.5 widths apart (112.2), lines two heights (215.2).
TEST(Labels, OriginsPlaceTheBlock)
{
    struct Case {
        int lo;
        // The parts of the block that lie left of and below the pen. The origin is the pen less
        // these shares of 187 and 107.6: for LO5, 1000 - 93.5 = 906.5 and 1000 - 53.8 = 946.2.
        // LO11 is placed as LO1 but half a character off, 37.4 to the right and 53.8 up, while
        // LO15 and LO21 give the places of LO5 and LO1.
        double fx, fy;
        const char *origin;  // of the first cell, for the text "AB": 187 long, 107.6 high
    } cases[] = {
        {1, 0, 0, "(1000.0,1000.0)"},   {2, 0, 0.5, "(1000.0,946.2)"},   {3, 0, 1, "(1000.0,892.4)"},
        {5, 0.5, 0.5, "(906.5,946.2)"}, {9, 1, 1, "(813.0,892.4)"},      {7, 1, 0, "(813.0,1000.0)"},
        {11, 0, 0, "(1037.4,1053.8)"},  {15, 0.5, 0.5, "(906.5,946.2)"}, {21, 0, 0, "(1000.0,1000.0)"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE("LO" + std::to_string(k.lo));
        Plot plot;
        plot.run({cmd("PA", {1000, 1000}), cmd("LO", {static_cast<double>(k.lo)}), text_cmd("LB", "AB")});
        ASSERT_EQ(plot.sink.labels.size(), 1u);
        const prep::LabelLine &l = plot.sink.labels[0];
        EXPECT_EQ(l.text, "AB");
        EXPECT_EQ(l.fx, k.fx);
        EXPECT_EQ(l.fy, k.fy);
        EXPECT_EQ(preptest::point(l.frame.origin), k.origin);
        EXPECT_EQ(preptest::point(l.frame.advance), "(112.2,0.0)");
        EXPECT_EQ(preptest::point(l.frame.height), "(0.0,107.6)");
    }
}

TEST(Labels, LineBreaksBackspacesAndControlBytes)
{
    struct Case {
        const char *what;
        // A std::string with a given length for the control bytes. That row's literal is split
        // after \x1b because B is a hex digit and would be read into the escape; the length 5
        // counts A, \x07, \x1b, B and \x03.
        std::string text;
        Lines labels;  // text at anchor
        // Characters written over others, for each label, with their column counted from 0. In
        // "10\b/ dB" the backspace goes back to column 1, so the slash is kept apart as an
        // overstrike there and the label's own text stays "10 dB".
        std::vector<std::vector<prep::TextRun>> over;
    } cases[] = {
        {"CR LF: the next line one line down at the carriage-return point",
         "AB\r\nCD",
         {"label AB at (1000.0,1000.0)", "label CD at (1000.0,784.8)"},
         {{}, {}}},
        {"CR LF twice: three lines a line apart",
         "A\r\nB\r\nC",
         {"label A at (1000.0,1000.0)", "label B at (1000.0,784.8)", "label C at (1000.0,569.6)"},
         {{}, {}, {}}},
        {"LF alone keeps the column",
         "AB\nCD",
         {"label AB at (1000.0,1000.0)", "label CD at (1224.4,784.8)"},
         {{}, {}}},
        {"CR alone writes over the line's start",
         "AB\rC",
         {"label AB at (1000.0,1000.0)", "label C at (1000.0,1000.0)"},
         {{}, {}}},
        {"a backspace overstrikes the last cell", "10\b/ dB", {"label 10 dB at (1000.0,1000.0)"}, {{{1, "/"}}}},
        {"other control bytes are dropped",
         std::string("A\x07\x1b"
                     "B\x03",
                     5),
         {"label AB at (1000.0,1000.0)"},
         {{}}},
        {"an empty label draws nothing", "", {}, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot;
        plot.run({cmd("PA", {1000, 1000}), text_cmd("LB", k.text)});
        Lines got;
        for (const std::string &c : plot.sink.calls)
            if (c.rfind("label ", 0) == 0)
                got.push_back(c);
        EXPECT_EQ(got, k.labels);
        // Stops the row on a mismatch, since the loops below index both lists with the same
        // number. The inner size check does so for the overstrikes.
        ASSERT_EQ(plot.sink.labels.size(), k.over.size());
        for (std::size_t i = 0; i < k.over.size(); ++i) {
            ASSERT_EQ(plot.sink.labels[i].over.size(), k.over[i].size());
            for (std::size_t j = 0; j < k.over[i].size(); ++j) {
                EXPECT_EQ(plot.sink.labels[i].over[j].column, k.over[i][j].column);
                EXPECT_EQ(plot.sink.labels[i].over[j].text, k.over[i][j].text);
            }
        }
    }
}

TEST(Labels, PenAfterTheLabel)
{
    // Text running right: the origins on the block's left end (LO 1 to 3)
    // concatenate, the pen going on two cells (224.4) after the label's
    // start; the others bring it back to where it was.
    struct Case {
        int lo;
        const char *pen;
    } cases[] = {
        {1, "(1224.4,1000.0)"}, {2, "(1224.4,1000.0)"}, {3, "(1224.4,1000.0)"},
        {4, "(1000.0,1000.0)"}, {5, "(1000.0,1000.0)"}, {6, "(1000.0,1000.0)"},
        {7, "(1000.0,1000.0)"}, {8, "(1000.0,1000.0)"}, {9, "(1000.0,1000.0)"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE("LO" + std::to_string(k.lo));
        Plot plot;
        // The line drawn after the label shows where the label left the pen: its start is the
        // value under test, its end only a fixed mark.
        plot.run({cmd("PA", {1000, 1000}), cmd("LO", {static_cast<double>(k.lo)}), text_cmd("LB", "AB"),
                  cmd("PD", {2000, 1000})});
        EXPECT_EQ(plot.sink.lines(), Lines{std::string(k.pen) + "-(2000.0,1000.0)"});
    }
}

TEST(Labels, SizeDirectionSlantAndSpacing)
{
    Plot plot;
    // A centimetre is 400 plotter units, so the character is 400 wide and 800 high. The direction
    // (0,1) turns the width upwards and the height to the left, (-800,0), and the slant adds 0.5 *
    // 800 = 400 along the text. The cell is 1.5 * 400 = 600, and one extra cell from ES makes the
    // advance 1200.
    plot.run({cmd("PA", {1000, 1000}), cmd("SI", {1, 2}), cmd("DI", {0, 1}), cmd("SL", {0.5}), cmd("ES", {1, 0}),
              text_cmd("LB", "A")});
    ASSERT_EQ(plot.sink.labels.size(), 1u);
    const prep::CharFrame &f = plot.sink.labels[0].frame;
    EXPECT_EQ(preptest::point(f.width), "(0.0,400.0)");
    EXPECT_EQ(preptest::point(f.advance), "(0.0,1200.0)");
    EXPECT_EQ(preptest::point(f.height), "(-800.0,400.0)");
    // SR: percent of P2 - P1.
    Plot rel;
    // 1 % of the 10000 in x and 2 % of the 7200 in y.
    rel.run({cmd("SR", {1, 2}), text_cmd("LB", "A")});
    EXPECT_EQ(preptest::point(rel.sink.labels[0].frame.width), "(100.0,0.0)");
    EXPECT_EQ(preptest::point(rel.sink.labels[0].frame.height), "(0.0,144.0)");
}

TEST(Labels, FontSizeFromSdUnlessSiOrSr)
{
    // 12 points of a 10 pitch font: cap height 2/3 of 12 points (1016/72 plotter
    // units each), width a cell of 1/10 inch less its half-width space.
    struct Case {
        const char *what;
        std::vector<Command> commands;
        const char *width, *height;
    } cases[] = {
        {"pitch and height", {cmd("SD", {1, 21, 3, 10, 4, 12})}, "(67.7,0.0)", "(0.0,112.9)"},
        {"height alone: width in the stick font's proportion", {cmd("SD", {4, 18})}, "(117.7,0.0)", "(0.0,169.3)"},
        {"SI wins", {cmd("SD", {4, 18}), cmd("SI", {1, 2})}, "(400.0,0.0)", "(0.0,800.0)"},
        {"SI; gives the font back", {cmd("SD", {4, 18}), cmd("SI", {1, 2}), cmd("SI")}, "(117.7,0.0)", "(0.0,169.3)"},
        {"DF forgets the font", {cmd("SD", {4, 18}), cmd("DF")}, "(74.8,0.0)", "(0.0,107.6)"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot;
        for (const Command &c : k.commands)
            prep::run(plot.p, c);
        plot.run({text_cmd("LB", "A")});
        ASSERT_EQ(plot.sink.labels.size(), 1u);
        EXPECT_EQ(preptest::point(plot.sink.labels[0].frame.width), k.width);
        EXPECT_EQ(preptest::point(plot.sink.labels[0].frame.height), k.height);
    }
}

TEST(Labels, CharacterPlotMovesByCellsAndLines)
{
    Plot plot;
    // Two cells of 112.2 to the right and one line of 215.2 up, since a positive line count goes
    // up. The move itself draws nothing with the pen up, and the following PD shows where it
    // ended.
    plot.run({cmd("PA", {1000, 1000}), cmd("CP", {2, 1}), cmd("PD", {0, 0})});
    EXPECT_EQ(plot.sink.lines(), Lines{"(1224.4,1215.2)-(0.0,0.0)"});
}

TEST(Labels, StrokesModeDrawsInsideTheCells)
{
    Plot plot(prep::TextMode::Strokes);
    plot.run({cmd("PA", {1000, 1000}), text_cmd("LB", "HI")});
    // In this mode text reaches the sink as ordinary segments and never as a label.
    EXPECT_TRUE(plot.sink.labels.empty());
    ASSERT_GE(plot.sink.segments.size(), 3u);
    for (const auto &[a, b] : plot.sink.segments)
        for (Vec v : {a, b}) {
            EXPECT_GE(v.x, 1000 - 20);
            // The second cell begins at 112.2 and its character is 74.8 wide. The small margins
            // here and below allow strokes to reach slightly past the cell.
            EXPECT_LE(v.x, 1000 + 112.2 + 74.8 + 20);
            EXPECT_GE(v.y, 1000 - 40);
            EXPECT_LE(v.y, 1000 + 107.6 + 20);
        }
}

TEST(Labels, UserCharacterStrokes)
{
    // A grid unit is a quarter of the width (18.7) and an eighth of the height (13.45).
    Plot plot;
    // In UC's list 99 lowers the pen and -99 raises it. The pen moves 4 * 18.7 = 74.8 right
    // without drawing, draws 8 * 13.45 = 107.6 up, then moves on raised. Afterwards it goes to the
    // start of the next cell, 112.2 from the character's origin, and not to where the strokes
    // stopped.
    plot.run({cmd("PU", {1000, 1000}), cmd("UC", {4, 0, 99, 0, 8, -99, 4, 0}), cmd("PD", {0, 0})});
    EXPECT_EQ(plot.sink.lines(), (Lines{"(1074.8,1000.0)-(1074.8,1107.6)", "(1112.2,1000.0)-(0.0,0.0)"}));
}

TEST(Labels, SymbolAtEveryVertex)
{
    Plot plot;
    // The pen stays up throughout, so any segment recorded comes from a symbol.
    plot.run({text_cmd("SM", "*"), cmd("PU", {1000, 1000, 2000, 2000})});
    ASSERT_FALSE(plot.sink.segments.empty());
    bool near_first = false, near_second = false;
    for (const auto &[a, b] : plot.sink.segments) {
        // Half the diagonal of a default character is about 66, so 80 takes in a symbol centred on
        // the vertex. The vertices are 1414 apart, so no segment can count for both.
        near_first |= distance(a, {1000, 1000}) < 80;
        near_second |= distance(a, {2000, 2000}) < 80;
    }
    EXPECT_TRUE(near_first);
    EXPECT_TRUE(near_second);
}

TEST(Pens, ByTheirColoursBeforeAnyChoice)
{
    // With no pens chosen from a first pass, each colour draws in the
    // module pen that has it by default: pen 12 is entry 4 of the default
    // palette, yellow (6); pen 8 white, drawn black (0); 7 cyan (4); 9
    // black (0); 6 magenta (5). Pen 0 draws nothing.
    Plot plot;
    // While pen 0 is chosen the position still advances: the stretch from (10,10) to (20,20) is
    // missing, and the next line starts at (20,20).
    plot.run({cmd("SP", {12}), cmd("PD", {10, 10}), cmd("SP", {0}), cmd("PD", {20, 20}), cmd("SP", {8}),
              cmd("PD", {30, 30}), cmd("SP", {7}), cmd("PD", {40, 40}), cmd("SP", {9}), cmd("PD", {50, 50}),
              cmd("SP", {6}), cmd("PD", {60, 60})});
    EXPECT_EQ(plot.sink.calls, (Lines{"pen 6", "type -1", "(0.0,0.0)-(10.0,10.0)", "pen 0", "(20.0,20.0)-(30.0,30.0)",
                                      "pen 4", "(30.0,30.0)-(40.0,40.0)", "pen 0", "(40.0,40.0)-(50.0,50.0)", "pen 5",
                                      "(50.0,50.0)-(60.0,60.0)"}));
    // Pen 0 is left out of the pens used, as it drew nothing.
    EXPECT_EQ(plot.p.plot_pens_used, (std::set<int>{6, 7, 8, 9, 12}));
    // The names drawn in, in the order first drawn: yellow, black, cyan, magenta.
    EXPECT_EQ(plot.p.colors_drawn, (std::vector<int>{11, 0, 12, 13}));
}

TEST(Pens, EachColourTakesAModulePenNoOtherHas)
{
    // Names by index: 0 black, 1 red, 2 gold, 3 firebrick, 4 maroon, 5
    // orange, 6 pink, 7 turquoise, 8 violet, 9 green, 10 blue, 11 yellow,
    // 12 cyan, 13 magenta.
    struct Case {
        // In the order first drawn, which decides who gets the free pens: gold drawn before
        // firebrick takes 7, and firebrick 8.
        std::vector<int> drawn;
        // With a colour file, names that have no module pen of their own take 7, then 8, then free
        // pens downwards from 6, passing over those whose own colour is drawn. Maroon gets 6 in
        // the third row, but in the fourth 6 and 5 stay with yellow and magenta, so maroon,
        // orange, pink and turquoise get 4, 3, 2 and 1, and violet must share.
        std::map<int, int> pens;  // name -> module pen
        // A colour that had to share, then the colour whose pen it draws in. The second need not
        // be drawn itself: in the row without a colour file gold shares the pen of yellow, which
        // does not occur there.
        std::vector<std::pair<int, int>> merged;
        bool recolour = true;  // a colour file is written
    } cases[] = {
        {{0}, {{0, 0}}, {}},
        {{2, 1, 0}, {{2, 7}, {1, 1}, {0, 0}}, {}},
        {{2, 3, 4, 9}, {{2, 7}, {3, 8}, {4, 6}, {9, 2}}, {}},
        // Violet is nearest maroon: (23700, 14100, 23700) from (42600,
        // 10500, 32100) is 18900, 3600, 8400 apart, from firebrick 18900,
        // 3600, 13200.
        {{2, 3, 4, 5, 6, 7, 8, 11, 13},
         {{2, 7}, {3, 8}, {4, 4}, {5, 3}, {6, 2}, {7, 1}, {8, 4}, {11, 6}, {13, 5}},
         {{8, 4}}},
        // All thirteen: gold and firebrick take 7 and 8, and the five after
        // them share: maroon, orange and violet with firebrick, pink and
        // turquoise with gold (nearer than cyan by the module's values).
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
         {{1, 1}, {2, 7}, {3, 8}, {4, 8}, {5, 8}, {6, 7}, {7, 7}, {8, 8}, {9, 2}, {10, 3}, {11, 6}, {12, 4}, {13, 5}},
         {{4, 3}, {5, 3}, {6, 2}, {7, 2}, {8, 3}}},
        // Without a colour file only the module's own seven show: gold
        // (61500, 36750, 25000) is nearer yellow (4035, 28785, 25000 apart)
        // than red (4035, 36750, 25000).
        {{2, 9}, {{2, 6}, {9, 2}}, {{2, 11}}, false},
        {{0, 1, 10}, {{0, 0}, {1, 1}, {10, 3}}, {}, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::PrintToString(k.drawn));
        const prep::PenChoice c = prep::choose_pens(k.drawn, k.recolour);
        std::map<int, int> pens;
        // A negative entry marks a colour that is not drawn, so only the colours in use are
        // compared.
        for (int name = 0; name < prep::kColorNames; ++name)
            if (c.pen[name] >= 0)
                pens[name] = c.pen[name];
        EXPECT_EQ(pens, k.pens);
        EXPECT_EQ(c.merged, k.merged);
        for (int pen = 1; pen <= prep::kColorPens; ++pen) {
            if (c.names[pen] >= 0) {
                // Both directions must agree: where colours share a pen, the name written for it
                // has to be one that draws in it, or the file would colour the drawing wrongly.
                EXPECT_EQ(c.pen[c.names[pen]], pen) << "the colour file gives pen " << pen << " its name";
            }
        }
    }
}

TEST(Pens, ByNumberEightKeepTheirsAndTheOthersShare)
{
    struct Case {
        std::set<int> used;
        std::map<int, int> pens;
        // Counts the plot's pens that share, not the module pens shared. Numbers above 8 wrap
        // round: 9 becomes 1, 10 becomes 2, and 100 becomes (100 - 1) % 8 + 1 = 4. In the last row
        // 1 with 9 and 2 with 10 make 4, while in the second row pen 1 is not used, so 9 has it
        // alone.
        int sharing;
    } cases[] = {
        {{1, 7, 8}, {{1, 1}, {7, 7}, {8, 8}}, 0},
        {{2, 9, 100}, {{2, 2}, {9, 1}, {100, 4}}, 0},
        {{1, 2, 9, 10}, {{1, 1}, {2, 2}, {9, 1}, {10, 2}}, 4},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::PrintToString(k.used));
        const prep::PenMap m = prep::map_pens(k.used);
        EXPECT_EQ(m.pens, k.pens);
        EXPECT_EQ(m.sharing, k.sharing);
    }
}

TEST(Pens, NothingButPenZeroDrawsNothing)
{
    Plot plot;
    plot.run({cmd("SP", {0}), cmd("PD", {10, 10}), text_cmd("LB", "x")});
    // Checks the whole call list and not only segments, so not even a pen choice or the label may
    // reach the sink.
    EXPECT_TRUE(plot.sink.calls.empty());
    EXPECT_EQ(prep::pages_drawn(plot.p), 0);
}

TEST(Pages, PgSeparatesDrawnPages)
{
    // The leading PG and the second of the two in the middle follow no drawing and must not count.
    // Otherwise the second drawing would be page 3 or 4, and --page numbers would be off.
    const std::vector<Command> plot_cmds = {cmd("PG"), cmd("PD", {10, 10}), cmd("PG"),
                                            cmd("PG"), cmd("PD", {20, 20}), cmd("PG")};
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        Plot plot(prep::TextMode::Labels, 1, page);
        for (const Command &c : plot_cmds)
            prep::run(plot.p, c);
        // The count is the same whichever page is asked for, since the other page is still
        // interpreted, only not passed to the sink. PG does not move the pen either: page 2 starts
        // its line at (10,10), where page 1 ended.
        EXPECT_EQ(prep::pages_drawn(plot.p), 2) << "a page break with nothing drawn before it makes no page";
        EXPECT_EQ(plot.sink.lines(), Lines{page == 1 ? "(0.0,0.0)-(10.0,10.0)" : "(10.0,10.0)-(20.0,20.0)"});
    }
}

TEST(Reset, InRestoresTheFrameAndLabelState)
{
    Plot plot;
    // Each setting before IN would show in the result if it survived: the scale would stretch the
    // 100, RO would turn the line upwards, and SI 3,3 would make the label's width 1200.
    plot.run({cmd("SC", {0, 1, 0, 1}), cmd("RO", {90}), cmd("LT", {2}), cmd("SI", {3, 3}), cmd("IN"),
              cmd("PD", {100, 0}), text_cmd("LB", "A")});
    EXPECT_TRUE(plot.p.lines.now.solid);
    EXPECT_EQ(plot.sink.lines(), Lines{"(0.0,0.0)-(100.0,0.0)"});
    // The bounds-checked access turns a missing label into a failed test instead of a read past
    // the end of the list.
    EXPECT_EQ(preptest::point(plot.sink.labels.at(0).frame.width), "(74.8,0.0)");
}

}  // namespace
