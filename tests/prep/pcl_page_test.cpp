// HP-GL/2 inside a PCL job, read from its bytes: the job's resets, UELs and
// page commands end the pages that have marks on them and PG does not; the
// picture frame follows the page's size and orientation; ESC%1B puts the pen
// at the PCL cursor, which the PCL commands and text move.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "command_text.h"
#include "sink_recorder.h"

namespace {

using preptest::Plot;

#define ESC "\x1b"
#define UEL ESC "%-12345X"

// Runs a plot's bytes on a plotter that writes `page`.
void run_bytes(Plot &plot, const std::string &bytes)
{
    const preptest::Reading r = preptest::read_bytes(bytes);
    ASSERT_FALSE(r.failed);
    for (const prep::Command &c : r.list)
        prep::run(plot.p, c);
}

struct PageCase {
    const char *what;
    std::string plot;
    int pages;
    std::vector<std::string> last;  // the segments on the last page
};

TEST(PclPages, ResetsUelsAndPageCommandsEndPagesWithMarks)
{
    const std::vector<std::string> second = {"(0.0,0.0)-(0.0,100.0)"};
    const PageCase cases[] = {
        {"ESC E", ESC "E" ESC "%0BIN;SP1;PD100,0;" ESC "E" ESC "%0BIN;SP1;PD0,100;" ESC "E", 2, second},
        {"UEL", UEL "@PJL ENTER LANGUAGE=HPGL2\nIN;SP1;PD100,0;" UEL "@PJL ENTER LANGUAGE=HPGL2\nIN;SP1;PD0,100;" UEL,
         2, second},
        {"a reset with nothing drawn makes no page", ESC "E" ESC "E" ESC "%0BIN;SP1;PD0,100;" ESC "E" ESC "E", 1,
         second},
        {"page size", ESC "E" ESC "%0BIN;SP1;PD100,0;" ESC "%0A" ESC "&l26A" ESC "%0BIN;SP1;PD0,100;", 2, second},
        {"orientation", ESC "E" ESC "%0BIN;SP1;PD100,0;" ESC "%0A" ESC "&l1O" ESC "%0BIN;SP1;PD0,100;", 2, second},
        {"page length", ESC "E" ESC "%0BIN;SP1;PD100,0;" ESC "%0A" ESC "&l66P" ESC "%0BIN;SP1;PD0,100;", 2, second},
        {"paper source", ESC "E" ESC "%0BIN;SP1;PD100,0;" ESC "%0A" ESC "&l1H" ESC "%0BIN;SP1;PD0,100;", 2, second},
        {"PG inside a PCL job",
         ESC "E" ESC "%0BIN;SP1;PD100,0;PG;PU0,0;PD0,100;" ESC "E",
         1,
         {"(0.0,0.0)-(100.0,0.0)", "(0.0,0.0)-(0.0,100.0)"}},
        {"PG in a plain plot", "IN;SP1;PD100,0;PG;PU0,0;PD0,100;", 2, second},
        // A new frame takes a new window and an empty polygon buffer.
        {"the window after a new frame",
         ESC "E" ESC "%0BIN;IW0,0,50,50;SP1;" ESC "%0A" ESC "&l1O" ESC "%0BPU0,0;PD0,100;", 1, second},
        {"the polygon buffer after a new frame",
         ESC "E" ESC "%0BIN;SP1;PU0,0;PM0;PD500,0,500,500;PM2;" ESC "%0A" ESC "&l1O" ESC "%0BEP;PU0,0;PD0,100;", 1,
         second},
    };
    for (const PageCase &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot(prep::TextMode::Labels, 1, k.pages);
        run_bytes(plot, k.plot);
        EXPECT_EQ(prep::pages_drawn(plot.p), k.pages);
        EXPECT_EQ(plot.sink.lines(), k.last);
    }
}

struct FrameCase {
    const char *what;
    std::string plot;
    double width, height;  // of the drawn P1-P2 diagonal's box, plotter units
    double x0 = 0;         // where it starts
};

TEST(PclPages, DefaultFrameFollowsThePage)
{
    // From P1 to P2 of the default frame, by SC; the frame is the logical
    // page's width by the text length between half-inch margins.
    const std::string diagonal = "IN;SC0,1,0,1;SP1;PU0,0;PD1,1;";
    const FrameCase cases[] = {
        {"portrait Letter", ESC "E" ESC "%0B" + diagonal, 8128, 10160},
        {"landscape Letter", ESC "E" ESC "&l1O" ESC "%0B" + diagonal, 10769.6, 7620},
        {"portrait A4", ESC "E" ESC "&l26A" ESC "%0B" + diagonal, 7894.3, 10837.3},
        {"a PCL job without ESC E", ESC "%0B" + diagonal, 8128, 10160},
        {"IR takes the frame's share", ESC "E" ESC "%0BIN;IR0,0,50,25;SC0,1,0,1;SP1;PU0,0;PD1,1;", 4064, 2540},
        // P1 and P2 keep their numbers; the origin turns about the frame's width.
        {"RO turns about the frame", ESC "E" ESC "%0BIN;RO90;SC0,1,0,1;SP1;PU0,0;PD1,1;", 10160, 8128, 8128},
        {"a frame set in decipoints", ESC "E" ESC "*c5760x2880Y" ESC "%0B" + diagonal, 8128, 4064},
        {"a UEL ends the job's frame", ESC "E" UEL "@PJL ENTER LANGUAGE=HPGL2\n" + diagonal, 10000, 7200},
        {"reverse landscape Letter", ESC "E" ESC "&l3O" ESC "%0B" + diagonal, 10769.6, 7620},
        {"reverse portrait A4", ESC "E" ESC "&l26A" ESC "&l2O" ESC "%0B" + diagonal, 7894.3, 10837.3},
        {"a UEL into PCL, then HP-GL/2", UEL "@PJL ENTER LANGUAGE=PCL\n" ESC "%0B" + diagonal, 8128, 10160},
    };
    for (const FrameCase &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot;
        run_bytes(plot, k.plot);
        ASSERT_EQ(plot.sink.segments.size(), 1u);
        const auto &[a, b] = plot.sink.segments[0];
        EXPECT_NEAR(std::fabs(b.x - a.x), k.width, 1);
        EXPECT_NEAR(std::fabs(b.y - a.y), k.height, 1);
        EXPECT_NEAR(a.x, k.x0, 1);
        EXPECT_NEAR(a.y, 0, 1);
    }
}

struct CursorCase {
    const char *what;
    std::string pcl;  // between ESC E and ESC%1B
    double x, y;      // where the pen starts, plotter units
};

TEST(PclPages, HpGl2EntersAtTheCursor)
{
    // Portrait Letter: the frame's upper left is at the top margin, half an
    // inch down, and 10 inches above its lower left, where HP-GL/2 has its
    // origin; PCL y runs down from the top margin.
    const CursorCase cases[] = {
        {"PCL units", ESC "*p300x600Y", 1016, 8128},
        {"PCL units of 1/1200 inch", ESC "&u1200D" ESC "*p1200x2400Y", 1016, 8128},
        {"relative moves", ESC "*p300x600Y" ESC "*p+300x-300Y", 2032, 9144},
        {"decipoints", ESC "&a720h1440V", 1016, 8128},
        {"columns and rows", ESC "&a10c5R", 1016, 10160 - 5.75 * 1016 / 6},
        {"text in a fixed pitch", ESC "(s0p10H" ESC "*p0x600YAbc", 304.8, 8128},
        {"a carriage return and line feeds", ESC "*p600x600Yab\r\n\n", 0, 8128 - 2 * 1016 / 6.0},
        {"a backspace and a tab", ESC "(s0p10H" ESC "*p0x600Yabc\bd\t", 812.8, 8128},
        {"the frame anchored at the cursor", ESC "*p300x300Y" ESC "*c0T" ESC "*p600x600Y", 1016, 10160 - 1016},
        {"a backspace stops at the left margin", ESC "(s0p10H" ESC "*p0x600Ya\b\bb", 101.6, 8128},
        {"rows of the line spacing", ESC "&l8D" ESC "&a5R", 0, 10160 - 5.75 * 1016 / 8},
        {"a page eject: the first line of the next page", ESC "*p0x600Y" ESC "&l0H", 0, 10160 - 0.75 * 1016 / 6},
        // Five lines of 1/8 inch, the cursor on the first line below them;
        // the frame stays where the default margin put it.
        {"a top margin in lines of the line spacing", ESC "&l8D" ESC "&l5E" ESC "&l0H", 0,
         10160 - (5.75 / 8 - 0.5) * 1016},
    };
    for (const CursorCase &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot;
        run_bytes(plot, ESC "E" + k.pcl + ESC "%1BSP1;PD;PR100,0;");
        ASSERT_EQ(plot.sink.segments.size(), 1u);
        EXPECT_NEAR(plot.sink.segments[0].first.x, k.x, 0.5);
        EXPECT_NEAR(plot.sink.segments[0].first.y, k.y, 0.5);
    }
}

TEST(PclPages, PenAndCursorPassBetweenTheModes)
{
    // ESC%0B keeps the pen where HP-GL/2 left it; ESC%1A hands the pen to
    // the cursor, which then moves on.
    Plot plot;
    run_bytes(plot, ESC "E" ESC "%1BSP1;PA500,500;" ESC "%0A" ESC "*p300x300Y" ESC "%0BPD;PR100,0;" ESC "%1A" ESC
                        "*p+300X" ESC "%1BPR0,100;");
    EXPECT_EQ(plot.sink.lines(),
              (std::vector<std::string>{"(500.0,500.0)-(600.0,500.0)", "(1616.0,500.0)-(1616.0,600.0)"}));
}

TEST(PclPages, FragmentsAsGroffWritesThemLieWhereItsCursorSays)
{
    // groff -Tlj4: 1/1200 inch units, no top margin, the frame anchored at
    // the page's upper left, and HP-GL/2 scaled to PCL units with y down
    // from P1 at the frame's upper left; each drawing is a fragment entered
    // at the cursor. A box at (1816, 1100) and a circle at (3016, 800).
    Plot plot;
    run_bytes(plot, ESC "E" ESC "&u1200D" ESC "&l26A" ESC "&l0O" ESC "&l0E" ESC "*p0x0Y" ESC "*c8640x12240y0T" ESC
                        "%1BSP1SC0,0.8467,0,-0.8467,2IR0,100,0,100PRTR0;" ESC "%1A" ESC "*p1816x1100Y" ESC
                        "%1BPD0,-600,-900,0,0,600,900,0;" ESC "%0A" ESC "(s1p10V" ESC "*p1245x836Ybo" ESC "*p-6Xx" ESC
                        "*p3016x800Y" ESC "%1BCI600;" ESC "%0A");
    ASSERT_GE(plot.sink.segments.size(), 5u);
    const double top = 12240 / 720.0 * 1016, unit = 1016 / 1200.0;
    EXPECT_EQ(preptest::point(plot.sink.segments[0].first), preptest::point({1816 * unit, top - 1100 * unit}))
        << "the box starts at its cursor";
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (std::size_t i = 4; i < plot.sink.segments.size(); ++i) {
        const prep::Vec v = plot.sink.segments[i].first;
        x0 = std::fmin(x0, v.x), x1 = std::fmax(x1, v.x), y0 = std::fmin(y0, v.y), y1 = std::fmax(y1, v.y);
    }
    EXPECT_NEAR((x0 + x1) / 2, 3016 * unit, 2) << "the circle is centred on its cursor";
    EXPECT_NEAR((y0 + y1) / 2, top - 800 * unit, 2);
    EXPECT_NEAR(x1 - x0, 2 * 600 * unit, 2);
}

}  // namespace
