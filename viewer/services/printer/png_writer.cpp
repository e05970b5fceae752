// PNG pages drawn into an image of their own, as the screen draws: lines
// without antialiasing, one window pixel wide (a line of single pixels, as
// the server draws thin lines, while a window pixel is at most one and a
// half page pixels; a filled band beyond), dashes counted along the line's
// longer axis as the server counts them, each segment's dashes starting
// anew. Glyphs are their outlines filled by cairo once per glyph and
// then copied where each character goes.
//
// A page whose image would be larger than kBandBytes is drawn in bands of
// rows: its drawing is recorded as it comes into a temporary file, which
// is drawn again into each band, so that the memory a page takes does not
// grow with its resolution.

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "page_writer.h"
#include "png_stream.h"

namespace {

// The most bytes of a page's image held at once.
constexpr std::size_t kBandBytes = std::size_t{16} << 20;

// What a recorded page holds: each drawing call, tagged.
enum Record : char { begin_path_record = 'B', segment_record = 'S', pixel_record = 'X', text_record = 'T' };

struct GlyphImage {
    int left = 0, top = 0, width = 0, height = 0;  // from the origin, page pixels
    std::vector<std::uint8_t> coverage;
    std::vector<std::pair<int, int>> ink;  // per row, the columns from the first to past the last inked
    bool ready = false;
};

class PngWriter : public PageWriter {
public:
    ~PngWriter() override
    {
        if (record_)
            std::fclose(record_);
    }

    void begin_file(files::OutputFile *out) override { out_ = out; }

    void begin_page(const PageFrame &f) override
    {
        scale_ = f.pixel_pt * f.dpi / 72.0;
        width_ = std::max(1, static_cast<int>(std::lround(f.width_pt * f.dpi / 72.0)));
        height_ = std::max(1, static_cast<int>(std::lround(f.height_pt * f.dpi / 72.0)));
        // A page too large to hold is a failure of this page, not of the
        // program.
        drawing_ = false;
        const std::size_t row_bytes = static_cast<std::size_t>(width_) * 3;
        band_rows_ = static_cast<int>(std::clamp<std::size_t>(kBandBytes / row_bytes, 1, height_));
        if (record_)
            std::fclose(record_);
        record_ = nullptr;
        recording_ = band_rows_ < height_;
        if (recording_) {
            record_ = std::tmpfile();
            if (!record_) {
                if (out_)
                    out_->fail(errno);
                if (error_.empty())
                    error_ = std::string("cannot keep the page aside: ") + std::strerror(errno);
                return;
            }
        }
        try {
            image_.assign(row_bytes * band_rows_, 0xff);
        } catch (const std::bad_alloc &) {
            image_ = {};
            if (error_.empty())
                error_ = "a page of " + std::to_string(width_) + "x" + std::to_string(height_) +
                         " pixels does not fit in memory";
            return;
        }
        drawing_ = true;
        // The page pixels whose centres lie inside the window; where a page
        // pixel is larger than a window pixel, every page pixel that the
        // window covers a part of, so that its outer rows and columns are
        // not lost.
        const auto first = [this](double edge) {
            return static_cast<int>(scale_ < 1 ? std::floor(edge * scale_) : std::ceil(edge * scale_ - 0.5));
        };
        const auto past = [this](double edge) {
            return static_cast<int>(scale_ < 1 ? std::ceil(edge * scale_) : std::ceil(edge * scale_ - 0.5));
        };
        clip_x0_ = std::clamp(first(f.x0), 0, width_);
        clip_y0_ = std::clamp(first(f.y0), 0, height_);
        clip_x1_ = std::clamp(past(f.x1), 0, width_);
        clip_y1_ = std::clamp(past(f.y1), 0, height_);
        thin_ = scale_ < 1.5;
        set_band(0);
        if (glyph_scale_ != scale_) {
            glyphs_.clear();
            glyph_scale_ = scale_;
        }
    }

