// hpglview and the paths it is given: plots and help files that are no
// plain file, pipes with --prepare, closed standard streams, outputs named
// by descriptor, read-only and long output names, and the temporary files
// a signal must not leave behind.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run.h"
#include "xenv.h"

namespace {

const char kCross[] = "IN;\nSP1;\nPU3300,5362;\nPD29700,5362;\nSP3;\nPU8250,2000;\nPD8250,19000;\n";

std::string q(const std::string &path)
{
    return "'" + path + "'";
}

// Runs a shell line in which $V is hpglview, within the run limit, so
// that a program that waits for ever fails the case; standard input is
// /dev/null and standard output kept unless the line redirects them.
Outcome shell(const std::string &line)
{
    static int n = 0;
    const std::string out = xenv::temp_dir() + "/files-out" + std::to_string(++n);
    const std::string err = xenv::temp_dir() + "/files-err" + std::to_string(n);
    const std::string script = xenv::write_file(
        "files-line" + std::to_string(n), "export V='" + std::string(HPGLVIEW_PATH) + "' HOME=" + q(xenv::temp_dir()) +
                                              "\n{ " + line + "\n} </dev/null >" + q(out) + " 2>" + q(err) + "\n");
    Outcome r;
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/bash", "bash", script.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    wait_for_exit(pid, line, &r.status);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

bool inked_pdf(const std::string &pdf)
{
    const Image page = rasterise_pdf(pdf, 1, 48);
    return !page.pixels.empty() && !any_ink_box(page).empty();
}

// A named pipe that this process holds open at both ends, so that opening
// it never waits and reading it never ends.
struct HeldPipe {
    std::string path;
    int fd = -1;
    explicit HeldPipe(const std::string &name) : path(xenv::temp_dir() + "/" + name)
    {
        unlink(path.c_str());
        if (mkfifo(path.c_str(), 0600) == 0)
            fd = open(path.c_str(), O_RDWR | O_NONBLOCK);
    }
    ~HeldPipe()
    {
        if (fd >= 0)
            close(fd);
    }
};

// A plot that is a pipe, a device or a folder can't be opened: it is
// named as such, and a print or a snapshot ends with status 1, writing
// nothing.
TEST(PlotPaths, NoPlainFileIsNamedAndNothingIsWritten)
{
    HeldPipe pipe("held.hpgl");
    ASSERT_GE(pipe.fd, 0);
    const std::string folder = fresh_dir("folder.hpgl");
    struct Row {
        std::string path, says;
    } rows[] = {{pipe.path, "not a regular file but a pipe"},
                {"/dev/zero", "not a regular file but a device"},
                {folder, "Is a directory"}};
    for (const Row &row : rows)
        for (const std::string job : {"--print", "--snapshot"}) {
            SCOPED_TRACE(row.path + " " + job);
            const std::string out = xenv::temp_dir() + "/nothing" + (job == "--print" ? ".pdf" : ".png");
            const Outcome r = shell("\"$V\" --raw " + job + " " + q(out) + " " + q(row.path));
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err.rfind("hpglview: cannot open plot " + row.path + ": " + row.says, 0), 0u) << r.err;
            EXPECT_EQ(count_lines(r.err), 1) << r.err;
            EXPECT_FALSE(exists(out));
        }
}

// With --prepare a pipe is read once, as standard input is, and drawn.
TEST(PlotPaths, PrepareReadsAPipe)
{
    const std::string plot = xenv::write_file("piped.hpgl", kCross);
    const std::string named = xenv::temp_dir() + "/named.fifo";
    unlink(named.c_str());
    ASSERT_EQ(mkfifo(named.c_str(), 0600), 0);
    struct Row {
        const char *what;
        std::string line;
    } rows[] = {
        {"shell's pipe", "\"$V\" --prepare --print @pdf <(cat " + q(plot) + ")"},
        {"named pipe", "cat " + q(plot) + " >" + q(named) + " & \"$V\" --prepare --print @pdf " + q(named)},
        {"shell's pipe by --file", "\"$V\" --prepare --print @pdf --file <(cat " + q(plot) + ")"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const std::string pdf = xenv::temp_dir() + "/piped.pdf";
        unlink(pdf.c_str());
        std::string line = row.line;
        line.replace(line.find("@pdf"), 4, q(pdf));
        const Outcome r = shell(line);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(inked_pdf(pdf));
    }
    const Outcome r = shell("\"$V\" --prepare --print " + q(xenv::temp_dir() + "/null.pdf") + " /dev/null");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hpglview: cannot open plot /dev/null: not a regular file but a device\n");
}

TEST(PlotPaths, HelpFileThatIsNoPlainFileIsBadUsage)
{
    HeldPipe pipe("held.zip");
    ASSERT_GE(pipe.fd, 0);
    const std::string pdf = xenv::temp_dir() + "/help-pipe.pdf";
    const Outcome r = shell("\"$V\" --help-file " + q(pipe.path) + " --print " + q(pdf) + " '!plot.hpgl'");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "hpglview: cannot open help file \"" + pipe.path + "\": not a regular file but a pipe\n");
    EXPECT_FALSE(exists(pdf));
}

// A help file's folder entry and an encrypted member are named for what
// they are.
TEST(PlotPaths, HelpFileMembersThatCantBeOpenedSayWhy)
{
    const std::string d = fresh_dir("members");
    std::ofstream(d + "/a.hpgl") << kCross;
    const std::string make = "cd " + q(d) +
                             " && mkdir -p plots && cp a.hpgl plots/ && zip -q -r help.zip plots && "
                             "zip -q -P secret locked.zip a.hpgl";
    ASSERT_EQ(std::system(make.c_str()), 0);
    struct Row {
        std::string help, plot, says;
    } rows[] = {
        {"help.zip", "!plots/", "it is a folder in the help file, not a member that can be opened"},
        {"locked.zip", "!a.hpgl", "its data in the help file is encrypted"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.plot);
        const std::string pdf = d + "/member.pdf";
        const Outcome r =
            shell("\"$V\" --help-file " + q(d + "/" + row.help) + " --print " + q(pdf) + " " + q(row.plot));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("hpglview: cannot open plot " + row.plot + ": " + row.says + "\n"), std::string::npos)
            << r.err;
        EXPECT_FALSE(exists(pdf));
    }
}

