#include "convex_union.h"

#include <algorithm>
#include <cmath>

namespace prep {

namespace {

// Stretches whose real ends are closer than this are one: the outlines of
// neighbouring pieces of a line meet at points reckoned twice.
constexpr double kMeet = 1e-6;

// std::ceil and std::floor of values well inside the range of a long long
// (the window's lines and their neighbours), without a call to the library.
double up(double v)
{
    const double t = static_cast<double>(static_cast<long long>(v));
    return t < v ? t + 1 : t;
}

double down(double v)
{
    const double t = static_cast<double>(static_cast<long long>(v));
    return t > v ? t - 1 : t;
}

}  // namespace

void union_spans(const std::vector<Ring> &rings, bool rows, const Box &box, UnionScratch &s, std::vector<Span> &out)
{
    out.clear();
    s.pieces.clear();
    // In the frame of the lines: `a` along them, `c` across (the line's number).
    const double c_lo = std::ceil(rows ? box.y0 : box.x0), c_hi = std::floor(rows ? box.y1 : box.x1);
    const double a_lo = rows ? box.x0 : box.y0, a_hi = rows ? box.x1 : box.y1;
    if (!(c_lo <= c_hi) || !(a_lo <= a_hi))
        return;
    auto across = [rows](Vec v) { return rows ? v.y : v.x; };
    auto along = [rows](Vec v) { return rows ? v.x : v.y; };
    for (const Ring &ring : rings) {
        if (ring.size() < 3)
            continue;
        double lo = INFINITY, hi = -INFINITY;
        bool finite_ring = true;
        for (const Vec v : ring) {
            finite_ring = finite_ring && finite(v);
            lo = std::min(lo, across(v));
            hi = std::max(hi, across(v));
        }
        if (!finite_ring)
            continue;
        if (!(lo <= c_hi) || !(hi >= c_lo))
            continue;
        const double first = std::max(c_lo, up(std::max(lo, c_lo - 1))),
                     last = std::min(c_hi, down(std::min(hi, c_hi + 1)));
        if (!(first <= last))
            continue;
        const int n = static_cast<int>(last - first) + 1;
        s.lo.assign(n, INFINITY);
        s.hi.assign(n, -INFINITY);
        // A convex outline crosses each line in one stretch, from the least
        // to the greatest of its edges' crossings.
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Vec u = ring[i], v = ring[(i + 1) % ring.size()];
            const double cu = across(u), cv = across(v), au = along(u), av = along(v);
            const double e0 = std::max(first, up(std::max(std::min(cu, cv), first - 1)));
            const double e1 = std::min(last, down(std::min(std::max(cu, cv), last + 1)));
            if (!(e0 <= e1))
                continue;
            if (cu == cv) {
                // Level: both of its ends count.
                const int k = static_cast<int>(e0 - first);
                s.lo[k] = std::min({s.lo[k], au, av});
                s.hi[k] = std::max({s.hi[k], au, av});
                continue;
            }
            const double slope = (av - au) / (cv - cu);
            for (double c = e0; c <= e1; ++c) {
                const double a = au + (c - cu) * slope;
                const int k = static_cast<int>(c - first);
                s.lo[k] = std::min(s.lo[k], a);
                s.hi[k] = std::max(s.hi[k], a);
            }
        }
        for (int k = 0; k < n; ++k) {
            const double from = std::max(s.lo[k], a_lo), to = std::min(s.hi[k], a_hi);
            if (from <= to)
                s.pieces.push_back({static_cast<int>(first) + k, from, to});
        }
    }
    if (s.pieces.empty())
        return;
    // Sorted by line (counting), then along each line.
    int line_lo = s.pieces[0].line, line_hi = line_lo;
    for (const auto &p : s.pieces) {
        line_lo = std::min(line_lo, p.line);
        line_hi = std::max(line_hi, p.line);
    }
    s.count.assign(static_cast<std::size_t>(line_hi - line_lo) + 2, 0);
    for (const auto &p : s.pieces)
        ++s.count[p.line - line_lo + 1];
    for (std::size_t i = 1; i < s.count.size(); ++i)
        s.count[i] += s.count[i - 1];
    s.sorted.resize(s.pieces.size());
    for (const auto &p : s.pieces)
        s.sorted[s.count[p.line - line_lo]++] = p;
    auto begin = s.sorted.begin();
    while (begin != s.sorted.end()) {
        auto end = begin;
        while (end != s.sorted.end() && end->line == begin->line)
            ++end;
        std::sort(begin, end,
                  [](const UnionScratch::Piece &x, const UnionScratch::Piece &y) { return x.from < y.from; });
        for (auto it = begin; it != end;) {
            double from = it->from, to = it->to;
            for (++it; it != end && it->from <= to + kMeet; ++it)
                to = std::max(to, it->to);
            const double f = up(from), t = down(to);
            if (f <= t)
                out.push_back({begin->line, static_cast<int>(f), static_cast<int>(t)});
        }
        begin = end;
    }
}

}  // namespace prep
