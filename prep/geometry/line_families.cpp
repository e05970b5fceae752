#include "line_families.h"

#include <algorithm>
#include <cmath>

namespace prep {

namespace {

// The most lines one family may have across the box: far more than any
// window has pixels, so that a family whose spacing is lost in rounding
// ends instead of running on.
constexpr double kMaxLines = 1 << 20;

// An edge in the family's frame: s across the lines, t along them.
struct Edge {
    double s0, s1;  // s0 < s1
    double t0;      // t at s0
    double slope;   // dt / ds
    int dir;        // +1 if the edge runs towards growing s
};

struct Crossing {
    double t;
    int dir;
    std::size_t edge;
    bool operator<(const Crossing &o) const { return t < o.t; }
};

// Sorts a line's crossings: the first `known` come in the order of the
// line before, where only edges that cross each other move, and are sorted
// by insertion (by std::sort once that has moved more than a few times their
// number); the rest, of edges the line is the first to meet, are sorted on
// their own and merged in.
void sort_crossings(std::vector<Crossing> &c, std::size_t known)
{
    const auto middle = c.begin() + static_cast<std::ptrdiff_t>(known);
    std::size_t moves = 0;
    for (std::size_t i = 1; i < known; ++i) {
        const Crossing x = c[i];
        std::size_t j = i;
        for (; j > 0 && x < c[j - 1]; --j) {
            c[j] = c[j - 1];
            ++moves;
        }
        c[j] = x;
        if (moves > 4 * known) {
            std::sort(c.begin(), middle);
            break;
        }
    }
    std::sort(middle, c.end());
    std::inplace_merge(c.begin(), middle, c.end());
}

}  // namespace

void fill_lines(const std::vector<Ring> &rings, bool nonzero, const LineFamily &lines, const Box &clip,
                const std::function<void(Vec, Vec)> &out)
{
    const double len = length(lines.along);
    if (!(len > 0) || !(lines.spacing > 0) || !finite(lines.through) || !(lines.strokes >= 1) ||
        (lines.strokes > 1 && !(lines.step > 0)))
        return;
    const Vec u = lines.along * (1 / len), n = perpendicular(u);
    // The family is taken through a line near the area, a whole number of
    // spacings from `through`, which may lie far off (an anchor anywhere):
    // the lines are then placed and cut as precisely as the area's own points.
    Vec through = lines.through;
    for (const Ring &ring : rings)
        if (!ring.empty() && finite(ring[0])) {
            const Vec d = ring[0] - through;
            through = through + n * (std::floor(dot(d, n) / lines.spacing) * lines.spacing) + u * dot(d, u);
            break;
        }
    if (!finite(through))
        return;
    auto across = [&](Vec q) { return dot(q - through, n); };
    auto along = [&](Vec q) { return dot(q - through, u); };

    std::vector<Edge> edges;
    double lo = INFINITY, hi = -INFINITY;
    for (const Ring &ring : rings) {
        if (ring.size() < 3)
            continue;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Vec a = ring[i], b = ring[(i + 1) % ring.size()];
            if (!finite(a) || !finite(b))
                continue;
            const double sa = across(a), sb = across(b);
            if (sa == sb)
                continue;
            const double ta = along(a), tb = along(b);
            Edge e;
            e.dir = sb > sa ? 1 : -1;
            e.s0 = std::min(sa, sb);
            e.s1 = std::max(sa, sb);
            e.slope = (tb - ta) / (sb - sa);
            e.t0 = sa < sb ? ta : tb;
            edges.push_back(e);
            lo = std::min(lo, e.s0);
            hi = std::max(hi, e.s1);
        }
    }
    if (edges.empty())
        return;
    // Only the lines that can meet the box.
    const Vec corners[4] = {{clip.x0, clip.y0}, {clip.x1, clip.y0}, {clip.x0, clip.y1}, {clip.x1, clip.y1}};
    double box_lo = INFINITY, box_hi = -INFINITY;
    for (const Vec &c : corners) {
        box_lo = std::min(box_lo, across(c));
        box_hi = std::max(box_hi, across(c));
    }
    lo = std::max(lo, box_lo);
    hi = std::min(hi, box_hi);
    if (!(lo <= hi))
        return;
    const double band = (lines.strokes - 1) * lines.step;
    const double first = std::floor((lo - band) / lines.spacing), last = std::ceil(hi / lines.spacing);
    if (!(last - first < kMaxLines) || (lines.strokes > 1 && !((hi - lo) / lines.step < kMaxLines)))
        return;

    std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) { return a.s0 < b.s0; });
    std::vector<std::size_t> active;
    std::vector<Crossing> crossings;
    std::size_t next = 0;
    double previous = -INFINITY;
    for (double k = first; k <= last; ++k) {
        // Only the lines of the band that can meet the box, however wide it is.
        const double base = k * lines.spacing;
        const double j0 = std::fmax(0.0, std::ceil((lo - base) / lines.step) - 1);
        const double j1 = std::fmin(lines.strokes - 1, std::floor((hi - base) / lines.step) + 1);
        for (double j = j0; j <= j1; ++j) {
            const double s = base + j * lines.step;
            if (s < lo || s >= hi || s <= previous)
                continue;
            previous = s;
            const std::size_t before = active.size();
            while (next < edges.size() && edges[next].s0 <= s)
                active.push_back(next++);
            crossings.clear();
            std::size_t kept = 0, known = 0;
            for (std::size_t a = 0; a < active.size(); ++a) {
                const std::size_t i = active[a];
                const Edge &e = edges[i];
                if (e.s1 <= s)
                    continue;
                active[kept++] = i;
                known += a < before;
                crossings.push_back({e.t0 + (s - e.s0) * e.slope, e.dir, i});
            }
            active.resize(kept);
            sort_crossings(crossings, known);
            // The next line takes its crossings in this order.
            for (std::size_t c = 0; c < crossings.size(); ++c)
                active[c] = crossings[c].edge;
            int winding = 0;
            double start = 0;
            // The stretch found last, held back while the next may join it.
            bool held = false;
            double from = 0, to = 0;
            auto give = [&] {
                Vec a = through + u * from + n * s, b = through + u * to + n * s;
                if (held && clip_segment(clip, a, b))
                    out(a, b);
                held = false;
            };
            for (std::size_t c = 0; c < crossings.size(); ++c) {
                const bool was_in = nonzero ? winding != 0 : (c % 2) == 1;
                winding += crossings[c].dir;
                const bool is_in = nonzero ? winding != 0 : (c % 2) == 0;
                if (!was_in && is_in) {
                    start = crossings[c].t;
                } else if (was_in && !is_in) {
                    if (!held || start - to >= lines.join) {
                        give();
                        held = true;
                        from = start;
                    }
                    to = crossings[c].t;
                }
            }
            give();
        }
    }
}

}  // namespace prep
