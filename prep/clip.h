// Segments cut to a rectangle.
#pragma once

#include "extent.h"

namespace prep {

// Cuts the segment from `a` to `b` to the part inside `box` (edges
// included), moving its ends there; false if no part of it is inside.
bool clip_segment(const Box &box, Vec &a, Vec &b);

// Whether the two rectangles share a point.
bool overlaps(const Box &box, const Box &other);

}  // namespace prep
