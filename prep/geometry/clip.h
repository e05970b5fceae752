// Segments cut to a rectangle.
#ifndef HPGL_PREP_GEOMETRY_CLIP_H
#define HPGL_PREP_GEOMETRY_CLIP_H

#include <vector>

#include "geometry.h"

namespace prep {

// Cuts the segment from `a` to `b` to the part inside `box` (edges
// included), moving its ends there; false if no part of it is inside.
bool clip_segment(const Box &box, Vec &a, Vec &b);

// Cuts each closed path (its last point joined to its first) to `box`,
// edge by edge; paths left with fewer than three points are removed. Inside
// the box every point keeps its winding number, so both fill rules give
// the same inside as before.
void clip_rings(const Box &box, std::vector<std::vector<Vec>> &rings);

// Whether the two rectangles share a point.
bool overlaps(const Box &box, const Box &other);

}  // namespace prep

#endif
