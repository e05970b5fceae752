// Fill types and what goes with them: FT AC PT RF; and the style a fill
// takes from them.
#include <cmath>

#include "commands.h"
#include "drawing.h"
#include "plotter.h"
#include "prep/read/reader.h"
#include "tally.h"

namespace prep {

namespace {

constexpr int kRasterPatterns = 8;

// A length in current units along X, in plotter units.
double plotter_length(const Plotter &p, double v)
{
    return v * length(p.user.linear({1, 0}));
}

void run_ft(Plotter &p, const Command &c)
{
    FillSettings &f = p.fill;
    const int type = c.params.empty() ? 1 : whole(c.params[0], -1);
    switch (type) {
    case 1:
    case 2:
        break;
    case 3:
    case 4: {
        const int i = type - 3;
        if (c.params.size() >= 2) {
            const double spacing = plotter_length(p, c.params[1]);
            if (!(spacing >= 0) || !std::isfinite(spacing)) {
                malformed(p, c, "a hatch spacing below 0");
                return;
            }
            f.spacing[i] = spacing;
        }
        if (c.params.size() >= 3 && std::isfinite(c.params[2]))
            f.angle[i] = std::fmod(c.params[2], 360.0);
        break;
    }
    case 10:
        if (c.params.size() >= 2 && std::isfinite(c.params[1]))
            f.level = std::fmax(0.0, std::fmin(100.0, c.params[1]));
        break;
    case 11:
        if (c.params.size() >= 2) {
            const int n = whole(c.params[1], 0);
            if (n < 1 || n > kRasterPatterns) {
                malformed(p, c, "a fill pattern beyond 1 to 8");
                return;
            }
            f.pattern = n;
        }
        break;
    case 21:
        if (c.params.size() >= 2) {
            const int n = whole(c.params[1], 0);
            if (n < 1 || n > 6) {
                malformed(p, c, "a cross-hatch pattern beyond 1 to 6");
                return;
            }
            f.pcl_pattern = n;
        }
        break;
    default:
        break;  // filled solid, and counted at each fill
    }
    f.type = type;
}

void run_ac(Plotter &p, const Command &c)
{
    if (c.params.size() >= 2)
        p.fill.anchor = to_plotter(p, {c.params[0], c.params[1]});
    else
        p.fill.anchor = {0, 0};
}

void run_pt(Plotter &p, const Command &c)
{
    const double mm = param(c, 0, 0.3);
    if (!(mm > 0) || !std::isfinite(mm)) {
        malformed(p, c, "a pen thickness of 0 or less");
        return;
    }
    p.fill.thickness = std::fmin(mm, 5.0);
}

// RF index,width,height,pens...: a pattern of cells, each inked or not;
// only its share of inked cells is kept.
void run_rf(Plotter &p, const Command &c)
{
    FillSettings &f = p.fill;
    if (c.params.empty()) {
        f.ink.fill(1);
        return;
    }
    const int index = whole(c.params[0], 0);
    if (index < 1 || index > kRasterPatterns) {
        malformed(p, c, "a fill pattern beyond 1 to 8");
        return;
    }
    if (c.params.size() < 3) {
        f.ink[index - 1] = 1;
        return;
    }
    const int w = whole(c.params[1], 0), h = whole(c.params[2], 0);
    if (w < 1 || h < 1 || w > Reader::kMaxRasterSide || h > Reader::kMaxRasterSide) {
        malformed(p, c, "a fill pattern's size beyond 1 to 255");
        return;
    }
    const std::size_t cells = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (c.params.size() != 3 + cells)
        malformed(p, c, "a fill pattern with more or fewer cells than its size");
    std::size_t inked = 0;
    for (std::size_t i = 3; i < c.params.size() && i < 3 + cells; ++i)
        if (whole(c.params[i], 0) != 0)
            ++inked;
    f.ink[index - 1] = static_cast<double>(inked) / static_cast<double>(cells);
}

constexpr CommandEntry kTable[] = {
    {"FT", run_ft},
    {"AC", run_ac},
    {"PT", run_pt},
    {"RF", run_rf},
};

// A hatch at an angle in degrees from the plotter's X axis, spacing in
// plotter units (0 for the default).
FillStyle hatch(const Plotter &p, double degrees, double spacing, bool cross)
{
    FillStyle s;
    s.kind = FillStyle::Kind::Hatch;
    const Vec dir = p.page.linear({std::cos(degrees * kPi / 180), std::sin(degrees * kPi / 180)});
    s.along = dir * (1 / length(dir));
    s.spacing = spacing > 0 ? spacing : length(p.p2 - p.p1) / 100;
    s.cross = cross;
    s.width = p.fill.thickness * kUnitsPerMm;
    s.anchor = to_page(p, p.fill.anchor);
    return s;
}

FillStyle shade(const Plotter &p, double ink)
{
    FillStyle s;
    s.kind = FillStyle::Kind::Shade;
    s.ink = ink;
    s.anchor = to_page(p, p.fill.anchor);
    return s;
}

}  // namespace

std::span<const CommandEntry> fill_commands()
{
    return kTable;
}

bool fill_type_kept(const FillSettings &f)
{
    constexpr int kKept[] = {1, 2, 3, 4, 10, 11, 21};
    for (const int t : kKept)
        if (f.type == t)
            return true;
    return false;
}

FillStyle fill_style(const Plotter &p)
{
    const FillSettings &f = p.fill;
    switch (f.type) {
    case 3:
    case 4:
        return hatch(p, f.angle[f.type - 3], f.spacing[f.type - 3], f.type == 4);
    case 10:
        return shade(p, f.level / 100);
    case 11:
        return shade(p, f.ink[f.pattern - 1]);
    case 21: {
        // Horizontal, vertical, rising and falling lines, a square grid and a
        // diagonal one.
        constexpr double kAngle[] = {0, 90, 45, 135, 0, 45};
        return hatch(p, kAngle[f.pcl_pattern - 1], 0, f.pcl_pattern >= 5);
    }
    default:
        return {};
    }
}

}  // namespace prep
