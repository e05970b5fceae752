// Filling an area with parallel lines: each line is cut where it crosses
// the area's edges, and the even-odd or the non-zero rule says which of the
// stretches between crossings lie inside.
#ifndef HPGL_PREP_GEOMETRY_LINE_FAMILIES_H
#define HPGL_PREP_GEOMETRY_LINE_FAMILIES_H

#include <functional>
#include <vector>

#include "clip.h"
#include "geometry.h"

namespace prep {

// A closed path: its last point is joined to its first.
using Ring = std::vector<Vec>;

// A family of parallel lines: one through `through` along the unit vector
// `along`, the others `spacing` apart across it. With `strokes` above 1 each
// line is a band of that many lines `step` apart, starting at the line and
// going a quarter turn counter-clockwise from `along` (a line with a width);
// `strokes` is a whole number, however many lines a band has.
struct LineFamily {
    Vec along{1, 0};
    Vec through;
    double spacing = 1;
    double strokes = 1;
    double step = 1;
    // Stretches of one line less than this apart are given as one.
    double join = 0;
};

// Calls `out(from, to)` for every stretch of the family's lines that lies
// inside the rings and the box, line by line across the family. An edge
// counts on the lines from its lower end across the family up to, not
// including, its upper end: areas side by side share no line, and a line
// through a vertex crosses the boundary there once, twice or not at all,
// as the edges on either side say.
void fill_lines(const std::vector<Ring> &rings, bool nonzero, const LineFamily &lines, const Box &clip,
                const std::function<void(Vec, Vec)> &out);

}  // namespace prep

#endif
