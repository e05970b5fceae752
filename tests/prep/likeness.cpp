// The likeness measure of two plot pictures, read and written with cairo.

#include "likeness.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace likeness {
namespace {

// Measures how alike two plot pictures are, working on masks of ink pixels that load makes from
// PNG files. There are two ways to do it: compare crops both masks to their ink and stretches them
// to one size, while compare_placed has place search for the scale and offset that lay the
// candidate on the reference, and leaves the reference as it is. The first counts ink within a
// tolerance by dilating masks, the second by looking up a map of distances to the nearest ink.
// Both fill a result holding two masks of one size, which write_side_by_side turns into a picture
// for the eye.
struct SurfaceDeleter {
    void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Every pixel within `r` pixels (along x and along y) of ink.
Mask dilate(const Mask &m, int r)
{
    // The square neighbourhood is done as a row pass and then a column pass over the row pass's
    // result, so a pixel costs about 2(2r + 1) looks and not (2r + 1) squared. With r = 1 a lone
    // pixel becomes a row of three, then a block of 3 x 3.
    Mask across = m, out = m;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            bool any = false;
            for (int dx = std::max(0, x - r); dx <= std::min(m.width - 1, x + r) && !any; ++dx)
                any = m.at(dx, y);
            across.ink[std::size_t(y) * m.width + x] = any;
        }
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            bool any = false;
            for (int dy = std::max(0, y - r); dy <= std::min(m.height - 1, y + r) && !any; ++dy)
                any = across.at(x, dy);
            out.ink[std::size_t(y) * m.width + x] = any;
        }
    return out;
}

// The part of `a`'s ink that has ink of `b` within the tolerance.
double covered(const Mask &a, const Mask &b_dilated)
{
    // Both masks must have the same size, as one index serves both, and ink must be 0 or 1, as it
    // is summed. A mask without ink counts as 0 covered, not as a division by zero.
    long ink = 0, near = 0;
    for (std::size_t i = 0; i < a.ink.size(); ++i) {
        if (!a.ink[i])
            continue;
        ++ink;
        near += b_dilated.ink[i];
    }
    return ink ? double(near) / double(ink) : 0;
}

double aspect(const Mask &m)
{
    return m.height ? double(m.width) / double(m.height) : 0;
}

// Chessboard distance of every pixel to the nearest ink, at most 255.
std::vector<std::uint8_t> distances(const Mask &m)
{
    // Two sweeps are enough for a chessboard distance: the first carries it from the left and the
    // row above, the second from the right and the row below. The second relies on the values the
    // first has left, so their order and directions belong together. A mask with no ink stays at
    // 255 throughout.
    const int w = m.width, h = m.height;
    std::vector<std::uint8_t> d(std::size_t(w) * h, 255);
    auto at = [&](int x, int y) -> std::uint8_t & { return d[std::size_t(y) * w + x]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (m.at(x, y)) {
                at(x, y) = 0;
                continue;
            }
            // Kept as an int, since 255 + 1 would wrap to 0 in a byte and pass for ink.
            int best = at(x, y);
            if (x > 0)
                best = std::min(best, at(x - 1, y) + 1);
            if (y > 0) {
                for (int dx = -1; dx <= 1; ++dx)
                    if (x + dx >= 0 && x + dx < w)
                        best = std::min(best, at(x + dx, y - 1) + 1);
            }
            at(x, y) = std::uint8_t(std::min(best, 255));
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            int best = at(x, y);
            if (x < w - 1)
                best = std::min(best, at(x + 1, y) + 1);
            if (y < h - 1) {
                for (int dx = -1; dx <= 1; ++dx)
                    if (x + dx >= 0 && x + dx < w)
                        best = std::min(best, at(x + dx, y + 1) + 1);
            }
            at(x, y) = std::uint8_t(std::min(best, 255));
        }
    return d;
}

// Corners are inclusive: x0 = 3 and x1 = 5 is 3 pixels wide. The default box, with x1 below x0, is
// the empty one.
struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0; }
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

Box ink_box(const Mask &m)
{
    // Starts inside out, so the first ink pixel sets all four sides; with no ink x1 stays at -1
    // and the box reads as empty.
    Box b{m.width, m.height, -1, -1};
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (m.at(x, y)) {
                b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
            }
    return b;
}

struct Point {
    int x, y;
};

// The ink pixels, evenly thinned to at most `most`.
std::vector<Point> ink_points(const Mask &m, std::size_t most)
{
    std::vector<Point> all;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (m.at(x, y))
                all.push_back({x, y});
    if (all.size() <= most)
        return all;
    // The points are in row order, so even steps through the list spread the sample over the
    // picture's whole height. 10 points thinned to 4 gives numbers 0, 2, 5 and 7.
    std::vector<Point> some;
    for (std::size_t i = 0; i < most; ++i)
        some.push_back(all[i * all.size() / most]);
    return some;
}