TEST(StandardStreams, ClosedInputIsUnreadableClosedOutputIsNoConnection)
{
    const std::string plot = xenv::write_file("streams.hpgl", kCross);
    const std::string pdf = xenv::temp_dir() + "/streams.pdf";
    unlink(pdf.c_str());
    Outcome r = shell("\"$V\" --print " + q(pdf) + " - <&-");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hpglview: cannot read standard input: it is closed\n");
    EXPECT_FALSE(exists(pdf));
    // The X connection does not take descriptor 1: the program ends.
    r = shell("\"$V\" --print " + q(pdf) + " " + q(plot) + " >&-");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(inked_pdf(pdf));
    r = shell("\"$V\" --format pdf --print - " + q(plot) + " >&-");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hpglview: cannot write the print to standard output: it is closed\n");
}

// The texts of --help and --version that can't be written are a failure,
// not a success with nothing shown.
TEST(StandardStreams, HelpAndVersionThatCantBeWrittenFail)
{
    for (const char *option : {"--help", "-h", "--version"}) {
        SCOPED_TRACE(option);
        Outcome r = shell("\"$V\" " + std::string(option) + " >/dev/full");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "hpglview: cannot write the standard output: No space left on device\n");
        r = shell("\"$V\" " + std::string(option));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(std::string(option) == "--version" ? "hpglview " : "Usage: hpglview"), std::string::npos);
    }
}

