// Labels kept as text: the parts of a label after runs of two blanks or
// more are written each at its own character cell, so columns lined up in
// the plotter's fixed pitch stay lined up in the proportional screen font.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "prepared_plot.h"

namespace {

// Every label written, by its text: the x of the PU before it.
std::map<std::string, long> labels_at(const std::string &plot, prep::TextMode mode = prep::TextMode::Labels)
{
    prep::Options options;
    options.text = mode;
    const Prepared p = prepare_plot(plot, options);
    EXPECT_TRUE(p.ok) << p.error;
    std::FILE *out = std::fopen(p.path.c_str(), "rb");
    EXPECT_NE(out, nullptr);
    if (!out)
        return {};
    std::map<std::string, long> at;
    char line[512];
    long x = -1;
    while (std::fgets(line, sizeof line, out)) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        if (s.rfind("PU", 0) == 0)
            x = std::strtol(s.c_str() + 2, nullptr, 10);
        else if (s.rfind("LB", 0) == 0)
            at[s.substr(2)] = x;
    }
    std::fclose(out);
    return at;
}

TEST(LabelColumns, PartsAfterTwoBlanksKeepTheirCells)
{
    const auto at = labels_at("IN;SP1;PA0,0;PD1000,0;"
                              "PU0,200;LBRef Imped   600.00 O\x03"
                              "PU0,400;LBAB\x03"
                              "PU0,600;LB  lead\x03");
    ASSERT_EQ(at.size(), 4u);
    ASSERT_TRUE(at.count("Ref Imped") && at.count("600.00 O") && at.count("AB") && at.count("lead"));
    EXPECT_EQ(at.at("Ref Imped"), at.at("AB")) << "labels at one x begin at one x";
    // "600.00 O" is 12 cells on, "lead" 2 cells on: a ratio of 6.
    const double twelve = at.at("600.00 O") - at.at("Ref Imped"), two = at.at("lead") - at.at("AB");
    ASSERT_GT(two, 0);
    EXPECT_NEAR(twelve / two, 6.0, 0.05);
}

TEST(LabelColumns, SingleBlanksAndOtherOriginsStayOneLabel)
{
    const auto words = labels_at("IN;PA0,0;LBone two three\x03");
    EXPECT_EQ(words.size(), 1u);
    EXPECT_TRUE(words.count("one two three"));
    // Centred on its point (LO4): the screen font's width decides where it
    // begins, so it is not split.
    const auto centred = labels_at("IN;PA5000,0;LO4;LBa  b\x03");
    EXPECT_EQ(centred.size(), 1u);
    EXPECT_TRUE(centred.count("a  b"));
}

}  // namespace
