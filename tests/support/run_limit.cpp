/*
 * Runs and waits for child processes under a deadline, killing one that passes it. run_shell forks
 * and hands the child to wait_for_exit, which decodes the raw status got from wait_for_end; that
 * one sleeps in ends_within and then reaps the child. wait_for_name only peeks at the child, so a
 * reaping wait still has to follow it.
 */
#include "run_limit.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "scratch_files.h"

namespace {

int exit_status(int raw)
{
    // Exit code 3 gives 3; a child ended by SIGKILL (9) gives 128 + 9 = 137, as shells report it.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

// Waits until the child ends or the limit passes; true when it ended.
bool ends_within(pid_t pid, int limit_seconds)
{
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return true;  // no such child: waitpid says so
    // The descriptor becomes readable when the child ends.
    bool ended = false;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        // The time left is worked out anew on each turn, so signals that interrupt poll do not
        // stretch the limit. The clamp to 0 matters: poll takes a negative timeout as waiting
        // forever.
        const int n = poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (n > 0) {
            ended = true;
            break;
        }
        if (n == 0 || errno != EINTR)
            break;
    }
    close(fd);
    return ended;
}

}  // namespace

std::string command_line(const std::vector<std::string> &argv)
{
    std::string line;
    for (const std::string &a : argv)
        line += (line.empty() ? "" : " ") + a;
    return line;
}

bool wait_for_end(pid_t pid, const std::string &what, int *wait_status, int limit_seconds)
{
    const bool ended = ends_within(pid, limit_seconds);
    if (!ended) {
        // The group, when the child leads one; else the child alone.
        if (kill(-pid, SIGKILL) != 0)
            kill(pid, SIGKILL);
        ADD_FAILURE() << what << ": still running after " << limit_seconds << " s, stopped";
    }
    int raw = 0;
    // Reaps the child on both paths, so that a killed one does not stay behind as a zombie.
    while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    *wait_status = raw;
    return ended;
}

bool wait_for_exit(pid_t pid, const std::string &what, int *status, int limit_seconds)
{
    int raw = 0;
    const bool ended = wait_for_end(pid, what, &raw, limit_seconds);
    *status = exit_status(raw);
    return ended;
}

bool wait_for_name(const std::string &folder, const std::string &prefix, pid_t pid, int limit_seconds)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
    while (std::chrono::steady_clock::now() < limit) {
        for (const std::string &n : names_in(folder))
            if (n.compare(0, prefix.size(), prefix) == 0)
                return true;
        // WNOWAIT leaves an ended child to be reaped later. With WNOHANG the call also returns 0
        // when nothing has ended, so si_pid, zeroed beforehand, tells the two apart.
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            return false;
        sched_yield();
    }
    return false;
}

int run_shell(const std::string &line, int limit_seconds)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char *>(nullptr));
        // _exit skips the exit handlers inherited through fork; exit would run the one of
        // scratch_dir and delete the parent's scratch directory.
        _exit(127);
    }
    if (pid < 0) {
        ADD_FAILURE() << line << ": cannot start a shell";
        return -1;
    }
    // Also here, so that the group is there before a kill needs it.
    setpgid(pid, pid);
    int status = -1;
    wait_for_exit(pid, line, &status, limit_seconds);
    return status;
}