// The most one point can add to a placement's cost, in pixels. Ink with no counterpart then weighs
// the same however far off it is, and can't outweigh the ink that fits. It is also the cost of
// having no points, and the one a search starts from.
constexpr int kCostCap = 8;

// The distance map at a candidate point placed by p; the cap outside.
int distance_at(const std::vector<std::uint8_t> &d, const Mask &ref, const Placement &p, Point q)
{
    // A point q of the candidate lands at scale * q + offset, rounded to the nearest pixel.
    // Outside the reference it gets 255, which placement_cost cuts to its cap and which fails any
    // tolerance below 255 in compare_placed.
    const int x = int(std::lround(p.scale * q.x + p.dx)), y = int(std::lround(p.scale * q.y + p.dy));
    if (x < 0 || y < 0 || x >= ref.width || y >= ref.height)
        return 255;
    return d[std::size_t(y) * ref.width + x];
}

double placement_cost(const std::vector<std::uint8_t> &d, const Mask &ref, const Placement &p,
                      const std::vector<Point> &pts)
{
    // The mean capped distance: points at 0, 2 and 255 pixels cost (0 + 2 + 8) / 3, about 3.3. As
    // a mean it can be compared between placements only when they use the same points.
    long sum = 0;
    for (const Point &q : pts)
        sum += std::min(distance_at(d, ref, p, q), kCostCap);
    return pts.empty() ? kCostCap : double(sum) / double(pts.size());
}

// Candidate ink laid onto the reference's pixels.
Mask placed_mask(const Mask &candidate, const Mask &ref, const Placement &p)
{
    // Goes from candidate to reference, so at a scale below 1 several ink pixels may share a
    // target but a thin line is not skipped. Ink landing outside the reference is dropped.
    Mask out;
    out.width = ref.width;
    out.height = ref.height;
    out.ink.assign(ref.ink.size(), 0);
    for (int y = 0; y < candidate.height; ++y)
        for (int x = 0; x < candidate.width; ++x)
            if (candidate.at(x, y)) {
                const int tx = int(std::lround(p.scale * x + p.dx)), ty = int(std::lround(p.scale * y + p.dy));
                if (tx >= 0 && ty >= 0 && tx < ref.width && ty < ref.height)
                    out.ink[std::size_t(ty) * ref.width + tx] = 1;
            }
    return out;
}

// Writes two same-sized masks and their overlay side by side.
bool write_panels(const Mask &a, const Mask &b, const std::string &png);

}  // namespace

long Mask::count() const
{
    // Counts the value 1 and not just anything but zero, so masks must hold 0 or 1 only.
    return long(std::count(ink.begin(), ink.end(), 1));
}

