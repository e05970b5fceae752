/*
 * Grows boxes point by point, bounds runs of character cells with them, and measures and inverts
 * affine maps.
 */
#include "geometry.h"

#include <algorithm>

namespace prep {

void Box::add(Vec p)
{
    if (!finite(p))
        return;
    if (empty()) {
        x0 = x1 = p.x;
        y0 = y1 = p.y;
        return;
    }
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
}

Box cells_box(const CharFrame &f, double cells)
{
    // The last cell adds its width but no spacing: three cells of advance 10 and width 7 run 27.
    const Vec run = f.advance * (cells - 1) + f.width;
    Box box;
    for (const Vec v : {f.origin, f.origin + run, f.origin + f.height, f.origin + run + f.height})
        box.add(v);
    return box;
}

double Affine::stretch() const
{
    // The largest singular value of the linear part.
    const double p = a * a + b * b + c * c + d * d;
    const double q = determinant();
    // Where both singular values are equal, rounding can take the difference below zero, and its
    // root would be NaN.
    const double disc = std::sqrt(std::fmax(0.0, p * p / 4 - q * q));
    return std::sqrt(p / 2 + disc);
}

Affine Affine::inverse() const
{
    const double det = determinant();
    if (det == 0 || !std::isfinite(det))
        return {};
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * e + ic * f), -(ib * e + id * f)};
}

}  // namespace prep
