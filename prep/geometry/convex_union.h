// The pixels a union of convex outlines covers: on each row of pixel
// centres (or each column), the stretches of centres inside some outline.
#ifndef HPGL_PREP_GEOMETRY_CONVEX_UNION_H
#define HPGL_PREP_GEOMETRY_CONVEX_UNION_H

#include <vector>

#include "line_families.h"

namespace prep {

// A stretch of pixel centres on one line: `line` the row's y (or the
// column's x), `from` to `to` along it, both ends inside.
struct Span {
    int line = 0, from = 0, to = 0;
};

// Scratch space kept from one call to the next.
struct UnionScratch {
    struct Piece {
        int line;
        double from, to;
    };
    std::vector<Piece> pieces, sorted;
    std::vector<double> lo, hi;
    std::vector<int> count;
};

// The spans of pixel centres inside the union of the convex rings (pixels,
// y up; an outline may turn either way), inside the box: along the rows
// (y integer) if `rows`, else along the columns (x integer). Lines in
// increasing order, the spans of a line from its low end, those that
// overlap or meet made one.
void union_spans(const std::vector<Ring> &rings, bool rows, const Box &box, UnionScratch &scratch,
                 std::vector<Span> &out);

}  // namespace prep

#endif
