// The viewer's printer: a second connection to the X server, registered
// with the drawing library as a printer display, whose drawing goes to a
// cairo surface (PDF, PostScript, SVG or PNG) one page per embedded window.
//
// Fonts are loaded on the printer connection so that the module measures
// labels with the same X metrics as on the screen; the text itself is drawn
// with the outline font fontconfig matches to the X font's family and pixel
// size. Colours are the screen pixels, turned back into their colour through
// the screen's default colormap.
#ifndef HPGL_HOST_PRINTER_H
#define HPGL_HOST_PRINTER_H

#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "drawlib_host.h"

struct _cairo;
struct _cairo_surface;
struct _cairo_font_face;

enum class PrintFormat { pdf, ps, svg, png };

// The format named by the file's extension (case-insensitive); false when
// the extension is none of .pdf, .ps, .svg, .png.
bool print_format_of(const std::string &path, PrintFormat *format);

struct PaperSize {
    double width_pt;
    double height_pt;
};
// "a4", "letter", "a3" or "legal" (case-insensitive), portrait; false for
// any other name.
bool paper_named(const std::string &name, PaperSize *paper);

// Where page n (0-based) of a job goes: the output path itself for the
// first page and for every page of a PDF or PostScript file; further PNG and
// SVG pages, which hold one page per file, get "-2", "-3", ... before the
// extension.
std::string page_file(const std::string &path, PrintFormat format, int page);

class CairoPrinter : public PrintDevice {
public:
    // Opens the printer connection to the named X server (the screen's
    // own server). The device is not usable when error() is non-empty.
    CairoPrinter(const char *display_name, PrintFormat format, const std::string &path,
                 PaperSize paper, int dpi);
    ~CairoPrinter() override;
    CairoPrinter(const CairoPrinter &) = delete;
    CairoPrinter &operator=(const CairoPrinter &) = delete;

    const std::string &error() const { return error_; }
    Display *display() const { return dpy_; }
    // The GC the module hands back to the drawing calls on printer passes.
    GC gc() const { return gc_; }

    // Starts a page for a plot of width x height device pixels; sets the
    // offsets at which the module must draw so that the plot lands inside
    // the page margins, scaled down when it is larger than the printable
    // area.
    bool begin_page(int width, int height, unsigned short *x_offset, unsigned short *y_offset);
    bool end_page();
    // Finishes the output; false, with error() set, when it could not be
    // written.
    bool finish();

    Font load_font(const char *name) override;
    XFontStruct *query_font(XID font) override;
    void set_foreground(GC gc, unsigned long pixel) override;
    void change_gc(GC gc, unsigned long mask, const XGCValues &values) override;
    void set_dashes(GC gc, int offset, const char *dash_list, int n) override;
    void draw_line(Drawable d, GC gc, int x1, int y1, int x2, int y2) override;
    void draw_text(Drawable d, GC gc, int x, int y, const XTextItem *items, int nitems) override;

private:
    struct Pen {
        double red = 0, green = 0, blue = 0;
        bool dashed = false;
        std::vector<double> dashes{4.0, 4.0};
    };
    struct LoadedFont {
        XFontStruct *info = nullptr;
        _cairo_font_face *face = nullptr;
        double pixel_size = 0;
    };

    Pen &pen(GC gc);
    bool open_surface(int page);
    void set_failure(const std::string &text);
    void apply_pen(const Pen &p);

    Display *dpy_ = nullptr;
    GC gc_ = nullptr;
    PrintFormat format_;
    std::string path_;
    PaperSize paper_;
    int dpi_;
    int page_ = 0;
    _cairo_surface *surface_ = nullptr;
    _cairo *cr_ = nullptr;
    std::string error_;
    std::map<GC, Pen> pens_;
    std::map<std::string, Font> fonts_by_name_;
    std::map<Font, LoadedFont> fonts_;
    std::map<unsigned long, XColor> colours_;
};

#endif
