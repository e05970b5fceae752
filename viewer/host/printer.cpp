// The printer half of the drawing library, over cairo.

#include "printer.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr double kMarginPt = 36.0;          // half an inch on every side
constexpr double kPointsPerPixel = 72.0 / 96.0;  // a window pixel on paper
constexpr long kSegmentsPerStroke = 65536;
constexpr std::size_t kGlyphsPerShow = 65536;

// Liang and Barsky's clipping of the segment from (x1, y1) to (x2, y2)
// against r: the parameters t0 <= t1 of the part inside, false when none
// is. Doubles hold every int pixel coordinate and their differences
// exactly.
bool clip_segment(double x1, double y1, double x2, double y2, const double r[4], double *t0, double *t1)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - r[0], r[2] - x1, y1 - r[1], r[3] - y1};
    double a = 0.0, b = 1.0;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > b)
                return false;
            a = std::max(a, t);
        } else {
            if (t < a)
                return false;
            b = std::min(b, t);
        }
    }
    *t0 = a;
    *t1 = b;
    return true;
}

}  // namespace

CairoPrinter::CairoPrinter(const char *display_name, PrintFormat format, const std::string &path,
                           PaperSize paper, int dpi)
    : format_(format), path_(path), paper_(paper), dpi_(dpi)
{
    dpy_ = XOpenDisplay(display_name);
    if (!dpy_) {
        error_ = std::string("cannot open the printer connection to display ") +
                 (display_name ? display_name : "");
        return;
    }
    const int screen = DefaultScreen(dpy_);
    gc_ = XCreateGC(dpy_, RootWindow(dpy_, screen), 0, nullptr);
    fonts_ = std::make_unique<PrinterFonts>(dpy_);
    XSetForeground(dpy_, gc_, BlackPixel(dpy_, screen));
    set_foreground(gc_, BlackPixel(dpy_, screen));
    pd_register_printer(dpy_, this);
}

CairoPrinter::~CairoPrinter()
{
    if (cr_)
        cairo_destroy(cr_);
    if (surface_)
        cairo_surface_destroy(surface_);
    if (dpy_) {
        pd_unregister_printer(dpy_);
        fonts_.reset();
        if (gc_)
            XFreeGC(dpy_, gc_);
        XCloseDisplay(dpy_);
    }
    // outputs_ goes last: whatever was not committed is removed.
}

void CairoPrinter::set_failure(const std::string &text)
{
    if (error_.empty())
        error_ = text;
}

// Cairo's failure, told as the file's: the output's own error (which names
// the system's reason), else, for a write that failed in cairo's own
// temporary files, the reason the failed call left in errno.
void CairoPrinter::set_cairo_failure(cairo_status_t status, const std::string &what)
{
    const int system_error = errno;
    const std::string file = page_file(path_, format_, page_);
    if (!outputs_.empty() && !outputs_.back()->ok())
        set_failure(outputs_.back()->error());
    else if (status == CAIRO_STATUS_WRITE_ERROR && system_error)
        set_failure("cannot write " + file + ": " + std::strerror(system_error));
    else
        set_failure("cannot " + what + " page " + std::to_string(page_ + 1) + " of " + file + ": " +
                    cairo_status_to_string(status));
}

bool CairoPrinter::check_cairo(const char *what)
{
    const cairo_status_t status = cr_ ? cairo_status(cr_) : CAIRO_STATUS_SUCCESS;
    if (status == CAIRO_STATUS_SUCCESS)
        return true;
    set_cairo_failure(status, what);
    return false;
}

bool CairoPrinter::check_surface()
{
    const cairo_status_t status = cairo_surface_status(surface_);
    if (status == CAIRO_STATUS_SUCCESS && (outputs_.empty() || outputs_.back()->ok()))
        return true;
    set_cairo_failure(status == CAIRO_STATUS_SUCCESS ? CAIRO_STATUS_WRITE_ERROR : status, "write");
    return false;
}

