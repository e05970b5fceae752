// The plane: points and vectors, boxes, the frames of character cells and
// affine maps, in double precision; and the circle's constant.
#ifndef HPGL_PREP_GEOMETRY_GEOMETRY_H
#define HPGL_PREP_GEOMETRY_GEOMETRY_H

#include <cmath>
#include <numbers>

namespace prep {

constexpr double kPi = std::numbers::pi;

struct Vec {
    double x = 0, y = 0;
    bool operator==(const Vec &) const = default;
};

// An axis-parallel rectangle; empty until a point is added.
struct Box {
    double x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0 || y1 < y0; }
    bool operator==(const Box &) const = default;
    void add(Vec p);
};

// Where the character cells of one line of a label lie, in plotter units.
struct CharFrame {
    Vec origin;   // lower left of the first character (on the baseline)
    Vec advance;  // from one character's origin to the next: width plus spacing,
                  // along the label's direction
    Vec width;    // the character's width, along the label's direction
    Vec height;   // the character's cap height, upwards, slant included
};

// The box round the corners of `cells` character cells laid out by `f`.
Box cells_box(const CharFrame &f, double cells);

inline Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y};
}
inline Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y};
}
inline Vec operator*(Vec a, double s)
{
    return {a.x * s, a.y * s};
}
inline Vec operator*(double s, Vec a)
{
    return {a.x * s, a.y * s};
}
inline double dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y;
}
inline double length(Vec a)
{
    return std::hypot(a.x, a.y);
}
// The vector turned a quarter turn counter-clockwise.
inline Vec perpendicular(Vec a)
{
    return {-a.y, a.x};
}
inline bool finite(Vec a)
{
    return std::isfinite(a.x) && std::isfinite(a.y);
}

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Vec apply(Vec p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // The linear part alone, for increments and directions.
    Vec linear(Vec v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    double determinant() const { return a * d - b * c; }
    // The largest factor by which the map stretches a length.
    double stretch() const;
    // The inverse; the identity if the map is singular.
    Affine inverse() const;
};

}  // namespace prep

#endif
