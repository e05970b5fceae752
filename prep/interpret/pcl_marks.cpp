// Rules, area fills and raster graphics: PCL's filled areas.
#include "pcl_marks.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "drawing.h"
#include "tally.h"

namespace prep {

namespace {

constexpr double kPlotterUnitsPerInch = 1016;

// Rings of an axis-aligned rectangle given by two corners in inches on the
// PCL page, in current plotter units (which the fill takes).
std::vector<Vec> rectangle(const Plotter &p, Vec a, Vec b)
{
    const Affine back = p.page.inverse();
    const Vec lo = pcl_page_point(p, a), hi = pcl_page_point(p, b);
    return {back.apply(lo), back.apply({hi.x, lo.y}), back.apply(hi), back.apply({lo.x, hi.y})};
}

// The PCL cross-hatch patterns 1 to 6: horizontal, vertical, rising and
// falling lines, a square grid and a diagonal one, a line every 16 dots at
// 300 an inch, each one dot wide.
FillStyle cross_hatch(const Plotter &p, int id)
{
    constexpr double kAngle[] = {0, 90, 45, 135, 0, 45};
    const double degrees = kAngle[std::clamp(id, 1, 6) - 1];
    FillStyle s;
    s.kind = FillStyle::Kind::Hatch;
    s.along = {std::cos(degrees * kPi / 180), std::sin(degrees * kPi / 180)};
    s.spacing = 16 * kPlotterUnitsPerInch / 300;
    s.width = kPlotterUnitsPerInch / 300;
    s.cross = id >= 5;
    s.anchor = pcl_page_point(p, {0, 0});
    return s;
}

// The style a pattern gives an area: false for white, which is not drawn.
bool area_style(const Plotter &p, int kind, int id, FillStyle &style)
{
    style = {};
    switch (kind) {
    case 0:  // black
        return true;
    case 1:  // white: erases
        if (on_written_page(p))
            p.tally->drop("PCL areas erased to white");
        return false;
    case 2:  // shading, percent
        if (id <= 0)
            return false;
        if (id < 100) {
            style.kind = FillStyle::Kind::Shade;
            style.ink = id / 100.0;
            style.anchor = pcl_page_point(p, {0, 0});
        }
        return true;
    case 3:
        style = cross_hatch(p, id);
        return true;
    case 4:  // a user-defined pattern: its own cells are not kept
        if (on_written_page(p))
            p.tally->drop("PCL user-defined patterns (drawn solid)");
        return true;
    default:
        return false;
    }
}

double dot(const PclRaster &r)
{
    return 1 / r.resolution;
}

}  // namespace

Vec pcl_page_point(const Plotter &p, Vec inches)
{
    const PclPage &g = p.pcl;
    const double height = pcl_frame(g).y * kPlotterUnitsPerInch;
    return {(inches.x - g.anchor.x) * kPlotterUnitsPerInch, height - (inches.y - g.anchor.y) * kPlotterUnitsPerInch};
}

PclInk::PclInk(Plotter &p) : p_(p), pen_(p.pen), lost_(p.lost), window_(p.window)
{
    p.pen = 1;
    p.lost = false;
    p.window = {};
}

PclInk::~PclInk()
{
    p_.pen = pen_;
    p_.lost = lost_;
    p_.window = window_;
}

void print_pcl_area(Plotter &p, int kind)
{
    const PclPage &g = p.pcl;
    int id = g.area_fill;
    if (kind == 5) {  // the current pattern, with the area fill ID it was made current with
        kind = g.pattern;
        id = g.pattern_fill;
    }
    FillStyle style;
    if (!(g.rule.x > 0 && g.rule.y > 0) || !area_style(p, kind, id, style))
        return;
    PclInk ink(p);
    draw_fill(p, {rectangle(p, g.cursor, g.cursor + g.rule)}, false, style);
}

void start_pcl_raster(Plotter &p, double at)
{
    PclPage &g = p.pcl;
    finish_pcl_raster(p, true);
    PclRaster &r = g.raster;
    r.on = true;
    r.planes_counted = false;
    r.left = at == 1 ? g.cursor.x : g.left_margin;
    r.rows.clear();
    // Rows and columns of dots finer than a pixel of the window are gathered
    // into cells about a pixel wide, so that a giant raster writes no more
    // than the window holds; a cell is inked when any of its dots is.
    const double pixel = p.pixel / kPlotterUnitsPerInch;  // inches; 0 in the extent pass
    r.cell = pixel > 0 ? std::max(1, static_cast<int>(std::ceil(pixel / dot(r) - 1e-9))) : 1;
    r.cell = std::min(r.cell, 4096);
    r.band_rows = 0;
    r.band.clear();
}

void pcl_raster_row(Plotter &p, const std::string &bytes)
{
    PclPage &g = p.pcl;
    PclRaster &r = g.raster;
    if (!r.on)
        start_pcl_raster(p, 0);
    if (!RasterRows::known(r.compression)) {
        if (on_written_page(p))
            p.tally->drop("PCL raster rows in compression methods not read (left blank)");
        r.rows.clear();
    } else {
        r.rows.decode(r.compression, bytes);
    }
    if (r.band_rows == 0)
        r.band_top = g.cursor.y;
    const std::vector<std::uint8_t> &row = r.rows.row();
    std::size_t dots = row.size() * 8;
    if (r.width > 0)
        dots = std::min(dots, static_cast<std::size_t>(r.width));
    const std::size_t cells = (dots + r.cell - 1) / r.cell;
    if (r.band.size() < cells)
        r.band.resize(cells, 0);
    for (std::size_t i = 0; i < row.size() && i * 8 < dots; ++i) {
        unsigned byte = row[i];
        if (i * 8 + 8 > dots)
            byte &= 0xffu << (i * 8 + 8 - dots);  // the dots beyond the width
        if (byte == 0)
            continue;
        if (r.cell >= 8) {
            // A byte's dots lie in one cell or two side by side: those of
            // its first and its last inked dot, and the cells between.
            const std::size_t first =
                i * 8 + static_cast<std::size_t>(std::countl_zero(static_cast<std::uint8_t>(byte)));
            const std::size_t last = i * 8 + 7 - static_cast<std::size_t>(std::countr_zero(byte));
            for (std::size_t c = first / r.cell; c <= last / r.cell; ++c)
                r.band[c] = 1;
            continue;
        }
        for (int b = 0; b < 8; ++b)
            if (byte & (0x80u >> b))
                r.band[(i * 8 + b) / r.cell] = 1;
    }
    ++r.band_rows;
    g.cursor.y += dot(r);
    if (r.band_rows >= r.cell)
        finish_pcl_raster(p, false);
}

void skip_pcl_raster_rows(Plotter &p, double rows)
{
    PclPage &g = p.pcl;
    if (!(rows > 0))
        return;
    finish_pcl_raster(p, false);
    g.raster.rows.clear();
    g.cursor.y += rows * dot(g.raster);
}

void finish_pcl_raster(Plotter &p, bool end)
{
    PclRaster &r = p.pcl.raster;
    if (r.band_rows > 0) {
        // Each run of inked cells is one rectangle, the band's height; while
        // the window is not known (the extent pass), one from the first
        // inked cell to the last does as well.
        std::vector<std::vector<Vec>> rings;
        const double w = r.cell * dot(r), top = r.band_top, bottom = top + r.band_rows * dot(r);
        const bool extent_only = !(p.pixel > 0);
        for (std::size_t i = 0; i < r.band.size();) {
            if (!r.band[i]) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < r.band.size() && r.band[j])
                ++j;
            if (extent_only)
                for (std::size_t k = j; k < r.band.size(); ++k)
                    if (r.band[k])
                        j = k + 1;
            rings.push_back(rectangle(p, {r.left + i * w, top}, {r.left + j * w, bottom}));
            i = j;
        }
        if (!rings.empty()) {
            PclInk ink(p);
            draw_fill(p, rings, true, {});
        }
        r.band_rows = 0;
        std::fill(r.band.begin(), r.band.end(), std::uint8_t{0});
    }
    if (end)
        r.on = false;
}

}  // namespace prep