    void begin_path(const StrokeStyle &style) override
    {
        if (recording_) {
            put_record(begin_path_record);
            put_value(style.colour);
            put_value(style.dashed);
            put_value(style.dash_offset);
            put_value(style.dashes.size());
            for (const double d : style.dashes)
                put_value(d);
        }
        use_style(style);
    }
    void use_style(const StrokeStyle &style)
    {
        style_ = style;
        rgb_ = rgb(style.colour);
        period_ = 0;
        if (style.dashed)
            for (double d : style.dashes)
                period_ += d * scale_;
    }
    void segment(const Segment &seg) override
    {
        if (!drawing_)
            return;
        if (recording_) {
            put_record(segment_record);
            put_value(seg);
            return;
        }
        draw_segment(seg);
    }
    void draw_segment(const Segment &seg)
    {
        // A segment wholly above or below the rows drawn into is passed
        // over (a band of a page drawn in bands).
        const double top = (std::min(seg.y1, seg.y2) - 1.0) * scale_,
                     bottom = (std::max(seg.y1, seg.y2) + 2.0) * scale_;
        if (bottom < row_lo_ || top > row_hi_)
            return;
        if (thin_) {
            thin_segment(seg);
            return;
        }
        double ax, ay, bx, by;
        seg.ends(&ax, &ay, &bx, &by);
        thick_segment(ax, ay, bx, by);
    }
    void end_path() override {}

    void pixel(int x, int y, const Colour &colour) override
    {
        if (!drawing_)
            return;
        if (recording_) {
            put_record(pixel_record);
            put_value(x);
            put_value(y);
            put_value(colour);
            return;
        }
        draw_pixel(x, y, colour);
    }
    void draw_pixel(int x, int y, const Colour &colour)
    {
        const auto c = rgb(colour);
        int px0 = static_cast<int>(std::ceil(x * scale_ - 0.5)),
            px1 = static_cast<int>(std::ceil((x + 1) * scale_ - 0.5));
        int py0 = static_cast<int>(std::ceil(y * scale_ - 0.5)),
            py1 = static_cast<int>(std::ceil((y + 1) * scale_ - 0.5));
        if (px1 <= px0) {
            px0 = static_cast<int>(std::floor((x + 0.5) * scale_));
            px1 = px0 + 1;
        }
        if (py1 <= py0) {
            py0 = static_cast<int>(std::floor((y + 0.5) * scale_));
            py1 = py0 + 1;
        }
        for (int v = py0; v < py1; ++v)
            for (int u = px0; u < px1; ++u)
                put(u, v, c);
    }

    void text(const PrinterFont &font, int x, int y, const unsigned char *chars, int n, const Colour &colour) override
    {
        if (!drawing_)
            return;
        if (recording_) {
            put_record(text_record);
            put_value(&font);
            put_value(x);
            put_value(y);
            put_value(colour);
            put_value(n);
            if (record_ && std::fwrite(chars, 1, static_cast<std::size_t>(n), record_) != static_cast<std::size_t>(n))
                record_failed(errno);
            return;
        }
        draw_text(font, x, y, chars, n, colour);
    }
    void draw_text(const PrinterFont &font, int x, int y, const unsigned char *chars, int n, const Colour &colour)
    {
        double top = 0, bottom = 0;
        for (int i = 0; i < n; ++i) {
            top = std::min(top, font.shapes[chars[i]].top);
            bottom = std::max(bottom, font.shapes[chars[i]].bottom);
        }
        if ((y + bottom + 2.0) * scale_ < row_lo_ || (y + top - 2.0) * scale_ > row_hi_)
            return;
        const auto c = rgb(colour);
        const int oy = static_cast<int>(std::lround(y * scale_));
        int pen = x;
        for (int i = 0; i < n; ++i) {
            const GlyphShape &shape = font.shapes[chars[i]];
            if (!shape.empty()) {
                const GlyphImage &g = glyph(font, chars[i]);
                const int ox = static_cast<int>(std::lround(pen * scale_));
                blend(g, ox, oy, c);
            }
            pen += shape.advance;
        }
    }

