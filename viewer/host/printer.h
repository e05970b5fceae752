// The viewer's printer: a second connection to the X server, registered
// with the drawing library as a printer display, whose drawing goes to a
// cairo surface (PDF, PostScript, EPS, SVG or PNG) one page per embedded
// window.
//
// A page shows what the window shows: the window's rectangle is printed at
// 96 pixels per inch (scaled down when it does not fit inside the margins)
// and everything is clipped to it, so what the X server would clip away on
// the screen is not printed either. The resolution (dpi) is that of PNG
// pages and of whatever the vector formats must rasterise; it never changes
// the printed size. Segments are clipped before they reach cairo, and
// segments of one pen and line type go out as one path, so the work and
// the memory of a page follow what is on it.
//
// Each character of a label is drawn where the X font puts it, with the
// printer's fonts (printer_fonts.h). Colours are the screen pixels, turned
// back into their colour through the screen's default colormap.
#ifndef HPGL_HOST_PRINTER_H
#define HPGL_HOST_PRINTER_H

#include <X11/Xlib.h>
#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "drawlib_host.h"
#include "output_file.h"
#include "print_formats.h"
#include "printer_fonts.h"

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
    // the page margins (an EPS page is the plot alone).
    bool begin_page(int width, int height, unsigned short *x_offset, unsigned short *y_offset);
    bool end_page();
    // Finishes the output and puts every file in place; false, with
    // error() set, when anything could not be written, in which case no
    // output file is left behind and existing ones stay as they were.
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
        bool operator==(const Pen &) const = default;
    };
    struct Rect {
        double x0, y0, x1, y1;
    };

    Pen &pen(GC gc);
    bool open_surface(double width_pt, double height_pt);
    void set_failure(const std::string &text);
    // Draws what has been collected for the current pen and font.
    void flush();
    void flush_strokes(double dash_offset = 0);
    void start_batch(const Pen &p, Font font);
    void set_cairo_failure(cairo_status_t status, const std::string &what);
    bool check_cairo(const char *what);
    bool check_surface();

    Display *dpy_ = nullptr;
    GC gc_ = nullptr;
    PrintFormat format_;
    std::string path_;
    PaperSize paper_;
    int dpi_;
    int page_ = 0;
    cairo_surface_t *surface_ = nullptr;
    cairo_t *cr_ = nullptr;
    std::string error_;
    std::vector<std::unique_ptr<OutputFile>> outputs_;
    std::map<GC, Pen> pens_;
    std::unique_ptr<PrinterFonts> fonts_;
    std::map<unsigned long, XColor> colours_;

    // The window's rectangle on the page, in device pixels, which cairo
    // clips to, and the rectangle of its pixel centres, which segments are
    // clipped to before.
    Rect window_{0, 0, 0, 0};
    Rect reach_{0, 0, 0, 0};

    // What is collected for one pen (and one font), drawn by flush().
    bool batch_open_ = false;
    Pen batch_pen_;
    Font batch_font_ = 0;
    long batch_segments_ = 0;
    bool path_joins_ = false;  // the next segment may go on from the last
    int last_x_ = 0, last_y_ = 0;
    std::vector<double> dots_;                   // x, y of lines of no length
    std::vector<double> masks_;                  // x, y of default characters
    std::vector<cairo_glyph_t> glyphs_;          // outline glyphs of labels
};

#endif
