// SVG pages in proportion to their plots: labels, pen changes, long lines
// and dashed lines each give a page of at most a few times the plot's
// size, which an XML parser and librsvg read.

#include <gtest/gtest.h>

#include <string>

#include "run.h"

namespace {

// Plots of about 3,000 items of one kind, each item a line of the plot.
std::string labels_plot()
{
    const char *const words[] = {"Trace", "PEAK", "VBW", "MKR", "dBm", "Amplitude", "Gain", "SPAN", "ATTEN"};
    std::string plot = "IN;SP1;\n";
    // The newline ends each label, so the PU after it is read as a command. The running number
    // keeps every label different: i = 12 gives "MKR12 PEAK".
    for (int i = 0; i < 3000; ++i)
        plot += "PU" + std::to_string(i * 37 % 30000) + "," + std::to_string(i * 53 % 20000) + ";LB" + words[i % 9] +
                std::to_string(i) + " " + words[(i / 9) % 9] + "\n";
    return plot;
}

std::string pen_changes_plot()
{
    std::string plot = "IN;\n";
    // The pen steps through 1 to 8 and round again, so no two lines in a row share a pen.
    for (int i = 0; i < 3000; ++i)
        plot += "SP" + std::to_string(i % 8 + 1) + ";PU" + std::to_string(i * 11 % 33000) + "," +
                std::to_string(i * 7 % 21000) + ";PD" + std::to_string(i * 13 % 33000) + "," +
                std::to_string(i * 17 % 21000) + ";\n";
    return plot;
}

std::string long_line_plot()
{
    std::string plot = "IN;SP1;PU0,0;PD";
    // A comma before the newline carries the same PD on to the next pair; only the last pair, i =
    // 2999, closes it with a semicolon. The whole plot is thus one line of 3000 points.
    for (int i = 0; i < 3000; ++i)
        plot += std::to_string(i * 4111 % 33000) + "," + std::to_string(i * 2713 % 21000) + (i < 2999 ? ",\n" : ";\n");
    return plot;
}

std::string dashed_plot()
{
    std::string plot = "IN;SP2;LT2;\n";
    // Pen and line type are set once, ahead of the loop, so the items add only separate dashed
    // segments.
    for (int i = 0; i < 3000; ++i)
        plot += "PU" + std::to_string(i * 11 % 33000) + "," + std::to_string(i * 7 % 21000) + ";PD" +
                std::to_string(i * 13 % 33000) + "," + std::to_string(i * 17 % 21000) + ";\n";
    return plot;
}

struct Kind {
    // Goes into the scratch file names and the test name, so it must be unique and hold only
    // letters, digits or underscores.
    const char *name;
    std::string (*plot)();
};

const Kind kKinds[] = {
    {"Labels", labels_plot},
    {"PenChanges", pen_changes_plot},
    {"LongLine", long_line_plot},
    {"DashedLines", dashed_plot},
};

class SvgPage : public ::testing::TestWithParam<Kind> {};

TEST_P(SvgPage, IsAFewTimesThePlotAndReadable)
{
    const Kind &kind = GetParam();
    const std::string text = kind.plot();
    const std::string plot = write_file(std::string("proportion-") + kind.name + ".hpgl", text);
    const std::string svg = scratch_path(std::string("proportion-") + kind.name + ".svg");
    const Outcome r = hpglview({"--size", "800x520", "--print", svg, plot});
    // Stops here on failure, since the later checks all read the SVG.
    ASSERT_EQ(r.status, 0) << r.err;
    const std::size_t size = slurp(svg).size();
    // The limit scales with the input: 100,000 bytes of plot allow 400,000 of SVG.
    EXPECT_LE(size, 4 * text.size()) << kind.name << ": " << size << " bytes of SVG for " << text.size() << " of plot";
    const Outcome xml = run_program({"xmllint", "--noout", svg});
    EXPECT_EQ(xml.status, 0) << xml.err;
    const std::string png = scratch_path(std::string("proportion-") + kind.name + ".png");
    const Outcome drawn = run_program({"rsvg-convert", "-b", "white", "-o", png, svg});
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    // A blank page could pass both tools, so the drawn image must also show ink.
    EXPECT_FALSE(any_ink_box(read_png(png)).empty());
}

INSTANTIATE_TEST_SUITE_P(Plots, SvgPage, ::testing::ValuesIn(kKinds),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
