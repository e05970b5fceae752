#include "dashes.h"

#include <cmath>

#include "drawing.h"
#include "plotter.h"
#include "prep/geometry/clip.h"
#include "wide_lines.h"

namespace prep {

namespace {

struct Pattern {
    double gaps[8];
    int count;
};

// Down, up, down, ... in percent of the pattern; 0 down is a dot.
constexpr Pattern kDefault[9] = {
    {{}, 0},
    {{0, 100}, 2},
    {{50, 50}, 2},
    {{70, 30}, 2},
    {{80, 10, 0, 10}, 4},
    {{70, 10, 10, 10}, 4},
    {{50, 10, 10, 10, 10, 10}, 6},
    {{70, 10, 0, 10, 0, 10}, 6},
    {{50, 10, 0, 10, 10, 10, 0, 10}, 8},
};

// A pattern finer than this many pixels is drawn solid: its dashes would
// run together in the window anyway.
constexpr double kFinestPattern = 2;

// The next stage: each dash as a line of the pen.
void put(Plotter &p, Vec a, Vec b)
{
    wide_segment(p, a, b);
}

void dots_at_ends(Plotter &p, Vec a, Vec b)
{
    LineTypes &l = p.lines;
    if (!l.going || l.end.x != a.x || l.end.y != a.y)
        put(p, a, a);
    put(p, b, b);
    l.going = true;
    l.end = b;
}

}  // namespace

std::span<const double> dash_pattern(const Plotter &p, int n)
{
    const int k = n < 0 ? -n : n;
    if (k < 1 || k > 8)
        return {};
    if (!p.lines.user[k].empty())
        return p.lines.user[k];
    return {kDefault[k].gaps, static_cast<std::size_t>(kDefault[k].count)};
}

double pattern_length(const Plotter &p)
{
    const LineType &t = p.lines.now;
    if (t.mm)
        return t.length * kUnitsPerMm;
    return t.length / 100 * length(p.p2 - p.p1);
}

void dash_segment(Plotter &p, Vec a, Vec b)
{
    LineTypes &l = p.lines;
    const LineType &t = l.now;
    if (t.solid || p.pixel <= 0) {
        put(p, a, b);
        return;
    }
    if (t.n == 0) {
        dots_at_ends(p, a, b);
        return;
    }
    const std::span<const double> gaps = dash_pattern(p, t.n);
    double sum = 0;
    for (const double g : gaps)
        sum += g;
    double period = pattern_length(p);
    const double len = length(b - a);
    if (gaps.empty() || !(sum > 0) || !(period / p.pixel >= kFinestPattern) || !std::isfinite(period) || len == 0 ||
        !std::isfinite(len)) {
        put(p, a, b);
        l.going = false;
        return;
    }
    const bool joined = l.going && l.end.x == a.x && l.end.y == a.y;
    double phase = 0;
    if (t.n < 0) {
        // Whole patterns in the segment, laid so that it starts and ends half
        // way through the first dash: each end of a segment has half a dash
        // (or the dot of a pattern that starts with one), and a corner between
        // two segments one whole dash round it.
        period = len / std::fmax(1.0, std::round(len / period));
        phase = gaps[0] * (period / sum) / 2;
    } else if (l.going) {
        phase = l.phase;
    }
    const Vec u = (b - a) * (1 / len);
    // Only the part in the clip window is cut up: whole patterns before it
    // are skipped.
    Vec c0 = a, c1 = b;
    double from = 0, to = len;
    if (clip_segment(clip_box(p), c0, c1)) {
        from = length(c0 - a);
        to = length(c1 - a);
    } else {
        from = to = len;
    }
    phase = std::fmod(phase + from, period);
    // Find the pattern element the phase falls in.
    const double scale = period / sum;
    std::size_t i = 0;
    double into = phase;
    while (i < gaps.size() && into >= gaps[i] * scale && !(gaps[i] == 0 && into == 0)) {
        into -= gaps[i] * scale;
        ++i;
    }
    if (i == gaps.size())
        i = 0, into = 0;
    // A gap narrower than a pixel of the window does not show there: the
    // dashes on either side of it are drawn as one, so that a line is never
    // more dashes than it is pixels long.
    // The dashes are measured from where the segment enters the window, not
    // from its start: a segment far longer than the window would leave an
    // element of the pattern below the rounding of a distance along it.
    const double span = to - from;
    bool pending = false;
    double dash_from = 0, dash_to = 0;
    auto place = [&](double d) { return to == len && d == span ? b : c0 + u * d; };
    auto flush = [&] {
        if (pending)
            put(p, place(dash_from), place(dash_to));
        pending = false;
    };
    auto dash = [&](double from_at, double to_at) {
        if (pending && from_at - dash_to < p.pixel) {
            dash_to = to_at;
            return;
        }
        flush();
        pending = true;
        dash_from = from_at;
        dash_to = to_at;
    };
    // Rounding must not leave a sliver of a dash at the segment's end.
    const double end = span - period * 1e-9;
    double at = 0;
    while (at < end) {
        const double element = gaps[i] * scale;
        const double left = element - into;
        if (i % 2 == 0) {
            if (element != 0)
                dash(at, std::fmin(at + left, span));
            else if (!(at == 0 && from == 0 && t.n < 0 && joined &&
                       l.ended_on_dot))  // else the last segment's end dot is this one
                dash(at, at);
        }
        if (at + left > span) {
            into += span - at;
            at = span;
            break;
        }
        at += left;
        into = 0;
        i = (i + 1) % gaps.size();
    }
    // An adaptive pattern that starts with a dot ends the segment on one.
    l.ended_on_dot = t.n < 0 && gaps[0] == 0 && to == len;
    if (l.ended_on_dot)
        dash(span, span);
    flush();
    // Where the pattern stands at the segment's end.
    double end_phase = 0;
    for (std::size_t k = 0; k < i; ++k)
        end_phase += gaps[k] * scale;
    end_phase += into;
    if (to < len)
        end_phase = std::fmod(end_phase + (len - to), period);
    l.going = true;
    l.end = b;
    l.phase = end_phase;
}

}  // namespace prep
