// The system's print command.

#include "hpglview_lp.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace viewer {

namespace {

// Runs lpstat and lp as child processes and turns what they print into destinations, a result or a
// job's name. Both go through run(), which collects standard output and error together and waits
// for the end; the callers then judge by the exit status. send_to_printer passes on lp's trimmed
// reply, the form of text from which sent_as takes the job number.
struct Run {
    bool started = false;
    int status = -1;     // the exit status, or -1 when the command did not end by itself
    std::string output;  // its standard output and standard error
};

// Runs the command found on PATH, with standard input from /dev/null, and
// waits for it.
Run run(const std::vector<std::string> &argv)
{
    Run r;
    int out[2];
    // Close-on-exec keeps the pipe's own descriptors out of the command; the copies dup2 makes
    // lack that flag and survive.
    if (pipe2(out, O_CLOEXEC) != 0)
        return r;
    std::vector<char *> args;
    // The pointers borrow the strings of argv, and execvp needs the null that ends them.
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        return r;
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0)
            dup2(null, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        execvp(args[0], args.data());
        // _exit skips the exit handlers and stdio buffers inherited from the viewer. Status 127 is
        // what send_to_printer takes as a missing command.
        _exit(127);
    }
    // While the parent holds a write end, read would never report the end of the output.
    close(out[1]);
    r.started = true;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n > 0) {
            // What a print command says is a few lines; more is not kept.
            if (r.output.size() < 65536)
                r.output.append(buffer, static_cast<std::size_t>(n));
            // Reading goes on past the limit, or the command could block on a full pipe and never
            // end.
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string trimmed(const std::string &text)
{
    const std::size_t a = text.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    return text.substr(a, text.find_last_not_of(" \t\r\n") - a + 1);
}

}  // namespace

std::vector<std::string> print_destinations()
{
    std::vector<std::string> found;
    const Run r = run({"lpstat", "-e"});
    if (r.status != 0)
        return found;
    for (std::size_t start = 0; start < r.output.size();) {
        std::size_t end = r.output.find('\n', start);
        if (end == std::string::npos)
            end = r.output.size();
        // Standard error is in the output too, so a line with a blank inside is taken as a
        // message, not a name.
        if (const std::string name = trimmed(r.output.substr(start, end - start));
            !name.empty() && name.find_first_of(" \t") == std::string::npos)
            found.push_back(name);
        start = end + 1;
    }
    return found;
}

std::string sent_as(const std::string &destination, const std::string &said)
{
    // CUPS: "request id is DESTINATION-N (1 file(s))".
    const std::string lead = "request id is ";
    if (said.compare(0, lead.size(), lead) == 0) {
        const std::size_t end = said.find(' ', lead.size());
        const std::string id =
            said.substr(lead.size(), end == std::string::npos ? std::string::npos : end - lead.size());
        // The last dash counts, since a destination may contain dashes: "lab-2-7" gives "lab-2 as
        // job 7".
        const std::size_t dash = id.rfind('-');
        if (dash != std::string::npos && dash + 1 < id.size() &&
            id.find_first_not_of("0123456789", dash + 1) == std::string::npos)
            return id.substr(0, dash) + " as job " + id.substr(dash + 1);
    }
    return destination + (said.empty() ? "" : " (" + said + ")");
}

bool send_to_printer(const std::string &destination, const std::string &file, std::string *said, std::string *error)
{
    const Run r = run({"lp", "-d", destination, file});
    const std::string output = trimmed(r.output);
    if (r.status == 0) {
        *said = output;
        return true;
    }
    // Otherwise only the first line of lp's output goes into the error.
    if (r.status == 127)
        *error = "cannot send the print to " + destination + ": the print command lp is not there";
    else
        *error = "cannot send the print to " + destination + ": " +
                 (output.empty() ? "lp failed" : output.substr(0, output.find('\n')));
    return false;
}

}  // namespace viewer
