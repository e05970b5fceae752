// Labels kept as text that run up the page are written as upright letters,
// spread for the screen font: never so far that letters leave the window.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "prep/module/screen_font.h"
#include "prep/write/writer.h"
#include "prepared_plot.h"

namespace {

struct Written {
    int labels = 0, outside = 0;
    int runs_past = 0;  // level labels whose screen-font text runs past the window's edge
};

// Counts the labels written, and those whose position (the PU before
// them) lies outside the window the SC line gives.
Written labels_written(const std::string &plot, int width = 800, int height = 520)
{
    prep::Options o = text_labels();
    o.width = width;
    o.height = height;
    const prep::ScreenFont font = prep::screen_font(width, height);
    const Prepared p = prepare_plot(plot, o);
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
            std::string text(line + 2);
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            // In window pixels, within the half pixel the SC line shifts by.
            const double unit = prep::kUnitsPerPixel;
            w.runs_past += (x - x0) / unit + font.width(text) > (x1 - x0) / unit + 0.5 ||
                           (y - y0) / unit + font.cap_height() > (y1 - y0) / unit + 0.5;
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

TEST(LabelInWindow, LevelLabelsInTheScreenFontEndInsideTheWindow)
{
    // The screen font is wider than the plot's small characters: text
    // placed at the plot's own place would run past the right edge (or the
    // top) of the window.
    struct Case {
        const char *what;
        std::string plot;
        int width, height;
    } const cases[] = {
        {"a label near the right edge of a frame",
         "IN;SP1;PU0,0;PD10000,0,10000,7200,0,7200,0,0;SI.05,.07;PU9000,3600;"
         "LBtiny label near the right edge of the drawing\x03",
         800, 520},
        {"a label alone in a small window",
         "IN;SP1;SI.05,.07;PA9000,3600;LBtiny label near the right edge of the drawing\x03", 240, 150},
        {"centred at the top right corner",
         "IN;SP1;PU0,0;PD10000,0,10000,7200;SI.05,.07;PU10000,7200;LO5;LBcentred\x03", 800, 520},
        {"columns of a table at the right edge",
         "IN;SP1;PU0,0;PD10000,0,10000,7200;SI.05,.07;PU9000,100;LBRef   600.00 dBm\x03", 800, 520},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const Written w = labels_written(k.plot, k.width, k.height);
        EXPECT_GE(w.labels, 1);
        EXPECT_EQ(w.outside, 0);
        EXPECT_EQ(w.runs_past, 0);
    }
}

}  // namespace
