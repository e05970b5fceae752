// Where the interpreter's drawing leaves it: pen-down moves to the sink or to
// the polygon buffer, labels to the sink, only on the page being written and
// never with pen 0.
#ifndef HPGL_PREP_INTERPRET_DRAWING_H
#define HPGL_PREP_INTERPRET_DRAWING_H

#include <vector>

#include "plotter.h"
#include "sink.h"

namespace prep {

// Hands a segment in page units to the sink, cut to the clip window within
// the coordinate range (see clip_box): every segment drawn takes this way, after the pen and
// the line type are told (see draw_segment).
void emit_segment(Plotter &p, Vec from, Vec to);

// Draws a segment between two places in plotter units.
void draw_segment(Plotter &p, Vec from, Vec to);
// Puts the pen at a place in plotter units without drawing, as labels and
// CP move it: beyond the coordinate range it is lost.
void place_pen(Plotter &p, Vec to);
// Moves the pen to a place in plotter units, drawing if `down`; in polygon
// mode the move goes to the buffer instead. A move beyond the coordinate
// range loses the pen: nothing is drawn, nor goes to the buffer, until an
// absolute move finds it again (see move_to_point).
void trace_to(Plotter &p, Vec to, bool down);
// Moves the pen to a point of PA, PR, PU, PD or PE, in user units, absolute
// or relative, drawing if `down`. An absolute point finds a lost pen: it
// is put there without drawing.
void move_to_point(Plotter &p, Vec v, bool absolute, bool down);
// Moves through places in user units, drawing to each if `down`.
void trace_user(Plotter &p, const std::vector<Vec> &user_points, bool down);
// Draws a polyline given in page units, whatever the pen state.
void draw_page_polyline(Plotter &p, const std::vector<Vec> &page_points);
void draw_label(Plotter &p, const LabelLine &line);
// Fills closed paths given in plotter units with the pen in the fill style
// `style` (its lines drawn solid whatever the line type).
void draw_fill(Plotter &p, const std::vector<std::vector<Vec>> &rings, bool nonzero, const FillStyle &style);

// Hands the polygon buffer's drawings held back to the sink (see
// PolygonDrawn): before anything else is drawn, at a new page and at the
// end.
void hand_on_buffer_drawings(Plotter &p);

// Empties the polygon buffer: what is put in it next is a new buffer,
// however like the last, and EP and FP draw it afresh.
void clear_polygon(Plotter &p);

// Marks that the page being read holds a drawing (also off the written page).
void mark_drawn(Plotter &p);
bool on_written_page(const Plotter &p);

}  // namespace prep

#endif