bool CairoPrinter::open_surface(double width_pt, double height_pt)
{
    auto out = std::make_unique<OutputFile>();
    if (!out->open(page_file(path_, format_, page_))) {
        set_failure(out->error());
        return false;
    }
    OutputFile *o = out.get();
    outputs_.push_back(std::move(out));
    switch (format_) {
    case PrintFormat::pdf:
        surface_ = cairo_pdf_surface_create_for_stream(OutputFile::cairo_write, o, width_pt, height_pt);
        break;
    case PrintFormat::ps:
    case PrintFormat::eps:
        surface_ = cairo_ps_surface_create_for_stream(OutputFile::cairo_write, o, width_pt, height_pt);
        if (format_ == PrintFormat::eps)
            cairo_ps_surface_set_eps(surface_, 1);
        break;
    case PrintFormat::svg:
        surface_ = cairo_svg_surface_create_for_stream(OutputFile::cairo_write, o, width_pt, height_pt);
        break;
    case PrintFormat::png:
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                              static_cast<int>(std::lround(width_pt * dpi_ / 72.0)),
                                              static_cast<int>(std::lround(height_pt * dpi_ / 72.0)));
        break;
    }
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        set_cairo_failure(cairo_surface_status(surface_), "make");
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        return false;
    }
    if (format_ != PrintFormat::png)
        cairo_surface_set_fallback_resolution(surface_, dpi_, dpi_);
    return true;
}

bool CairoPrinter::begin_page(int width, int height, unsigned short *x_offset, unsigned short *y_offset)
{
    if (!dpy_ || !error_.empty() || cr_)
        return false;
    // The window at 96 pixels per inch, scaled down to the printable area
    // when it is larger; an EPS page is the window itself.
    const double plot_w = std::max(width, 1) * kPointsPerPixel;
    const double plot_h = std::max(height, 1) * kPointsPerPixel;
    const bool eps = format_ == PrintFormat::eps;
    const double page_w = eps ? plot_w : paper_.width_pt, page_h = eps ? plot_h : paper_.height_pt;
    const double fit = eps ? 1.0
                           : std::min({1.0, (paper_.width_pt - 2 * kMarginPt) / plot_w,
                                       (paper_.height_pt - 2 * kMarginPt) / plot_h});
    const double left_pt = eps ? 0.0 : (paper_.width_pt - plot_w * fit) / 2;
    const double top_pt = eps ? 0.0 : kMarginPt;

    if (!surface_ || one_page_per_file(format_)) {
        if (!open_surface(page_w, page_h))
            return false;
    }
    const double pixel_pt = kPointsPerPixel * fit;  // points per device pixel
    const double unit = format_ == PrintFormat::png ? dpi_ / 72.0 : 1.0;  // surface units per point
    const long xo = std::clamp(std::lround(left_pt / pixel_pt), 0L, 65535L);
    const long yo = std::clamp(std::lround(top_pt / pixel_pt), 0L, 65535L);
    *x_offset = static_cast<unsigned short>(xo);
    *y_offset = static_cast<unsigned short>(yo);

    cr_ = cairo_create(surface_);
    if (format_ == PrintFormat::png) {
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
    }
    cairo_scale(cr_, pixel_pt * unit, pixel_pt * unit);
    window_ = {static_cast<double>(xo), static_cast<double>(yo), static_cast<double>(xo) + std::max(width, 0),
               static_cast<double>(yo) + std::max(height, 0)};
    // Segments run between pixel centres: what lies outside the centres
    // of the window's pixels draws no pixel of the window.
    reach_ = {window_.x0 + 0.5, window_.y0 + 0.5, window_.x1 - 0.5, window_.y1 - 0.5};
    cairo_rectangle(cr_, window_.x0, window_.y0, window_.x1 - window_.x0, window_.y1 - window_.y0);
    cairo_clip(cr_);
    cairo_set_line_width(cr_, 1.0);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr_, 1.5);
    batch_open_ = false;
    path_joins_ = false;
    return check_cairo("start");
}

bool CairoPrinter::end_page()
{
    if (!cr_)
        return false;
    flush();
    cairo_show_page(cr_);
    check_cairo("draw");
    cairo_destroy(cr_);
    cr_ = nullptr;
    if (one_page_per_file(format_)) {
        OutputFile &out = *outputs_.back();
        if (format_ == PrintFormat::png && error_.empty()) {
            const cairo_status_t s = cairo_surface_write_to_png_stream(surface_, OutputFile::cairo_write, &out);
            if (s != CAIRO_STATUS_SUCCESS)
                set_cairo_failure(s, "write");
        }
        cairo_surface_finish(surface_);
        check_surface();
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        if (error_.empty() && !out.close())
            set_failure(out.error());
    }
    ++page_;
    return error_.empty();
}

