// The printer half of the drawing library, over cairo.

#include "printer.h"

#include <X11/Xatom.h>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

constexpr double kMarginPt = 36.0;  // half an inch on every side

std::string lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The fields of an XLFD name, without the leading '-': foundry, family,
// weight, slant, set width, style, pixel size, ... Empty when the name is
// no XLFD.
std::vector<std::string> xlfd_fields(const std::string &name)
{
    std::vector<std::string> fields;
    if (name.empty() || name[0] != '-')
        return fields;
    std::size_t start = 1;
    for (;;) {
        const std::size_t dash = name.find('-', start);
        fields.push_back(name.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
        if (dash == std::string::npos)
            break;
        start = dash + 1;
    }
    if (fields.size() < 14)
        fields.clear();
    return fields;
}

std::string latin1_to_utf8(const char *text, int n)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace

bool print_format_of(const std::string &path, PrintFormat *format)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const std::string ext = lower(path.substr(dot + 1));
    if (ext == "pdf")
        *format = PrintFormat::pdf;
    else if (ext == "ps")
        *format = PrintFormat::ps;
    else if (ext == "svg")
        *format = PrintFormat::svg;
    else if (ext == "png")
        *format = PrintFormat::png;
    else
        return false;
    return true;
}

bool paper_named(const std::string &name, PaperSize *paper)
{
    const std::string n = lower(name);
    if (n == "a4")
        *paper = {595.276, 841.89};
    else if (n == "letter")
        *paper = {612.0, 792.0};
    else if (n == "a3")
        *paper = {841.89, 1190.551};
    else if (n == "legal")
        *paper = {612.0, 1008.0};
    else
        return false;
    return true;
}

std::string page_file(const std::string &path, PrintFormat format, int page)
{
    if (page == 0 || format == PrintFormat::pdf || format == PrintFormat::ps)
        return path;
    const std::size_t dot = path.rfind('.');
    return path.substr(0, dot) + "-" + std::to_string(page + 1) + path.substr(dot);
}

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
    for (auto &[id, f] : fonts_) {
        if (f.face)
            cairo_font_face_destroy(f.face);
        if (f.info)
            XFreeFontInfo(nullptr, f.info, 1);
    }
    if (dpy_) {
        pd_unregister_printer(dpy_);
        for (auto &[name, id] : fonts_by_name_)
            XUnloadFont(dpy_, id);
        if (gc_)
            XFreeGC(dpy_, gc_);
        XCloseDisplay(dpy_);
    }
}

void CairoPrinter::set_failure(const std::string &text)
{
    if (error_.empty())
        error_ = text;
}

bool CairoPrinter::open_surface(int page)
{
    const std::string file = page_file(path_, format_, page);
    switch (format_) {
    case PrintFormat::pdf:
        surface_ = cairo_pdf_surface_create(file.c_str(), paper_.width_pt, paper_.height_pt);
        break;
    case PrintFormat::ps:
        surface_ = cairo_ps_surface_create(file.c_str(), paper_.width_pt, paper_.height_pt);
        break;
    case PrintFormat::svg:
        surface_ = cairo_svg_surface_create(file.c_str(), paper_.width_pt, paper_.height_pt);
        break;
    case PrintFormat::png:
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                              static_cast<int>(std::lround(paper_.width_pt * dpi_ / 72.0)),
                                              static_cast<int>(std::lround(paper_.height_pt * dpi_ / 72.0)));
        break;
    }
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        set_failure("cannot write " + file + ": " + cairo_status_to_string(cairo_surface_status(surface_)));
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        return false;
    }
    return true;
}

