// View > Prepare plots, driven through the toolkit: turned on, every plot
// is prepared and drawn again; turned off, the module reads the plots as
// they are; the message line follows.

#include <gtest/gtest.h>

#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include "running_viewer.h"
#include "xenv.h"

namespace {

constexpr unsigned long kRed = 0xff0000;  // pen 1 on the 24-bit server

// The control byte at its start stops the module before anything is
// drawn; the preparer skips it.
const std::string kStopped = std::string("\x03") + kCross;
// Two mnemonics the module does not know, which the preparer drops.
constexpr char kUnknown[] = "IN;SP1;PA0,0;PD33000,21450;ZZ1;PA100,100;QQ;";
const std::string kHint = "; try View > Prepare plots";

bool state_of(Widget toggle)
{
    return XmToggleButtonGetState(toggle);
}

TEST(PrepareToggle, TurnedOnPreparesEveryPlotAndOffGivesThemBack)
{
    const std::string stopped = xenv::write_file("toggle-stopped.hpgl", kStopped);
    const std::string unknown = xenv::write_file("toggle-unknown.hpgl", kUnknown);
    std::unique_ptr<RunningViewer> r;
    std::string err = xenv::capture_stderr([&] {
        r = std::make_unique<RunningViewer>(std::vector<std::string>{"--size", "300x195", stopped, unknown});
        r->show();
    });
    Widget toggle = r->find("*view_menu.prepare");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(state_of(toggle)) << "off without --prepare";
    EXPECT_EQ(r->capture(0).count(kRed), 0);
    EXPECT_NE(err.find("toggle-unknown.hpgl: Syntax error"), std::string::npos) << err;
    EXPECT_EQ(r->message_line().find("toggle-unknown.hpgl: Syntax error"), 0u);
    EXPECT_NE(r->message_line().find(kHint), std::string::npos);

    err = xenv::capture_stderr([&] {
        XmToggleButtonSetState(toggle, True, True);
        ASSERT_TRUE(r->wait_drawn());
    });
    EXPECT_EQ(err, "") << "the prepared plots draw without a word";
    EXPECT_TRUE(r->v.options.prepare);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(r->v.plots[i]->prepared) << i;
        EXPECT_GT(r->capture(i).count(kRed), 100) << i;
    }
    EXPECT_EQ(r->message_line(), "");

    err = xenv::capture_stderr([&] {
        XmToggleButtonSetState(toggle, False, True);
        ASSERT_TRUE(r->wait_drawn());
    });
    EXPECT_FALSE(r->v.plots[0]->prepared);
    EXPECT_EQ(r->v.plots[0]->author, stopped) << "the module reads the plot itself again";
    EXPECT_EQ(r->capture(0).count(kRed), 0);
    EXPECT_NE(err.find("hpglview: toggle-stopped.hpgl: nothing drawn"), std::string::npos) << err;
    EXPECT_NE(err.find("hpglview: toggle-unknown.hpgl: Syntax error"), std::string::npos) << err;
}

TEST(PrepareToggle, IsOnWithPrepareAndTurnedOffShowsThePlotAsItIs)
{
    const std::string stopped = xenv::write_file("toggle-on.hpgl", kStopped);
    RunningViewer r({"--prepare", "--size", "300x195", stopped});
    r.show();
    Widget toggle = r.find("*view_menu.prepare");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(state_of(toggle));
    EXPECT_GT(r.capture(0).count(kRed), 100);
    xenv::capture_stderr([&] {
        XmToggleButtonSetState(toggle, False, True);
        ASSERT_TRUE(r.wait_drawn());
    });
    EXPECT_EQ(r.capture(0).count(kRed), 0);
    EXPECT_EQ(r.message_line(), "toggle-on.hpgl: nothing drawn" + kHint);
    xenv::capture_stderr([&] {
        XmToggleButtonSetState(toggle, True, True);
        ASSERT_TRUE(r.wait_drawn());
    });
    EXPECT_GT(r.capture(0).count(kRed), 100) << "and on again";
    EXPECT_EQ(r.message_line(), "");
}

}  // namespace
