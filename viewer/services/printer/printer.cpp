// The printer half of the drawing library, over the page writers.

#include "printer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr double kMarginPt = 36.0;               // half an inch on every side
constexpr double kPointsPerPixel = 72.0 / 96.0;  // a window pixel on paper
// A path is stroked after this many segments, so that no reader has to
// hold a path of the whole plot.
constexpr long kSegmentsPerStroke = 65536;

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

std::unique_ptr<PageWriter> writer_for(PrintFormat format)
{
    switch (format) {
    case PrintFormat::pdf:
        return make_pdf_writer();
    case PrintFormat::ps:
        return make_ps_writer(false);
    case PrintFormat::eps:
        return make_ps_writer(true);
    case PrintFormat::svg:
        return make_svg_writer();
    case PrintFormat::png:
        return make_png_writer();
    }
    return nullptr;
}

}  // namespace

Printer::Printer(const char *display_name, PrintFormat format, const std::string &path, PaperSize paper, int dpi)
    : format_(format), path_(path), paper_(paper), dpi_(dpi), writer_(writer_for(format))
{
    dpy_ = XOpenDisplay(display_name);
    if (!dpy_) {
        error_ = std::string("cannot open the printer connection to display ") + (display_name ? display_name : "");
        return;
    }
    const int screen = DefaultScreen(dpy_);
    gc_ = XCreateGC(dpy_, RootWindow(dpy_, screen), 0, nullptr);
    fonts_ = std::make_unique<PrinterFonts>(dpy_);
    XSetForeground(dpy_, gc_, BlackPixel(dpy_, screen));
    set_foreground(gc_, BlackPixel(dpy_, screen));
    pd_register_printer(dpy_, this);
}

Printer::~Printer()
{
    writer_.reset();
    if (dpy_) {
        pd_unregister_printer(dpy_);
        fonts_.reset();
        if (gc_)
            XFreeGC(dpy_, gc_);
        XCloseDisplay(dpy_);
    }
    // outputs_ goes last: whatever was not committed is removed.
}

void Printer::set_failure(const std::string &text)
{
    if (error_.empty())
        error_ = text;
}

// The output file's failure (which names the file and the system's
// reason), else the writer's own.
bool Printer::check_writer()
{
    if (!outputs_.empty() && !outputs_.back()->ok())
        set_failure(outputs_.back()->error());
    else if (const std::string why = writer_->error(); !why.empty())
        set_failure("cannot write page " + std::to_string(page_ + 1) + " of " + page_file(path_, format_, page_) +
                    ": " + why);
    return error_.empty();
}

bool Printer::open_file()
{
    auto out = std::make_unique<files::OutputFile>();
    if (!out->open(page_file(path_, format_, page_))) {
        set_failure(out->error());
        return false;
    }
    writer_->begin_file(out.get());
    outputs_.push_back(std::move(out));
    file_open_ = true;
    return true;
}

bool Printer::begin_page(int width, int height, unsigned short *x_offset, unsigned short *y_offset)
{
    if (!dpy_ || !error_.empty() || in_page_)
        return false;
    // The window at 96 pixels per inch, scaled down to the printable area
    // when it is larger, or made as large as that area when fitted to the
    // page; an EPS page is the window itself.
    const double plot_w = std::max(width, 1) * kPointsPerPixel;
    const double plot_h = std::max(height, 1) * kPointsPerPixel;
    const bool eps = format_ == PrintFormat::eps;
    const double page_w = eps ? plot_w : paper_.width_pt, page_h = eps ? plot_h : paper_.height_pt;
    const double most = fit_page_ ? HUGE_VAL : 1.0;  // fitted to the page, or at most 96 pixels per inch
    const double fit =
        eps ? 1.0
            : std::min({most, (paper_.width_pt - 2 * kMarginPt) / plot_w, (paper_.height_pt - 2 * kMarginPt) / plot_h});
    const double left_pt = eps ? 0.0 : (paper_.width_pt - plot_w * fit) / 2;
    const double top_pt = eps ? 0.0 : kMarginPt;

    if (!file_open_ && !open_file())
        return false;
    const double pixel_pt = kPointsPerPixel * fit;  // points per device pixel
    const long xo = std::clamp(std::lround(left_pt / pixel_pt), 0L, 65535L);
    const long yo = std::clamp(std::lround(top_pt / pixel_pt), 0L, 65535L);
    *x_offset = static_cast<unsigned short>(xo);
    *y_offset = static_cast<unsigned short>(yo);

    window_ = {static_cast<double>(xo), static_cast<double>(yo), static_cast<double>(xo) + std::max(width, 0),
               static_cast<double>(yo) + std::max(height, 0)};
    // Segments run between pixel centres: what lies outside the centres
    // of the window's pixels draws no pixel of the window.
    reach_ = {window_.x0 + 0.5, window_.y0 + 0.5, window_.x1 - 0.5, window_.y1 - 0.5};
    PageFrame frame;
    frame.width_pt = page_w;
    frame.height_pt = page_h;
    frame.pixel_pt = pixel_pt;
    frame.x0 = window_.x0;
    frame.y0 = window_.y0;
    frame.x1 = window_.x1;
    frame.y1 = window_.y1;
    frame.dpi = dpi_;
    frame.media = media_name(paper_);
    writer_->begin_page(frame);
    in_page_ = true;
    path_open_ = false;
    path_joins_ = false;
    return check_writer();
}

