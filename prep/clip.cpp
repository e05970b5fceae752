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
  if (!edge(-d.x, a.x - box.x0) || !edge(d.x, box.x1 - a.x) || !edge(-d.y, a.y - box.y0) ||
      !edge(d.y, box.y1 - a.y))
    return false;
  const Vec from = a;
  if (t1 < 1)
    b = {from.x + d.x * t1, from.y + d.y * t1};
  if (t0 > 0)
    a = {from.x + d.x * t0, from.y + d.y * t0};
  return true;
}

bool overlaps(const Box &box, const Box &other)
{
  return !box.empty() && !other.empty() && other.x0 <= box.x1 && other.x1 >= box.x0 && other.y0 <= box.y1 &&
         other.y1 >= box.y0;
}

}  // namespace prep
