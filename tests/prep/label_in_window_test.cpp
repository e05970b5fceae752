// Labels kept as text that run up the page are written as upright letters,
// spread for the screen font: never so far that letters leave the window.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "prepared_plot.h"

namespace {

struct Written {
    int labels = 0, outside = 0;
};

// Counts the labels written, and those whose position (the PU before
// them) lies outside the window the SC line gives.
Written labels_written(const std::string &plot)
{
    const Prepared p = prepare_plot(plot);
    EXPECT_TRUE(p.ok) << p.error;
    std::FILE *out = std::fopen(p.path.c_str(), "rb");
    EXPECT_NE(out, nullptr);
    if (!out)
        return {};
    Written w;
    long x0 = 0, x1 = 0, y0 = 0, y1 = 0, x = 0, y = 0;
    char line[512];
    while (std::fgets(line, sizeof line, out)) {
        if (std::sscanf(line, "SC%ld,%ld,%ld,%ld;", &x0, &x1, &y0, &y1) == 4)
            continue;
        if (std::sscanf(line, "PU%ld,%ld;", &x, &y) == 2)
            continue;
        if (line[0] == 'L' && line[1] == 'B') {
            ++w.labels;
            w.outside += x < x0 || x > x1 || y < y0 || y > y1;
        }
    }
    std::fclose(out);
    return w;
}

TEST(LabelInWindow, LettersOfALongLabelUpThePageStayInside)
{
    // A tall frame and, at the foot of its left edge, a label in small
    // characters running up it: its letters, spread for the screen font,
    // would reach far below the frame.
    const Written w = labels_written("IN;PA0,0;PD2000,0,2000,20000,0,20000,0,0;PU0,0;DI0,1;SI0.1,0.15;"
                                     "LBDSA 602 DIGITIZING SIGNAL ANALYZER\x03");
    EXPECT_EQ(w.labels, 30) << "one label a letter, blanks left out";
    EXPECT_EQ(w.outside, 0);
}

}  // namespace
