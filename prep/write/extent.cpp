/*
 * Grows one page-unit box over segment ends, fill outline points and label cells; pen and line
 * type play no part.
 */
#include "extent.h"

#include <algorithm>

#include "prep/geometry/geometry.h"

namespace prep {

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
    // Two opposite corners take in the whole upright box.
    box_.add({cells.x0, cells.y0});
    box_.add({cells.x1, cells.y1});
}

}  // namespace prep