    void end_page() override
    {
        if (!out_ || !drawing_)
            return;
        drawing_ = false;
        PngStream png;
        bool good = png.start(out_, width_, height_);
        if (recording_ && good && (std::fflush(record_) != 0 || !error_.empty())) {
            record_failed(errno);
            good = false;
        }
        for (int band = 0; good && band < height_; band += band_rows_) {
            if (recording_) {
                set_band(band);
                good = replay();
            }
            const int rows = std::min(band_rows_, height_ - band);
            for (int row = 0; good && row < rows; ++row)
                good = png.write_row(&image_[static_cast<std::size_t>(row) * width_ * 3]);
        }
        if (good)
            good = png.finish();
        if (record_)
            std::fclose(record_);
        record_ = nullptr;
        recording_ = false;
        if (!good && error_.empty())
            error_ = png.error();
        image_.clear();
        image_.shrink_to_fit();
    }
    void end_file() override {}

    std::string error() const override { return error_; }

private:
    using Rgb = std::array<std::uint8_t, 3>;

    // The band of rows from `first` is the image held, white.
    void set_band(int first)
    {
        band0_ = first;
        row_lo_ = std::max(clip_y0_, first);
        row_hi_ = std::min(clip_y1_, first + band_rows_);
        std::fill(image_.begin(), image_.end(), std::uint8_t{0xff});
    }

    void record_failed(int errno_value)
    {
        if (out_)
            out_->fail(errno_value);
        if (error_.empty())
            error_ = std::string("cannot keep the page aside: ") + std::strerror(errno_value ? errno_value : EIO);
    }
    void put_record(Record r) { put_value(r); }
    template <class T>
    void put_value(const T &v)
    {
        if (record_ && std::fwrite(&v, sizeof v, 1, record_) != 1)
            record_failed(errno);
    }
    template <class T>
    bool get_value(T *v)
    {
        return std::fread(v, sizeof *v, 1, record_) == 1;
    }

    // Draws the recorded page into the band held.
    bool replay()
    {
        std::rewind(record_);
        Record r;
        StrokeStyle style;
        std::vector<unsigned char> chars;
        while (get_value(&r)) {
            bool whole = true;
            switch (r) {
            case begin_path_record: {
                std::size_t n = 0;
                whole = get_value(&style.colour) && get_value(&style.dashed) && get_value(&style.dash_offset) &&
                        get_value(&n) && n < 4096;
                style.dashes.assign(whole ? n : 0, 0.0);
                for (double &d : style.dashes)
                    whole = whole && get_value(&d);
                if (whole)
                    use_style(style);
                break;
            }
            case segment_record: {
                Segment seg;
                whole = get_value(&seg);
                if (whole)
                    draw_segment(seg);
                break;
            }
            case pixel_record: {
                int x = 0, y = 0;
                Colour c;
                whole = get_value(&x) && get_value(&y) && get_value(&c);
                if (whole)
                    draw_pixel(x, y, c);
                break;
            }
            case text_record: {
                const PrinterFont *font = nullptr;
                int x = 0, y = 0, n = 0;
                Colour c;
                whole = get_value(&font) && get_value(&x) && get_value(&y) && get_value(&c) && get_value(&n) && n >= 0;
                if (whole) {
                    chars.resize(static_cast<std::size_t>(n));
                    whole = std::fread(chars.data(), 1, chars.size(), record_) == chars.size();
                }
                if (whole)
                    draw_text(*font, x, y, chars.data(), n, c);
                break;
            }
            default:
                whole = false;
            }
            if (!whole)
                break;
        }
        if (std::ferror(record_) || !std::feof(record_)) {
            record_failed(EIO);
            return false;
        }
        return true;
    }

