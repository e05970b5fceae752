// Fill types and what goes with them: FT AC PT RF; and the style a fill
// takes from them.
#include <cmath>

#include "commands.h"
#include "dashes.h"
#include "drawing.h"
#include "plotter.h"
#include "prep/read/reader.h"
#include "tally.h"
#include "wide_lines.h"

namespace prep {

namespace {

constexpr int kRasterPatterns = 8;

// A length in current units along X, in plotter units.
double plotter_length(const Plotter &p, double v)
{
    return v * length(p.user.linear({1, 0}));
}

// Which of FillSettings' spacings and angles a fill type has: FT1 and FT2
// share one.
int lines_index(int type)
{
    return type <= 2 ? 0 : type - 2;
}

void run_ft(Plotter &p, const Command &c)
{
    FillSettings &f = p.fill;
    const int type = c.params.empty() ? 1 : whole(c.params[0], -1);
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 4: {
        const int i = lines_index(type);
        if (c.params.size() >= 2) {
            const double spacing = c.params[1];
            if (!(spacing >= 0) || !std::isfinite(spacing) || !std::isfinite(plotter_length(p, spacing))) {
                malformed(p, c, "a hatch spacing below 0");
                return;
            }
            f.spacing[i] = spacing;
            f.spacing_user[i] = p.scaling.on;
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
    p.fill.thickness_given = true;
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

// The width of fill lines, page units (0 for the thinnest): the pen's
// width (PW) in HP-GL/2; PT's in an HP-GL/1 plot that gives PT and no PW.
double fill_line_width(const Plotter &p)
{
    const LineWidths &w = p.widths;
    const bool pw_given = w.all >= 0 || w.pen.count(p.pen);
    if (p.fill.thickness_given && !pw_given)
        return p.fill.thickness * kUnitsPerMm;
    return pen_width(p);
}

// Fill lines take the line type in force.
void dash_lines(const Plotter &p, FillStyle &s)
{
    const LineType &t = p.lines.now;
    if (t.solid)
        return;
    if (t.n == 0) {
        s.dash = FillStyle::Dash::EndDots;
        return;
    }
    const std::span<const double> gaps = dash_pattern(p, t.n);
    double sum = 0;
    for (const double g : gaps)
        sum += g;
    const double period = pattern_length(p);
    if (gaps.empty() || !(sum > 0) || !(period > 0) || !std::isfinite(period))
        return;
    s.dash = t.n < 0 ? FillStyle::Dash::Adaptive : FillStyle::Dash::Fixed;
    for (const double g : gaps)
        s.dashes.push_back(g / sum * period);
}

// Lines at an angle in degrees from the X axis of user units, spacing in
// plotter units (0 for the default), in the pen's width and line type. A
// mirrored scaling mirrors the angle.
FillStyle hatch(const Plotter &p, double degrees, double spacing, bool cross, bool dashed = true)
{
    FillStyle s;
    s.kind = FillStyle::Kind::Hatch;
    const double mx = p.user.a < 0 ? -1 : 1, my = p.user.d < 0 ? -1 : 1;
    const Vec dir = p.page.linear({mx * std::cos(degrees * kPi / 180), my * std::sin(degrees * kPi / 180)});
    s.along = dir * (1 / length(dir));
    s.spacing = spacing > 0 ? spacing : length(p.p2 - p.p1) / 100;
    s.cross = cross;
    s.width = fill_line_width(p);
    s.anchor = to_page(p, p.fill.anchor);
    if (dashed)
        dash_lines(p, s);
    return s;
}

// The spacing of a fill type's lines in plotter units, in the scaling in
// force now if it was given in user units.
double lines_spacing(const Plotter &p, int type)
{
    const int i = lines_index(type);
    const double v = p.fill.spacing_user[i] ? plotter_length(p, p.fill.spacing[i]) : p.fill.spacing[i];
    return std::isfinite(v) && v > 0 ? v : 0;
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
    // A solid fill or shading in a line type other than solid is lines of
    // that type: fig2dev's dotted shading (FT2 under LT-1) among them.
    const bool typed = !p.lines.now.solid;
    switch (f.type) {
    case 1:
    case 2:
        if (typed)
            return hatch(p, f.angle[0], lines_spacing(p, f.type), false);
        return {};
    case 3:
    case 4:
        return hatch(p, f.angle[f.type - 2], lines_spacing(p, f.type), f.type == 4);
    case 10:
        if (typed && f.level > 0)
            return hatch(p, 0, length(p.p2 - p.p1) / 100 / (f.level / 100), false);
        return shade(p, f.level / 100);
    case 11:
        return shade(p, f.ink[f.pattern - 1]);
    case 21: {
        // Horizontal, vertical, rising and falling lines, a square grid and a
        // diagonal one, solid: the printer's own patterns.
        constexpr double kAngle[] = {0, 90, 45, 135, 0, 45};
        return hatch(p, kAngle[f.pcl_pattern - 1], 0, f.pcl_pattern >= 5, false);
    }
    default:
        return {};
    }
}

}  // namespace prep