bool CairoPrinter::finish()
{
    if (cr_)
        end_page();
    if (surface_) {
        cairo_surface_finish(surface_);
        check_surface();
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
    }
    if (outputs_.empty())
        set_failure("nothing was printed to " + path_);
    // Every file is closed before any is put in place, so that a failure
    // of one leaves none of the job's files behind.
    for (auto &out : outputs_)
        if (error_.empty() && !out->close())
            set_failure(out->error());
    for (auto &out : outputs_) {
        if (error_.empty() && !out->commit())
            set_failure(out->error());
        out->discard();
    }
    return error_.empty();
}

CairoPrinter::Pen &CairoPrinter::pen(GC gc)
{
    return pens_[gc];
}

Font CairoPrinter::load_font(const char *name)
{
    return fonts_ ? fonts_->load(name) : 0;
}

XFontStruct *CairoPrinter::query_font(XID font)
{
    return fonts_ ? fonts_->query(font) : nullptr;
}

void CairoPrinter::set_foreground(GC gc, unsigned long pixel)
{
    if (!dpy_)
        return;
    auto it = colours_.find(pixel);
    if (it == colours_.end()) {
        XColor c{};
        c.pixel = pixel;
        XQueryColor(dpy_, DefaultColormap(dpy_, DefaultScreen(dpy_)), &c);
        it = colours_.emplace(pixel, c).first;
    }
    Pen &p = pen(gc);
    p.red = it->second.red / 65535.0;
    p.green = it->second.green / 65535.0;
    p.blue = it->second.blue / 65535.0;
}

void CairoPrinter::change_gc(GC gc, unsigned long mask, const XGCValues &values)
{
    if (mask & GCLineStyle)
        pen(gc).dashed = values.line_style != LineSolid;
}

void CairoPrinter::set_dashes(GC gc, int, const char *dash_list, int n)
{
    // As the server does, a list with a zero length in it is refused and
    // the GC keeps its dashes.
    std::vector<double> dashes;
    for (int i = 0; i < n; ++i) {
        const auto d = static_cast<unsigned char>(dash_list[i]);
        if (d == 0)
            return;
        dashes.push_back(d);
    }
    if (!dashes.empty())
        pen(gc).dashes = std::move(dashes);
}

void CairoPrinter::start_batch(const Pen &p, Font font)
{
    if (batch_open_ && p == batch_pen_ && (font == 0 || font == batch_font_ || (glyphs_.empty() && masks_.empty()))) {
        if (font)
            batch_font_ = font;
        return;
    }
    flush();
    batch_open_ = true;
    batch_pen_ = p;
    if (font)
        batch_font_ = font;
}

void CairoPrinter::flush_strokes(double dash_offset)
{
    if (!cr_ || batch_segments_ == 0)
        return;
    const Pen &p = batch_pen_;
    cairo_set_source_rgb(cr_, p.red, p.green, p.blue);
    // Solid lines go on from segment to segment; their square caps cover
    // the end pixels as the server's thin lines do. Each dashed segment is
    // a subpath of its own, so that its dashes start anew as they do at
    // every line on the screen, and has its ends in the path: butt caps.
    if (p.dashed) {
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
        cairo_set_dash(cr_, p.dashes.data(), static_cast<int>(p.dashes.size()), dash_offset);
    } else {
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
        cairo_set_dash(cr_, nullptr, 0, 0);
    }
    cairo_stroke(cr_);
    batch_segments_ = 0;
    path_joins_ = false;
}

void CairoPrinter::flush()
{
    if (!cr_ || !batch_open_)
        return;
    flush_strokes();
    const Pen &p = batch_pen_;
    cairo_set_source_rgb(cr_, p.red, p.green, p.blue);
    if (!dots_.empty()) {
        // A line of no length covers its one pixel.
        cairo_new_path(cr_);
        for (std::size_t i = 0; i < dots_.size(); i += 2)
            cairo_rectangle(cr_, dots_[i], dots_[i + 1], 1, 1);
        cairo_fill(cr_);
    }
    const PrinterFont *font = fonts_ ? fonts_->find(batch_font_) : nullptr;
    if (!glyphs_.empty() && font && font->face) {
        cairo_set_font_face(cr_, font->face);
        cairo_set_font_size(cr_, font->pixel_size);
        cairo_show_glyphs(cr_, glyphs_.data(), static_cast<int>(glyphs_.size()));
    }
    if (!masks_.empty() && font && font->missing.mask) {
        const GlyphMask &b = font->missing;
        cairo_pattern_t *pattern = cairo_pattern_create_for_surface(b.mask);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        for (std::size_t i = 0; i < masks_.size(); i += 2) {
            cairo_matrix_t m;
            cairo_matrix_init_translate(&m, -(masks_[i] + b.left), -(masks_[i + 1] + b.top));
            cairo_pattern_set_matrix(pattern, &m);
            cairo_mask(cr_, pattern);
        }
        cairo_pattern_destroy(pattern);
    }
    dots_.clear();
    glyphs_.clear();
    masks_.clear();
    check_cairo("draw");
}

