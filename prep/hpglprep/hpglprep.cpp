// hpglprep: prepares a plot for the hpgl module.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/output_target.h"
#include "files/plain_file.h"
#include "files/spool.h"
#include "files/standard_descriptors.h"
#include "files/temporaries.h"
#include "files/whole_file.h"
#include "hpglprep_options.h"
#include "prep/prepare.h"

#ifndef HPGLPREP_VERSION
#define HPGLPREP_VERSION "unknown"
#endif

namespace {

int fail(int status, const std::string &message)
{
    std::fprintf(stderr, "hpglprep: %s\n", message.c_str());
    return status;
}

// Copies what the descriptor gives into the spool, which it makes.
bool spool_from(int fd, const std::string &name, files::TempFile &spool, std::string &error)
{
    if (!spool.create("hpglprep", error))
        return false;
    const int to = ::open(spool.path().c_str(), O_WRONLY | O_CLOEXEC);
    if (to < 0) {
        error = "cannot keep " + name + " in " + spool.path() + ": " + std::strerror(errno);
        return false;
    }
    std::string why;
    bool read_failed = false;
    bool ok = files::spool_copy(fd, to, why, read_failed);
    if (::close(to) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok)
        error = read_failed ? "cannot read " + name + ": " + why
                            : "cannot keep " + name + " in " + spool.path() + ": " + why;
    return ok;
}

// A plain file is read in place. Standard input and a pipe are first
// copied into a spool, since the plot is read twice; anything else (a
// folder, a device) is no plot.
bool readable_copy(const std::string &input, files::TempFile &spool, std::string &path, std::string &error)
{
    if (input == "-") {
        if (files::standard_descriptor_was_closed(0)) {
            error = "cannot read the standard input: it is closed";
            return false;
        }
        const bool ok = spool_from(0, "the standard input", spool, error);
        path = spool.path();
        return ok;
    }
    struct stat st;
    if (::stat(input.c_str(), &st) != 0) {
        error = "cannot read " + input + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISREG(st.st_mode)) {
        path = input;
        return true;
    }
    if (!files::is_pipe(st.st_mode)) {
        error = "cannot read " + input + ": " + files::not_plain(st.st_mode);
        return false;
    }
    // A named pipe is opened as any reader opens it: the open waits for a
    // writer.
    const int fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + input + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = spool_from(fd, input, spool, error);
    ::close(fd);
    path = spool.path();
    return ok;
}

// The same file by device and inode, whatever the names and links.
bool same_file(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool same_file(const struct stat &a, const std::string &path)
{
    struct stat b;
    return ::stat(path.c_str(), &b) == 0 && same_file(a, b);
}

// Why an output would overwrite the input (or the other output), or "".
// Standard output is compared by the file it is open on, whether -o
// names it or not, so `hpglprep p.hpgl >>p.hpgl` is refused.
std::string output_over_input(const hpglprep::Args &args)
{
    struct stat in;
    const bool have_input = args.input == "-" ? ::fstat(0, &in) == 0 && S_ISREG(in.st_mode)
                                              : ::stat(args.input.c_str(), &in) == 0 && S_ISREG(in.st_mode);
    const std::string input = args.input == "-" ? "the standard input" : args.input;
    const bool plot_to_stdout = args.output.empty() || files::is_standard_output(args.output);
    struct stat std_out;
    if (have_input && args.output.empty() && ::fstat(1, &std_out) == 0 && same_file(in, std_out))
        return "the standard output is the plot read, " + input + "; name another output";
    for (const auto &[option, path] : {std::pair{"-o", args.output}, std::pair{"--colors", args.options.colors_path}}) {
        if (path.empty())
            continue;
        if (have_input && same_file(in, path))
            return std::string(option) + " " + path + " is the plot read, " + input + "; name another output";
    }
    const std::string &colors = args.options.colors_path;
    if (colors.empty())
        return "";
    // A device both go to, such as /dev/null, takes them both.
    struct stat c;
    const bool colors_to_stdout =
        files::output_target(colors, "hpglprep").descriptor == 1 ||
        (::stat(colors.c_str(), &c) == 0 && S_ISREG(c.st_mode) && files::is_standard_output(colors));
    if (plot_to_stdout && colors_to_stdout)
        return "--colors " + colors + " is the standard output, where the plot goes; name another file";
    // Also when neither is there yet: the one written last would replace
    // the other.
    if (!args.output.empty() && files::same_output(args.output, colors))
        return "--colors " + colors + " is the output -o " + args.output + "; name another file";
    return "";
}

}  // namespace

int main(int argc, char **argv)
{
    files::fill_closed_standard_descriptors();
    files::remove_temporaries_on_signals();
    hpglprep::Args args;
    std::string error;
    if (!hpglprep::parse_args(argc, argv, args, error))
        return fail(2, error + " (see hpglprep --help)");
    if (args.help) {
        std::fputs(hpglprep::usage(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (args.version) {
        std::printf("hpglprep %s\n", HPGLPREP_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    // -o - is standard output, as an input of - is standard input.
    if (args.output == "-")
        args.output.clear();
    if (const std::string why = output_over_input(args); !why.empty())
        return fail(2, why);

    files::TempFile spool;
    std::string input;
    if (!readable_copy(args.input, spool, input, error))
        return fail(1, error);
    const std::string name = args.input == "-" ? "standard input" : args.input;

    files::WholeFile file;
    std::FILE *out = stdout;
    if (args.output.empty() && files::standard_descriptor_was_closed(1))
        return fail(1, "cannot write the standard output: it is closed");
    if (!args.output.empty()) {
        args.options.output_name = args.output;
        if (!file.open(args.output, error))
            return fail(1, error);
        out = file.stream();
    }
    prep::Report report;
    if (!prep::prepare(input, out, args.options, report, error)) {
        if (input != args.input && error.compare(0, input.size(), input) == 0)
            error = name + error.substr(input.size());
        return fail(1, error);
    }
    if (!args.output.empty() && !file.commit(error))
        return fail(1, error);
    if (args.full_report)
        std::fputs(report.full().c_str(), stderr);
    else
        std::fprintf(stderr, "hpglprep: %s: %s\n", name.c_str(), report.summary().c_str());
    return 0;
}
