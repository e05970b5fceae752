// Plots prepared when they need it: by default a plot that holds what the
// module does not read goes through the preparer, and the message line
// says how much it held; a plot in the module's own dialect is given to
// the module as it is. --raw, --prepare, the preparePlots resource and the
// three View menu items choose otherwise.

#include <gtest/gtest.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "run.h"
#include "running_viewer.h"
#include "xenv.h"

namespace {

// Pen 1 on the 24-bit server: red as the module draws it, black, the
// plotter's ink, once prepared.
constexpr unsigned long kRed = 0xff0000, kBlack = 0x000000;
const std::string kSays = " the help viewer's module does not read";

// Plots the module draws nothing of, and how many places of each it does
// not read, counted by hand.
struct Foreign {
    const char *name;
    std::string plot;
    int not_read;
};

const Foreign kForeign[] = {
    // A control byte where a command begins ends the module's pass.
    {"stopped.hpgl", std::string("\x03") + kCross, 1},
    // HP-GL/2 inside PJL and PCL: the UEL, the PJL line, ESC E, ESC %0B,
    // and after the plot ESC %0A and ESC E.
    {"wrapped.pcl",
     std::string("\x1b%-12345X@PJL ENTER LANGUAGE = PCL\n\x1b"
                 "E\x1b%0B") +
         kCross +
         "\x1b%0A\x1b"
         "E",
     6},
    // Mnemonics in lower case: in, sp, pu, pd.
    {"lower.hpgl", "in;sp1;pu3300,5362;pd29700,5362;\n", 4},
};

std::string line_for(const Foreign &f)
{
    return std::string(f.name) + ": prepared: " + std::to_string(f.not_read) +
           (f.not_read == 1 ? " instruction" : " instructions") + kSays;
}

bool on(const RunningViewer &r, const char *item)
{
    Widget w = r.find(std::string("*view_menu.") + item);
    return w && XmToggleButtonGetState(w);
}

TEST(AutomaticPreparation, APlotTheModuleDoesNotReadIsPreparedAndTheMessageLineSaysSo)
{
    for (const Foreign &f : kForeign) {
        SCOPED_TRACE(f.name);
        const std::string path = xenv::write_file(std::string("auto-") + f.name, f.plot);
        std::unique_ptr<RunningViewer> r;
        const std::string err = xenv::capture_stderr([&] {
            r = std::make_unique<RunningViewer>(std::vector<std::string>{"--size", "300x195", path});
            r->show();
        });
        ASSERT_EQ(r->v.plots.size(), 1u);
        EXPECT_TRUE(r->v.plots[0]->prepared);
        EXPECT_GT(r->capture(0).count(kBlack), 100) << "the prepared plot draws its line";
        const std::string line = "auto-" + line_for(f);
        EXPECT_EQ(r->message_line(), line);
        EXPECT_EQ(err, "hpglview: " + line + "\n");
        EXPECT_TRUE(on(*r, "prepare_automatic"));
        EXPECT_FALSE(on(*r, "prepare_always"));
        EXPECT_FALSE(on(*r, "prepare_never"));
    }
}

TEST(AutomaticPreparation, APlotInTheModulesDialectIsGivenToTheModuleAsItIs)
{
    const std::string path = xenv::write_file("auto-dialect.hpgl", kCross);
    std::unique_ptr<RunningViewer> r;
    const std::string err = xenv::capture_stderr([&] {
        r = std::make_unique<RunningViewer>(std::vector<std::string>{"--size", "300x195", path});
        r->show();
    });
    EXPECT_EQ(err, "");
    EXPECT_FALSE(r->v.plots[0]->prepared);
    EXPECT_EQ(r->v.plots[0]->author, path) << "the module reads the file itself";
    EXPECT_EQ(r->capture(0).count(kRed) > 100, true);
    EXPECT_EQ(r->message_line(), "");
}

// A file that is no plot, such as a picture the file manager hands on, is
// named so on the message line and on standard error, and nothing is
// drawn; --snapshot and --print end with status 1.
TEST(AutomaticPreparation, AFileThatIsNoPlotIsNamedSo)
{
    static constexpr char kPicture[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR PD0,0,33000,21450;";
    const std::string path = xenv::write_file("auto-picture.png", std::string(kPicture, sizeof kPicture - 1));
    const std::string says = path + " is not a plot but a PNG image";
    std::unique_ptr<RunningViewer> r;
    const std::string err = xenv::capture_stderr([&] {
        r = std::make_unique<RunningViewer>(std::vector<std::string>{"--size", "300x195", path});
        r->show();
    });
    ASSERT_EQ(r->v.plots.size(), 1u);
    EXPECT_FALSE(r->v.plots[0]->prepared);
    EXPECT_EQ(r->message_line(), says);
    EXPECT_NE(err.find("hpglview: " + says + "\n"), std::string::npos) << err;
    EXPECT_EQ(r->capture(0).count(kRed) + r->capture(0).count(kBlack), 0u) << "nothing is drawn";
    for (const char *job : {"--snapshot", "--print"}) {
        SCOPED_TRACE(job);
        const std::string out = xenv::temp_dir() + "/no-plot.png";
        std::remove(out.c_str());
        const Outcome o = hpglview({job, out, path});
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("hpglview: " + says + "\n"), std::string::npos) << o.err;
        EXPECT_FALSE(std::ifstream(out).good()) << "nothing is written";
    }
}

TEST(AutomaticPreparation, RawPrepareAndTheResourceChooseOtherwise)
{
    const std::string stopped = xenv::write_file("auto-choice-stopped.hpgl", kForeign[0].plot);
    const std::string dialect = xenv::write_file("auto-choice-dialect.hpgl", kCross);
    struct Case {
        std::vector<std::string> args;
        bool stopped_prepared, dialect_prepared;
        const char *item;  // the View menu's item that is on
    } cases[] = {
        {{"--raw"}, false, false, "prepare_never"},
        {{"--prepare"}, true, true, "prepare_always"},
        {{"-xrm", "*preparePlots: never"}, false, false, "prepare_never"},
        {{"-xrm", "*preparePlots: always"}, true, true, "prepare_always"},
        {{"-xrm", "*preparePlots: automatic"}, true, false, "prepare_automatic"},
        {{"-xrm", "*preparePlots: never", "--prepare"}, true, true, "prepare_always"},
    };
    for (const Case &c : cases) {
        std::string trace;
        for (const std::string &a : c.args)
            trace += a + " ";
        SCOPED_TRACE(trace);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--size", "300x195", stopped, dialect});
        std::unique_ptr<RunningViewer> r;
        xenv::capture_stderr([&] {
            r = std::make_unique<RunningViewer>(args);
            r->show();
        });
        ASSERT_EQ(r->v.plots.size(), 2u);
        EXPECT_EQ(r->v.plots[0]->prepared, c.stopped_prepared);
        EXPECT_EQ(r->v.plots[1]->prepared, c.dialect_prepared);
        EXPECT_EQ(r->capture(0).count(kBlack) > 100, c.stopped_prepared) << "the module alone draws none of it";
        EXPECT_TRUE(on(*r, c.item));
    }
}

TEST(AutomaticPreparation, TheViewMenuChoosesAmongTheThree)
{
    const std::string stopped = xenv::write_file("auto-menu-stopped.hpgl", kForeign[0].plot);
    const std::string dialect = xenv::write_file("auto-menu-dialect.hpgl", kCross);
    std::unique_ptr<RunningViewer> r;
    xenv::capture_stderr([&] {
        r = std::make_unique<RunningViewer>(std::vector<std::string>{"--size", "300x195", stopped, dialect});
        r->show();
    });
    struct Step {
        const char *item;
        bool stopped_prepared, dialect_prepared;
    } steps[] = {
        {"prepare_never", false, false},
        {"prepare_always", true, true},
        {"prepare_automatic", true, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.item);
        xenv::capture_stderr([&] {
            XmToggleButtonSetState(r->find(std::string("*view_menu.") + s.item), True, True);
            ASSERT_TRUE(r->wait_drawn());
        });
        for (const char *item : {"prepare_never", "prepare_always", "prepare_automatic"})
            EXPECT_EQ(on(*r, item), item == std::string(s.item)) << item << ": one of the three is on";
        EXPECT_EQ(r->v.plots[0]->prepared, s.stopped_prepared);
        EXPECT_EQ(r->v.plots[1]->prepared, s.dialect_prepared);
        EXPECT_EQ(r->capture(0).count(kBlack) > 100, s.stopped_prepared);
        EXPECT_GT(r->capture(1).count(s.dialect_prepared ? kBlack : kRed), 100);
    }
    // Turning the chosen one off leaves it on: one is always chosen.
    xenv::capture_stderr([&] {
        XmToggleButtonSetState(r->find("*view_menu.prepare_automatic"), False, True);
        r->wait_drawn();
    });
    EXPECT_TRUE(on(*r, "prepare_automatic"));
    EXPECT_EQ(r->v.options.preparation, viewer::Preparation::automatic);
}

}  // namespace
