#include "drawing.h"

#include <algorithm>
#include <cmath>

#include "dashes.h"
#include "prep/geometry/clip.h"
#include "prep/module/module_pens.h"
#include "tally.h"
#include "wide_lines.h"

namespace prep {

namespace {

constexpr std::size_t kMaxPolygon = 1 << 18;

// The module pen the plot's pen draws in now, -1 for none (pen 0 or
// below): by its number, as `p.pen_map` gives it (else 1 to 8 in turn), or
// by the name its colour is shown in.
int module_pen(Plotter &p, int plot_pen)
{
    if (plot_pen <= 0)
        return -1;
    if (p.pens_by_number) {
        const auto it = p.pen_map.find(plot_pen);
        return it != p.pen_map.end() ? it->second : (plot_pen - 1) % kColorPens + 1;
    }
    auto &last = p.last_color;
    if (const Rgb c = pen_rgb(p, plot_pen); !last.known || !(c == last.rgb))
        last = {true, false, c, visible_color(c)};
    const int chosen = p.color_pens[last.ink.name];
    return chosen >= 0 ? chosen : default_pen(last.ink.name);
}

// Notes the pen and its colour as drawn with on the written page.
void note_pen(Plotter &p)
{
    if (p.pen != p.pen_noted) {
        if (p.plot_pens_used.size() < kPensToldApart)
            p.plot_pens_used.insert(p.pen);
        else if (!p.plot_pens_used.count(p.pen))
            p.tally->drop("pens beyond the first " + std::to_string(kPensToldApart) +
                          " (sharing a pen), times taken up");
        p.pen_noted = p.pen;
    }
    auto &last = p.last_color;
    if (p.pens_by_number || last.noted)
        return;
    last.noted = true;
    if (std::find(p.colors_drawn.begin(), p.colors_drawn.end(), last.ink.name) == p.colors_drawn.end())
        p.colors_drawn.push_back(last.ink.name);
    if (last.ink.lightened && p.colors_lightened.size() < kPensToldApart)
        p.colors_lightened.insert(last.rgb.r << 16 | last.rgb.g << 8 | last.rgb.b);
}

// Tells the sink the pen and line type, notes the pen's colour; false if
// nothing is to be drawn.
bool ready(Plotter &p)
{
    const int pen = module_pen(p, p.pen);
    if (pen < 0 || p.lost)
        return false;
    mark_drawn(p);
    if (!on_written_page(p))
        return false;
    if (!p.polygon_drawn.sink)
        hand_on_buffer_drawings(p);
    note_pen(p);
    if ((p.held.held && p.held.pen != p.pen) || pen != p.sink_pen)
        finish_wide_line(p);  // in the pen it was drawn with
    p.sink->pen(pen);
    p.sink_pen = pen;
    // Dashes are drawn as segments of their own.
    p.sink->line_type(-1);
    ++p.drawings;
    return true;
}

}  // namespace

void emit_segment(Plotter &p, Vec a, Vec b)
{
    if (clip_segment(clip_box(p), a, b))
        p.sink->segment(a, b);
}

void hand_on_buffer_drawings(Plotter &p)
{
    PolygonDrawn &d = p.polygon_drawn;
    if (d.sink || d.held.empty())
        return;
    for (const SinkRecording &r : d.held)
        r.replay(*p.sink);
    d.handed += static_cast<int>(d.held.size());
    d.held.clear();
}

void clear_polygon(Plotter &p)
{
    p.polygon.clear();
    ++p.polygon_changes;
}

void mark_drawn(Plotter &p)
{
    p.page_drawn = true;
}

bool on_written_page(const Plotter &p)
{
    return p.page_number == p.wanted_page;
}

void draw_segment(Plotter &p, Vec from, Vec to)
{
    const Vec a = to_page(p, from), b = to_page(p, to);
    if (!finite(a) || !finite(b))
        return;
    if (ready(p))
        dash_segment(p, a, b);
}

void place_pen(Plotter &p, Vec to)
{
    if (!finite(to))
        return;
    if (std::fabs(to.x) > kCoordinateRange || std::fabs(to.y) > kCoordinateRange)
        p.lost = true;
    if (to.x != p.pos.x || to.y != p.pos.y)
        p.lines.moved = true;
    p.pos = to;
}

void trace_to(Plotter &p, Vec to, bool down)
{
    if (!finite(to))
        return;
    const Vec from = p.pos;
    place_pen(p, to);
    if (p.lost)
        return;
    if (p.polygon_mode) {
        if (p.polygon.size() < kMaxPolygon) {
            // The pen reaches a new subpolygon's first point up, whatever its state.
            p.polygon.push_back({to, down && !p.polygon_next_starts, p.polygon_next_starts});
            p.polygon_next_starts = false;
        } else if (on_written_page(p)) {
            p.tally->drop("polygon points beyond the buffer");
        }
    } else if (down) {
        draw_segment(p, from, to);
    }
}

void move_to_point(Plotter &p, Vec v, bool absolute, bool down)
{
    if (absolute) {
        // The pen found again is put there, not drawn there from where it was lost.
        const bool found = p.lost;
        p.lost = false;
        trace_to(p, to_plotter(p, v), down && !found);
        return;
    }
    // A number beyond the range (the reader leaves it just beyond) takes the
    // pen out of the range from wherever it is.
    if (std::fabs(v.x) > kCoordinateRange || std::fabs(v.y) > kCoordinateRange)
        p.lost = true;
    trace_to(p, p.pos + p.user.linear(v), down);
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
        emit_segment(p, pts[0], pts[0]);
        return;
    }
    for (std::size_t i = 1; i < pts.size(); ++i)
        if (finite(pts[i - 1]) && finite(pts[i]))
            emit_segment(p, pts[i - 1], pts[i]);
}

void draw_fill(Plotter &p, const std::vector<std::vector<Vec>> &rings, bool nonzero, const FillStyle &style)
{
    FillArea area;
    area.nonzero = nonzero;
    area.style = style;
    for (const auto &ring : rings) {
        area.rings.emplace_back();
        for (const Vec &v : ring) {
            const Vec page = to_page(p, v);
            if (finite(page))
                area.rings.back().push_back(page);
        }
        if (area.rings.back().size() < 3)
            area.rings.pop_back();
    }
    if (area.rings.empty() || !ready(p))
        return;
    clip_rings(clip_box(p), area.rings);
    if (area.rings.empty())
        return;
    p.sink->line_type(-1);
    p.sink->fill(area);
}

void draw_label(Plotter &p, const LabelLine &line)
{
    if (line.text.empty() && line.over.empty())
        return;
    if (!finite(line.frame.origin) || !finite(line.anchor))
        return;
    // Text can't be cut: a line is kept if any of its cells is in the window.
    if (!overlaps(clip_box(p), label_box(line)))
        return;
    if (ready(p)) {
        finish_wide_line(p);
        p.sink->label(line);
    }
}

}  // namespace prep
