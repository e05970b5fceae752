// Labels kept as text that overstrike with backspaces (a slashed zero is
// "0", BS, "/"): each overstruck run is written where the screen font has
// set the characters of the line before its column, however many there are.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "prep/module/screen_font.h"
#include "prep/write/writer.h"
#include "prepared_plot.h"

namespace {

// Every label written, in order: its text and the x of the PU before it.
std::vector<std::pair<std::string, long>> labels_written(const std::string &plot)
{
    const Prepared p = prepare_plot(plot, text_labels());
    EXPECT_TRUE(p.ok) << p.error;
    std::vector<std::pair<std::string, long>> labels;
    std::istringstream in(p.out);
    long x = -1;
    for (std::string s; std::getline(in, s);) {
        if (s.rfind("PU", 0) == 0)
            x = std::strtol(s.c_str() + 2, nullptr, 10);
        else if (s.rfind("LB", 0) == 0)
            labels.emplace_back(s.substr(2), x);
    }
    return labels;
}

struct Case {
    const char *what;
    std::string label;                                      // between LB and ETX
    std::string line;                                       // the characters of the line, as written
    std::vector<std::pair<std::string, std::string>> over;  // each run and the text before its column
};

TEST(LabelOverstrike, RunsStartAfterTheScreenWidthOfTheCharactersBefore)
{
    std::string many, many_line;
    for (int i = 0; i < 400; ++i) {
        many += "W0\b/";
        many_line += "W0";
    }
    std::string many_before;
    for (int i = 0; i < 399; ++i)
        many_before += "W0";
    const Case cases[] = {
        {"two runs apart", "W0\b/xyz\b_q", "W0xyzq", {{"/", "W"}, {"_", "W0xy"}}},
        {"a run after a byte the screen font does not show",
         "a\xff"
         "bc\b\b=",
         "abc",
         {{"=", "a"}}},
        {"the last of 400 runs", many, many_line, {{"/", many_before + "W"}}},
    };
    const prep::ScreenFont font = prep::screen_font(800, 520);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto labels = labels_written("IN;SP1;PA0,0;PD4000,0;PU0,200;LB" + c.label + "\x03");
        ASSERT_GE(labels.size(), 1 + c.over.size());
        EXPECT_EQ(labels[0].first, c.line.substr(0, 200)) << "the line, or its first piece";
        const long left = labels[0].second;
        // The runs written last are the ones asked about (one for the long label).
        const std::size_t first_run = labels.size() - c.over.size();
        for (std::size_t i = 0; i < c.over.size(); ++i) {
            const auto &[text, x] = labels[first_run + i];
            EXPECT_EQ(text, c.over[i].first);
            const double expected = font.width(c.over[i].second) * prep::kUnitsPerPixel;
            EXPECT_LE(std::fabs(x - left - expected), 1.0) << "run " << i << " at " << x - left << ", not " << expected;
        }
    }
}

}  // namespace
