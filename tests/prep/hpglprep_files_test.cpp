// hpglprep and the paths it is given: inputs that are no plain file,
// outputs that are the input, names for open descriptors, read-only and
// long names, closed standard streams, and the temporary files a signal
// must not leave behind.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_limit.h"
#include "scratch_files.h"

namespace {

std::string dir()
{
    return scratch_dir();
}

struct Result {
    int status = -1;
    std::string out, err;
};

// Runs a shell line in which $P is the program; its standard error is
// kept, and its standard output unless the line redirects it.
Result shell(const std::string &line)
{
    static int n = 0;
    const std::string out = dir() + "/files-out" + std::to_string(++n), err = dir() + "/files-err" + std::to_string(n);
    const std::string whole = "P='" + std::string(HPGLPREP) + "'; { " + line + " ; } >'" + out + "' 2>'" + err + "'";
    Result r;
    r.status = run_shell(whole);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

int lines(const std::string &s)
{
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

std::string q(const std::string &path)
{
    return "'" + path + "'";
}

const std::string kPlot = "IN;SP1;PU0,0;PD1000,0,1000,500;";

// What the program writes for kPlot.
std::string prepared()
{
    static const std::string text = shell("\"$P\" " + q(write_file("reference.hpgl", kPlot))).out;
    return text;
}

TEST(HpglprepInput, NoPlainFileIsNamedAsSuch)
{
    const std::string folder = fresh_dir("a-folder");
    const std::string sock = folder + "/socket";
    const int listening = bound_socket(sock);
    ASSERT_GE(listening, 0) << std::strerror(errno);
    struct Row {
        std::string path, says;
    } rows[] = {{folder, "cannot read " + folder + ": Is a directory\n"},
                {"/dev/null", "cannot read /dev/null: not a regular file but a device\n"},
                {sock, "cannot read " + sock + ": not a regular file but a socket\n"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        const Result r = shell("\"$P\" " + q(row.path));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "hpglprep: " + row.says);
        EXPECT_EQ(r.out, "");
    }
    close(listening);
}

// A plot cut by another program while hpglprep reads it is an error, not a
// page of what was left. The cut comes once the output has begun: the
// program's standard output is a pipe read only after the cut, and its
// output (about 1 MB) is far more than the pipe holds, so it is still
// writing then.
TEST(HpglprepInput, PlotCutWhileItIsReadIsAFailure)
{
    std::string plot = "IN;SP1;PU0,0;";
    for (int i = 0; i < 100000; ++i)
        plot += "PD" + std::to_string(i % 1000) + "," + std::to_string(i * 7 % 1000) + ";";
    const std::string path = write_file("cut.hpgl", plot);
    const Result r =
        shell("{ \"$P\" " + q(path) + "; echo \"status $?\" >&2; } | { head -c1 >/dev/null; truncate -s 24 " + q(path) +
              "; cat >/dev/null; }");
    EXPECT_EQ(r.err, "hpglprep: " + path + " changed while it was read; prepare it again once it is whole\nstatus 1\n");
    // Left alone, the same plot is prepared.
    const std::string out = dir() + "/cut-out.hpgl";
    put_file(path, plot);
    const Result left_alone = shell("\"$P\" -o " + q(out) + " " + q(path));
    EXPECT_EQ(left_alone.status, 0) << left_alone.err;
}

// The output -o or --colors names the plot read, by any name: refused as
// bad usage, and the plot stays as it was.
TEST(HpglprepOutput, OntoTheInputIsRefused)
{
    const std::string plot = write_file("own.hpgl", kPlot), link = dir() + "/own-link.hpgl";
    ASSERT_EQ(symlink(plot.c_str(), link.c_str()), 0);
    const std::string out = dir() + "/own-out.hpgl";
    for (const std::string &args : {"-o " + q(plot) + " " + q(plot), "-o " + q(link) + " " + q(plot),
                                    "--colors " + q(plot) + " -o " + q(out) + " " + q(plot),
                                    "--colors " + q(link) + " " + q(plot), "-o " + q(plot) + " - <" + q(plot)}) {
        SCOPED_TRACE(args);
        write_file("own.hpgl", kPlot);
        const Result r = shell("\"$P\" " + args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find("name another output"), std::string::npos) << r.err;
        EXPECT_EQ(slurp(plot), kPlot);
        EXPECT_FALSE(name_exists(out));
    }
}

// Standard output is compared by the file it is open on, named or not,
// and two outputs by their names as well when they are not there yet: in
// each case nothing is written, and what was there stays.
TEST(HpglprepOutput, OntoTheInputOrTheOtherOutputByAnyRouteIsRefused)
{
    const std::string folder = fresh_dir("routes");
    struct Row {
        std::string line, says;
    } rows[] = {
        {"\"$P\" p.hpgl >>p.hpgl", "the standard output is the plot read, p.hpgl; name another output"},
        {"\"$P\" - <p.hpgl >>p.hpgl", "the standard output is the plot read, the standard input; name another output"},
        {"\"$P\" -o - p.hpgl >>p.hpgl", "the standard output is the plot read, p.hpgl; name another output"},
        {"\"$P\" --colors /dev/stdout p.hpgl >>both",
         "--colors /dev/stdout is the standard output, where the plot goes; name another file"},
        {"\"$P\" --colors both p.hpgl >>both",
         "--colors both is the standard output, where the plot goes; name another file"},
        {"\"$P\" --colors x.hpgl -o x.hpgl p.hpgl", "--colors x.hpgl is the output -o x.hpgl; name another file"},
        {"\"$P\" --colors ./x.hpgl -o x.hpgl p.hpgl", "--colors ./x.hpgl is the output -o x.hpgl; name another file"},
        {"\"$P\" --colors x.hpgl -o " + folder + "/x.hpgl p.hpgl",
         "--colors x.hpgl is the output -o " + folder + "/x.hpgl; name another file"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        std::ofstream(folder + "/p.hpgl") << kPlot;
        std::ofstream(folder + "/both") << "kept\n";
        const Result r = shell("cd " + q(folder) + " && " + row.line);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "hpglprep: " + row.says + "\n");
        EXPECT_EQ(slurp(folder + "/p.hpgl"), kPlot);
        EXPECT_EQ(slurp(folder + "/both"), "kept\n");
        EXPECT_EQ(names_in(folder), (std::vector<std::string>{"both", "p.hpgl"}));
    }
    // A device both outputs go to takes them both.
    const Result r = shell("\"$P\" --colors /dev/null " + q(write_file("device.hpgl", kPlot)) + " >/dev/null");
    EXPECT_EQ(r.status, 0) << r.err;
}

// -o - is standard output, as an input of - is standard input: no file
// named "-" is made.
TEST(HpglprepOutput, DashIsStandardOutput)
{
    const std::string folder = fresh_dir("dash");
    ASSERT_FALSE(prepared().empty());
    const Result r = shell("cd " + q(folder) + " && \"$P\" -o - " + q(write_file("dash.hpgl", kPlot)));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, prepared());
    EXPECT_EQ(names_in(folder), std::vector<std::string>{});
}

// /dev/stdout and /dev/fd/N are the descriptors the shell set up: an
// output appended with >> keeps what the file held.
TEST(HpglprepOutput, DescriptorNamesAreWrittenInPlace)
{
    const std::string plot = write_file("fd.hpgl", kPlot);
    ASSERT_FALSE(prepared().empty());
    const std::string log = write_file("fd.log", "earlier line\n");
    Result r = shell("\"$P\" -o /dev/stdout " + q(plot) + " >>" + q(log));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(log), "earlier line\n" + prepared());

    const std::string log3 = write_file("fd3.log", "earlier line\n");
    r = shell("\"$P\" -o /dev/fd/3 " + q(plot) + " 3>>" + q(log3));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(log3), "earlier line\n" + prepared());

