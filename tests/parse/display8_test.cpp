// A pass on the 8-bit PseudoColor server. Its own program: Motif keeps
// per-display state that it does not give back when widgets on a second
// display come and go among those of the first.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "embedded.h"
#include "module.h"
#include "recording_drawlib.h"
#include "xenv.h"

namespace {

using Lines = std::vector<std::string>;

TEST(StartOfPass, PassRunsOnTheDisplayOfItsRecord)
{
    // An 8-bit PseudoColor server: still a colour display, with pens in
    // its own colormap and its own default GC.
    Display *dpy8 = xenv::open_display("HPGL_TEST_DISPLAY8");
    EmbeddedPlot w(xenv::write_file("SP1;PD 330,330;SP2;"), 1000, 650, dpy8);
    ASSERT_EQ(w.record()->is_color, 1);
    EXPECT_EQ(w.render(), "");
    for (const PdCall &c : recording::calls())
        EXPECT_EQ(c.dpy, dpy8);
    const std::vector<PdCall> pens = recording::calls_of(PdCall::SetForeground);
    ASSERT_EQ(pens.size(), 2u);
    EXPECT_EQ(pens[0].value, w.record()->pens[1].pixel);
    EXPECT_EQ(pens[1].value, w.record()->pens[2].pixel);
    EXPECT_NE(pens[0].value, pens[1].value);
    EXPECT_LT(pens[0].value, 256u);
    EXPECT_EQ(pens[0].gc, DefaultGC(dpy8, DefaultScreen(dpy8)));
    EXPECT_EQ(recording::lines(), (Lines{"(0,0)-(10,640)"}));
}

}  // namespace
