// Runs held to a time limit: a program that never ends is killed, with
// what it started, and the case fails naming the command; a program that
// ends gives its status.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "run_limit.h"
#include "scratch_files.h"

namespace {

// Whether the process is gone: no such process, or one that has ended and
// waits only to be reaped.
bool gone(pid_t pid)
{
    if (kill(pid, 0) != 0)
        return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    for (int i = 0; i < 3 && stat >> field; ++i) {
    }
    return field == "Z" || field == "X";
}

// Waits until the process is gone: a kill takes effect in its own time.
bool goes(pid_t pid)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(kRunLimitSeconds);
    while (!gone(pid)) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The limits hung runs are given here: any will do for a child that only
// waits, for it never ends; a shell is given long enough to start its
// program and say which it is, even on a loaded machine.
constexpr int kChildLimit = 1;
constexpr int kShellLimit = 10;

TEST(RunLimit, AShellLineThatEndsGivesItsStatus)
{
    EXPECT_EQ(run_shell("true"), 0);
    EXPECT_EQ(run_shell("exit 3"), 3);
    EXPECT_EQ(run_shell("kill -TERM $$"), 128 + SIGTERM);
}

TEST(RunLimit, AHungShellLineIsKilledWithWhatItStartedAndFailsNamingIt)
{
    const std::string pid_file = scratch_path("hung-child.pid");
    // The shell waits on a program of its own: both must go.
    const std::string line = "sleep 100000 & echo $! >'" + pid_file + "'; wait";
    int status = 0;
    EXPECT_NONFATAL_FAILURE(status = run_shell(line, kShellLimit), line + ": still running after 10 s, stopped");
    EXPECT_EQ(status, 128 + SIGKILL);
    const pid_t sleeper = static_cast<pid_t>(std::stol("0" + slurp(pid_file)));
    ASSERT_GT(sleeper, 0) << "the shell started its program";
    EXPECT_TRUE(goes(sleeper)) << "the program the shell started is killed with it";
    if (!gone(sleeper))
        kill(sleeper, SIGKILL);
}

TEST(RunLimit, AHungChildIsKilledAndFailsNamingIt)
{
    const pid_t pid = fork();
    if (pid == 0) {
        for (;;)
            pause();
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    bool ended = true;
    EXPECT_NONFATAL_FAILURE(ended = wait_for_exit(pid, "the paused child", &status, kChildLimit),
                            "the paused child: still running after 1 s, stopped");
    EXPECT_FALSE(ended);
    EXPECT_EQ(status, 128 + SIGKILL);
    EXPECT_TRUE(gone(pid));
}

TEST(RunLimit, AChildThatEndsGivesItsExitStatusOrItsSignal)
{
    struct Case {
        int code;  // exit status, or 0 to be killed by the signal
        int signal;
        int expected;
    } cases[] = {{0, 0, 0}, {2, 0, 2}, {0, SIGABRT, 128 + SIGABRT}};
    for (const Case &c : cases) {
        const pid_t pid = fork();
        if (pid == 0) {
            if (c.signal) {
                signal(c.signal, SIG_DFL);
                raise(c.signal);
            }
            _exit(c.code);
        }
        int status = -1;
        EXPECT_TRUE(wait_for_exit(pid, "child", &status));
        EXPECT_EQ(status, c.expected) << c.code << " " << c.signal;
    }
}

// A child that makes a file of the name, or ends, or only waits.
TEST(RunLimit, WaitingForANameEndsWhenItComesTheChildEndsOrTheLimitPasses)
{
    enum Does { kMakes, kEnds, kWaits };
    struct Case {
        const char *name;
        Does does;
        bool found;
    } cases[] = {{"makes", kMakes, true}, {"ends", kEnds, false}, {"waits", kWaits, false}};
    for (const Case &c : cases) {
        const std::string folder = fresh_dir(std::string("names-") + c.name);
        const pid_t pid = fork();
        if (pid == 0) {
            if (c.does == kMakes)
                put_file(folder + "/made-by-child", "");
            if (c.does == kEnds)
                _exit(0);
            for (;;)
                pause();
        }
        // Only the child that waits is to run into the limit.
        const int limit = c.does == kWaits ? kChildLimit : kRunLimitSeconds;
        EXPECT_EQ(wait_for_name(folder, "made-", pid, limit), c.found) << c.name;
        kill(pid, SIGKILL);
        int status = 0;
        wait_for_exit(pid, c.name, &status);
    }
}

}  // namespace