    r = shell("\"$P\" -o /dev/fd/7 " + q(plot) + " 7>&-");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hpglprep: cannot write /dev/fd/7: Bad file descriptor\n");
}

// Whether the shell line run as an ordinary user (nobody, when the tests
// run as root, whom no permission stops) can write to the file.
std::string as_user(const std::string &line)
{
    return geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups sh -c " + q(line) : line;
}

// hpglprep where that user can run it: the build tree may lie in a folder
// only its owner enters (a clone in a mktemp -d folder), so as root the
// program is run from a copy in a folder open to all.
std::string program_for_user()
{
    if (geteuid() != 0)
        return HPGLPREP;
    const std::string folder = fresh_dir("program");
    chmod(folder.c_str(), 0755);
    const std::string copy = folder + "/hpglprep";
    std::filesystem::copy_file(HPGLPREP, copy, std::filesystem::copy_options::overwrite_existing);
    chmod(copy.c_str(), 0755);
    return copy;
}

TEST(HpglprepOutput, ReadOnlyFileIsRefusedWithTheSystemsReason)
{
    const std::string folder = fresh_dir("read-only");
    chmod(folder.c_str(), 0777);
    chmod(dir().c_str(), 0755);
    const std::string plot = folder + "/plot.hpgl", out = folder + "/kept.hpgl";
    std::ofstream(plot) << kPlot;
    std::ofstream(out) << "kept\n";
    chmod(plot.c_str(), 0644);
    chmod(out.c_str(), 0444);
    // What the shell's own redirection does with it.
    const Result shell_says = shell(as_user(": >" + out));
    ASSERT_NE(shell_says.status, 0) << "the file is writable for this user";
    ASSERT_NE(shell_says.err.find("Permission denied"), std::string::npos) << shell_says.err;
    const Result r = shell(as_user("\"" + program_for_user() + "\" -o " + out + " " + plot));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hpglprep: cannot write " + out + ": Permission denied\n");
    EXPECT_EQ(slurp(out), "kept\n");
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"kept.hpgl", "plot.hpgl"}));
    // The same for the user running the tests, root too, whom the shell's
    // > lets write it.
    const Result own = shell("\"$P\" -o " + out + " " + plot);
    EXPECT_EQ(own.status, 1);
    EXPECT_EQ(own.err, "hpglprep: cannot write " + out + ": Permission denied\n");
    EXPECT_EQ(slurp(out), "kept\n");
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"kept.hpgl", "plot.hpgl"}));
}