    static Rgb rgb(const Colour &c)
    {
        const auto byte = [](double v) {
            return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
        };
        return {byte(c.red), byte(c.green), byte(c.blue)};
    }

    void put(int x, int y, const Rgb &c)
    {
        if (x < clip_x0_ || x >= clip_x1_ || y < row_lo_ || y >= row_hi_)
            return;
        std::uint8_t *p = &image_[(static_cast<std::size_t>(y - band0_) * width_ + x) * 3];
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
    }

    // A segment between the centres of its end pixels, in device pixels.
    void thick_segment(double ax, double ay, double bx, double by)
    {
        const double dx = bx - ax, dy = by - ay;
        const double len = std::hypot(dx, dy);
        if (len == 0)
            return;
        // A band one window pixel wide from half a pixel before the start
        // to half a pixel after the end, in page pixels; dashed, the
        // dashes laid along it from its start.
        const double ux = dx / len, uy = dy / len, half = 0.5;
        const double sx = (ax - ux * half) * scale_, sy = (ay - uy * half) * scale_;
        const double total = (len + 1) * scale_;
        if (!style_.dashed) {
            band(sx, sy, ux, uy, 0, total);
            return;
        }
        double at = 0;
        double d = std::fmod(style_.dash_offset * scale_, period_);
        std::size_t i = 0;
        while (d >= style_.dashes[i] * scale_) {
            d -= style_.dashes[i] * scale_;
            i = (i + 1) % style_.dashes.size();
        }
        double left = style_.dashes[i] * scale_ - d;
        while (at < total) {
            const double end = std::min(total, at + left);
            if (i % 2 == 0)
                band(sx, sy, ux, uy, at, end);
            at = end;
            i = (i + 1) % style_.dashes.size();
            left = style_.dashes[i] * scale_;
        }
    }

    // The pixels whose centres lie in the band of the line from (sx, sy)
    // along (ux, uy), from a to b, one window pixel wide.
    void band(double sx, double sy, double ux, double uy, double a, double b)
    {
        const double hw = scale_ / 2;
        const double px[4] = {sx + ux * a - uy * hw, sx + ux * b - uy * hw, sx + ux * b + uy * hw,
                              sx + ux * a + uy * hw};
        const double py[4] = {sy + uy * a + ux * hw, sy + uy * b + ux * hw, sy + uy * b - ux * hw,
                              sy + uy * a - ux * hw};
        double top = py[0], bottom = py[0];
        for (int k = 1; k < 4; ++k) {
            top = std::min(top, py[k]);
            bottom = std::max(bottom, py[k]);
        }
        const int r0 = std::max(row_lo_, static_cast<int>(std::ceil(top - 0.5)));
        const int r1 = std::min(row_hi_, static_cast<int>(std::ceil(bottom - 0.5)));
        for (int row = r0; row < r1; ++row) {
            const double yc = row + 0.5;
            double xl = 1e300, xr = -1e300;
            for (int k = 0; k < 4; ++k) {
                const int j = (k + 1) % 4;
                const double y0 = py[k], y1 = py[j];
                if ((yc < y0) == (yc < y1))
                    continue;
                const double x = px[k] + (yc - y0) * (px[j] - px[k]) / (y1 - y0);
                xl = std::min(xl, x);
                xr = std::max(xr, x);
            }
            if (xl > xr)
                continue;
            const int c0 = std::max(clip_x0_, static_cast<int>(std::ceil(xl - 0.5)));
            const int c1 = std::min(clip_x1_, static_cast<int>(std::ceil(xr - 0.5)));
            std::uint8_t *p = &image_[(static_cast<std::size_t>(row - band0_) * width_ + c0) * 3];
            for (int col = c0; col < c1; ++col, p += 3) {
                p[0] = rgb_[0];
                p[1] = rgb_[1];
                p[2] = rgb_[2];
            }
        }
    }

