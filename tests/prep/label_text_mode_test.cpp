// The default text mode: a label is kept as text when it is level and the
// module's screen font has about its size in the window (its capitals within
// a third of the label's), and drawn as strokes otherwise; --text labels
// keeps every label as text, --text strokes none.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "prep/module/screen_font.h"
#include "prepared_plot.h"

namespace {

// The labels written as text, in order.
std::vector<std::string> text_labels_of(const std::string &plot, prep::TextMode mode)
{
    prep::Options o;
    o.text = mode;
    const Prepared p = prepare_plot(plot, o);
    EXPECT_TRUE(p.ok) << p.error;
    std::vector<std::string> labels;
    std::istringstream in(p.out);
    for (std::string s; std::getline(in, s);)
        if (s.rfind("LB", 0) == 0)
            labels.push_back(s.substr(2));
    return labels;
}

struct Case {
    const char *what;
    double cap_ratio;       // the label's cap height in the window over the screen font's
    const char *direction;  // DI
    bool text;              // kept as text by default
};

TEST(LabelTextMode, TextWhereTheScreenFontHasTheLabelsSize)
{
    // A frame of 10000 x 6500 plotter units fills the default window of
    // 800 x 520 less its margins: 494 / 6500 pixels a plotter unit.
    const double pixels_per_unit = (520 - 2 * 13) / 6500.0;
    const double screen_cap = prep::screen_font(800, 520).cap_height();
    const Case cases[] = {
        {"the screen font's size", 1.0, "1,0", true},
        {"a fifth smaller", 0.8, "1,0", true},
        {"a fifth larger", 1.2, "1,0", true},
        {"half the size", 0.5, "1,0", false},
        {"twice the size", 2.0, "1,0", false},
        {"up the page", 1.0, "0,1", false},
        {"slanting", 1.0, "1,1", false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const double cap_cm = k.cap_ratio * screen_cap / pixels_per_unit / 400;
        const std::string plot = "IN;SP1;PU0,0;PD10000,0,10000,6500,0,6500,0,0;PU3000,3000;SI" +
                                 std::to_string(cap_cm * 0.7) + "," + std::to_string(cap_cm) + ";DI" + k.direction +
                                 ";LBHello\x03";
        const auto auto_labels = text_labels_of(plot, prep::TextMode::Auto);
        EXPECT_EQ(auto_labels.size(), k.text ? 1u : 0u);
        if (!auto_labels.empty()) {
            EXPECT_EQ(auto_labels[0], "Hello");
        }
        EXPECT_FALSE(text_labels_of(plot, prep::TextMode::Labels).empty()) << "--text labels keeps it as text";
        EXPECT_TRUE(text_labels_of(plot, prep::TextMode::Strokes).empty()) << "--text strokes draws it";
    }
    EXPECT_EQ(prep::Options{}.text, prep::TextMode::Auto) << "the default";
}

}  // namespace
