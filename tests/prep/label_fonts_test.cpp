// The standard and the alternate font: SD and AD give each its height,
// pitch and symbol set; SA and SS select one, and so do SO (byte 14) and
// SI (byte 15) in a label, from there on. A stick font's capitals are two
// thirds of its point size high (1016 / 72 plotter units a point), its
// character a cell of 1 / pitch inch over 1.5 wide.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sink_recorder.h"

namespace {

using prep::Command;
using preptest::cmd;
using preptest::Plot;
using preptest::text_cmd;

double cap_height(double points)
{
    return points * 2 / 3 * 1016 / 72;
}

double char_width(double pitch)
{
    return 1016 / (1.5 * pitch);
}

struct Shown {
    std::string text;
    double height, width;  // plotter units
    double x;              // the first cell's left edge
};

std::vector<Shown> shown(const Plot &plot)
{
    std::vector<Shown> out;
    for (const prep::LabelLine &l : plot.sink.labels)
        out.push_back({l.text, length(l.frame.height), length(l.frame.width), l.frame.origin.x});
    return out;
}

TEST(LabelFonts, EachLabelInTheFontSelected)
{
    // The standard font 10 points at 8 characters an inch, the alternate
    // 20 points at 4.
    const Command fonts[] = {cmd("SD", {1, 21, 3, 8, 4, 10}), cmd("AD", {1, 21, 3, 4, 4, 20})};
    const double h10 = cap_height(10), h20 = cap_height(20), w8 = char_width(8), w4 = char_width(4);
    struct Case {
        const char *what;
        std::vector<Command> commands;
        std::vector<Shown> want;  // x: 0 for not looked at
    } cases[] = {
        {"the standard font by default", {text_cmd("LB", "ab")}, {{"ab", h10, w8, 0}}},
        {"SA selects the alternate", {cmd("SA"), text_cmd("LB", "ab")}, {{"ab", h20, w4, 0}}},
        {"SS the standard again", {cmd("SA"), cmd("SS"), text_cmd("LB", "ab")}, {{"ab", h10, w8, 0}}},
        {"SO and SI in a label: each piece in its font, one after the other",
         {text_cmd("LB", "ab\x0e"
                         "CD\x0f"
                         "ef")},
         {{"ab", h10, w8, 1000},
          {"CD", h20, w4, 1000 + 2 * 1.5 * w8},
          {"ef", h10, w8, 1000 + 2 * 1.5 * w8 + 2 * 1.5 * w4}}},
        {"SO holds on into the next label",
         {text_cmd("LB", "\x0e"
                         "ab"),
          text_cmd("LB", "cd")},
         {{"ab", h20, w4, 0}, {"cd", h20, w4, 0}}},
        {"a centred label in the font of its first character",
         {cmd("LO", {5}),
          text_cmd("LB", "\x0e"
                         "ab\x0f"
                         "cd"),
          text_cmd("LB", "ef")},
         {{"abcd", h20, w4, 0}, {"ef", h10, w8, 0}}},
        {"IN gives both fonts back their defaults: the size of SI's default",
         {cmd("IN"), cmd("SA"), cmd("PA", {1000, 1000}), text_cmd("LB", "ab")},
         {{"ab", 0.269 * 400, 0.187 * 400, 0}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot;
        plot.run({fonts[0], fonts[1], cmd("PA", {1000, 1000})});
        for (const Command &c : k.commands)
            plot.run({c});
        const std::vector<Shown> got = shown(plot);
        ASSERT_EQ(got.size(), k.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(got[i].text);
            EXPECT_EQ(got[i].text, k.want[i].text);
            EXPECT_NEAR(got[i].height, k.want[i].height, 0.01);
            EXPECT_NEAR(got[i].width, k.want[i].width, 0.01);
            if (k.want[i].x != 0) {
                EXPECT_NEAR(got[i].x, k.want[i].x, 0.01);
            }
        }
    }
}

TEST(LabelFonts, TheAlternateFontsSymbolSet)
{
    // Roman-8's 0xA1 is A with a grave accent (Latin-1 0xC0); in ASCII it
    // stays as it is.
    Plot plot;
    plot.run({cmd("SD", {1, 21}), cmd("AD", {1, 277}), cmd("PA", {1000, 1000}), text_cmd("LB", "\xa1\x0e\xa1")});
    ASSERT_EQ(plot.sink.labels.size(), 2u);
    EXPECT_EQ(plot.sink.labels[0].text, "\xa1");
    EXPECT_EQ(plot.sink.labels[1].text, "\xc0");
}

}  // namespace