    // The server's thin line from the page pixel of the first end to
    // that of the second: one pixel a step along the longer axis, both
    // ends drawn, the step along the shorter axis taken where Bresenham's
    // error term (2 * minor - major, then + 2 * minor a step and - 2 *
    // major at each step across) is not negative, whichever way the line
    // runs; dashes counted in steps from the first end. Only the steps
    // that can reach the window are walked: the error term after i steps
    // is known in closed form.
    void thin_segment(const Segment &seg)
    {
        const auto page = [this](int v) { return static_cast<long long>(std::floor((v + 0.5) * scale_)); };
        const long long x0 = page(seg.x1), y0 = page(seg.y1), x1 = page(seg.x2), y1 = page(seg.y2);
        const long long adx = x1 >= x0 ? x1 - x0 : x0 - x1, ady = y1 >= y0 ? y1 - y0 : y0 - y1;
        const long long sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
        const bool y_major = ady > adx;
        const long long major = y_major ? ady : adx, minor = y_major ? adx : ady;
        if (major == 0) {
            put_long(x0, y0);  // the first pixel is in the first dash
            return;
        }
        const long long first =
            std::clamp(static_cast<long long>(std::floor(seg.t0 * static_cast<double>(major))) - 1, 0LL, major);
        const long long last =
            std::clamp(static_cast<long long>(std::ceil(seg.t1 * static_cast<double>(major))) + 1, 0LL, major);
        // After i steps: m = floor((2 i minor + major) / (2 major)) steps
        // across, and e = 2 minor - major + 2 i minor - 2 m major.
        const __int128 i0 = first;
        const __int128 across = (2 * i0 * minor + major) / (2 * major);
        long long e = static_cast<long long>(2 * minor - major + 2 * i0 * minor - 2 * across * major);
        long long u = y_major ? y0 + sy * first : x0 + sx * first;  // along the longer axis
        long long w = (y_major ? x0 : y0) + (y_major ? sx : sy) * static_cast<long long>(across);
        const long long su = y_major ? sy : sx, sw = y_major ? sx : sy;
        // The dash at the first step walked, and how much of it is left.
        std::size_t dash = 0;
        double left = 1;
        if (style_.dashed) {
            double d = std::fmod(static_cast<double>(first), period_);
            while (d >= style_.dashes[dash] * scale_) {
                d -= style_.dashes[dash] * scale_;
                dash = (dash + 1) % style_.dashes.size();
            }
            left = style_.dashes[dash] * scale_ - d;
        }
        for (long long i = first; i <= last; ++i) {
            if (dash % 2 == 0)
                y_major ? put_long(w, u) : put_long(u, w);
            if (style_.dashed) {
                left -= 1;
                while (left <= 0) {
                    dash = (dash + 1) % style_.dashes.size();
                    left += style_.dashes[dash] * scale_;
                }
            }
            u += su;
            if (e >= 0) {
                w += sw;
                e += 2 * (minor - major);
            } else {
                e += 2 * minor;
            }
        }
    }

    void put_long(long long x, long long y)
    {
        if (x >= clip_x0_ && x < clip_x1_ && y >= row_lo_ && y < row_hi_)
            put(static_cast<int>(x), static_cast<int>(y), rgb_);
    }

