/*
 * Keeps the chain of maps that places a plot: p.user takes user units to plotter units, and p.page
 * takes those to the page through rotation and scale. It also derives the clip box and the pen
 * colours from the same Plotter. The maps are stored, not worked out on use, so after a change to
 * P1, P2 or the scaling update_user has to run before points are converted. The frame and page
 * scale must be set before reset_frame or set_rotation, which build p.page from them.
 */
#include "plotter.h"

#include <algorithm>

#include <cmath>

namespace prep {

namespace {

// The default palette of eight pens.
constexpr Rgb kDefaultPalette[8] = {
    {255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255},
};

// Turns counterclockwise and shifts the result back into the frame. In a frame 100 by 50, the
// point (10, 20) goes to (80, 10) at 90 degrees, (90, 30) at 180 and (20, 40) at 270.
Affine rotation_map(Vec frame, int degrees)
{
    switch (degrees) {
    case 90:
        return {0, 1, -1, 0, frame.x, 0};
    case 180:
        return {-1, 0, 0, -1, frame.x, frame.y};
    case 270:
        return {0, -1, 1, 0, 0, frame.y};
    default:
        return {};
    }
}

// The rotation about the frame, then the page's scale.
Affine page_map(const Plotter &p, int degrees)
{
    Affine m = rotation_map(p.frame, degrees);
    const Vec s = p.page_scale;
    return {m.a * s.x, m.b * s.y, m.c * s.x, m.d * s.y, m.e * s.x, m.f * s.y};
}

double sign(double v)
{
    return v < 0 ? -1 : 1;
}

}  // namespace

// Reads p.rotation, so the rotation must be set first. On a quarter turn the plotter's x axis runs
// along the frame's height, hence the swap.
void default_p1_p2(Plotter &p)
{
    const bool turned = p.rotation == 90 || p.rotation == 270;
    p.p1 = {0, 0};
    p.p2 = turned ? Vec{p.frame.y, p.frame.x} : p.frame;
}

void reset_frame(Plotter &p)
{
    p.rotation = 0;
    p.page = page_map(p, 0);
    default_p1_p2(p);
    p.scaling = {};
    p.user = {};
}

// Returns false and leaves p.user as it was when the scaling gives no invertible map; user_pos
// depends on the inverse.
bool update_user(Plotter &p)
{
    const Scaling &s = p.scaling;
    if (!s.on) {
        p.user = {};
        return true;
    }
    const double dx = p.p2.x - p.p1.x, dy = p.p2.y - p.p1.y;
    Affine m;
    if (s.type == 2) {
        if (s.p[1] == 0 || s.p[3] == 0)
            return false;
        // Type 2 gives plotter units per user unit directly, from P1; P2 plays no part.
        m = {s.p[1], 0, 0, s.p[3], p.p1.x - s.p[0] * s.p[1], p.p1.y - s.p[2] * s.p[3]};
    } else {
        const double xr = s.p[1] - s.p[0], yr = s.p[3] - s.p[2];
        if (xr == 0 || yr == 0)
            return false;
        double fx = dx / xr, fy = dy / yr, ox = 0, oy = 0;
        if (s.type == 1) {
            // Type 1 uses the smaller factor on both axes and keeps each sign, so mirrored axes
            // stay mirrored. With P1 to P2 1000 by 500 and both ranges 0 to 100, the factors 10
            // and 5 become 5; the 500 left over in x is shared by s.left, 50 percent shifting the
            // origin by 250.
            const double f = std::fmin(std::fabs(fx), std::fabs(fy));
            fx = f * sign(fx);
            fy = f * sign(fy);
            ox = (dx - fx * xr) * s.left / 100;
            oy = (dy - fy * yr) * s.bottom / 100;
        }
        m = {fx, 0, 0, fy, p.p1.x + ox - s.p[0] * fx, p.p1.y + oy - s.p[2] * fy};
    }
    if (!std::isfinite(m.a) || !std::isfinite(m.d) || !std::isfinite(m.e) || !std::isfinite(m.f) ||
        m.determinant() == 0)
        return false;
    p.user = m;
    return true;
}

void set_rotation(Plotter &p, int degrees)
{
    const Affine next = page_map(p, degrees);
    const Affine back = next.inverse();
    // The pen and the label's return point stay at the same place on the page: out through the old
    // map, back through the new. Both must be done before p.page is replaced.
    p.pos = back.apply(p.page.apply(p.pos));
    p.label.cr_point = back.apply(p.page.apply(p.label.cr_point));
    p.page = next;
    p.rotation = degrees;
}

Vec user_pos(const Plotter &p)
{
    return p.user.inverse().apply(p.pos);
}
Vec to_plotter(const Plotter &p, Vec user)
{
    return p.user.apply(user);
}
Vec to_page(const Plotter &p, Vec plotter)
{
    return p.page.apply(plotter);
}

void set_window(Plotter &p, Vec a, Vec b)
{
    ClipWindow &w = p.window;
    w.on = true;
    w.follows_user = p.scaling.on;
    // The corners are kept as given as well as in plotter units, since lo and hi hold only for the
    // present p.user.
    w.user_lo = a;
    w.user_hi = b;
    a = to_plotter(p, a);
    b = to_plotter(p, b);
    w.lo = {std::fmin(a.x, b.x), std::fmin(a.y, b.y)};
    w.hi = {std::fmax(a.x, b.x), std::fmax(a.y, b.y)};
}

bool window_is_the_page(const Plotter &p)
{
    const ClipWindow &w = p.window;
    const bool turned = p.rotation == 90 || p.rotation == 270;
    const Vec frame = turned ? Vec{p.frame.y, p.frame.x} : p.frame;
    constexpr double kUnit = 1;  // P1 and P2 are whole plotter units
    const bool on_p1_p2 = std::fabs(w.lo.x - std::fmin(p.p1.x, p.p2.x)) <= kUnit &&
                          std::fabs(w.lo.y - std::fmin(p.p1.y, p.p2.y)) <= kUnit &&
                          std::fabs(w.hi.x - std::fmax(p.p1.x, p.p2.x)) <= kUnit &&
                          std::fabs(w.hi.y - std::fmax(p.p1.y, p.p2.y)) <= kUnit;
    // The tolerance applies to matching P1 and P2 only; the window must also cover the whole
    // frame, without allowance.
    return on_p1_p2 && w.lo.x <= 0 && w.lo.y <= 0 && w.hi.x >= frame.x && w.hi.y >= frame.y;
}

Box clip_box(const Plotter &p)
{
    Box box{-kCoordinateRange, -kCoordinateRange, kCoordinateRange, kCoordinateRange};
    if (!p.window.on || window_is_the_page(p))
        return box;
    // Rotation can swap which corner is the lower, so the two are sorted again on the page.
    const Vec a = to_page(p, p.window.lo), b = to_page(p, p.window.hi);
    box.x0 = std::fmax(box.x0, std::fmin(a.x, b.x));
    box.x1 = std::fmin(box.x1, std::fmax(a.x, b.x));
    box.y0 = std::fmax(box.y0, std::fmin(a.y, b.y));
    box.y1 = std::fmin(box.y1, std::fmax(a.y, b.y));
    return box;
}

namespace {

int palette_entry(const Plotter &p, int pen)
{
    return (pen < 0 ? 0 : pen) % std::max(1, p.palette_size);
}

}  // namespace

Rgb pen_rgb(const Plotter &p, int pen)
{
    const int entry = palette_entry(p, pen);
    const auto it = p.palette.find(entry);
    // The map holds only colours set by PC. Others repeat the eight defaults: in a palette of 16,
    // pen 28 is entry 12, which takes default 4, yellow.
    return it != p.palette.end() ? it->second : kDefaultPalette[entry % 8];
}

}  // namespace prep