// The temporary file beside the output has a short name of its own, so
// any name the folder takes can be written.
TEST(HpglprepOutput, LongestNameIsWritten)
{
    const std::string folder = fresh_dir("long");
    const std::string name = std::string(250, 'n') + ".hpg";
    ASSERT_EQ(name.size(), 254u);
    const Result r = shell("\"$P\" -o " + q(folder + "/" + name) + " " + q(write_file("long.hpgl", kPlot)));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(folder + "/" + name), prepared());
    EXPECT_EQ(names_in(folder), std::vector<std::string>{name});
}

// A named pipe that no program reads is refused at once, not waited on;
// one that is read is written.
TEST(HpglprepOutput, PipeThatNoProgramReadsIsRefused)
{
    const std::string fifo = dir() + "/unread-pipe";
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string plot = write_file("unread.hpgl", kPlot);
    for (const char *option : {"-o", "--colors"}) {
        SCOPED_TRACE(option);
        const Result r = shell("\"$P\" " + std::string(option) + " " + q(fifo) + " " + q(plot) + " >/dev/null");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "hpglprep: cannot write " + fifo + ": it is a pipe that no program reads\n");
    }
    ASSERT_FALSE(prepared().empty());
    const Result r = shell("cat " + q(fifo) + " & \"$P\" -o " + q(fifo) + " " + q(plot) + " 2>/dev/null; wait");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, prepared());
}

