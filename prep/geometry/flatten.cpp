#include "flatten.h"

#include <algorithm>
#include <cmath>

namespace prep {

namespace {

int clamp_chords(double n)
{
    if (!(n >= 1))
        return 1;
    return n > kMaxChords ? kMaxChords : static_cast<int>(std::ceil(n));
}

}  // namespace

int arc_chords(double sweep, double radius, double tolerance)
{
    radius = std::fabs(radius);
    if (!std::isfinite(radius) || !std::isfinite(sweep) || radius == 0)
        return 1;
    if (tolerance <= 0)
        tolerance = radius * 1e-3;
    // A chord over the angle a lies at most r (1 - cos(a/2)) from the arc.
    double step = tolerance >= radius ? kPi / 2 : 2 * std::acos(1 - tolerance / radius);
    step = std::min(step, kPi / 2);
    return clamp_chords(std::fabs(sweep) / step);
}

void arc_points(Vec centre, double radius, double start, double sweep, int chords, std::vector<Vec> &out)
{
    for (int i = 1; i <= chords; ++i) {
        const double a = start + sweep * i / chords;
        out.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
}

void arc_points_stepped(Vec centre, double radius, double start, double sweep, double step, std::vector<Vec> &out)
{
    auto at = [&](double a) { out.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)}); };
    step = std::fabs(step);
    // Chords in all, the last one shorter where the sweep is no whole number
    // of steps (a millionth of a step over is the sweep's rounding).
    const double steps = step > 0 ? std::fabs(sweep) / step : 1;
    const int n = std::clamp(static_cast<int>(std::ceil(std::fmin(steps - 1e-6, kMaxChords))), 1, kMaxChords);
    for (int i = 1; i < n; ++i)
        at(start + std::copysign(step, sweep) * i);
    at(start + sweep);
}

int bezier_chords(const Vec (&c)[4], double tolerance)
{
    const double l = std::max(length(c[0] - 2 * c[1] + c[2]), length(c[1] - 2 * c[2] + c[3]));
    if (!std::isfinite(l) || l == 0)
        return 1;
    if (tolerance <= 0)
        tolerance = std::max(length(c[3] - c[0]), l) * 1e-3;
    // Uniform steps keep every chord within 3/4 l / n^2 of the curve.
    return clamp_chords(std::sqrt(0.75 * l / tolerance));
}

void bezier_points(const Vec (&c)[4], int chords, std::vector<Vec> &out)
{
    for (int i = 1; i <= chords; ++i) {
        const double t = static_cast<double>(i) / chords, u = 1 - t;
        out.push_back(u * u * u * c[0] + 3 * u * u * t * c[1] + 3 * u * t * t * c[2] + t * t * t * c[3]);
    }
}

}  // namespace prep
