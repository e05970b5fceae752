// Polygon mode: the edge that closes a subpolygon is drawn by EP only when
// the pen is down at the closing (PM1, PM2).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "prepared_plot.h"

namespace {

// The points of every PD list the preparer writes, counted: one segment each.
int segments_written(const std::string &plot)
{
    const Prepared p = prepare_plot(plot);
    EXPECT_TRUE(p.ok) << p.error;
    const std::string &text = p.out;
    int points = 0;
    for (size_t at = text.find("PD"); at != std::string::npos; at = text.find("PD", at + 2)) {
        const size_t end = text.find(';', at);
        const std::string list = text.substr(at + 2, end - at - 2);
        if (!list.empty())
            points += 1 + int(std::count(list.begin(), list.end(), ',')) / 2;
    }
    return points;
}

TEST(PolygonClosure, EdgeDrawnOnlyWithThePenDown)
{
    const struct {
        const char *path, *plot;
        int segments;
    } cases[] = {
        {"pen up before PM2: open", "IN;SC0,100,0,100;PA0,0;PM0;PD;PA100,0,100,100;PU;PM2;EP;", 2},
        {"pen down at PM2: closed", "IN;SC0,100,0,100;PA0,0;PM0;PD;PA100,0,100,100;PM2;EP;", 3},
        {"pen up before PM1, then a second path",
         "IN;SC0,100,0,100;PA0,0;PM0;PD;PA100,0,100,100;PU;PM1;"
         "PA0,50;PD;PA50,50;PU;PM2;EP;",
         3},
        {"already closed: no edge of no length", "IN;SC0,100,0,100;PA0,0;PM0;PD;PA100,0,100,100,0,0;PM2;EP;", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(segments_written(c.plot), c.segments);
    }
}

}  // namespace
