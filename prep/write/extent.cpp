#include "extent.h"

#include <algorithm>

#include "geometry.h"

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

void Extent::segment(Vec from, Vec to)
{
  box_.add(from);
  box_.add(to);
}

void Extent::fill(const FillArea &area)
{
  for (const auto &ring : area.rings)
    for (const Vec &v : ring)
      box_.add(v);
}

void Extent::label(const LabelLine &line)
{
  const Box cells = label_box(line);
  if (cells.empty())
    return;
  box_.add({cells.x0, cells.y0});
  box_.add({cells.x1, cells.y1});
}

Box label_box(const LabelLine &line)
{
  const CharFrame &f = line.frame;
  const double n = line.text.empty() ? 1.0 : static_cast<double>(line.text.size());
  const Vec run = f.advance * (n - 1) + f.width;
  Box box;
  for (const Vec v : {f.origin, f.origin + run, f.origin + f.height, f.origin + run + f.height})
    box.add(v);
  return box;
}

}  // namespace prep
