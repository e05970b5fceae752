#include "module_pens.h"

namespace prep {

namespace {

// The module's pens 1 to 6 by default, in the names' indices.
constexpr int kDefaultNames[7] = {kBlack,           1 /* red */, 9 /* green */, 10 /* blue */, 12 /* cyan */,
                                  13 /* magenta */, 11 /* yellow */};

// Of the names that have a pen, the nearest to `name`: those drawn in
// that have one of their own, or without a colour file those the module's
// pens have by default.
int nearest_with_pen(int name, const PenChoice &c, bool recolour)
{
    int best = kBlack;
    for (int other = 0; other < kColorNames; ++other) {
        const bool has_pen = recolour ? c.pen[other] >= 0 : default_pen(other) <= 6;
        if (has_pen && color_distance(name, other) < color_distance(name, best))
            best = other;
    }
    return best;
}

}  // namespace

int default_pen(int name)
{
    for (int pen = 0; pen <= 6; ++pen)
        if (kDefaultNames[pen] == name)
            return pen;
    return 7;
}

PenChoice choose_pens(const std::vector<int> &drawn, bool recolour)
{
    PenChoice c;
    c.pen.fill(-1);
    c.names.fill(-1);
    // The names the module's pens have by default take those pens first.
    for (const int name : drawn)
        if (const int pen = default_pen(name); pen <= 6) {
            c.pen[name] = pen;
            if (pen > 0)
                c.names[pen] = name;
        }
    // The others take the free pens, 7 and 8 first.
    for (const int name : drawn) {
        if (c.pen[name] >= 0 || !recolour)
            continue;
        for (const int pen : {7, 8, 6, 5, 4, 3, 2, 1})
            if (c.names[pen] < 0) {
                c.pen[name] = pen;
                c.names[pen] = name;
                break;
            }
    }
    for (const int name : drawn)
        if (c.pen[name] < 0)
            c.merged.emplace_back(name, nearest_with_pen(name, c, recolour));
    for (const auto &[name, with] : c.merged)
        c.pen[name] = recolour ? (with == kBlack ? 0 : c.pen[with]) : default_pen(with);
    return c;
}

PenMap map_pens(const std::set<int> &plot_pens)
{
    PenMap m;
    int users[kColorPens + 1] = {};
    for (const int pen : plot_pens)
        if (pen > 0)
            ++users[m.pens[pen] = (pen - 1) % kColorPens + 1];
    for (const auto &[plot, module] : m.pens)
        m.sharing += users[module] > 1;
    return m;
}

}  // namespace prep
