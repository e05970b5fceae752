// What the viewer says about its plots: the message line at the foot of
// the window and standard error, each message once per plot and load
// however many passes repeat it, with the plot's name; and in a print or
// a snapshot, a plot the module could not draw is a failure.

#include <gtest/gtest.h>

#include <Xm/Xm.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "run.h"
#include "running_viewer.h"
#include "viewer/hpglview/hpglview_messages.h"
#include "viewer/hpglview/hpglview_window.h"
#include "xenv.h"

namespace {

// A red diagonal, then two mnemonics the module does not know, the first
// with an argument: three syntax errors at every pass.
constexpr char kTwoUnknown[] = "IN;SP1;PA0,0;PD33000,21450;ZZ1;PA100,100;QQ;";
const std::string kZZ = "Syntax error: Unexpected token 43, symbol `ZZ'";
const std::string kOne = "Syntax error: Unexpected token 38, symbol `1'";
const std::string kQQ = "Syntax error: Unexpected token 43, symbol `QQ'";
const std::string kHint = "; try View > Prepare every plot";

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TEST(MessageLine, TheModulesMessagesAreSaidOncePerPlotAndLoadWithItsName)
{
    const std::string plot = xenv::write_file("msg-syntax.hpgl", kTwoUnknown);
    const std::string good = xenv::write_file("msg-good.hpgl", kCross);
    std::unique_ptr<RunningViewer> r;
    int passes = 0;
    const std::string err = xenv::capture_stderr([&] {
        r = std::make_unique<RunningViewer>(std::vector<std::string>{"--raw", "--size", "300x195", good, plot});
        r->show();
        // Every pass says the same again: exposes, a zoom step and back.
        for (int pass = 0; pass < 4; ++pass)
            ASSERT_TRUE(r->wait_drawn());
        passes = r->v.plots[1]->exposes;
        r->activate("*view_menu.zoom_in");
        ASSERT_TRUE(r->wait_drawn());
        r->activate("*view_menu.zoom_out");
        ASSERT_TRUE(r->wait_drawn());
    });
    ASSERT_GT(passes, 4) << "the passes ran";
    const std::string name = "hpglview: msg-syntax.hpgl: ";
    EXPECT_EQ(err, name + kZZ + "\n" + name + kOne + "\n" + name + kQQ + "\n");
    EXPECT_EQ(r->message_line(), "msg-syntax.hpgl: " + kZZ + " (and 2 more)" + kHint);

    // Reload reads the plots again: each message is said once more.
    const std::string again = xenv::capture_stderr([&] {
        r->activate("*file_menu.reload");
        ASSERT_TRUE(r->wait_drawn());
        ASSERT_TRUE(r->wait_drawn());
    });
    EXPECT_EQ(again, err);
    EXPECT_EQ(r->message_line(), "msg-syntax.hpgl: " + kZZ + " (and 2 more)" + kHint);
}

TEST(MessageLine, APlotDeletedBeforeReloadIsSaidOnce)
{
    const std::string plot = xenv::write_file("msg-deleted.hpgl", kCross);
    RunningViewer r({"--size", "300x195", plot});
    r.show();
    EXPECT_EQ(r.message_line(), "");
    ASSERT_EQ(unlink(plot.c_str()), 0);
    const std::string err = xenv::capture_stderr([&] {
        r.activate("*file_menu.reload");
        for (int pass = 0; pass < 3; ++pass)
            ASSERT_TRUE(r.wait_drawn());
    });
    const std::string cant = "cannot open plot " + plot + ": No such file or directory";
    EXPECT_EQ(err, "hpglview: " + cant + "\nhpglview: msg-deleted.hpgl: Could not open file \"" + plot +
                       "\" for read access.\n");
    EXPECT_EQ(r.message_line(), cant + " (and 1 more)");

    // Back again, Reload shows it and the line says nothing more.
    xenv::write_file("msg-deleted.hpgl", kCross);
    const std::string back = xenv::capture_stderr([&] {
        r.activate("*file_menu.reload");
        ASSERT_TRUE(r.wait_drawn());
    });
    EXPECT_EQ(back, "");
    EXPECT_EQ(r.message_line(), "");
}

TEST(MessageLine, SaysWhatCantBeOpenedAtTheStart)
{
    const std::string good = xenv::write_file("msg-start.hpgl", kCross);
    const std::string missing = xenv::temp_dir() + "/msg-missing.hpgl";
    std::unique_ptr<RunningViewer> r;
    const std::string err = xenv::capture_stderr([&] {
        r = std::make_unique<RunningViewer>(std::vector<std::string>{"--size", "300x195", missing, good});
    });
    const std::string cant = "cannot open plot " + missing + ": No such file or directory";
    EXPECT_EQ(err, "hpglview: " + cant + "\n") << "said once, before the window shows";
    EXPECT_EQ(r->message_line(), cant);
}

// Each plot's messages carry its own name, also for what the module says
// when it creates the window (a colour it does not know) and for a label
// font it can't load, which leaves the plot undrawn.
TEST(MessageLine, EachPlotsMessagesCarryItsName)
{
    const std::string colours = xenv::write_file("msg.hpcolors", "1 purple\n");
    const std::string a = xenv::write_file("msg-a.hpgl", kCross);
    const std::string b = xenv::write_file("msg-b.hpgl", kTwoUnknown);
    std::unique_ptr<RunningViewer> r;
    const std::string err = xenv::capture_stderr([&] {
        r = std::make_unique<RunningViewer>(std::vector<std::string>{"--raw", "--size", "300x195", a + ";" + colours,
                                                                     a + ";;-nobody-nofont-medium-r-*", b});
        r->show();
        ASSERT_TRUE(r->wait_drawn());
    });
    const std::vector<std::string> lines = lines_of(err);
    const std::set<std::string> said(lines.begin(), lines.end());
    const std::set<std::string> expected{
        "hpglview: msg-a.hpgl: Color purple not supported, using white.",
        "hpglview: msg-a.hpgl: Could not load font -nobody-nofont-medium-r-*",
        "hpglview: msg-b.hpgl: " + kZZ,
        "hpglview: msg-b.hpgl: " + kOne,
        "hpglview: msg-b.hpgl: " + kQQ,
    };
    EXPECT_EQ(said, expected) << err;
    EXPECT_EQ(lines.size(), expected.size()) << err;
    EXPECT_EQ(viewer::drawing_failure({r->v.plots[0].get(), r->v.plots[2].get()}), "");
    EXPECT_EQ(viewer::drawing_failure({r->v.plots[1].get()}), "the module could not draw msg-a.hpgl");
}

// The control byte at its start stops the module before anything is
// drawn, and without a word.
TEST(MessageLine, APlotThatDrewNothingIsSaidWithTheHintToPrepareIt)
{
    const std::string blank = xenv::write_file("msg-blank.hpgl", std::string("\x03") + kCross);
    std::unique_ptr<RunningViewer> r;
    const std::string err = xenv::capture_stderr([&] {
        r = std::make_unique<RunningViewer>(std::vector<std::string>{"--raw", "--size", "300x195", blank});
        r->show();
        ASSERT_TRUE(r->wait_drawn());
    });
    EXPECT_EQ(err, "hpglview: msg-blank.hpgl: nothing drawn; hpglview --prepare shows plots written for plotters\n");
    EXPECT_EQ(r->message_line(), "msg-blank.hpgl: nothing drawn" + kHint);
}

// --- a print or a snapshot ----------------------------------------------

struct Drawing {
    const char *what;
    std::string author;  // @ is the plot's path
    int status;
    std::string says;  // the whole of standard error; @ is the plot's path
};

class PrintAndSnapshot : public ::testing::TestWithParam<Drawing> {};

TEST_P(PrintAndSnapshot, SayWhatTheModuleSaidOfEachPlot)
{
    const Drawing &c = GetParam();
    const std::string plot = xenv::write_file("drawn.hpgl", kCross);
    const std::string folder = xenv::temp_dir();
    auto fill = [&](std::string text) {
        for (std::size_t at; (at = text.find('@')) != std::string::npos;)
            text.replace(at, 1, plot);
        for (std::size_t at; (at = text.find("%tmp")) != std::string::npos;)
            text.replace(at, 4, folder);
        return text;
    };
    for (const std::string job : {"--print", "--snapshot"}) {
        const std::string out = folder + "/drawn-" + c.what + (job == "--print" ? ".pdf" : ".png");
        const Outcome r = hpglview({"--size", "200x130", job, out, fill(c.author)});
        EXPECT_EQ(r.status, c.status) << c.what << " " << job;
        std::string says = fill(c.says);
        if (c.status != 0)
            says += "hpglview: the module could not draw drawn.hpgl; " +
                    std::string(job == "--print" ? "nothing is printed" : "no snapshot is written") + "\n";
        EXPECT_EQ(r.err, says) << c.what << " " << job;
        EXPECT_EQ(exists(out), c.status == 0) << c.what << " " << job;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Plots, PrintAndSnapshot,
    ::testing::Values(
        Drawing{"font", "@;;nosuchfont", 1, "hpglview: drawn.hpgl: Could not load font nosuchfont\n"},
        Drawing{"colour file missing", "@;%tmp/none.hpcolors", 0,
                "hpglview: drawn.hpgl: cannot read colour file %tmp/none.hpcolors: No such file or directory; "
                "the default colours are used\n"},
        Drawing{"colour file a folder", "@;%tmp", 0,
                "hpglview: drawn.hpgl: cannot read colour file %tmp: Is a directory; the default colours are "
                "used\n"}),
    [](const ::testing::TestParamInfo<Drawing> &info) {
        std::string n = info.param.what;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST(PrintAndSnapshot, TheHintToPrepareOnlyWhenTheModuleSaidNothingAndNothingWasDrawn)
{
    const std::string blank = xenv::write_file("hint-blank.hpgl", std::string("\x03") + kCross);
    const std::string syntax = xenv::write_file("hint-syntax.hpgl", kTwoUnknown);
    const std::string pdf = xenv::temp_dir() + "/hint.pdf";
    const Outcome r = hpglview({"--raw", "--size", "200x130", "--print", pdf, blank, syntax});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string name = "hpglview: hint-syntax.hpgl: ";
    EXPECT_EQ(r.err, "hpglview: hint-blank.hpgl: nothing drawn; hpglview --prepare shows plots written for "
                     "plotters\n" +
                         name + kZZ + "\n" + name + kOne + "\n" + name + kQQ + "\n");
}

}  // namespace
