// View > Prepare every plot and Prepare no plot, driven through the
// toolkit: the one, every plot is prepared and drawn again; the other,
// the module reads the plots as they are; the message line follows.

#include <gtest/gtest.h>

#include <Xm/ToggleB.h>
#include <Xm/Xm.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/temporaries.h"
#include "run.h"
#include "running_viewer.h"
#include "xenv.h"

namespace {

// Red on the 24-bit server: the module's pen 1, which a prepared plot's
// pen 2, the palette's red, is drawn in.
constexpr unsigned long kRed = 0xff0000;

// The control byte at its start stops the module before anything is
// drawn; the preparer skips it.
const std::string kStopped =
    std::string("\x03") + "IN;\nSP2;\nPU3300,5362;\nPD29700,5362;\nPU8250,2000;\nPD8250,19000;\n";
// Two mnemonics the module does not know, which the preparer drops.
constexpr char kUnknown[] = "IN;SP2;PA0,0;PD33000,21450;ZZ1;PA100,100;QQ;";
const std::string kHint = "; try View > Prepare every plot";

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
        r = std::make_unique<RunningViewer>(std::vector<std::string>{"--raw", "--size", "300x195", stopped, unknown});
        r->show();
    });
    Widget toggle = r->find("*view_menu.prepare_always");
    ASSERT_NE(toggle, nullptr);
    Widget never = r->find("*view_menu.prepare_never");
    ASSERT_NE(never, nullptr);
    EXPECT_FALSE(state_of(toggle)) << "off with --raw";
    EXPECT_TRUE(state_of(never));
    EXPECT_EQ(r->capture(0).count(kRed), 0);
    EXPECT_NE(err.find("toggle-unknown.hpgl: Syntax error"), std::string::npos) << err;
    EXPECT_EQ(r->message_line().find("toggle-unknown.hpgl: Syntax error"), 0u);
    EXPECT_NE(r->message_line().find(kHint), std::string::npos);

    err = xenv::capture_stderr([&] {
        XmToggleButtonSetState(toggle, True, True);
        ASSERT_TRUE(r->wait_drawn());
    });
    EXPECT_EQ(err, "") << "the prepared plots draw without a word";
    EXPECT_EQ(r->v.options.preparation, viewer::Preparation::always);
    EXPECT_FALSE(state_of(never)) << "one of the three is on";
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(r->v.plots[i]->prepared) << i;
        EXPECT_GT(r->capture(i).count(kRed), 100) << i;
    }
    EXPECT_EQ(r->message_line(), "");

    err = xenv::capture_stderr([&] {
        XmToggleButtonSetState(never, True, True);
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
    Widget toggle = r.find("*view_menu.prepare_always");
    ASSERT_NE(toggle, nullptr);
    Widget never = r.find("*view_menu.prepare_never");
    ASSERT_NE(never, nullptr);
    EXPECT_TRUE(state_of(toggle));
    EXPECT_GT(r.capture(0).count(kRed), 100);
    xenv::capture_stderr([&] {
        XmToggleButtonSetState(never, True, True);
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

// A named pipe, made afresh.
std::string fifo(const std::string &name)
{
    const std::string path = scratch_path(name);
    unlink(path.c_str());
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
    return path;
}

// A program that writes the plot into the pipe, as `cat plot > pipe` does:
// it waits for a reader, writes and ends. Returned once it waits.
pid_t start_writer(const std::string &pipe, const std::string &plot)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(pipe.c_str(), O_WRONLY);
        const bool ok = fd >= 0 && write(fd, plot.data(), plot.size()) == static_cast<ssize_t>(plot.size());
        _exit(ok ? 0 : 1);
    }
    // What the kernel says a process waits in while it opens a named pipe
    // that has no reader yet.
    EXPECT_TRUE(eventually([&] { return slurp("/proc/" + std::to_string(pid) + "/wchan") == "wait_for_partner"; }))
        << "the writer waits for a reader";
    return pid;
}

TEST(PrepareToggle, TurnedOnReadsAPipeRefusedWithoutItAndKeepsWhatItGave)
{
    const std::string pipe = fifo("toggle.fifo");
    const pid_t writer = start_writer(pipe, kStopped);
    ASSERT_GT(writer, 0);
    std::unique_ptr<RunningViewer> r;
    xenv::capture_stderr([&] {
        r = std::make_unique<RunningViewer>(std::vector<std::string>{"--raw", "--size", "300x195", pipe});
        r->show();
    });
    Widget toggle = r->find("*view_menu.prepare_always");
    ASSERT_NE(toggle, nullptr);
    Widget never = r->find("*view_menu.prepare_never");
    ASSERT_NE(never, nullptr);
    EXPECT_NE(r->message_line().find("not a regular file but a pipe"), std::string::npos) << r->message_line();

    const std::string err = xenv::capture_stderr([&] {
        XmToggleButtonSetState(toggle, True, True);
        ASSERT_TRUE(r->wait_drawn());
    });
    EXPECT_EQ(err, "");
    EXPECT_TRUE(r->v.plots[0]->prepared);
    EXPECT_GT(r->capture(0).count(kRed), 100) << "the plot the pipe gave is prepared and drawn";
    EXPECT_EQ(r->message_line(), "");
    if (!r->v.plots[0]->prepared)
        kill(writer, SIGKILL);  // it waits for a reader that never came
    int status = -1;
    wait_for_exit(writer, "the pipe's writer", &status);
    EXPECT_EQ(status, 0) << "the writer gave the whole plot";

    // What the pipe gave is kept: off and on again show the same plot.
    xenv::capture_stderr([&] {
        XmToggleButtonSetState(never, True, True);
        ASSERT_TRUE(r->wait_drawn());
        XmToggleButtonSetState(toggle, True, True);
        ASSERT_TRUE(r->wait_drawn());
    });
    EXPECT_GT(r->capture(0).count(kRed), 100) << "and on again";
    EXPECT_EQ(r->message_line(), "");
}

TEST(PrepareToggle, TurnedOnSaysSoWhenNoProgramWritesToThePipe)
{
    const std::string pipe = fifo("toggle-unwritten.fifo");
    std::unique_ptr<RunningViewer> r;
    xenv::capture_stderr([&] {
        r = std::make_unique<RunningViewer>(std::vector<std::string>{"--raw", "--size", "300x195", pipe});
        r->show();
    });
    Widget toggle = r->find("*view_menu.prepare_always");
    ASSERT_NE(toggle, nullptr);
    Widget never = r->find("*view_menu.prepare_never");
    ASSERT_NE(never, nullptr);
    const std::string err = xenv::capture_stderr([&] {
        XmToggleButtonSetState(toggle, True, True);
        ASSERT_TRUE(r->wait_drawn());
    });
    const std::string says = "cannot read plot " + pipe +
                             ": the pipe gave nothing; no program writes to it now, and what it held is gone once read";
    EXPECT_EQ(r->message_line().find(says), 0u) << r->message_line();
    EXPECT_EQ(err.find("hpglview: " + says + "\n"), 0u) << err;
    EXPECT_FALSE(r->v.plots[0]->prepared);
    EXPECT_EQ(r->capture(0).count(kRed), 0);
}

}  // namespace

namespace {

// A viewer that prepares its plot again at each of many reloads, then is
// ended by a signal: the copies it prepared, the last one too, go with it.
TEST(PrepareToggle, ASignalAfterManyReloadsLeavesNoPreparedCopy)
{
    const std::string tmp = fresh_dir("prepare-reloads");
    const std::string plot = xenv::write_file("prepare-reloads.hpgl", kUnknown);
    // The viewer runs in a process of its own, which the signal ends.
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("TMPDIR", tmp.c_str(), 1);
        files::remove_temporaries_on_signals();  // as the program does at its start
        {
            RunningViewer r({"--prepare", "--size", "200x130", plot});
            r.show();
            for (int i = 0; i < 200; ++i) {
                r.activate("*file_menu.reload");
                if (!r.wait_drawn() || !r.v.plots[0]->prepared)
                    _exit(2);
            }
            kill(getpid(), SIGTERM);
        }
        _exit(3);  // not ended by the signal
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(wait_for_end(pid, "the viewer reloading a prepared plot", &status));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
    EXPECT_EQ(names_in(tmp), std::vector<std::string>{}) << "nothing is left where the copies were prepared";
}

}  // namespace
