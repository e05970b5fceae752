// Points, vectors and affine maps of the plane, in double precision.
#pragma once

#include <cmath>

#include "stroke_text.h"

namespace prep {

inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, double s) { return {a.x * s, a.y * s}; }
inline Vec operator*(double s, Vec a) { return {a.x * s, a.y * s}; }
inline double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
inline double length(Vec a) { return std::hypot(a.x, a.y); }
// The vector turned a quarter turn counter-clockwise.
inline Vec perpendicular(Vec a) { return {-a.y, a.x}; }
inline bool finite(Vec a) { return std::isfinite(a.x) && std::isfinite(a.y); }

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