// Standard output that is a plot read, a colour file read or the help
// file, named or not: bad usage, and the file stays as it was.
TEST(OutputPaths, StandardOutputThatIsAnInputIsRefused)
{
    const std::string plot = xenv::write_file("stdout-input.hpgl", kCross);
    const std::string colours = xenv::write_file("stdout-input.colors", "1 red\n");
    struct Row {
        std::string line, says;
    } rows[] = {
        {"\"$V\" --print - --format svg " + q(plot) + " >>" + q(plot), "the standard output is the plot " + plot},
        {"\"$V\" --print - --format pdf " + q(plot + ";" + colours) + " >>" + q(colours),
         "the standard output is the colour file " + colours},
        {"\"$V\" --print /dev/stdout --format svg " + q(plot) + " >>" + q(plot),
         "the output /dev/stdout is the plot " + plot},
        {"\"$V\" --print - --format svg - <" + q(plot) + " >>" + q(plot), "the standard output is the plot /dev/stdin"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        xenv::write_file("stdout-input.hpgl", kCross);
        xenv::write_file("stdout-input.colors", "1 red\n");
        const Outcome r = shell(row.line);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "hpglview: " + row.says + "; name another output (see hpglview --help)\n");
        EXPECT_EQ(slurp(plot), kCross);
        EXPECT_EQ(slurp(colours), "1 red\n");
    }
}

// An output written in place (a descriptor's name, a link to a device, a
// named pipe) holds one page of PNG, SVG or EPS: with two plots it is bad
// usage, as for standard output, and no "-2" file is made beside it.
TEST(OutputPaths, WrittenInPlaceHoldsOnePageOfEachFileFormat)
{
    const std::string folder = xenv::temp_dir() + "/in-place";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    const std::string device = folder + "/null-link";
    ASSERT_EQ(symlink("/dev/null", device.c_str()), 0);
    HeldPipe pipe("in-place/held-pipe");
    ASSERT_GE(pipe.fd, 0);
    const std::string plot = xenv::write_file("in-place.hpgl", kCross);
    struct Row {
        std::string path, format, name;
    } rows[] = {{"/dev/fd/1", "png", "PNG"}, {device, "svg", "SVG"}, {pipe.path, "eps", "EPS"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        const Outcome r =
            shell("\"$V\" --print " + q(row.path) + " --format " + row.format + " " + q(plot) + " " + q(plot));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "hpglview: " + row.path + " is written in place and holds one page of " + row.name +
                             ", and the print has 2 pages; print into a file (see hpglview --help)\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(names_in(folder), (std::vector<std::string>{"held-pipe", "null-link"}));
    }
    // So do the pages of one prepared plot of two.
    const std::string two_pages = xenv::write_file("in-place-pages.hpgl", "IN;SP1;PD1000,1000;PG;SP2;PD0,1000;");
    const Outcome pages = shell("\"$V\" --prepare --print " + q(device) + " --format svg " + q(two_pages));
    EXPECT_EQ(pages.status, 1);
    EXPECT_NE(pages.err.find("hpglview: " + device +
                             " is written in place and holds one page of SVG, and the print has 2 pages; print into a "
                             "file\n"),
              std::string::npos)
        << pages.err;
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"held-pipe", "null-link"}));
    // One page goes there, and a PDF holds every page.
    Outcome r = shell("\"$V\" --print " + q(device) + " --format svg " + q(plot));
    EXPECT_EQ(r.status, 0) << r.err;
    r = shell("\"$V\" --print /dev/fd/1 --format pdf " + q(plot) + " " + q(plot) + " >" + q(folder + "/two.pdf"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(any_ink_box(rasterise_pdf(folder + "/two.pdf", 2, 48)).empty());
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"held-pipe", "null-link", "two.pdf"}));
}

// A named pipe that no program reads is refused at once, not waited on.
TEST(OutputPaths, PipeThatNoProgramReadsIsRefused)
{
    const std::string fifo = xenv::temp_dir() + "/unread.pdf";
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const Outcome r = shell("\"$V\" --print " + q(fifo) + " " + q(xenv::write_file("unread.hpgl", kCross)));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hpglview: cannot write " + fifo + ": it is a pipe that no program reads\n");
}

