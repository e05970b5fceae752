// Hostile plot sources: each row is a plot and the pass it must give, the
// same from a plain file and from a baggage member of a help file: the
// lines and labels drawn and the messages written, never a crash, a hang
// or a write outside a buffer.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>

#include <string>
#include <vector>

#include "hostile_support.h"
#include "viewer/services/helpfile.h"

namespace {

struct PlotRow {
    const char *name;
    std::string plot;
    std::vector<std::string> lines;   // DrawLine calls, in order
    std::vector<std::string> labels;  // DrawText texts, in order
    std::string errors;               // standard error of the pass
};

std::string repeat(const std::string &s, size_t n)
{
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

std::vector<std::string> labels()
{
    std::vector<std::string> out;
    for (const PdCall &c : recording::calls_of(PdCall::DrawText))
        out.push_back(c.text);
    return out;
}

std::string high_bytes()
{
    std::string s;
    for (int c = 0x80; c <= 0xFE; ++c)
        s.push_back(static_cast<char>(c));
    return s;
}

const size_t k10MB = 10u << 20;
const std::string kDigits1000(1000, '9');
const std::string kInfinite = kDigits1000 + ".";  // beyond the float range

std::vector<PlotRow> rows()
{
    const std::string along = "(0,650)-(1000,650)";
    return {
        {"empty source", "", {}, {}, ""},
        {"10 MB of digits, no separator",
         std::string(k10MB, '7'),
         {},
         {},
         "\nSyntax error: Unexpected token 38, symbol `" + std::string(399, '7') + "'\n"},
        {"one 10 MB label line",
         "LB" + std::string(k10MB, 'x') + "\nPA0,0;PD33000,0;",
         {along},
         {std::string(1023, 'x')},
         ""},
        {"100,000 glued prefixes", repeat(".(", 100000) + "IN;PA0,0;PD33000,21450;", {"(0,650)-(1000,0)"}, {}, ""},
        {"NUL where a command begins", std::string("PA0,0;PD33000,0;\0PD0,0;", 23), {along}, {}, ""},
        {"ESC where a command begins", "PA0,0;PD33000,0;\x1b.(PD0,0;", {along}, {}, ""},
        {"0x80 where a command begins", "PA0,0;PD33000,0;\x80PD0,0;", {along}, {}, ""},
        {"0xFE where a command begins", "PA0,0;PD33000,0;\xfePD0,0;", {along}, {}, ""},
        {"0x80 to 0xFE in a label", "LB" + high_bytes() + "\nPA0,0;PD33000,0;", {along}, {high_bytes()}, ""},
        {"0xFF where a token begins ends the pass", "PA0,0;PD33000,0;\xffPD0,0;", {along}, {}, ""},
        {"0xFF ends a label, reading goes on after it", "LBab\xffPA0,0;PD33000,0;", {along}, {"ab"}, ""},
        {"0xFF ends a number, reading goes on after it", "PA0,0;PD33000\xff,0;", {along}, {}, ""},
        {"1,000-digit integer saturates", "PA0,0;PD" + kDigits1000 + ",0;", {"(0,650)-(65075262,650)"}, {}, ""},
        {"1,000-digit real is infinite", "PA0,0;PD" + kInfinite + ",0;", {"(0,650)-(2147483647,650)"}, {}, ""},
        {"negative 1,000-digit real", "PA0,0;PD-" + kInfinite + ",0;", {"(0,650)-(-2147483648,650)"}, {}, ""},
        {"1,000-digit relative step",
         "PA0,0;PD;PR" + kDigits1000 + "," + kDigits1000 + ";",
         {"(0,650)-(65075262,-65074612)"},
         {},
         ""},
        {"SC of zero ranges: infinite factors, then NaN",
         "SC0,0,0,0;PA0,0;PD10,10;",
         {"(0,650)-(2147483647,-2147482997)"},
         {},
         ""},
        {"SC of an infinite range: zero factors",
         "SC0," + kInfinite + ",0,1;PA0,0;PD10,10;",
         {"(0,650)-(0,650)"},
         {},
         ""},
        {"SC of infinity minus infinity: NaN factors",
         "SC" + kInfinite + "," + kInfinite + ",0,1;PA5,5;PD10,10;PR10,10;EA20,20;",
         {"(0,650)-(0,650)", "(0,650)-(0,650)", "(0,650)-(0,650)", "(0,650)-(0,650)", "(0,650)-(0,650)",
          "(0,650)-(0,650)"},
         {},
         ""},
    };
}

TEST(HostilePlot, EveryRowFromAFileAndFromABaggageMember)
{
    for (const PlotRow &row : rows()) {
        SCOPED_TRACE(row.name);
        const std::string path = xenv::write_file("hostile.hpgl", row.plot);
        const std::string zip = xenv::write_zip("hostile.zip", {{"hostile.hpgl", row.plot}});
        std::string error;
        HelpFile *help = help_file_open(zip.c_str(), &error);
        ASSERT_NE(help, nullptr) << error;
        for (const bool baggage : {false, true}) {
            SCOPED_TRACE(baggage ? "baggage member" : "plain file");
            EmbeddedPlot w(baggage ? "!hostile.hpgl" : path);
            ASSERT_NE(w.record(), nullptr);
            w.data.help_file = help;
            const std::string errors = w.render();
            EXPECT_EQ(recording::lines(), row.lines);
            EXPECT_EQ(labels(), row.labels);
            EXPECT_EQ(errors, row.errors);
        }
        help_file_close(help);
    }
}

// The permission checks that a root process passes over, dropped from the
// effective set (they stay permitted, so they can be raised again).
class WithoutOverride {
public:
    WithoutOverride()
    {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        ok_ = syscall(SYS_capget, &header_, saved_) == 0;
        if (!ok_)
            return;
        __user_cap_data_struct dropped[2] = {saved_[0], saved_[1]};
        dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ok_ = syscall(SYS_capset, &header_, dropped) == 0;
    }
    ~WithoutOverride()
    {
        if (ok_)
            syscall(SYS_capset, &header_, saved_);
    }
    bool ok() const { return ok_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool ok_ = false;
};

TEST(HostileSource, UnreadableFileIsReportedAndNoPassBegins)
{
    const std::string path = xenv::write_file("unreadable.hpgl", "PA0,0;PD33000,0;");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    EmbeddedPlot w(path);
    std::string errors;
    {
        WithoutOverride guard;
        ASSERT_TRUE(guard.ok()) << "cannot drop the override capabilities";
        ASSERT_NE(faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS), 0) << "the file is still readable";
        errors = w.render();
    }
    EXPECT_EQ(errors, "Could not open file \"" + path + "\" for read access.\n");
    EXPECT_TRUE(recording::calls().empty());
}

// A plot file that is no regular file is one that can't be opened: no
// pass begins, and the next pass says so again. A pipe with a writer that
// has sent a plot and stays, or a device that never ends, would otherwise
// be read (or waited for) by the pass.
struct SpecialSource {
    const char *name;
    std::string (*make)();  // the path; called again before each further pass
};

// A named pipe whose writer, this process, keeps its end open and sends
// another plot at every call; the pipe is removed with the temporary
// directory. The plot ends in a character where a command belongs, which
// stops a pass that reads it, so that one that wrongly does still comes
// to an end.
std::string pipe_with_a_writer()
{
    const std::string path = xenv::temp_dir() + "/pipe.hpgl";
    if (mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST)
        return "";
    static int writer = -1;
    if (writer < 0)
        writer = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const std::string plot = "PA0,0;PD33000,21450;x";
    if (writer < 0 || write(writer, plot.data(), plot.size()) != static_cast<ssize_t>(plot.size()))
        return "";
    return path;
}

const SpecialSource kSpecialSources[] = {
    {"Directory", [] { return xenv::temp_dir(); }},
    {"PipeWithAWriter", pipe_with_a_writer},
    {"EndlessDevice", [] { return std::string("/dev/zero"); }},
};

void PrintTo(const SpecialSource &s, std::ostream *os)
{
    *os << s.name;
}

class HostileSourceKind : public ::testing::TestWithParam<SpecialSource> {};

TEST_P(HostileSourceKind, IsAFileThatCantBeOpened)
{
    const std::string path = GetParam().make();
    ASSERT_FALSE(path.empty());
    EmbeddedPlot w(path);
    ASSERT_NE(w.record(), nullptr);
    const std::string message = "Could not open file \"" + path + "\" for read access.\n";
    for (int pass = 0; pass < 2; ++pass) {
        if (pass > 0) {
            ASSERT_EQ(GetParam().make(), path);
        }
        EXPECT_EQ(w.render(), message) << "pass " << pass;
        EXPECT_TRUE(recording::calls().empty()) << "pass " << pass;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileSourceKind, ::testing::ValuesIn(kSpecialSources),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