void CairoPrinter::draw_line(Drawable, GC gc, int x1, int y1, int x2, int y2)
{
    if (!cr_)
        return;
    const Pen &p = pen(gc);
    start_batch(p, 0);
    if (x1 == x2 && y1 == y2) {
        if (x1 >= window_.x0 && x1 < window_.x1 && y1 >= window_.y0 && y1 < window_.y1) {
            dots_.push_back(x1);
            dots_.push_back(y1);
        }
        path_joins_ = false;
        return;
    }
    // The line runs between the centres of its end pixels; only the part
    // over the window's pixels is kept.
    const double ax = x1 + 0.5, ay = y1 + 0.5, bx = x2 + 0.5, by = y2 + 0.5;
    const double reach[4] = {reach_.x0, reach_.y0, reach_.x1, reach_.y1};
    double t0 = 0, t1 = 1;
    if (!clip_segment(ax, ay, bx, by, reach, &t0, &t1)) {
        path_joins_ = false;
        return;
    }
    const double dx = bx - ax, dy = by - ay;
    if (!p.dashed) {
        if (!(path_joins_ && t0 == 0.0 && x1 == last_x_ && y1 == last_y_))
            cairo_move_to(cr_, ax + t0 * dx, ay + t0 * dy);
        cairo_line_to(cr_, ax + t1 * dx, ay + t1 * dy);
        path_joins_ = t1 == 1.0;
        last_x_ = x2;
        last_y_ = y2;
        ++batch_segments_;
    } else {
        // A dashed segment covers half a pixel beyond each end centre, its
        // dashes starting at the first pixel's edge. One whose start is
        // cut away is stroked alone, its dashes offset by the length cut.
        const double len = std::hypot(dx, dy);
        const double ux = dx / len * 0.5, uy = dy / len * 0.5;
        if (t0 > 0.0)
            flush_strokes();
        cairo_move_to(cr_, ax + t0 * dx - ux, ay + t0 * dy - uy);
        cairo_line_to(cr_, ax + t1 * dx + ux, ay + t1 * dy + uy);
        ++batch_segments_;
        if (t0 > 0.0)
            flush_strokes(t0 * len);
        path_joins_ = false;
    }
    if (batch_segments_ >= kSegmentsPerStroke)
        flush_strokes();
}

void CairoPrinter::draw_text(Drawable, GC gc, int x, int y, const XTextItem *items, int nitems)
{
    if (!cr_)
        return;
    const Pen &p = pen(gc);
    double pen_x = x;
    for (int i = 0; i < nitems; ++i) {
        const XTextItem &item = items[i];
        pen_x += item.delta;
        const PrinterFont *font = fonts_ ? fonts_->find(item.font) : nullptr;
        if (!font || !item.chars || item.nchars <= 0)
            continue;
        const PrinterFont &f = *font;
        start_batch(p, item.font);
        // Each character goes where the X font puts it, so the page has
        // the screen's layout whatever the outline font's widths; only
        // what can reach the window is kept.
        const XFontStruct *fs = f.info;
        const bool rows_visible =
            y - fs->max_bounds.ascent < window_.y1 && y + fs->max_bounds.descent > window_.y0;
        for (int k = 0; k < item.nchars; ++k) {
            const auto c = static_cast<unsigned char>(item.chars[k]);
            bool is_default = false;
            const XCharStruct *cs = x_drawn_glyph(fs, c, &is_default);
            if (!cs)
                continue;
            if (rows_visible && pen_x + cs->rbearing > window_.x0 && pen_x + cs->lbearing < window_.x1) {
                if (is_default) {
                    masks_.push_back(pen_x);
                    masks_.push_back(y);
                } else if (f.glyph[c]) {
                    glyphs_.push_back({f.glyph[c], pen_x, static_cast<double>(y)});
                }
            }
            pen_x += cs->width;
        }
        if (glyphs_.size() >= kGlyphsPerShow || masks_.size() >= kGlyphsPerShow)
            flush();
    }
    path_joins_ = false;
}