TEST(HpglprepOutput, WriteErrorNamesTheFile)
{
    const std::string plot = write_file("full.hpgl", kPlot);
    Result r = shell("\"$P\" -o /dev/full " + q(plot));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hpglprep: cannot write /dev/full: No space left on device\n");
    r = shell("\"$P\" " + q(plot) + " >/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hpglprep: cannot write the standard output: No space left on device\n");
    // So are the texts of --help and --version.
    for (const char *option : {"--help", "--version"}) {
        r = shell("\"$P\" " + std::string(option) + " >/dev/full");
        EXPECT_EQ(r.status, 1) << option;
    }
}

// A standard stream the program is started without is not taken by a
// file it opens: closed input is unreadable, closed output unwritable.
TEST(HpglprepStreams, ClosedStandardStreamsAreNamed)
{
    const std::string plot = write_file("closed.hpgl", kPlot);
    Result r = shell("\"$P\" - <&-");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hpglprep: cannot read the standard input: it is closed\n");
    r = shell("\"$P\" " + q(plot) + " >&-");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hpglprep: cannot write the standard output: it is closed\n");
    // With -o the closed standard output is not needed.
    const std::string out = dir() + "/closed-out.hpgl";
    r = shell("\"$P\" -o " + q(out) + " " + q(plot) + " >&- <&-");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(out), prepared());
}

// Signals that end a program by default, as a shell starts it.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU};

// Opens the named pipe at both ends and fills it: a program that opens it
// then writes into it without end, until the signal comes.
int held_full(const std::string &fifo)
{
    const int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    static const char block[4096] = {};
    while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {
    }
    return fd;
}

// A running hpglprep, its standard input the given descriptor (or
// /dev/null), its standard error into a file.
struct Running {
    pid_t pid = -1;
    std::string err;
    std::string what;  // the command, for messages

