#include "clip.h"

#include <cmath>

namespace prep {

bool clip_segment(const Box &box, Vec &a, Vec &b)
{
    if (box.empty())
        return false;
    // Liang and Barsky: the segment a + t (b - a), t from 0 to 1, narrowed by
    // each of the four edges in turn.
    const Vec d{b.x - a.x, b.y - a.y};
    double t0 = 0, t1 = 1;
    auto edge = [&](double q, double r) {
        // Inside where q t <= r.
        if (q == 0)
            return r >= 0;
        const double t = r / q;
        if (q < 0) {
            if (t > t1)
                return false;
            if (t > t0)
                t0 = t;
        } else {
            if (t < t0)
                return false;
            if (t < t1)
                t1 = t;
        }
        return true;
    };
    if (!edge(-d.x, a.x - box.x0) || !edge(d.x, box.x1 - a.x) || !edge(-d.y, a.y - box.y0) || !edge(d.y, box.y1 - a.y))
        return false;
    const Vec from = a;
    if (t1 < 1)
        b = {from.x + d.x * t1, from.y + d.y * t1};
    if (t0 > 0)
        a = {from.x + d.x * t0, from.y + d.y * t0};
    return true;
}

void clip_rings(const Box &box, std::vector<std::vector<Vec>> &rings)
{
    // Sutherland and Hodgman: the ring cut by one edge's half-plane at a time.
    struct Edge {
        int axis;  // 0 x, 1 y
        double at;
        bool keep_above;  // inside where the coordinate is at least `at`
    };
    const Edge edges[] = {{0, box.x0, true}, {0, box.x1, false}, {1, box.y0, true}, {1, box.y1, false}};
    auto coord = [](Vec v, int axis) { return axis == 0 ? v.x : v.y; };
    std::vector<Vec> next;
    std::size_t kept = 0;
    for (std::vector<Vec> &ring : rings) {
        // A ring inside the box is kept as it is.
        bool inside = true;
        for (const Vec v : ring)
            inside = inside && v.x >= box.x0 && v.x <= box.x1 && v.y >= box.y0 && v.y <= box.y1;
        for (const Edge &e : edges) {
            if (inside)
                break;
            if (ring.empty())
                break;
            auto inside = [&](Vec v) { return e.keep_above ? coord(v, e.axis) >= e.at : coord(v, e.axis) <= e.at; };
            next.clear();
            Vec prev = ring.back();
            bool prev_in = inside(prev);
            for (const Vec cur : ring) {
                const bool cur_in = inside(cur);
                if (cur_in != prev_in) {
                    const double t = (e.at - coord(prev, e.axis)) / (coord(cur, e.axis) - coord(prev, e.axis));
                    Vec cut{prev.x + (cur.x - prev.x) * t, prev.y + (cur.y - prev.y) * t};
                    if (e.axis == 0)
                        cut.x = e.at;
                    else
                        cut.y = e.at;
                    next.push_back(cut);
                }
                if (cur_in)
                    next.push_back(cur);
                prev = cur;
                prev_in = cur_in;
            }
            ring.swap(next);
        }
        if (ring.size() >= 3)
            rings[kept++].swap(ring);
    }
    rings.resize(kept);
}

bool overlaps(const Box &box, const Box &other)
{
    return !box.empty() && !other.empty() && other.x0 <= box.x1 && other.x1 >= box.x0 && other.y0 <= box.y1 &&
           other.y1 >= box.y0;
}

}  // namespace prep
