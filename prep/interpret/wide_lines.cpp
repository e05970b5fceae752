#include "wide_lines.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing.h"
#include "plotter.h"
#include "prep/geometry/clip.h"

namespace prep {

namespace {

// Narrower lines are drawn as one stroke.
constexpr double kWidePixels = 1.5;

enum End { kButt = 1, kSquare = 2, kTriangular = 3, kRound = 4 };
enum Join { kMiter = 1, kMiterBevel = 2, kTriangleJoin = 3, kRoundJoin = 4, kBevel = 5, kNoJoin = 6 };

// The pieces of the lines of a pen wait to be filled together, in areas
// of about this many outline points, or crossing about this many rows or
// columns of pixels in all, so that what is held stays small.
constexpr std::size_t kCoverPoints = 4096;
constexpr double kCoverLines = 1 << 16;

// Fills the pieces kept along the rows (or the columns) as one area, their
// union.
void cover(Plotter &p, bool rows)
{
    WideCover &c = p.cover;
    if (c.pieces[rows].empty())
        return;
    FillArea area;
    area.rings.swap(c.pieces[rows]);
    area.nonzero = true;
    area.line = rows ? FillArea::Line::Rows : FillArea::Line::Columns;
    c.pieces[rows].clear();
    c.points[rows] = 0;
    c.lines[rows] = 0;
    clip_rings(clip_box(p), area.rings);
    if (!area.rings.empty())
        p.sink->fill(area);
}

// Adds a convex piece of a line to the cover, to be filled along the rows of
// pixels or along the columns. Before the fit is known only the outline is
// drawn, for the extent.
void fill_convex(Plotter &p, std::vector<Vec> poly, bool rows)
{
    if (poly.empty())
        return;
    if (p.pixel <= 0) {
        // An outline inside the clip window needs no cutting.
        const Box clip = clip_box(p);
        bool inside = true;
        for (const Vec v : poly)
            inside = inside && v.x >= clip.x0 && v.x <= clip.x1 && v.y >= clip.y0 && v.y <= clip.y1;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            if (inside)
                p.sink->segment(poly[i], poly[(i + 1) % poly.size()]);
            else
                emit_segment(p, poly[i], poly[(i + 1) % poly.size()]);
        }
        return;
    }
    // Counter-clockwise, so that the union is where the winding is not 0.
    double area = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vec u = poly[i], v = poly[(i + 1) % poly.size()];
        area += u.x * v.y - u.y * v.x;
    }
    if (area < 0)
        std::reverse(poly.begin(), poly.end());
    Box box;
    for (const Vec v : poly)
        box.add(v);
    WideCover &c = p.cover;
    c.points[rows] += poly.size();
    c.lines[rows] += (rows ? box.y1 - box.y0 : box.x1 - box.x0) / p.pixel + 1;
    c.pieces[rows].push_back(std::move(poly));
    if (c.points[rows] >= kCoverPoints || !(c.lines[rows] < kCoverLines))
        cover(p, rows);
}

// The points of an arc about `centre` from `from`, turning `sweep`
// radians, its first point left out.
void arc(const Plotter &p, Vec centre, Vec from, double sweep, std::vector<Vec> &out)
{
    const Vec r = from - centre;
    const double radius = length(r);
    const double step = p.pixel > 0 && radius > 0 ? std::fmax(p.pixel / radius, 1e-3) : kPi / 8;
    const int n = std::max(1, static_cast<int>(std::min(4096.0, std::ceil(std::fabs(sweep) / step))));
    for (int k = 1; k <= n; ++k) {
        const double a = sweep * k / n;
        out.push_back(centre + Vec{r.x * std::cos(a) - r.y * std::sin(a), r.x * std::sin(a) + r.y * std::cos(a)});
    }
}

// The outline of a line's end at `v`, from the corner `from` round to the
// opposite corner, the line running on in direction `out` past `v`.
void end_outline(const Plotter &p, int end, Vec v, Vec from, Vec out, double h, std::vector<Vec> &poly)
{
    const Vec to = v + (v - from);
    switch (end) {
    case kSquare:
        poly.push_back(from + out * h);
        poly.push_back(to + out * h);
        break;
    case kTriangular:
        poly.push_back(v + out * h);
        break;
    case kRound: {
        // From `from` towards `out` and on to the other corner.
        const double cross = (from - v).x * out.y - (from - v).y * out.x;
        arc(p, v, from, cross > 0 ? kPi : -kPi, poly);
        poly.pop_back();
        break;
    }
    default:
        break;
    }
    poly.push_back(to);
}

