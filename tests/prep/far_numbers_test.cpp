// Plots whose numbers lie beyond the doubles' whole numbers or their
// rounding: a hatch anchored some 10^18 units from the area it fills, a
// dashed line 10^9 units long seen through a window of 10^-5. Each once ran
// on forever; each must draw what the same picture with near numbers draws.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "prepared_plot.h"

namespace {

double ink(const std::vector<Stroke> &s)
{
    double sum = 0;
    for (const Stroke &t : s)
        sum += t.length();
    return sum;
}

TEST(FarNumbers, DrawAsTheSamePictureWithNearNumbers)
{
    struct Case {
        const char *what;
        std::string plot;
        std::string near;  // the same picture in numbers a double holds exactly
    } cases[] = {
        {"a hatch anchored 2^60 units away (its lines' numbers beyond 2^53)",
         "IN;SP1;PW0.3;SC0,1073741823,0,1073741823,2;AC1073741823,1073741823;SC;FT3,50;PA0,0;RA1000,1000;",
         "IN;SP1;PW0.3;FT3,50;PA0,0;RA1000,1000;"},
        {"a dashed line from 10^9 away, its pattern below the rounding of a distance along it",
         "IN;SP1;SC0,1000000000,0,1000000000;IW0,0,1,1;SC;LT2,0.000000001;PA-1000000000,-1000000000;"
         "PD1000000000,1000000000;",
         "IN;SP1;SC0,1000000000,0,1000000000;IW0,0,1,1;SC;LT2,0.000000001;PA0,0;PD0.00002,0.00002;"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        const Prepared far = prepare_plot(k.plot), near = prepare_plot(k.near);
        ASSERT_TRUE(far.ok) << far.error;
        ASSERT_TRUE(near.ok) << near.error;
        const std::vector<Stroke> got = module_strokes(far.out), want = module_strokes(near.out);
        ASSERT_GT(want.size(), 50u) << "the near picture is many lines";
        // The lines' phase may differ by the far numbers' rounding; no more.
        EXPECT_NEAR(static_cast<double>(got.size()), static_cast<double>(want.size()), 0.05 * want.size());
        EXPECT_NEAR(ink(got), ink(want), 0.05 * ink(want));
    }
}

}  // namespace
