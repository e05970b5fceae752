// Arcs, circles, rectangles, wedges, polygons, curves and ticks:
// CI AA AR AT RT EA ER RA RR EW WG PM EP FP BZ BR TL XT YT CT.
#include <cmath>
#include <span>
#include <vector>

#include "commands.h"
#include "dashes.h"
#include "drawing.h"
#include "plotter.h"
#include "prep/geometry/flatten.h"
#include "tally.h"
#include "wide_lines.h"

namespace prep {

namespace {

constexpr double kDegree = kPi / 180;

// Chords for an arc of the radius in user units.
int chords_for(const Plotter &p, double sweep, double user_radius)
{
    return arc_chords(sweep, user_radius * p.user.stretch(), p.tolerance);
}

// The chord parameter `index` of a command, 0 when it gives none.
double chord_param(const Command &c, std::size_t index)
{
    if (c.params.size() <= index || !std::isfinite(c.params[index]))
        return 0;
    return std::fabs(c.params[index]);
}

// The chord angle a chord parameter gives an arc of the radius, in
// radians, clamped to 0.5 to 180 degrees: an angle in degrees, or after
// CT1 the farthest the chords may stray from the arc, in user units; 0 for
// no parameter.
double chord_angle(const Plotter &p, double chord, double radius)
{
    if (!(chord > 0))
        return 0;
    double degrees = chord;
    if (p.chord_deviation)
        degrees = 2 * std::acos(std::fmax(-1.0, 1 - chord / radius)) / kDegree;
    return std::fmin(180.0, std::fmax(0.5, degrees)) * kDegree;
}

// The plotter's own chord angle when none is given.
constexpr double kDefaultChord = 5 * kDegree;

// The points of an arc in user units after its start. An adaptive line
// type or type 0 is drawn on the plotter's own chords, the chord angle
// given or 5 degrees, since its dashes or dots are laid chord by chord. A
// chord angle coarser than the tolerance needs is the plot's own choice
// (markers drawn as polygons: CI r,60 is a hexagon) and is kept; otherwise
// the arc is cut as finely as the tolerance needs.
void arc_user_points(const Plotter &p, Vec centre, double radius, double start, double sweep, double chord_given,
                     std::vector<Vec> &pts)
{
    const double chord = chord_angle(p, chord_given, radius);
    const LineType &t = p.lines.now;
    if (!t.solid && t.n <= 0) {
        arc_points_stepped(centre, radius, start, sweep, chord > 0 ? chord : kDefaultChord, pts);
        return;
    }
    const int fine = chords_for(p, sweep, radius);
    if (chord > 0 && std::fabs(sweep) / chord < fine)
        arc_points_stepped(centre, radius, start, sweep, chord, pts);
    else
        arc_points(centre, radius, start, sweep, fine, pts);
}

// CT: whether the chord parameter of arcs and circles is an angle (0) or
// how far the chords may stray (1).
void run_ct(Plotter &p, const Command &c)
{
    p.chord_deviation = whole(param(c, 0), 0) == 1;
}

// The most times one polygon buffer is drawn by EP and FP: plots edge and
// fill a polygon, or fill it twice; beyond that the output would grow out
// of proportion to the plot.
constexpr int kMaxBufferDrawings = 8;

// Fills the rings in the style given; a fill type drawn solid in place of
// its own is counted at each fill it draws.
void fill(Plotter &p, const std::vector<std::vector<Vec>> &rings, bool nonzero, const FillStyle &style)
{
    if (!fill_type_kept(p.fill) && on_written_page(p))
        p.tally->drop("fill types (filled solid)");
    draw_fill(p, rings, nonzero, style);
}

// Whether drawing the polygon buffer now, as `how`, can change the picture:
// not when it was drawn last the same way, unchanged and with nothing drawn
// since, nor when its kMaxBufferDrawings drawings have all gone to the sink.
// Drawn, it is recorded (see buffer_drawn).
bool draw_buffer_now(Plotter &p, const BufferDrawing &how)
{
    PolygonDrawn &d = p.polygon_drawn;
    if (d.buffer != p.polygon_changes || d.size != p.polygon.size()) {
        hand_on_buffer_drawings(p);
        d.buffer = p.polygon_changes;
        d.size = p.polygon.size();
        d.handed = 0;
        d.how = {};
        d.after = 0;
    } else if (d.how == how && d.after == p.drawings) {
        return false;
    } else if (d.handed >= kMaxBufferDrawings) {
        if (on_written_page(p))
            p.tally->drop("polygons drawn more than 8 times");
        return false;
    }
    // What was drawn before goes to the sink first.
    finish_wide_line(p);
    d.sink = p.sink;
    p.sink = &d.held.emplace_back();
    return true;
}

// The buffer drawn: its drawing held back with those before it since
// anything else was drawn, the last kMaxBufferDrawings of them kept.
void buffer_drawn(Plotter &p, const BufferDrawing &how)
{
    PolygonDrawn &d = p.polygon_drawn;
    finish_wide_line(p);  // into the recording
    p.sink = d.sink;
    d.sink = nullptr;
    if (d.handed + static_cast<int>(d.held.size()) > kMaxBufferDrawings) {
        d.held.pop_front();
        if (on_written_page(p))
            p.tally->drop("polygons drawn more than 8 times");
    }
    d.how = how;
    d.after = p.drawings;
}

// How EP would draw the buffer now: in the pen, line type and width.
BufferDrawing edges_now(const Plotter &p)
{
    const LineType &t = p.lines.now;
    BufferDrawing how;
    how.pen = p.pen;
    how.clip = clip_box(p);
    how.solid = t.solid;
    if (!t.solid) {
        how.type = t.n;
        how.pattern_length = pattern_length(p);
        if (t.n != 0) {
            const std::span<const double> d = dash_pattern(p, t.n);
            how.dashes.assign(d.begin(), d.end());
        }
    }
    how.width = pen_width(p);
    if (how.width > 0) {
        how.ends = p.widths.ends;
        how.joins = p.widths.joins;
        how.miter_limit = p.widths.miter_limit;
    }
    return how;
}

// How FP would fill the buffer now, by the rule given.
BufferDrawing fill_now(const Plotter &p, bool nonzero)
{
    BufferDrawing how;
    how.fill = true;
    how.pen = p.pen;
    how.clip = clip_box(p);
    how.nonzero = nonzero;
    how.style = fill_style(p);
    return how;
}

// Whether the polygon buffer holds this closed shape and nothing else.
bool buffer_holds(const Plotter &p, const std::vector<Vec> &ring)
{
    const std::vector<PolygonVertex> &v = p.polygon;
    if (v.size() != ring.size())
        return false;
    for (std::size_t i = 0; i < ring.size(); ++i)
        if (v[i].p.x != ring[i].x || v[i].p.y != ring[i].y || v[i].starts != (i == 0) || v[i].down != (i > 0))
            return false;
    return true;
}

// A closed shape given in user units, its last point its first: edged, or
// filled with the fill type in force, whatever the pen state; the pen stays
// where it is. Outside polygon mode it becomes the polygon buffer, which EP
// and FP draw again; the same shape given again is that buffer drawn again,
// held to the same bounds as EP and FP.
void shape(Plotter &p, const std::vector<Vec> &user_points, bool filled)
{
    std::vector<Vec> ring;
    for (const Vec &u : user_points)
        ring.push_back(to_plotter(p, u));
    if (ring.empty())
        return;
    BufferDrawing how;
    if (!p.polygon_mode) {
        if (!buffer_holds(p, ring)) {
            clear_polygon(p);
            p.polygon.push_back({ring[0], false, true});
            for (std::size_t i = 1; i < ring.size(); ++i)
                p.polygon.push_back({ring[i], true, false});
        }
        how = filled ? fill_now(p, false) : edges_now(p);
        if (!draw_buffer_now(p, how))
            return;
    }
    if (filled) {
        fill(p, {ring}, false, fill_style(p));
    } else {
        for (std::size_t i = 1; i < ring.size(); ++i)
            draw_segment(p, ring[i - 1], ring[i]);
    }
    if (!p.polygon_mode)
        buffer_drawn(p, how);
}

void close_subpolygon(Plotter &p);

// In polygon mode a circle is a subpolygon of its own: the one being built
// is closed first, and the pen, back at the centre, begins the next one.
void circle_subpolygon(Plotter &p, Vec centre_plotter, const std::vector<Vec> &user_points)
{
    close_subpolygon(p);
    std::vector<PolygonVertex> &v = p.polygon;
    if (!v.empty() && v.back().starts)
        v.pop_back();  // a subpolygon of its start alone
    p.polygon_next_starts = true;
    const std::size_t first = v.size();
    trace_to(p, to_plotter(p, user_points.back()), false);
    trace_user(p, user_points, true);
    if (v.size() > first + 1)
        v.back().p = v[first].p;  // closes exactly
    p.pos = centre_plotter;
    v.push_back({centre_plotter, false, true});
}

void run_ci(Plotter &p, const Command &c)
{
    if (c.params.empty()) {
        malformed(p, c, "CI without a radius");
        return;
    }
    const double r = c.params[0];
    const Vec centre_plotter = p.pos, centre = user_pos(p);
    const double radius = std::fabs(r), start = r < 0 ? kPi : 0;
    if (!std::isfinite(radius) || radius == 0)
        return;
    std::vector<Vec> pts;
    arc_user_points(p, centre, radius, start, 2 * kPi, chord_param(c, 1), pts);
    if (p.polygon_mode) {
        circle_subpolygon(p, centre_plotter, pts);
        return;
    }
    const bool down = p.down;
    trace_to(p, to_plotter(p, pts.back()), false);
    trace_user(p, pts, true);
    trace_to(p, centre_plotter, false);
    p.down = down;
}

// An arc about a centre in user units from the pen, drawn if the pen is down.
void arc_about(Plotter &p, Vec centre, double sweep_degrees, double chord)
{
    const Vec from = user_pos(p);
    const double radius = length(from - centre);
    if (!std::isfinite(radius) || radius == 0 || !std::isfinite(sweep_degrees))
        return;
    // Turns beyond the first retrace the circle: one turn and what is left
    // over leave the same drawing and the pen at the same end.
    if (std::fabs(sweep_degrees) > 360) {
        const double rest = std::fmod(std::fabs(sweep_degrees), 360.0);
        sweep_degrees = std::copysign(rest == 0 ? 360 : 360 + rest, sweep_degrees);
    }
    const double sweep = sweep_degrees * kDegree;
    std::vector<Vec> pts;
    arc_user_points(p, centre, radius, std::atan2(from.y - centre.y, from.x - centre.x), sweep, chord, pts);
    trace_user(p, pts, p.down);
    p.label.cr_point = p.pos;
}

void run_aa(Plotter &p, const Command &c)
{
    if (c.params.size() < 3) {
        malformed(p, c, "AA takes 3 or 4 numbers");
        return;
    }
    arc_about(p, {c.params[0], c.params[1]}, c.params[2], chord_param(c, 3));
}

void run_ar(Plotter &p, const Command &c)
{
    if (c.params.size() < 3) {
        malformed(p, c, "AR takes 3 or 4 numbers");
        return;
    }
    arc_about(p, user_pos(p) + Vec{c.params[0], c.params[1]}, c.params[2], chord_param(c, 3));
}

double turn(double a)
{
    a = std::fmod(a, 2 * kPi);
    return a < 0 ? a + 2 * kPi : a;
}

// The arc from the pen through `mid` to `end`, all in user units.
void arc_through(Plotter &p, Vec mid, Vec end, double chord)
{
    const Vec s = user_pos(p);
    Vec centre;
    double sweep;
    if (end.x == s.x && end.y == s.y) {
        centre = (s + mid) * 0.5;
        sweep = 2 * kPi;
    } else {
        const Vec b = mid - s, e = end - s;
        const double det = 2 * (b.x * e.y - b.y * e.x);
        const double scale = std::fmax(dot(b, b), dot(e, e));
        if (!(std::fabs(det) > 1e-12 * scale)) {
            trace_to(p, to_plotter(p, end), p.down);
            return;
        }
        const double bb = dot(b, b), ee = dot(e, e);
        centre = s + Vec{(e.y * bb - b.y * ee) / det, (b.x * ee - e.x * bb) / det};
        const double a0 = std::atan2(s.y - centre.y, s.x - centre.x);
        const double de = turn(std::atan2(end.y - centre.y, end.x - centre.x) - a0);
        const double dm = turn(std::atan2(mid.y - centre.y, mid.x - centre.x) - a0);
        sweep = dm < de ? de : de - 2 * kPi;
    }
    const double radius = length(s - centre);
    if (!std::isfinite(radius) || radius == 0)
        return;
    std::vector<Vec> pts;
    arc_user_points(p, centre, radius, std::atan2(s.y - centre.y, s.x - centre.x), sweep, chord, pts);
    pts.back() = end;
    trace_user(p, pts, p.down);
    p.label.cr_point = p.pos;
}

void run_at(Plotter &p, const Command &c)
{
    if (c.params.size() < 4) {
        malformed(p, c, "AT takes 4 or 5 numbers");
        return;
    }
    arc_through(p, {c.params[0], c.params[1]}, {c.params[2], c.params[3]}, chord_param(c, 4));
}

void run_rt(Plotter &p, const Command &c)
{
    if (c.params.size() < 4) {
        malformed(p, c, "RT takes 4 or 5 numbers");
        return;
    }
    const Vec s = user_pos(p);
    arc_through(p, s + Vec{c.params[0], c.params[1]}, s + Vec{c.params[2], c.params[3]}, chord_param(c, 4));
}

// A rectangle from the pen to each corner given, edged or filled; the pen stays.
void rectangle(Plotter &p, const Command &c, bool relative, bool filled)
{
    const std::size_t n = c.params.size();
    if (n < 2 || n % 2) {
        malformed(p, c, "a rectangle takes pairs of numbers");
        if (n < 2)
            return;
    }
    const Vec a = user_pos(p);
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        const Vec corner{c.params[i], c.params[i + 1]};
        const Vec b = relative ? a + corner : corner;
        shape(p, {a, {b.x, a.y}, b, {a.x, b.y}, a}, filled);
    }
}

void run_ea(Plotter &p, const Command &c)
{
    rectangle(p, c, false, false);
}
void run_er(Plotter &p, const Command &c)
{
    rectangle(p, c, true, false);
}
void run_ra(Plotter &p, const Command &c)
{
    rectangle(p, c, false, true);
}
void run_rr(Plotter &p, const Command &c)
{
    rectangle(p, c, true, true);
}

void wedge(Plotter &p, const Command &c, bool filled)
{
    if (c.params.size() < 3) {
        malformed(p, c, "a wedge takes 3 or 4 numbers");
        return;
    }
    const double r = c.params[0];
    const double radius = std::fabs(r);
    double start = std::fmod(c.params[1], 360.0) * kDegree + (r < 0 ? kPi : 0);
    double sweep = c.params[2];
    if (!std::isfinite(radius) || radius == 0 || !std::isfinite(start) || !std::isfinite(sweep))
        return;
    sweep = std::fmax(-360.0, std::fmin(360.0, sweep)) * kDegree;
    const Vec centre = user_pos(p);
    std::vector<Vec> pts;
    const Vec first = centre + Vec{radius * std::cos(start), radius * std::sin(start)};
    const bool full = std::fabs(sweep) >= 2 * kPi;
    if (!full)
        pts.push_back(centre);
    pts.push_back(first);
    arc_user_points(p, centre, radius, start, sweep, chord_param(c, 3), pts);
    if (!full)
        pts.push_back(centre);
    shape(p, pts, filled);
}

void run_ew(Plotter &p, const Command &c)
{
    wedge(p, c, false);
}
void run_wg(Plotter &p, const Command &c)
{
    wedge(p, c, true);
}

// Closes the subpolygon being built and puts the pen at its first point.
// The closing edge is drawn with the pen as it is at the closing: a plot
// that lifts the pen before PM1 or PM2 keeps its path open for EP, as
// drivers rely on to outline open paths.
void close_subpolygon(Plotter &p)
{
    std::vector<PolygonVertex> &v = p.polygon;
    if (p.polygon_next_starts || v.empty())
        return;
    std::size_t first = v.size();
    while (first > 0 && !v[first - 1].starts)
        --first;
    if (first == 0)
        return;
    const Vec start = v[first - 1].p;
    if (v.back().p.x != start.x || v.back().p.y != start.y)
        v.push_back({start, p.down, false});
    p.pos = start;
}

void run_pm(Plotter &p, const Command &c)
{
    const int mode = static_cast<int>(param(c, 0));
    if (mode == 0) {
        clear_polygon(p);
        p.polygon_mode = true;
        p.polygon_next_starts = false;
        p.polygon.push_back({p.pos, false, true});
    } else if (p.polygon_mode) {
        close_subpolygon(p);
        // After PM1 the next point given begins the next subpolygon.
        p.polygon_next_starts = mode == 1;
        if (mode != 1)
            p.polygon_mode = false;
    }
}

// EP: the buffer's pen-down edges in the pen and line type.
void run_ep(Plotter &p, const Command &)
{
    const BufferDrawing how = edges_now(p);
    if (!draw_buffer_now(p, how))
        return;
    const std::vector<PolygonVertex> &v = p.polygon;
    for (std::size_t i = 1; i < v.size(); ++i)
        if (!v[i].starts && v[i].down)
            draw_segment(p, v[i - 1].p, v[i].p);
    buffer_drawn(p, how);
}

// FP [rule]: every subpolygon filled, across its pen-up edges too, by the
// even-odd rule (0) or the non-zero winding rule (1).
void run_fp(Plotter &p, const Command &c)
{
    const BufferDrawing how = fill_now(p, param(c, 0) == 1);
    if (!draw_buffer_now(p, how))
        return;
    std::vector<std::vector<Vec>> rings;
    for (const PolygonVertex &v : p.polygon) {
        if (v.starts || rings.empty())
            rings.emplace_back();
        rings.back().push_back(v.p);
    }
    fill(p, rings, how.nonzero, how.style);
    buffer_drawn(p, how);
}

void bezier(Plotter &p, const Command &c, bool relative)
{
    const std::size_t n = c.params.size();
    if (n % 6)
        malformed(p, c, "a Bezier curve takes 6 numbers each");
    std::vector<Vec> pts;
    for (std::size_t i = 0; i + 5 < n; i += 6) {
        const Vec s = user_pos(p);
        Vec u[4] = {
            s, {c.params[i], c.params[i + 1]}, {c.params[i + 2], c.params[i + 3]}, {c.params[i + 4], c.params[i + 5]}};
        if (relative)
            for (int k = 1; k < 4; ++k)
                u[k] = s + u[k];
        Vec page[4];
        for (int k = 0; k < 4; ++k)
            page[k] = to_page(p, to_plotter(p, u[k]));
        pts.clear();
        bezier_points(u, bezier_chords(page, p.tolerance), pts);
        trace_user(p, pts, p.down);
    }
    p.label.cr_point = p.pos;
}

void run_bz(Plotter &p, const Command &c)
{
    bezier(p, c, false);
}
void run_br(Plotter &p, const Command &c)
{
    bezier(p, c, true);
}

void run_tl(Plotter &p, const Command &c)
{
    p.tick_plus = param(c, 0, 0.5);
    p.tick_minus = c.params.empty() ? 0.5 : param(c, 1, 0);
}

void tick(Plotter &p, bool vertical)
{
    const Vec span = p.p2 - p.p1;
    const Vec unit = vertical ? Vec{0, std::fabs(span.y) / 100} : Vec{std::fabs(span.x) / 100, 0};
    draw_segment(p, p.pos + unit * p.tick_plus, p.pos - unit * p.tick_minus);
}

void run_xt(Plotter &p, const Command &)
{
    tick(p, true);
}
void run_yt(Plotter &p, const Command &)
{
    tick(p, false);
}

constexpr CommandEntry kTable[] = {
    {"CI", run_ci}, {"AA", run_aa}, {"AR", run_ar}, {"AT", run_at}, {"RT", run_rt}, {"EA", run_ea}, {"ER", run_er},
    {"RA", run_ra}, {"RR", run_rr}, {"EW", run_ew}, {"WG", run_wg}, {"PM", run_pm}, {"EP", run_ep}, {"FP", run_fp},
    {"BZ", run_bz}, {"BR", run_br}, {"TL", run_tl}, {"XT", run_xt}, {"YT", run_yt}, {"CT", run_ct},
};

}  // namespace

std::span<const CommandEntry> shape_commands()
{
    return kTable;
}

}  // namespace prep