bool CairoPrinter::begin_page(int width, int height, unsigned short *x_offset, unsigned short *y_offset)
{
    if (!dpy_ || !error_.empty())
        return false;
    const bool per_page_file = format_ == PrintFormat::png || format_ == PrintFormat::svg;
    if (!surface_ || per_page_file) {
        if (surface_) {
            cairo_surface_destroy(surface_);
            surface_ = nullptr;
        }
        if (!open_surface(page_))
            return false;
    }
    // Surface units per point: points on the vector surfaces, pixels at
    // the printer resolution on the image surface.
    const double unit = format_ == PrintFormat::png ? dpi_ / 72.0 : 1.0;
    const double plot_w = std::max(width, 1) * 72.0 / dpi_;
    const double plot_h = std::max(height, 1) * 72.0 / dpi_;
    const double fit = std::min({1.0, (paper_.width_pt - 2 * kMarginPt) / plot_w,
                                 (paper_.height_pt - 2 * kMarginPt) / plot_h});
    const double scale = 72.0 / dpi_ * fit * unit;  // surface units per device pixel
    const double left = (paper_.width_pt - plot_w * fit) / 2 * unit;
    const double top = kMarginPt * unit;
    *x_offset = static_cast<unsigned short>(std::clamp(std::lround(left / scale), 0L, 65535L));
    *y_offset = static_cast<unsigned short>(std::clamp(std::lround(top / scale), 0L, 65535L));

    cr_ = cairo_create(surface_);
    if (format_ == PrintFormat::png) {
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
    }
    cairo_scale(cr_, scale, scale);
    cairo_set_line_width(cr_, 1.0);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    return true;
}

bool CairoPrinter::end_page()
{
    if (!cr_)
        return false;
    cairo_show_page(cr_);
    const cairo_status_t status = cairo_status(cr_);
    cairo_destroy(cr_);
    cr_ = nullptr;
    const std::string file = page_file(path_, format_, page_);
    if (status != CAIRO_STATUS_SUCCESS)
        set_failure("cannot draw page " + std::to_string(page_ + 1) + ": " + cairo_status_to_string(status));
    if (format_ == PrintFormat::png && error_.empty()) {
        const cairo_status_t s = cairo_surface_write_to_png(surface_, file.c_str());
        if (s != CAIRO_STATUS_SUCCESS)
            set_failure("cannot write " + file + ": " + cairo_status_to_string(s));
    }
    if (format_ == PrintFormat::svg || format_ == PrintFormat::png) {
        cairo_surface_finish(surface_);
        if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
            set_failure("cannot write " + file + ": " + cairo_status_to_string(cairo_surface_status(surface_)));
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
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
        if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
            set_failure("cannot write " + path_ + ": " + cairo_status_to_string(cairo_surface_status(surface_)));
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
    }
    return error_.empty();
}

CairoPrinter::Pen &CairoPrinter::pen(GC gc)
{
    return pens_[gc];
}

Font CairoPrinter::load_font(const char *name)
{
    if (!dpy_ || !name)
        return 0;
    auto known = fonts_by_name_.find(name);
    if (known != fonts_by_name_.end())
        return known->second;
    // Asking the server first keeps a missing font from becoming a
    // protocol error: the module only needs to learn that there is none.
    int count = 0;
    char **names = XListFonts(dpy_, name, 1, &count);
    if (names)
        XFreeFontNames(names);
    if (count == 0)
        return 0;
    const Font id = XLoadFont(dpy_, name);
    fonts_by_name_[name] = id;
    return id;
}