// The outer side of the corner at `v` where a line of half width `h` turns
// from direction `t1` to `t2`, filled as the join asks.
void join(Plotter &p, Vec v, Vec t1, Vec t2, double h)
{
    const double cross = t1.x * t2.y - t1.y * t2.x, along = dot(t1, t2);
    if (std::fabs(cross) < 1e-12 && along > 0)
        return;  // straight on
    // The outer side is to the right of a left turn.
    const double side = cross > 0 ? -1 : 1;
    const Vec n1 = perpendicular(t1) * side, n2 = perpendicular(t2) * side;
    const Vec a = v + n1 * h, b = v + n2 * h;
    const LineWidths &w = p.widths;
    std::vector<Vec> poly;
    poly.reserve(8);  // room for all but round joins
    poly.push_back(v);
    poly.push_back(a);
    int kind = w.joins;
    if (kind == kMiter || kind == kMiterBevel) {
        // The miter's length over the line's width: 1 / cos(turn / 2).
        const double ratio = 1 / std::fmax(1e-12, std::sqrt(std::fmax(0.0, (1 + along) / 2)));
        kind = ratio > w.miter_limit ? kBevel : kMiter;
    }
    switch (kind) {
    case kMiter: {
        const Vec mid = n1 + n2;
        poly.push_back(v + mid * (h / std::fmax(1e-12, dot(mid, n1))));
        break;
    }
    case kTriangleJoin: {
        const Vec mid = n1 + n2;
        const double l = length(mid);
        poly.push_back(l > 0 ? v + mid * (h / l) : v - t1 * h);
        break;
    }
    case kRoundJoin:
        arc(p, v, a, -side * std::atan2(std::fabs(cross), along), poly);  // turning 0 to pi
        poly.pop_back();
        break;
    case kBevel:
        break;
    default:
        return;
    }
    poly.push_back(b);
    // With the segment before, along its rows or columns.
    fill_convex(p, std::move(poly), std::fabs(t1.x) >= std::fabs(t1.y));
}

Vec direction(Vec a, Vec b)
{
    const double l = length(b - a);
    return l > 0 ? (b - a) * (1 / l) : Vec{1, 0};
}

// The end of a line at `v` that runs on in direction `out` past it, filled
// on its own.
void end_piece(Plotter &p, Vec v, Vec out, double h)
{
    const Vec n = perpendicular(out);
    std::vector<Vec> poly;
    poly.push_back(v - n * h);
    end_outline(p, p.widths.ends, v, v - n * h, out, h, poly);
    if (poly.size() >= 3)
        fill_convex(p, std::move(poly), std::fabs(out.x) >= std::fabs(out.y));
}

// Draws a held segment: its body, and its end's end or the join to the
// segment after it. The start of a line's first segment waits in
// `wide_start` for the line's end (see end_held); a dot has its ends at once.
void draw_held(Plotter &p, const HeldSegment &s, const Vec *next)
{
    const double h = s.width / 2;
    const bool dot_only = s.a.x == s.b.x && s.a.y == s.b.y;
    const Vec t = direction(s.a, s.b), n = perpendicular(t);
    // A dot is a square of the width, or a disc for round ends.
    const int end = dot_only && p.widths.ends != kRound ? kSquare : p.widths.ends;
    const bool starts = !s.joined && !dot_only;
    if (starts)
        p.wide_start = {true, s.a, t, s.width, s.pen};
    std::vector<Vec> poly;
    poly.reserve(8);  // room for all but round ends
    poly.push_back(s.a - n * h);
    poly.push_back(s.b - n * h);
    if (next)
        poly.push_back(s.b + n * h);
    else
        end_outline(p, end, s.b, s.b - n * h, t, h, poly);
    poly.push_back(s.a + n * h);
    if (!s.joined && !starts)
        end_outline(p, end, s.a, s.a + n * h, t * -1, h, poly);
    else
        poly.push_back(s.a - n * h);
    poly.pop_back();  // the first corner again
    fill_convex(p, std::move(poly), std::fabs(t.x) >= std::fabs(t.y));
    if (next)
        join(p, s.b, t, *next, h);
}

}  // namespace

double pen_width(const Plotter &p)
{
    const LineWidths &w = p.widths;
    const auto it = w.pen.find(p.pen);
    const double v = it != w.pen.end() ? it->second : w.all;
    if (!(v > 0) || !std::isfinite(v))
        return 0;
    return w.relative ? v / 100 * length(p.p2 - p.p1) : v * kUnitsPerMm;
}

namespace {

// Draws the segment held back, with its end, and the line's start: a line
// that comes back to where it started, a closed outline, joins there as at
// any other corner.
void end_held(Plotter &p)
{
    if (!p.held.held)
        return;
    const HeldSegment s = p.held;
    p.held.held = false;
    const WideStart start = p.wide_start;
    const bool closes = start.open && s.joined && s.b.x == start.at.x && s.b.y == start.at.y &&
                        s.width == start.width && s.pen == start.pen;
    if (closes) {
        p.wide_start.open = false;
        draw_held(p, s, &start.along);
        return;
    }
    draw_held(p, s, nullptr);
    // The line's start, that of this segment if it is the line's only one.
    WideStart &first = p.wide_start;
    if (first.open) {
        first.open = false;
        end_piece(p, first.at, first.along * -1, first.width / 2);
    }
}

}  // namespace

void finish_wide_line(Plotter &p)
{
    end_held(p);
    cover(p, true);
    cover(p, false);
}

void wide_segment(Plotter &p, Vec a, Vec b)
{
    const double width = pen_width(p);
    const int pen = p.pen;
    if (!(width > 0) || (p.pixel > 0 && width / p.pixel < kWidePixels)) {
        finish_wide_line(p);
        emit_segment(p, a, b);
        return;
    }
    HeldSegment &h = p.held;
    const bool goes_on = h.held && h.b.x == a.x && h.b.y == a.y && h.width == width && h.pen == pen &&
                         (a.x != b.x || a.y != b.y) && (h.a.x != h.b.x || h.a.y != h.b.y);
    if (goes_on) {
        const HeldSegment before = h;
        const Vec t = direction(a, b);
        h.held = false;
        draw_held(p, before, &t);
    } else if (h.held && h.pen == pen) {
        end_held(p);  // its cover is filled with the next line's, in the same pen
    } else {
        finish_wide_line(p);
    }
    h = {true, a, b, width, pen, goes_on};
}

}  // namespace prep
