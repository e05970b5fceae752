// The likeness measure of two plot pictures, read and written with cairo.

#include "likeness.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace likeness {
namespace {

struct SurfaceDeleter {
    void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Every pixel within `r` pixels (along x and along y) of ink.
Mask dilate(const Mask &m, int r)
{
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

}  // namespace

long Mask::count() const
{
    return long(std::count(ink.begin(), ink.end(), 1));
}

bool load(const std::string &png, Mask &mask, std::string &error)
{
    Surface s(cairo_image_surface_create_from_png(png.c_str()));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) {
        error = png + ": " + cairo_status_to_string(cairo_surface_status(s.get()));
        return false;
    }
    cairo_surface_flush(s.get());
    const int w = cairo_image_surface_get_width(s.get()), h = cairo_image_surface_get_height(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    const unsigned char *data = cairo_image_surface_get_data(s.get());
    const bool alpha = cairo_image_surface_get_format(s.get()) == CAIRO_FORMAT_ARGB32;
    auto pixel = [&](int x, int y) {
        std::uint32_t p;
        std::memcpy(&p, data + std::size_t(y) * stride + std::size_t(x) * 4, 4);
        return alpha ? p : (p | 0xFF000000u);
    };
    std::map<std::uint32_t, long> counts;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ++counts[pixel(x, y)];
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
    Mask out;
    out.width = width;
    out.height = height;
    out.ink.assign(std::size_t(width) * height, 0);
    if (m.width == 0 || m.height == 0)
        return out;
    for (int y = 0; y < m.height; ++y) {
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
    r.aspect_reference = aspect(a);
    r.aspect_candidate = aspect(b);
    if (a.count() == 0 || b.count() == 0)
        return r;
    // The longer side: no more than asked, and no larger than either crop's
    // own, so that neither is blown up into thick lines.
    const int longest = std::min({size, std::max(a.width, a.height), std::max(b.width, b.height)});
    if (a.width >= a.height) {
        r.width = longest;
        r.height = std::max(1, int(longest / r.aspect_reference + 0.5));
    } else {
        r.height = longest;
        r.width = std::max(1, int(longest * r.aspect_reference + 0.5));
    }
    r.reference = scale(a, r.width, r.height);
    r.candidate = scale(b, r.width, r.height);
    r.reference_covered = covered(r.reference, dilate(r.candidate, tolerance));
    r.candidate_covered = covered(r.candidate, dilate(r.reference, tolerance));
    return r;
}

bool write_side_by_side(const Result &r, const std::string &png)
{
    constexpr int gap = 8;
    const int w = std::max(1, r.width), h = std::max(1, r.height);
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 3 * w + 2 * gap, h));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_surface_flush(s.get());
    unsigned char *data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    auto put = [&](int x, int y, std::uint32_t rgb) { std::memcpy(data + std::size_t(y) * stride + std::size_t(x) * 4, &rgb, 4); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w + 2 * gap; ++x)
            put(x, y, x < w || (x >= w + gap && x < 2 * w + gap) || x >= 2 * w + 2 * gap ? 0xFFFFFF : 0xC0C0C0);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const bool a = r.reference.at(x, y), b = r.candidate.at(x, y);
            if (a)
                put(x, y, 0x000000);
            if (b)
                put(w + gap + x, y, 0x000000);
            if (a || b)
                put(2 * (w + gap) + x, y, a && b ? 0x000000 : a ? 0xE00000 : 0x0000E0);
        }
    cairo_surface_mark_dirty(s.get());
    return cairo_surface_write_to_png(s.get(), png.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace likeness