// /dev/stdout is the descriptor the shell set up: appended to with >>,
// and the program's own words do not go into the print.
TEST(OutputPaths, DescriptorNameIsWrittenInPlace)
{
    const std::string plot = xenv::write_file("fd.hpgl", kCross);
    const std::string log = xenv::write_file("fd.log", "earlier line\n");
    const Outcome r = shell("\"$V\" --format pdf --print /dev/stdout " + q(plot) + " >>" + q(log));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string all = slurp(log);
    ASSERT_EQ(all.rfind("earlier line\n%PDF-", 0), 0u) << all.substr(0, 40);
    const std::string pdf = xenv::write_file("fd.pdf", all.substr(13));
    EXPECT_EQ(all.substr(all.size() - 6), "%%EOF\n");
    EXPECT_TRUE(inked_pdf(pdf));
}

std::string as_user(const std::string &line)
{
    return geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups bash -c " + q(line) : line;
}

// hpglview where that user can run it: the build tree may lie in a folder
// only its owner enters (a clone in a mktemp -d folder), so as root the
// program and its module are run from copies in folders open to all, laid
// out as in the build tree, where the program finds its module.
std::string program_for_user()
{
    if (geteuid() != 0)
        return HPGLVIEW_PATH;
    namespace fs = std::filesystem;
    const fs::path built = HPGLVIEW_PATH;
    const fs::path top = fresh_dir("program");
    const fs::path host = top / "host", module = top / "dlls" / "hpgl";
    fs::create_directories(host);
    fs::create_directories(module);
    for (const fs::path &d : {top, host, top / "dlls", module})
        fs::permissions(d, fs::perms(0755));
    fs::copy_file(built, host / "hpglview", fs::copy_options::overwrite_existing);
    fs::copy_file(built.parent_path() / ".." / "dlls" / "hpgl" / "hpgl.so", module / "hpgl.so",
                  fs::copy_options::overwrite_existing);
    fs::permissions(host / "hpglview", fs::perms(0755));
    fs::permissions(module / "hpgl.so", fs::perms(0755));
    return host / "hpglview";
}

// A read-only output is refused, as the shell's > refuses it, and kept.
TEST(OutputPaths, ReadOnlyFileIsRefusedWithTheSystemsReason)
{
    const std::string folder = fresh_dir("read-only");
    chmod(folder.c_str(), 0777);
    chmod(xenv::temp_dir().c_str(), 0755);
    const std::string plot = folder + "/plot.hpgl";
    std::ofstream(plot) << kCross;
    chmod(plot.c_str(), 0644);
    const std::string program = program_for_user();
    for (const std::string name : {"kept.png", "kept.pdf"}) {
        SCOPED_TRACE(name);
        const std::string out = folder + "/" + name;
        std::ofstream(out) << "kept\n";
        chmod(out.c_str(), 0444);
        const Outcome shell_says = shell(as_user(": >" + out));
        ASSERT_NE(shell_says.status, 0) << "the file is writable for this user";
        ASSERT_NE(shell_says.err.find("Permission denied"), std::string::npos) << shell_says.err;
        const std::string job = name == "kept.png" ? "--snapshot" : "--print";
        const Outcome r = shell(as_user("\"" + program + "\" " + job + " " + out + " " + plot));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "hpglview: cannot write " + out + ": Permission denied\n");
        EXPECT_EQ(slurp(out), "kept\n");
        // The same for the user running the tests, root too, whom the
        // shell's > lets write it.
        const Outcome own = shell("\"$V\" " + job + " " + out + " " + plot);
        EXPECT_EQ(own.status, 1);
        EXPECT_EQ(own.err, "hpglview: cannot write " + out + ": Permission denied\n");
        EXPECT_EQ(slurp(out), "kept\n");
    }
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"kept.pdf", "kept.png", "plot.hpgl"}));
}