    const GlyphImage &glyph(const PrinterFont &font, unsigned c)
    {
        const auto serial = static_cast<std::size_t>(font.serial);
        if (glyphs_.size() <= serial)
            glyphs_.resize(serial + 1);
        if (glyphs_[serial].empty())
            glyphs_[serial].resize(256);
        GlyphImage &g = glyphs_[serial][c];
        if (g.ready)
            return g;
        g.ready = true;
        const GlyphShape &shape = font.shapes[c];
        g.left = static_cast<int>(std::floor(shape.left * scale_)) - 1;
        g.top = static_cast<int>(std::floor(shape.top * scale_)) - 1;
        g.width = static_cast<int>(std::ceil(shape.right * scale_)) + 1 - g.left;
        g.height = static_cast<int>(std::ceil(shape.bottom * scale_)) + 1 - g.top;
        cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, g.width, g.height);
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            cairo_t *cr = cairo_create(surface);
            cairo_translate(cr, -g.left, -g.top);
            cairo_scale(cr, scale_, scale_);
            for (const MaskRun &run : shape.runs)
                cairo_rectangle(cr, run.x, run.y, run.w, 1);
            for (const OutlineStep &step : shape.outline) {
                switch (step.kind) {
                case OutlineStep::move:
                    cairo_move_to(cr, step.x[0], step.y[0]);
                    break;
                case OutlineStep::line:
                    cairo_line_to(cr, step.x[0], step.y[0]);
                    break;
                case OutlineStep::curve:
                    cairo_curve_to(cr, step.x[0], step.y[0], step.x[1], step.y[1], step.x[2], step.y[2]);
                    break;
                case OutlineStep::close:
                    cairo_close_path(cr);
                    break;
                }
            }
            cairo_fill(cr);
            cairo_destroy(cr);
            cairo_surface_flush(surface);
            const unsigned char *data = cairo_image_surface_get_data(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            g.coverage.resize(static_cast<std::size_t>(g.width) * g.height);
            for (int v = 0; v < g.height; ++v) {
                const unsigned char *row = data + v * stride;
                std::copy(row, row + g.width, &g.coverage[static_cast<std::size_t>(v) * g.width]);
                int a = 0, b = g.width;
                while (a < b && !row[a])
                    ++a;
                while (b > a && !row[b - 1])
                    --b;
                g.ink.emplace_back(a, b);
            }
        } else {
            g.width = g.height = 0;
        }
        cairo_surface_destroy(surface);
        return g;
    }

    void blend(const GlyphImage &g, int ox, int oy, const Rgb &c)
    {
        const int x0 = std::max(clip_x0_, ox + g.left), x1 = std::min(clip_x1_, ox + g.left + g.width);
        const int y0 = std::max(row_lo_, oy + g.top), y1 = std::min(row_hi_, oy + g.top + g.height);
        for (int y = y0; y < y1; ++y) {
            const auto [first, past] = g.ink[static_cast<std::size_t>(y - oy - g.top)];
            const int from = std::max(x0, ox + g.left + first), to = std::min(x1, ox + g.left + past);
            const std::uint8_t *a =
                &g.coverage[static_cast<std::size_t>(y - oy - g.top) * g.width + (from - ox - g.left)];
            std::uint8_t *p = &image_[(static_cast<std::size_t>(y - band0_) * width_ + from) * 3];
            for (int x = from; x < to; ++x, ++a, p += 3) {
                if (!*a)
                    continue;
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<std::uint8_t>((p[k] * (255 - *a) + c[k] * *a + 127) / 255);
            }
        }
    }

    files::OutputFile *out_ = nullptr;
    double scale_ = 1;  // page pixels per device pixel
    int width_ = 0, height_ = 0;
    int clip_x0_ = 0, clip_y0_ = 0, clip_x1_ = 0, clip_y1_ = 0;
    bool thin_ = true;
    bool drawing_ = false;         // the page's image is held
    int band_rows_ = 0;            // rows of the image held
    int band0_ = 0;                // the first row held
    int row_lo_ = 0, row_hi_ = 0;  // the rows drawn into: the band's inside the window's
    bool recording_ = false;       // the page is drawn in bands from a record of it
    std::FILE *record_ = nullptr;
    std::vector<std::uint8_t> image_;
    StrokeStyle style_;
    Rgb rgb_{};
    double period_ = 0;
    double glyph_scale_ = 0;
    std::vector<std::vector<GlyphImage>> glyphs_;  // by font serial and byte, made at first use
    std::string error_;
};

}  // namespace

std::unique_ptr<PageWriter> make_png_writer()
{
    return std::make_unique<PngWriter>();
}
