#include "geometry.h"

namespace prep {

double Affine::stretch() const
{
  // The largest singular value of the linear part.
  const double p = a * a + b * b + c * c + d * d;
  const double q = determinant();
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