XFontStruct *CairoPrinter::query_font(XID font)
{
    if (!dpy_ || !font)
        return nullptr;
    LoadedFont &f = fonts_[font];
    if (f.info)
        return f.info;
    f.info = XQueryFont(dpy_, font);
    if (!f.info)
        return nullptr;

    // The family, weight, slant and pixel size of the font the server
    // chose, from its FONT property, which spells out what a wildcard name
    // matched.
    std::string resolved;
    unsigned long atom = 0;
    if (XGetFontProperty(f.info, XA_FONT, &atom) && atom) {
        if (char *text = XGetAtomName(dpy_, atom)) {
            resolved = text;
            XFree(text);
        }
    }
    if (resolved.empty()) {
        for (auto &[n, id] : fonts_by_name_)
            if (id == font)
                resolved = n;
    }
    const std::vector<std::string> fields = xlfd_fields(resolved);
    std::string family = "Helvetica";
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    double pixels = f.info->ascent + f.info->descent;
    if (!fields.empty()) {
        if (!fields[1].empty() && fields[1] != "*")
            family = fields[1];
        const std::string w = lower(fields[2]);
        if (w == "bold" || w == "demibold" || w == "demi bold")
            weight = FC_WEIGHT_BOLD;
        const std::string s = lower(fields[3]);
        if (s == "i")
            slant = FC_SLANT_ITALIC;
        else if (s == "o")
            slant = FC_SLANT_OBLIQUE;
        const int px = std::atoi(fields[6].c_str());
        if (px > 0)
            pixels = px;
    }
    f.pixel_size = pixels;

    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, slant);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match) {
        f.face = cairo_ft_font_face_create_for_pattern(match);
        FcPatternDestroy(match);
    }
    return f.info;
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
    std::vector<double> dashes;
    for (int i = 0; i < n; ++i)
        dashes.push_back(static_cast<unsigned char>(dash_list[i]));
    if (!dashes.empty())
        pen(gc).dashes = std::move(dashes);
}

void CairoPrinter::apply_pen(const Pen &p)
{
    cairo_set_source_rgb(cr_, p.red, p.green, p.blue);
    if (p.dashed)
        cairo_set_dash(cr_, p.dashes.data(), static_cast<int>(p.dashes.size()), 0);
    else
        cairo_set_dash(cr_, nullptr, 0, 0);
}

void CairoPrinter::draw_line(Drawable, GC gc, int x1, int y1, int x2, int y2)
{
    if (!cr_)
        return;
    const Pen &p = pen(gc);
    apply_pen(p);
    if (x1 == x2 && y1 == y2) {
        // A line of no length covers its one pixel, as on the screen.
        cairo_rectangle(cr_, x1, y1, 1, 1);
        cairo_fill(cr_);
        return;
    }
    // The screen's one-pixel lines cover the pixels of both end points; a
    // stroke along the pixel centres, lengthened by half a pixel at each
    // end, covers the same ones and lets dashes start on a pixel edge.
    const double dx = x2 - x1, dy = y2 - y1;
    const double len = std::hypot(dx, dy);
    const double ux = dx / len * 0.5, uy = dy / len * 0.5;
    cairo_move_to(cr_, x1 + 0.5 - ux, y1 + 0.5 - uy);
    cairo_line_to(cr_, x2 + 0.5 + ux, y2 + 0.5 + uy);
    cairo_stroke(cr_);
}

void CairoPrinter::draw_text(Drawable, GC gc, int x, int y, const XTextItem *items, int nitems)
{
    if (!cr_)
        return;
    const Pen &p = pen(gc);
    cairo_set_source_rgb(cr_, p.red, p.green, p.blue);
    double pen_x = x;
    for (int i = 0; i < nitems; ++i) {
        const XTextItem &item = items[i];
        pen_x += item.delta;
        auto it = fonts_.find(item.font);
        if (it == fonts_.end() || !it->second.face || !item.chars || item.nchars <= 0)
            continue;
        const LoadedFont &f = it->second;
        cairo_set_font_face(cr_, f.face);
        cairo_set_font_size(cr_, f.pixel_size);
        const std::string text = latin1_to_utf8(item.chars, item.nchars);
        // The module measured the label with the X font and goes on from
        // its end, so the outline text is fitted to that width: the page
        // then has the screen's layout, whatever the two faces' widths.
        const int x_width = XTextWidth(f.info, item.chars, item.nchars);
        cairo_text_extents_t extents;
        cairo_text_extents(cr_, text.c_str(), &extents);
        cairo_save(cr_);
        cairo_translate(cr_, pen_x, y);
        if (x_width > 0 && extents.x_advance > 0)
            cairo_scale(cr_, x_width / extents.x_advance, 1.0);
        cairo_move_to(cr_, 0, 0);
        cairo_show_text(cr_, text.c_str());
        cairo_restore(cr_);
        pen_x += x_width;
    }
}