bool Printer::end_page()
{
    if (!in_page_)
        return false;
    end_path();
    writer_->end_page();
    in_page_ = false;
    if (one_page_per_file(format_)) {
        writer_->end_file();
        file_open_ = false;
        check_writer();
        files::OutputFile &out = *outputs_.back();
        if (error_.empty() && !out.close())
            set_failure(out.error());
    } else {
        check_writer();
    }
    ++page_;
    return error_.empty();
}

bool Printer::finish()
{
    if (in_page_)
        end_page();
    if (file_open_) {
        writer_->end_file();
        file_open_ = false;
        --page_;  // a failure is told as the last page's
        check_writer();
        ++page_;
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

Printer::Pen &Printer::pen(GC gc)
{
    return pens_[gc];
}

Font Printer::load_font(const char *name)
{
    return fonts_ ? fonts_->load(name) : 0;
}

XFontStruct *Printer::query_font(XID font)
{
    return fonts_ ? fonts_->query(font) : nullptr;
}

void Printer::set_foreground(GC gc, unsigned long pixel)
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
    p.colour = {it->second.red / 65535.0, it->second.green / 65535.0, it->second.blue / 65535.0};
}

void Printer::change_gc(GC gc, unsigned long mask, const XGCValues &values)
{
    if (mask & GCLineStyle)
        pen(gc).dashed = values.line_style != LineSolid;
}

void Printer::set_dashes(GC gc, int, const char *dash_list, int n)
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

void Printer::end_path()
{
    if (path_open_)
        writer_->end_path();
    path_open_ = false;
    path_segments_ = 0;
    path_joins_ = false;
}

void Printer::use_style(const Pen &p, double dash_offset)
{
    const StrokeStyle &open = path_style_;
    if (path_open_ && path_segments_ < kSegmentsPerStroke && open.colour == p.colour && open.dashed == p.dashed &&
        (!p.dashed || (open.dash_offset == dash_offset && open.dashes == p.dashes)))
        return;
    StrokeStyle style;
    style.colour = p.colour;
    style.dashed = p.dashed;
    if (p.dashed) {
        style.dashes = p.dashes;
        style.dash_offset = dash_offset;
    }
    end_path();
    writer_->begin_path(style);
    path_style_ = std::move(style);
    path_open_ = true;
}

void Printer::draw_line(Drawable, GC gc, int x1, int y1, int x2, int y2)
{
    if (!in_page_)
        return;
    const Pen &p = pen(gc);
    if (x1 == x2 && y1 == y2) {
        // A line of no length covers its one pixel.
        if (x1 >= window_.x0 && x1 < window_.x1 && y1 >= window_.y0 && y1 < window_.y1) {
            end_path();
            writer_->pixel(x1, y1, p.colour);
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
    Segment seg{x1, y1, x2, y2, t0, t1, false};
    if (!p.dashed) {
        // Solid lines go on from segment to segment; their square caps
        // cover the end pixels as the server's thin lines do.
        const bool joins = path_open_ && path_joins_ && t0 == 0.0 && x1 == last_x_ && y1 == last_y_;
        use_style(p, 0);
        seg.joins = joins && path_segments_ > 0;
        writer_->segment(seg);
        ++path_segments_;
        path_joins_ = t1 == 1.0;
        last_x_ = x2;
        last_y_ = y2;
    } else {
        // Each dashed segment is a subpath of its own, so that its dashes
        // start anew as they do at every line on the screen. One whose
        // start is cut away goes in a path of its own, its dashes offset
        // by the length cut.
        const double offset = t0 > 0.0 ? t0 * std::hypot(dx, dy) : 0.0;
        use_style(p, offset);
        writer_->segment(seg);
        ++path_segments_;
        if (offset > 0.0)
            end_path();
        path_joins_ = false;
    }
}

void Printer::draw_text(Drawable, GC gc, int x, int y, const XTextItem *items, int nitems)
{
    if (!in_page_)
        return;
    const Pen &p = pen(gc);
    // The pen runs on past the int range on a long enough label far off the
    // window; only a character that reaches the window is placed.
    long long pen_x = x;
    for (int i = 0; i < nitems; ++i) {
        const XTextItem &item = items[i];
        pen_x += item.delta;
        const PrinterFont *font = fonts_ ? fonts_->find(item.font) : nullptr;
        if (!font || !item.chars || item.nchars <= 0)
            continue;
        const PrinterFont &f = *font;
        // Only the characters that can reach the window go to the page,
        // each where the X font puts it.
        const XFontStruct *fs = f.info;
        const auto *chars = reinterpret_cast<const unsigned char *>(item.chars);
        const long long baseline = y;
        const bool rows_visible =
            baseline - fs->max_bounds.ascent < window_.y1 && baseline + fs->max_bounds.descent > window_.y0;
        int first = -1, last = -1, first_x = 0;
        for (int k = 0; k < item.nchars; ++k) {
            const GlyphShape &g = f.shapes[chars[k]];
            if (rows_visible && !g.empty() && pen_x + g.right > window_.x0 && pen_x + g.left < window_.x1) {
                if (first < 0) {
                    first = k;
                    first_x = static_cast<int>(pen_x);  // inside the window
                }
                last = k;
            }
            pen_x += g.advance;
        }
        if (first >= 0) {
            end_path();
            writer_->text(f, first_x, y, chars + first, last - first + 1, p.colour);
        }
    }
    path_joins_ = false;
}
