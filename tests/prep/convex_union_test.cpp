// The pixel centres a union of convex outlines covers, row by row or column
// by column: centres on an outline are inside, a corner that touches a row
// gives that row its one centre, and pieces that meet make one stretch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prep/geometry/convex_union.h"

namespace {

using prep::Ring;

std::string spans_of(const std::vector<Ring> &rings, bool rows)
{
    prep::UnionScratch scratch;
    std::vector<prep::Span> out;
    prep::union_spans(rings, rows, prep::Box{-100, -100, 100, 100}, scratch, out);
    std::string text;
    for (const prep::Span &s : out)
        text += std::to_string(s.line) + ":" + std::to_string(s.from) + "-" + std::to_string(s.to) + " ";
    return text;
}

TEST(ConvexUnion, CentresOnTheOutlineAreInside)
{
    const struct {
        const char *what;
        std::vector<Ring> rings;
        bool rows;
        std::string spans;
    } cases[] = {
        {"a square with its corners on centres", {{{2, 2}, {6, 2}, {6, 5}, {2, 5}}}, true, "2:2-6 3:2-6 4:2-6 5:2-6 "},
        {"the same turning the other way", {{{2, 2}, {2, 5}, {6, 5}, {6, 2}}}, true, "2:2-6 3:2-6 4:2-6 5:2-6 "},
        {"along the columns", {{{2, 2}, {4, 2}, {4, 5}, {2, 5}}}, false, "2:2-5 3:2-5 4:2-5 "},
        {"a corner touching a row at one point", {{{0, 0}, {10, 0}, {5, 4}}}, true, "0:0-10 1:2-8 2:3-7 3:4-6 4:5-5 "},
        {"between centres", {{{0.5, 0.5}, {3.5, 0.5}, {3.5, 2.5}, {0.5, 2.5}}}, true, "1:1-3 2:1-3 "},
        {"pieces that meet are one stretch",
         {{{0, 0}, {3, 0}, {3, 1}, {0, 1}}, {{3, 0}, {6, 0}, {6, 1}, {3, 1}}},
         true,
         "0:0-6 1:0-6 "},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(spans_of(k.rings, k.rows), k.spans);
    }
}

}  // namespace