TEST(OutputPaths, LongestNameIsWritten)
{
    const std::string folder = fresh_dir("long");
    const std::string name = std::string(250, 'n') + ".png";
    ASSERT_EQ(name.size(), 254u);
    const Outcome r =
        shell("\"$V\" --snapshot " + q(folder + "/" + name) + " " + q(xenv::write_file("long.hpgl", kCross)));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(any_ink_box(read_png(folder + "/" + name)).empty());
    EXPECT_EQ(names_in(folder), std::vector<std::string>{name});
}

// hpglview running with the arguments, standard input from fd (or
// /dev/null), its temporary files in tmpdir, started as a shell starts a
// program in the foreground.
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

pid_t start(const std::vector<std::string> &args, const std::string &tmpdir, int input = -1)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = input >= 0 ? input : open("/dev/null", O_RDONLY);
        const int null = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(null, 1);
        dup2(null, 2);
        for (const int s : kEndingSignals)
            signal(s, SIG_DFL);
        // SIGQUIT and SIGXCPU dump core by default: no core file here.
        const struct rlimit no_core {};
        setrlimit(RLIMIT_CORE, &no_core);
        setenv("TMPDIR", tmpdir.c_str(), 1);
        std::vector<char *> argv{const_cast<char *>(HPGLVIEW_PATH)};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// The signal that ended the process, or 0 when it exited.
int signal_that_ended(pid_t pid)
{
    int status = 0;
    wait_for_exit(pid, "hpglview", &status);
    return status > 128 ? status - 128 : 0;
}

class Signal : public ::testing::TestWithParam<int> {};

// Stopped while standard input goes into its spool: the spool goes, and
// the program ends as the signal ends it by default.
TEST_P(Signal, RemovesTheSpoolOfStandardInput)
{
    const int sig = GetParam();
    const std::string tmp = fresh_dir("stdin-signal-" + std::to_string(sig));
    const std::string fifo = tmp + "-input";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    const int writer = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(fcntl(reader, F_SETFL, 0), 0);
    const std::string pdf = tmp + ".pdf";
    const pid_t pid = start({"--prepare", "--print", pdf, "-"}, tmp, reader);
    close(reader);
    ASSERT_EQ(::write(writer, kCross, 10), 10);
    ASSERT_TRUE(wait_for_name(tmp, "hpglview-stdin-", pid));
    kill(pid, sig);
    EXPECT_EQ(signal_that_ended(pid), sig);
    close(writer);
    EXPECT_EQ(names_in(tmp), std::vector<std::string>{});
    EXPECT_FALSE(exists(pdf));
}

// Stopped while a print's first page waits aside for the second, which
// goes into a pipe that takes no more: the first page's temporary file
// goes.
TEST_P(Signal, RemovesAPrintWrittenAside)
{
    const int sig = GetParam();
    const std::string folder = fresh_dir("print-signal-" + std::to_string(sig));
    const std::string second = folder + "/page-2.png";
    ASSERT_EQ(mkfifo(second.c_str(), 0600), 0);
    const int held = held_full(second);
    ASSERT_GE(held, 0);
    const std::string plot = xenv::write_file("signal.hpgl", kCross);
    const pid_t pid = start({"--size", "100x65", "--print", folder + "/page.png", plot, plot}, folder);
    // The first page's file aside has a hidden name, whatever it is.
    ASSERT_TRUE(wait_for_name(folder, ".", pid));
    kill(pid, sig);
    EXPECT_EQ(signal_that_ended(pid), sig);
    close(held);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"page-2.png"});
}

