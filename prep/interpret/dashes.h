// Lines of a dashed line type as the plot means them: dashes and dots of
// the plot's own lengths, written out one segment each.
#ifndef HPGL_PREP_INTERPRET_DASHES_H
#define HPGL_PREP_INTERPRET_DASHES_H

#include <span>

#include "plotter.h"

namespace prep {

// The pattern of type n (1 to 8, or -1 to -8): percent of the pattern's
// length down and up in turn, from UL or the default.
std::span<const double> dash_pattern(const Plotter &p, int n);

// One pattern's length in page units.
double pattern_length(const Plotter &p);

// Draws a segment in page units in the line type in force: a solid line
// as it is, a dashed one as its dashes (a fixed type carries its pattern on
// from the segment before, across pen-up moves, until a command restarts
// it; an
// adaptive one fits whole patterns into the segment, beginning and ending
// half way through the first dash), type 0 as a dot at
// each end. A dot is a segment of no length. Before the fit is known every
// line is drawn solid: the dashes lie on it.
void dash_segment(Plotter &p, Vec from, Vec to);

}  // namespace prep

#endif
