// Waiting for the programs a test runs, within a limit: a run that goes on
// beyond it is killed and fails the running test, naming the command, in
// place of holding the suite until its overall timeout.
#ifndef HPGL_TESTS_RUN_LIMIT_H
#define HPGL_TESTS_RUN_LIMIT_H

#include <sys/types.h>

#include <string>
#include <vector>

// How long one run of a program may go on before it counts as hung. It
// is far beyond what any run here needs, even under the sanitizers on a
// loaded machine: it only keeps a program that never ends (one that opens
// its window where it should have exited, or waits for input that never
// comes) from holding the suite, and names the run that hung.
constexpr int kRunLimitSeconds = 30;

// The argument vector as one line, for messages.
std::string command_line(const std::vector<std::string> &argv);

// Waits for the child `pid` to end and gives its wait status as waitpid
// does. A child still running after the limit is killed (with its process
// group, when it leads one), the running test fails naming `what`, and
// false is returned.
bool wait_for_end(pid_t pid, const std::string &what, int *wait_status, int limit_seconds = kRunLimitSeconds);
// The same, giving the exit status, or 128 + the signal that ended it.
bool wait_for_exit(pid_t pid, const std::string &what, int *status, int limit_seconds = kRunLimitSeconds);

// Waits until the folder holds a name that starts with prefix, while the
// child `pid` runs (not reaping it); false when the child ended first or
// the limit passed.
bool wait_for_name(const std::string &folder, const std::string &prefix, pid_t pid,
                   int limit_seconds = kRunLimitSeconds);

// Runs a shell command line, as system() does but within the limit: the
// shell and whatever it starts are one process group, killed together
// when the limit passes. Gives the exit status, or 128 + the signal that
// ended the shell.
int run_shell(const std::string &line, int limit_seconds = kRunLimitSeconds);

#endif
