// BL and PB: the buffered label printed where the pen is, every time for a
// short one, and a long one at most eight times, the pen moving on past it
// each time all the same.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "prepared_plot.h"

namespace {

struct Written {
    std::vector<std::string> labels;  // the LB lines' text
    std::string last;                 // the last two lines written: the last move and line
    long not_printed = 0;             // as the report counts them
};

Written written(const std::string &plot)
{
    const Prepared p = prepare_plot(plot, text_labels());
    EXPECT_TRUE(p.ok) << p.error;
    Written w;
    std::istringstream in(p.out);
    for (std::string s; std::getline(in, s);) {
        if (s.rfind("LB", 0) == 0)
            w.labels.push_back(s.substr(2));
        if (!s.empty())
            w.last = w.last.substr(w.last.find('\n') + 1) + "\n" + s;
    }
    for (const auto &[kind, count] : p.report.dropped)
        if (kind == "buffered labels printed more than 8 times")
            w.not_printed = count;
    return w;
}

TEST(LabelBuffer, ShortOnesEveryTimeLongOnesEightTimes)
{
    const std::string frame = "IN;SP1;PA0,0;PD10000,7200;";
    const std::string mark = "x", line = std::string(100, 'W');
    struct Case {
        const char *what;
        std::string text;
        int prints;
        std::size_t labels;
        long not_printed;
    } cases[] = {
        {"a mark printed at a hundred places", mark, 100, 100, 0},
        {"a long label printed eight times", line, 8, 8, 0},
        {"and not a ninth time", line, 20, 8, 12},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        std::string plot = frame + "BL" + k.text + "\x03";
        for (int i = 0; i < k.prints; ++i)
            plot += "PA" + std::to_string(100 * i) + ",3600;PB;";
        const Written w = written(plot);
        EXPECT_EQ(w.labels.size(), k.labels);
        for (const std::string &l : w.labels)
            EXPECT_EQ(l, k.text);
        EXPECT_EQ(w.not_printed, k.not_printed);
    }
}

TEST(LabelBuffer, ThePenMovesOnPastALabelNotPrinted)
{
    // The same plot with the label's last print given by LB: the line drawn
    // after it starts at the label's end either way.
    const std::string start = "IN;SP1;PA0,0;PD10000,7200;SI.1,.15;PU0,3600;", text = std::string(100, 'W');
    std::string prints = start + "BL" + text + "\x03";
    for (int i = 0; i < 12; ++i)
        prints += "PU0,3600;PB;";
    const Written printed = written(prints + "PD10000,0;");
    const Written labelled = written(start + "LB" + text + "\x03PD10000,0;");
    EXPECT_EQ(printed.not_printed, 4);
    EXPECT_EQ(printed.last, labelled.last);
    EXPECT_NE(written(prints + "PU0,3600;PD10000,0;").last, printed.last) << "the line starts elsewhere from the pen";
}

}  // namespace
