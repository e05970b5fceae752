// Dashed line types in the plot's own lengths: each dash and dot written as
// a segment of its own. The plotter here draws at one page unit a pixel,
// with P1-P2 from (0,0) to (3000,4000): a diagonal of 5000, so the default
// pattern (4 %) is 200 long.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "prepared_plot.h"
#include "sink_recorder.h"

namespace {

using prep::Command;
using preptest::cmd;
using preptest::Plot;
using preptest::text_cmd;
using Lines = std::vector<std::string>;

struct Case {
    const char *what;
    std::vector<Command> commands;
    Lines segments;
};

void check(const Case &k)
{
    SCOPED_TRACE(k.what);
    Plot plot;
    plot.p.pixel = 1;
    plot.run({cmd("IP", {0, 0, 3000, 4000}), cmd("PU", {0, 0})});
    for (const Command &c : k.commands)
        prep::run(plot.p, c);
    EXPECT_EQ(plot.sink.lines(), k.segments);
}

TEST(LineTypes, DashesOfThePlotsLength)
{
    const Case cases[] = {
        {"LT2: half down, half up, 4 % of the diagonal",
         {cmd("LT", {2}), cmd("PD", {500, 0})},
         {"(0.0,0.0)-(100.0,0.0)", "(200.0,0.0)-(300.0,0.0)", "(400.0,0.0)-(500.0,0.0)"}},
        {"a length in percent",
         {cmd("LT", {2, 2}), cmd("PD", {300, 0})},
         {"(0.0,0.0)-(50.0,0.0)", "(100.0,0.0)-(150.0,0.0)", "(200.0,0.0)-(250.0,0.0)"}},
        {"a length in millimetres",
         {cmd("LT", {2, 5, 1}), cmd("PD", {500, 0})},
         {"(0.0,0.0)-(100.0,0.0)", "(200.0,0.0)-(300.0,0.0)", "(400.0,0.0)-(500.0,0.0)"}},
        {"the length and its mode kept by a later LT",
         {cmd("LT", {2, 5, 1}), cmd("LT", {2}), cmd("PD", {500, 0})},
         {"(0.0,0.0)-(100.0,0.0)", "(200.0,0.0)-(300.0,0.0)", "(400.0,0.0)-(500.0,0.0)"}},
        {"a fixed type carries its pattern on round a corner",
         {cmd("LT", {3}), cmd("PD", {100, 0, 100, 200})},
         {"(0.0,0.0)-(100.0,0.0)", "(100.0,0.0)-(100.0,40.0)", "(100.0,100.0)-(100.0,200.0)"}},
        {"and across a pen-up move: the rest of its dash, then the pattern",
         {cmd("LT", {3}), cmd("PD", {100, 0}), cmd("PU", {0, 50}), cmd("PD", {200, 50})},
         {"(0.0,0.0)-(100.0,0.0)", "(0.0,50.0)-(40.0,50.0)", "(100.0,50.0)-(200.0,50.0)"}},
        {"and across a label",
         {cmd("LT", {3}), cmd("PD", {100, 0}), text_cmd("LB", "A"), cmd("PU", {0, 50}), cmd("PD", {200, 50})},
         {"(0.0,0.0)-(100.0,0.0)", "(0.0,50.0)-(40.0,50.0)", "(100.0,50.0)-(200.0,50.0)"}},
        {"an adaptive type fits whole patterns into each segment, from half way through the first dash to there",
         {cmd("LT", {-2}), cmd("PD", {460, 0, 660, 0})},
         {"(0.0,0.0)-(57.5,0.0)", "(172.5,0.0)-(287.5,0.0)", "(402.5,0.0)-(460.0,0.0)", "(460.0,0.0)-(510.0,0.0)",
          "(610.0,0.0)-(660.0,0.0)"}},
        {"so that a corner has a whole dash round it",
         {cmd("LT", {-3}), cmd("PD", {200, 0, 200, 200})},
         {"(0.0,0.0)-(70.0,0.0)", "(130.0,0.0)-(200.0,0.0)", "(200.0,0.0)-(200.0,70.0)",
          "(200.0,130.0)-(200.0,200.0)"}},
        {"and a pattern that starts with a dot a dot at each end, once where segments meet",
         {cmd("LT", {-1}), cmd("PD", {460, 0, 660, 0})},
         {"(0.0,0.0)-(0.0,0.0)", "(230.0,0.0)-(230.0,0.0)", "(460.0,0.0)-(460.0,0.0)", "(660.0,0.0)-(660.0,0.0)"}},
        {"LT0: a dot at each vertex only",
         {cmd("LT", {0}), cmd("PD", {100, 0, 100, 100})},
         {"(0.0,0.0)-(0.0,0.0)", "(100.0,0.0)-(100.0,0.0)", "(100.0,100.0)-(100.0,100.0)"}},
        {"LT1: a dot at each pattern's start",
         {cmd("LT", {1}), cmd("PD", {500, 0})},
         {"(0.0,0.0)-(0.0,0.0)", "(200.0,0.0)-(200.0,0.0)", "(400.0,0.0)-(400.0,0.0)"}},
        {"LT4: dash and dot",
         {cmd("LT", {4}), cmd("PD", {400, 0})},
         {"(0.0,0.0)-(160.0,0.0)", "(180.0,0.0)-(180.0,0.0)", "(200.0,0.0)-(360.0,0.0)", "(380.0,0.0)-(380.0,0.0)"}},
        {"LT8, beyond the module's types",
         {cmd("LT", {8}), cmd("PD", {200, 0})},
         {"(0.0,0.0)-(100.0,0.0)", "(120.0,0.0)-(120.0,0.0)", "(140.0,0.0)-(160.0,0.0)", "(180.0,0.0)-(180.0,0.0)"}},
        {"UL gives a type its pattern",
         {cmd("UL", {2, 10, 10, 30, 50}), cmd("LT", {2}), cmd("PD", {400, 0})},
         {"(0.0,0.0)-(20.0,0.0)", "(40.0,0.0)-(100.0,0.0)", "(200.0,0.0)-(220.0,0.0)", "(240.0,0.0)-(300.0,0.0)"}},
        {"also to its adaptive twin",
         {cmd("UL", {-2, 10, 10, 30, 50}), cmd("LT", {-2}), cmd("PD", {200, 0})},
         {"(0.0,0.0)-(10.0,0.0)", "(30.0,0.0)-(90.0,0.0)", "(190.0,0.0)-(200.0,0.0)"}},
        {"UL n gives the default back",
         {cmd("UL", {2, 10, 10, 30, 50}), cmd("UL", {2}), cmd("LT", {2}), cmd("PD", {300, 0})},
         {"(0.0,0.0)-(100.0,0.0)", "(200.0,0.0)-(300.0,0.0)"}},
        {"LT99 brings the type back when the pen has not moved since LT;",
         {cmd("LT", {2}), cmd("LT"), cmd("LT", {99}), cmd("PD", {300, 0})},
         {"(0.0,0.0)-(100.0,0.0)", "(200.0,0.0)-(300.0,0.0)"}},
        {"and not when it has",
         {cmd("LT", {2}), cmd("LT"), cmd("PU", {100, 0}), cmd("LT", {99}), cmd("PD", {400, 0})},
         {"(100.0,0.0)-(400.0,0.0)"}},
        {"nor when a label has moved it (a cell is one and a half widths)",
         {cmd("LT", {2}), cmd("LT"), cmd("SI", {0.25, 0.25}), text_cmd("LB", "A"), cmd("LT", {99}),
          cmd("PD", {400, 0})},
         {"(150.0,0.0)-(400.0,0.0)"}},
        {"a length of 0 leaves the command out",
         {cmd("LT", {3}), cmd("LT", {2, 0}), cmd("PD", {200, 0})},
         {"(0.0,0.0)-(140.0,0.0)"}},
        {"a pattern finer than two pixels is drawn solid",
         {cmd("LT", {2, 0.03}), cmd("PD", {300, 0})},
         {"(0.0,0.0)-(300.0,0.0)"}},
        {"a gap narrower than a pixel does not part the dashes either side",
         {cmd("UL", {2, 49.8, 0.2, 40, 10}), cmd("LT", {2}), cmd("PD", {400, 0})},
         {"(0.0,0.0)-(180.0,0.0)", "(200.0,0.0)-(380.0,0.0)"}},
        {"dots closer than a pixel run into a dash",
         {cmd("UL", {1, 0, 0.25, 0, 0.25, 0, 99.5}), cmd("LT", {1}), cmd("PD", {300, 0})},
         {"(0.0,0.0)-(1.0,0.0)", "(200.0,0.0)-(201.0,0.0)"}},
        {"a gap of a pixel shows",
         {cmd("UL", {2, 49.5, 0.5, 50}), cmd("LT", {2}), cmd("PD", {200, 0})},
         {"(0.0,0.0)-(99.0,0.0)", "(100.0,0.0)-(200.0,0.0)"}},
        {"a pattern of many dashes each finer than a pixel is a solid line",
         {cmd("UL", {1, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}), cmd("LT", {1, 0.06}),
          cmd("PD", {300, 0})},
         {"(0.0,0.0)-(300.0,0.0)"}},
        {"IN makes lines solid", {cmd("LT", {2}), cmd("IN"), cmd("PD", {300, 0})}, {"(0.0,0.0)-(300.0,0.0)"}},
        {"dashes are cut by the clip window",
         {cmd("IW", {0, -10, 250, 10}), cmd("LT", {2}), cmd("PD", {500, 0})},
         {"(0.0,0.0)-(100.0,0.0)", "(200.0,0.0)-(250.0,0.0)"}},
    };
    for (const Case &k : cases)
        check(k);
}

// Each of these commands starts a fixed type's pattern afresh, given
// between two lines as the plot's own settings leave them.
TEST(LineTypes, RestartedOnlyByTheResettingCommands)
{
    const Command restarts[] = {
        cmd("AC"),
        cmd("LA", {1, 1}),
        cmd("LT", {3}),
        cmd("PW", {0}),
        cmd("RF"),
        cmd("SP", {1}),
        cmd("TR", {1}),
        cmd("UL", {5}),
        cmd("WU", {0}),
        cmd("IP", {0, 0, 3000, 4000}),
        cmd("IR", {0, 0, 30, 55.5556}),
        cmd("IW"),
        cmd("RO", {0}),
        cmd("SC"),
    };
    for (const Command &c : restarts) {
        SCOPED_TRACE(c.name);
        check({"",
               {cmd("LT", {3}), cmd("PD", {100, 0}), c, cmd("PU", {0, 50}), cmd("PD", {200, 50})},
               {"(0.0,0.0)-(100.0,0.0)", "(0.0,50.0)-(140.0,50.0)"}});
    }
    // DF and IN make the line solid as well.
    for (const char *name : {"DF", "IN"}) {
        SCOPED_TRACE(name);
        check({"",
               {cmd("LT", {3}), cmd("PD", {100, 0}), cmd(name), cmd("IP", {0, 0, 3000, 4000}), cmd("LT", {3}),
                cmd("PU", {0, 50}), cmd("PD", {200, 50})},
               {"(0.0,0.0)-(100.0,0.0)", "(0.0,50.0)-(140.0,50.0)"}});
    }
}

// The dashes a recorded drawing has: segments that do not go on from the
// end of the one before, the last one going on into the first on a closed
// path.
int dashes_drawn(const preptest::Recorder &r)
{
    using preptest::point;
    const auto &s = r.segments;
    int n = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        n += i == 0 || point(s[i].first) != point(s[i - 1].second);
    if (s.size() > 1 && point(s.back().second) == point(s.front().first))
        --n;
    return n;
}

// An adaptive type or type 0 lays its dashes or dots chord by chord on
// the plotter's own chords, however finely the window would cut the arc:
// 5 degrees by default, the chord angle given, or after CT1 the chords
// that stray the distance given. One pattern is 2 % of the diagonal of
// 10000 by 7200, 246 units: a 5-degree chord of a circle of 2000 (174
// units long) holds one.
TEST(LineTypes, ArcsInTheChordsOfThePlotter)
{
    struct ArcCase {
        const char *what;
        std::vector<Command> commands;
        int dashes;
    };
    const ArcCase cases[] = {
        {"a circle in 5-degree chords", {cmd("LT", {-2, 2}), cmd("CI", {2000})}, 72},
        {"a circle in its own chord angle", {cmd("LT", {-2, 2}), cmd("CI", {2000, 10})}, 36},
        {"chords that stray 30.4 units from the circle, a little over 20 degrees: 18 chords of 3 patterns",
         {cmd("CT", {1}), cmd("LT", {-2, 2}), cmd("CI", {2000, 30.4})},
         54},
        {"CT0 takes an angle again", {cmd("CT", {1}), cmd("CT", {0}), cmd("LT", {-2, 2}), cmd("CI", {2000, 10})}, 36},
        {"an arc of 90 degrees",
         {cmd("PA", {4500, 2500}), cmd("PD"), cmd("LT", {-2, 2}), cmd("AA", {2500, 2500, 90})},
         19},
        {"type 0: a dot at each chord's ends", {cmd("LT", {0}), cmd("CI", {2000})}, 72},
    };
    for (const ArcCase &k : cases) {
        for (const double tolerance : {0.5, 5.0, 50.0}) {
            SCOPED_TRACE(std::string(k.what) + ", tolerance " + std::to_string(tolerance));
            Plot plot(prep::TextMode::Labels, tolerance);
            plot.p.pixel = 1;
            plot.run({cmd("PA", {2500, 2500})});
            for (const Command &c : k.commands)
                prep::run(plot.p, c);
            EXPECT_EQ(dashes_drawn(plot.sink), k.dashes);
        }
    }
}

TEST(LineTypes, WrittenAsSegmentsInTheWindow)
{
    // A line 5000 long in LT2 with the default pattern of 4 % of 5000: 25
    // dashes, each a PD of its own after a PU, and the module's own line
    // types never used.
    const Prepared p = prepare_plot("IN;SP1;IP0,0,3000,4000;PU0,0;PD0,10;PU0,0;LT2;PD5000,0;");
    ASSERT_TRUE(p.ok) << p.error;
    std::istringstream lines(p.out);
    std::string line;
    int dashes = 0, types = 0;
    while (std::getline(lines, line)) {
        dashes += line.rfind("PD", 0) == 0;
        types += line.rfind("LT", 0) == 0 && line != "LT;";
    }
    EXPECT_EQ(dashes, 1 + 25);
    EXPECT_EQ(types, 0);
}

}  // namespace
