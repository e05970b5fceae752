// Lines of the plot's pen widths: a line wide enough to show its width in
// the window is drawn as the solid area of its outline, with the line ends
// and joins LA sets; a pen's wide lines are handed to the sink together.
#ifndef HPGL_PREP_INTERPRET_WIDE_LINES_H
#define HPGL_PREP_INTERPRET_WIDE_LINES_H

#include "plotter.h"

namespace prep {

// The width the pen draws with now, page units; 0 for a line of the
// thinnest kind (no width given, or 0).
double pen_width(const Plotter &p);

// Draws a segment in page units in the pen's width. A line narrower than
// 1.5 pixels of the window is one stroke; a wider one is held back until
// the next segment, which may join it. Before the fit is known a wide
// line is drawn as its two edges, for the extent.
void wide_segment(Plotter &p, Vec from, Vec to);

// Draws the segment held back, with its end, and hands the pen's wide lines
// kept so far to the sink: before the pen changes, a label, LA, and at the
// end of the plot.
void finish_wide_line(Plotter &p);

}  // namespace prep

#endif
