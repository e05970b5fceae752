/*
 * Passes pen movements, polylines and labels on to the plotter's sink. Drawing goes through
 * ready(), which skips pen 0, marks the page as drawn and lets output through only on the wanted
 * page. In polygon mode trace_to() collects points in the plotter instead of drawing them.
 */
#include "drawing.h"

#include "tally.h"

namespace prep {

namespace {

constexpr std::size_t kMaxPolygon = 1 << 18;

// Tells the sink the pen and line type, notes the pen's colour; false if
// nothing is to be drawn.
bool ready(Plotter &p)
{
  const int pen = module_pen(p.pen);
  if (pen == 0)
    return false;
  // Marked before the page test, so pages that are not written also count as drawn.
  mark_drawn(p);
  if (!on_written_page(p))
    return false;
  // The first plot pen to use a slot gives its colour: pens 1 and 9 share slot 1.
  if (!p.pen_used[pen]) {
    p.pen_used[pen] = true;
    p.pen_color[pen] = pen_rgb(p, p.pen);
  }
  p.sink->pen(pen);
  p.sink->line_type(p.line_type);
  return true;
}

}  // namespace

int module_pen(int plot_pen)
{
  if (plot_pen <= 0)
    return 0;
  // Pens 1 to 8 stay as they are, then wrap: 9 becomes 1 and 16 becomes 8.
  return (plot_pen - 1) % 8 + 1;
}

void mark_drawn(Plotter &p) { p.page_drawn = true; }

bool on_written_page(const Plotter &p) { return p.page_number == p.wanted_page; }

void draw_segment(Plotter &p, Vec from, Vec to)
{
  const Vec a = to_page(p, from), b = to_page(p, to);
  if (!finite(a) || !finite(b))
    return;
  if (ready(p))
    p.sink->segment(a, b);
}

void trace_to(Plotter &p, Vec to, bool down)
{
  // A target that is not finite leaves the position alone, so the next stroke starts from the last
  // good point.
  if (!finite(to))
    return;
  if (p.polygon_mode) {
    if (p.polygon.size() < kMaxPolygon) {
      // The pen reaches a new subpolygon's first point up, whatever its state.
      p.polygon.push_back({to, down && !p.polygon_next_starts, p.polygon_next_starts});
      p.polygon_next_starts = false;
    } else
      p.tally->drop("polygon points beyond the buffer");
  } else if (down) {
    draw_segment(p, p.pos, to);
  }
  p.pos = to;
}

void trace_user(Plotter &p, const std::vector<Vec> &user_points, bool down)
{
  for (const Vec &u : user_points)
    trace_to(p, to_plotter(p, u), down);
}

void draw_page_polyline(Plotter &p, const std::vector<Vec> &pts)
{
  if (pts.empty() || !ready(p))
    return;
  if (pts.size() == 1) {
    p.sink->segment(pts[0], pts[0]);
    return;
  }
  // A point that is not finite breaks the line: if the second of four is bad, only the third and
  // fourth are joined.
  for (std::size_t i = 1; i < pts.size(); ++i)
    if (finite(pts[i - 1]) && finite(pts[i]))
      p.sink->segment(pts[i - 1], pts[i]);
}

void draw_label(Plotter &p, const LabelLine &line)
{
  if (line.text.empty() && line.over.empty())
    return;
  if (!finite(line.frame.origin) || !finite(line.anchor))
    return;
  if (ready(p))
    p.sink->label(line);
}

}  // namespace prep
