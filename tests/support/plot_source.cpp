// gtest first: the X headers define macros that clash with its names.
#include <gtest/gtest.h>

#include "plot_source.h"

#include <cstdio>
#include <cstdlib>

#include "baggage.h"
#include "module.h"
#include "recording_drawlib.h"
#include "xenv.h"

namespace {
int sources = 0;
constexpr char kMember[] = "plot.hpgl";
}  // namespace

PlotSource::PlotSource(const std::string &content, SourceKind kind)
{
    pi = static_cast<PlotInstance *>(std::calloc(1, sizeof(PlotInstance)));
    // The running number gives each source its own file name, such as source1.hpgl and then
    // source2.zip, so a new source doesn't overwrite an earlier one.
    const std::string stem = "source" + std::to_string(++sources);
    if (kind == SourceKind::File) {
        pi->fp = std::fopen(xenv::write_file(stem + ".hpgl", content).c_str(), "r");
    } else {
        std::string error;
        help = help_file_open(xenv::write_zip(stem + ".zip", {{kMember, content}}).c_str(), &error);
        // A failure is reported without stopping the constructor; baggage then stays null from
        // calloc and opened() answers false.
        EXPECT_NE(help, nullptr) << error;
        if (help)
            pi->baggage = QvBaggageOpen(help, kMember, "r");
    }
}

PlotSource::~PlotSource()
{
    if (pi->fp)
        std::fclose(pi->fp);
    // The stream was opened from the help file, so it is closed first.
    if (pi->baggage)
        QvBaggageClose(pi->baggage);
    help_file_close(help);
    std::free(pi);
}

bool PlotSource::opened() const
{
    return pi->fp || pi->baggage;
}

bool PlotSource::at_end() const
{
    return pi->baggage ? QvBaggageEof(pi->baggage) != 0 : std::feof(pi->fp) != 0;
}

std::string begin_lex_pass(PlotInstance *pi)
{
    recording::reset();
    // Must follow the reset, which lifts the refusal. The reset after the pass relies on that, so
    // later passes can load fonts again.
    recording::fail_load_font(true);
    EmbedData data{};
    const std::string err = xenv::capture_stderr([&] { module().yyparse(pi, &data); });
    recording::reset();
    return err;
}