    Running(const std::vector<std::string> &args, const std::string &tmpdir, int input = -1)
    {
        static int n = 0;
        what = "hpglprep " + command_line(args);
        err = dir() + "/running-err" + std::to_string(++n);
        pid = fork();
        if (pid == 0) {
            const int in = input >= 0 ? input : open("/dev/null", O_RDONLY);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(in, 0);
            dup2(e, 2);
            // Signals as a shell starts a program in the foreground.
            for (const int s : kEndingSignals)
                signal(s, SIG_DFL);
            // SIGQUIT and SIGXCPU dump core by default: no core file here.
            const struct rlimit no_core {};
            setrlimit(RLIMIT_CORE, &no_core);
            setenv("TMPDIR", tmpdir.c_str(), 1);
            std::vector<char *> argv{const_cast<char *>(HPGLPREP)};
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }

    // Waits for the end, within the run limit; the signal that ended it,
    // or 0.
    int signal_that_ended()
    {
        int status = 0;
        wait_for_end(pid, what, &status);
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
};

class HpglprepSignal : public ::testing::TestWithParam<int> {};

// Stopped while it keeps standard input in its spool: the signal removes
// the spool, and ends the program as it does by default.
TEST_P(HpglprepSignal, RemovesTheSpoolOfStandardInput)
{
    const int sig = GetParam();
    const std::string tmp = fresh_dir("spool-signal-" + std::to_string(sig));
    const std::string fifo = tmp + "-input";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    const int writer = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(fcntl(reader, F_SETFL, 0), 0);  // the program reads as from any pipe
    const std::string out = tmp + "-out.hpgl";
    Running p({"-o", out, "-"}, tmp, reader);
    close(reader);
    ASSERT_EQ(::write(writer, kPlot.data(), kPlot.size()), static_cast<ssize_t>(kPlot.size()));
    ASSERT_TRUE(wait_for_name(tmp, "hpglprep.", p.pid)) << slurp(p.err);
    kill(p.pid, sig);
    EXPECT_EQ(p.signal_that_ended(), sig) << slurp(p.err);
    close(writer);
    EXPECT_EQ(names_in(tmp), std::vector<std::string>{});
    EXPECT_FALSE(name_exists(out));
}

// Stopped while the output is written aside (the colour file, a pipe that
// takes no more, comes last): the signal removes the output's temporary
// file and leaves no output.
TEST_P(HpglprepSignal, RemovesTheOutputWrittenAside)
{
    const int sig = GetParam();
    const std::string folder = fresh_dir("output-signal-" + std::to_string(sig));
    const std::string colours = folder + "-colours";
    ASSERT_EQ(mkfifo(colours.c_str(), 0600), 0);
    const int held = held_full(colours);
    ASSERT_GE(held, 0);
    const std::string out = folder + "/out.hpgl";
    Running p({"-o", out, "--colors", colours, write_file("signal.hpgl", kPlot)}, folder);
    // Whatever its name, the temporary file is the first in the folder.
    ASSERT_TRUE(wait_for_name(folder, "", p.pid)) << slurp(p.err);
    kill(p.pid, sig);
    EXPECT_EQ(p.signal_that_ended(), sig) << slurp(p.err);
    close(held);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Each, HpglprepSignal, ::testing::ValuesIn(kEndingSignals),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace

namespace {

// A shell line run in a mount namespace of its own, where `folder` is a
// fresh file system of 4 MiB (tmpfs); false when this system lets no
// ordinary user make one.
bool on_small_file_system(const std::string &folder, const std::string &line, Result &r)
{
    if (std::system("unshare --user --map-root-user --mount true >/dev/null 2>&1") != 0)
        return false;
    mkdir(folder.c_str(), 0700);
    const std::string script = write_file("small-fs.sh", "P=" + q(HPGLPREP) + "\nmount -t tmpfs -o size=4m none " +
                                                             q(folder) + " || exit 99\n" + line + "\n");
    r = shell("unshare --user --map-root-user --mount sh " + q(script));
    return true;
}

// `yes | hpglprep -` stops before the spool fills its file system, and
// says so; a smaller input on the same file system is spooled and written.
TEST(HpglprepSpool, StopsBeforeTheFileSystemIsFull)
{
    const std::string tmp = dir() + "/small-fs";
    Result r;
    if (!on_small_file_system(tmp,
                              "yes 'PD1,1,' | TMPDIR=" + q(tmp) + " \"$P\" - >/dev/null; echo \"status $?\"; ls -A " +
                                  q(tmp) + "; yes 'PD1,1,' | head -c 2000000 | TMPDIR=" + q(tmp) +
                                  " \"$P\" - | wc -c; yes 'PD1,1,' | head -c 3900000 | TMPDIR=" + q(tmp) +
                                  " \"$P\" - >/dev/null 2>&1; echo \"bounded $?\"",
                              r))
        GTEST_SKIP() << "no file system of its own can be made here (unshare)";
    ASSERT_NE(r.status, 99) << r.err;
    const std::string says = "hpglprep: cannot keep the standard input in " + tmp + "/hpglprep.";
    EXPECT_EQ(r.err.rfind(says, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(": it would leave the file system nearly full (a spool keeps 409.6 KiB free)\n"),
              std::string::npos)
        << r.err;
    // The status, no spool left, then the size of the smaller input's output;
    // an input of 3.9 MB, which the 4 MiB would hold, is refused all the same,
    // as it would leave less than the reserve.
    const std::size_t nl = r.out.find('\n');
    ASSERT_NE(nl, std::string::npos) << r.out;
    EXPECT_EQ(lines(r.out), 3) << r.out;
    EXPECT_EQ(r.out.substr(0, nl), "status 1");
    EXPECT_GT(std::atol(r.out.c_str() + nl + 1), 0) << "the smaller input was not written: " << r.out << r.err;
    EXPECT_NE(r.out.find("\nbounded 1\n"), std::string::npos) << r.out;
}

}  // namespace