bool load(const std::string &png, Mask &mask, std::string &error)
{
    // On failure the error names the file and cairo's reason, and the mask is left untouched.
    Surface s(cairo_image_surface_create_from_png(png.c_str()));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) {
        error = png + ": " + cairo_status_to_string(cairo_surface_status(s.get()));
        return false;
    }
    // Cairo asks for a flush before a surface's pixels are read directly.
    cairo_surface_flush(s.get());
    const int w = cairo_image_surface_get_width(s.get()), h = cairo_image_surface_get_height(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    const unsigned char *data = cairo_image_surface_get_data(s.get());
    const bool alpha = cairo_image_surface_get_format(s.get()) == CAIRO_FORMAT_ARGB32;
    auto pixel = [&](int x, int y) {
        std::uint32_t p;
        std::memcpy(&p, data + std::size_t(y) * stride + std::size_t(x) * 4, 4);
        // In a format without alpha the top byte is undefined, so it is set to a fixed value;
        // otherwise equal colours could count as different ones.
        return alpha ? p : (p | 0xFF000000u);
    };
    std::map<std::uint32_t, long> counts;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ++counts[pixel(x, y)];
    // The commonest colour is taken for the background, and every other one is ink, however faint.
    // In a tie the lowest pixel value wins, as the map is in ascending order and only a larger
    // count replaces it.
    std::uint32_t background = 0;
    long most = -1;
    for (const auto &[colour, n] : counts)
        if (n > most)
            most = n, background = colour;
    mask.width = w;
    mask.height = h;
    mask.ink.assign(std::size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask.ink[std::size_t(y) * w + x] = pixel(x, y) != background;
    return true;
}

Mask crop(const Mask &m)
{
    int x0 = m.width, y0 = m.height, x1 = -1, y1 = -1;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (m.at(x, y)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    Mask out;
    // Without ink there is no box to cut out, so the result has none either; compare finds this by
    // its count of 0.
    if (x1 < 0)
        return out;
    out.width = x1 - x0 + 1;
    out.height = y1 - y0 + 1;
    out.ink.resize(std::size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.ink[std::size_t(y) * out.width + x] = m.at(x0 + x, y0 + y);
    return out;
}

Mask scale(const Mask &m, int width, int height)
{
    // Each ink pixel is sent to its place in the new size, so lines one pixel wide survive
    // shrinking, where sampling the source could step over them. Width and height are scaled
    // separately, and the shape may change.
    Mask out;
    out.width = width;
    out.height = height;
    out.ink.assign(std::size_t(width) * height, 0);
    if (m.width == 0 || m.height == 0)
        return out;
    for (int y = 0; y < m.height; ++y) {
        // The product is taken in 64 bits before dividing, so large pictures don't overflow. From
        // 1000 rows to 300, row 999 goes to 299.
        const int ty = std::min(height - 1, int(std::int64_t(y) * height / m.height));
        for (int x = 0; x < m.width; ++x)
            if (m.at(x, y)) {
                const int tx = std::min(width - 1, int(std::int64_t(x) * width / m.width));
                out.ink[std::size_t(ty) * width + tx] = 1;
            }
    }
    return out;
}

Result compare(const Mask &reference, const Mask &candidate, int size, int tolerance)
{
    Result r;
    const Mask a = crop(reference), b = crop(candidate);
    // Set before the early return, so the aspects are there even when a mask has no ink and
    // nothing else is measured.
    r.aspect_reference = aspect(a);
    r.aspect_candidate = aspect(b);
    if (a.count() == 0 || b.count() == 0)
        return r;
    // The longer side: no more than asked, and no larger than either crop's
    // own, so that neither is blown up into thick lines.
    const int longest = std::min({size, std::max(a.width, a.height), std::max(b.width, b.height)});
    // The common size has the reference's shape, and the candidate is stretched to it; a
    // difference in shape shows in the two aspects. With size 800, a reference of 1200 x 600 and a
    // candidate of 500 x 400, both become 500 x 250. The shorter side is at least 1, so a single
    // level line keeps its row.
    if (a.width >= a.height) {
        r.width = longest;
        r.height = std::max(1, int(longest / r.aspect_reference + 0.5));
    } else {
        r.height = longest;
        r.width = std::max(1, int(longest * r.aspect_reference + 0.5));
    }
    r.reference = scale(a, r.width, r.height);
    r.candidate = scale(b, r.width, r.height);
    // Measured both ways: the first falls when the candidate lacks something, the second when it
    // has something extra.
    r.reference_covered = covered(r.reference, dilate(r.candidate, tolerance));
    r.candidate_covered = covered(r.candidate, dilate(r.reference, tolerance));
    return r;
}

Placement place(const Mask &reference, const Mask &candidate)
{
    Placement best;
    // What a caller gets if either mask has no ink: the cap as cost, with no search made.
    best.cost = kCostCap;
    const Box r = ink_box(reference), c = ink_box(candidate);
    if (r.empty() || c.empty())
        return best;
    const std::vector<std::uint8_t> d = distances(reference);
    // Coarse: scales from the largest that fits down to half of it, 1 %
    // apart; offsets 3 pixels apart (the cost's basin is wider than that),
    // keeping the candidate's box inside the reference's, with a little
    // slack.
    const std::vector<Point> few = ink_points(candidate, 250);
    // The tighter of the two ratios, and 2 % over. A reference box of 400 x 300 and a candidate's
    // of 800 x 500 give min(0.5, 0.6) * 1.02 = 0.51; about 70 scales are tried from there down.
    const double largest = std::min(double(r.width()) / c.width(), double(r.height()) / c.height()) * 1.02;
    for (double s = largest; s >= largest / 2; s /= 1.01) {
        // The low offset puts the candidate's left edge 4 pixels left of the reference's, the high
        // one its right edge 4 pixels to the right. If the scaled box is too wide for that, high
        // falls below low, and the max in the loop still lets one offset be tried.
        const double x_lo = r.x0 - s * c.x0 - 4, x_hi = r.x1 - s * c.x1 + 4;
        const double y_lo = r.y0 - s * c.y0 - 4, y_hi = r.y1 - s * c.y1 + 4;
        for (double dx = x_lo; dx <= std::max(x_lo, x_hi); dx += 3)
            for (double dy = y_lo; dy <= std::max(y_lo, y_hi); dy += 3) {
                const Placement p{s, dx, dy, 0};
                const double cost = placement_cost(d, reference, p, few);
                if (cost < best.cost)
                    best = p, best.cost = cost;
            }
    }
    // Fine: around the best, a tenth of a percent and a pixel apart, with
    // many more of the candidate's ink pixels.
    const std::vector<Point> many = ink_points(candidate, 5000);
    const Placement coarse = best;
    // The coarse cost came from the small sample, so it is taken again with the larger one before
    // others are held against it.
    best.cost = placement_cost(d, reference, coarse, many);
    // 31 scales by 49 offsets around the coarse result, which is kept apart as best changes on the
    // way. The bound lies a little above 1.015 so that rounding in the repeated sum doesn't lose
    // the last step.
    for (double f = 0.985; f <= 1.0151; f += 0.001)
        for (double ox = -3; ox <= 3; ox += 1)
            for (double oy = -3; oy <= 3; oy += 1) {
                const Placement p{coarse.scale * f, coarse.dx + ox, coarse.dy + oy, 0};
                const double cost = placement_cost(d, reference, p, many);
                if (cost < best.cost)
                    best = p, best.cost = cost;
            }
    return best;
}

PlacedResult compare_placed(const Mask &reference, const Mask &drawing, const Mask &whole, int tolerance,
                            int text_tolerance)
{
    PlacedResult r;
    // A picture with no drawing (labels only) is placed by its labels.
    r.placement = place(reference, drawing.count() > 0 ? drawing : whole);
    const std::vector<std::uint8_t> d = distances(reference);
    long near = 0, text_near = 0;
    for (int y = 0; y < whole.height; ++y)
        for (int x = 0; x < whole.width; ++x) {
            // The drawing may be smaller than the whole picture, hence the bounds check. Ink of
            // the whole that isn't in the drawing counts as text and has its own tolerance.
            const bool in_drawing = x < drawing.width && y < drawing.height && drawing.at(x, y);
            if (!in_drawing && !whole.at(x, y))
                continue;
            const int dist = distance_at(d, reference, r.placement, {x, y});
            if (in_drawing) {
                ++r.drawing_ink;
                near += dist <= tolerance;
            } else {
                ++r.text_ink;
                text_near += dist <= text_tolerance;
            }
        }
    // With no ink of a kind there is nothing out of place, so its share is 1; a reference without
    // ink gives 0 below.
    r.drawing_near = r.drawing_ink ? double(near) / double(r.drawing_ink) : 1;
    r.text_near = r.text_ink ? double(text_near) / double(r.text_ink) : 1;
    r.reference = reference;
    r.candidate = placed_mask(whole, reference, r.placement);
    // The way back, from reference ink to the nearest placed candidate ink. The placed mask has
    // the reference's size, so one index fits both.
    const std::vector<std::uint8_t> back = distances(r.candidate);
    long ref_ink = 0, ref_near = 0;
    for (std::size_t i = 0; i < reference.ink.size(); ++i)
        if (reference.ink[i]) {
            ++ref_ink;
            ref_near += back[i] <= text_tolerance;
        }
    r.reference_near = ref_ink ? double(ref_near) / double(ref_ink) : 0;
    return r;
}

bool write_side_by_side(const Result &r, const std::string &png)
{
    return write_panels(r.reference, r.candidate, png);
}

bool write_side_by_side(const PlacedResult &r, const std::string &png)
{
    return write_panels(r.reference, r.candidate, png);
}

namespace {

bool write_panels(const Mask &ref, const Mask &cand, const std::string &png)
{
    constexpr int gap = 8;
    // At least one pixel each way, so that empty masks still give a valid picture. With w = 100
    // the panels start at 0, 108 and 216, in a picture 316 wide.
    const int w = std::max(1, ref.width), h = std::max(1, ref.height);
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 3 * w + 2 * gap, h));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_surface_flush(s.get());
    unsigned char *data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    auto put = [&](int x, int y, std::uint32_t rgb) {
        std::memcpy(data + std::size_t(y) * stride + std::size_t(x) * 4, &rgb, 4);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w + 2 * gap; ++x)
            put(x, y, x < w || (x >= w + gap && x < 2 * w + gap) || x >= 2 * w + 2 * gap ? 0xFFFFFF : 0xC0C0C0);
    for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x) {
            // Both masks are read at the reference's coordinates, so the second must be of the
            // same size.
            const bool a = ref.at(x, y), b = cand.at(x, y);
            if (a)
                put(x, y, 0x000000);
            if (b)
                put(w + gap + x, y, 0x000000);
            // In the overlay, black is ink in both, red only in the reference and blue only in the
            // candidate.
            if (a || b)
                put(2 * (w + gap) + x, y, a && b ? 0x000000 : a ? 0xE00000 : 0x0000E0);
        }
    // Tells cairo that the pixels were changed behind its back, before it reads them for the PNG.
    cairo_surface_mark_dirty(s.get());
    return cairo_surface_write_to_png(s.get(), png.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

}  // namespace likeness