INSTANTIATE_TEST_SUITE_P(Each, Signal, ::testing::ValuesIn(kEndingSignals),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace

namespace {

// Runs the lines in a mount namespace of their own, where `folder` is a
// fresh file system of 4 MiB (tmpfs); false when this system lets no
// ordinary user make one.
bool on_small_file_system(const std::string &folder, const std::string &lines, Outcome &r)
{
    if (std::system("unshare --user --map-root-user --mount true >/dev/null 2>&1") != 0)
        return false;
    mkdir(folder.c_str(), 0700);
    const std::string script =
        xenv::write_file("small-fs.sh", "mount -t tmpfs -o size=4m none " + q(folder) + " || exit 99\n" + lines + "\n");
    r = shell("unshare --user --map-root-user --mount bash " + q(script));
    return true;
}

// Standard input and --prepare's copy of a help-file member stop before
// their spool fills its file system, and say so; nothing is left there.
TEST(Spool, StopsBeforeTheFileSystemIsFull)
{
    const std::string tmp = xenv::temp_dir() + "/small-fs";
    // 6 MiB of vectors, which pack as plots do (a member that packs far
    // better is refused before it is copied).
    std::string member = "IN;SP1;";
    for (long long i = 0; member.size() < (6u << 20); ++i)
        member += "PD" + std::to_string(i * 7919 % 33000) + "," + std::to_string(i * 104729 % 21450) + ";";
    const std::string zip = xenv::write_zip("big-member.zip", {{"big.hpgl", member}});
    const std::string pdf = xenv::temp_dir() + "/spool.pdf";
    Outcome r;
    if (!on_small_file_system(tmp,
                              "yes 'PD1,1,' | TMPDIR=" + q(tmp) + " \"$V\" --print " + q(pdf) +
                                  " -; echo \"status $?\"\n" + "TMPDIR=" + q(tmp) + " \"$V\" --prepare --help-file " +
                                  q(zip) + " --print " + q(pdf) + " '!big.hpgl'; echo \"status $?\"; ls -A " + q(tmp),
                              r))
        GTEST_SKIP() << "no file system of its own can be made here (unshare)";
    ASSERT_NE(r.status, 99) << r.err;
    EXPECT_EQ(r.out, "status 1\nstatus 1\n");
    const std::string full = ": it would leave the file system nearly full (a spool keeps 409.6 KiB free)\n";
    const std::size_t first = r.err.find("hpglview: cannot keep standard input in " + tmp + "/hpglview-stdin-");
    EXPECT_EQ(first, 0u) << r.err;
    EXPECT_NE(r.err.find(full), std::string::npos) << r.err;
    const std::size_t second =
        r.err.find("hpglview: cannot copy the member big.hpgl into " + tmp + "/hpglview-member.");
    EXPECT_NE(second, std::string::npos) << r.err;
    EXPECT_NE(r.err.find(full, second), std::string::npos) << r.err;
    EXPECT_FALSE(exists(pdf));
}

}  // namespace

// The plot --prepare writes for the module is a spool too: a small plot
// that prepares to far more than its size (full-page fills in two pens in
// turn, each written whole) stops before the file system is full, and says so.
TEST(Spool, PreparedCopyStopsBeforeTheFileSystemIsFull)
{
    const std::string tmp = xenv::temp_dir() + "/small-fs-prepared";
    std::string plot = "IN;";
    for (int i = 0; i < 2000; ++i)
        plot += "SP" + std::to_string(i % 2 + 1) + ";PU0,0;RA" + std::to_string(10000 - i % 100) + ",7200;";
    const std::string input = xenv::write_file("fills.hpgl", plot);
    const std::string pdf = xenv::temp_dir() + "/prepared-spool.pdf";
    Outcome r;
    if (!on_small_file_system(tmp,
                              "TMPDIR=" + q(tmp) + " \"$V\" --prepare --print " + q(pdf) + " " + q(input) +
                                  "; echo \"status $?\"; ls -A " + q(tmp),
                              r))
        GTEST_SKIP() << "no file system of its own can be made here (unshare)";
    ASSERT_NE(r.status, 99) << r.err;
    EXPECT_EQ(r.out, "status 1\n") << "nothing is left in the file system";
    EXPECT_NE(r.err.find("hpglview: cannot write " + tmp + "/hpglview-prepared."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(": it would leave the file system nearly full (a spool keeps 409.6 KiB free)\n"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(exists(pdf));
}
