// The viewer's printer: a second connection to the X server, registered
// with the drawing library as a printer display, whose drawing goes to a
// page writer (PDF, PostScript, EPS, SVG or PNG) one page per embedded
// window, into the file as it is drawn.
//
// A page shows what the window shows: the window's rectangle is printed at
// 96 pixels per inch (scaled down when it does not fit inside the margins)
// and everything is clipped to it, so what the X server would clip away on
// the screen is not printed either. The resolution (dpi) is that of PNG
// pages; it never changes the printed size. Segments are clipped before
// they reach the writer, and connected segments of one pen and line type
// go out as one path, so the work of a page follows what is on it and
// its memory does not grow with it.
//
// Each character of a label is drawn where the X font puts it, with the
// printer's fonts (printer_fonts.h). Colours are the screen pixels, turned
// back into their colour through the screen's default colormap.
#ifndef HPGL_VIEWER_SERVICES_PRINTER_PRINTER_H
#define HPGL_VIEWER_SERVICES_PRINTER_PRINTER_H

#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "page_writer.h"
#include "print_formats.h"
#include "printer_fonts.h"
#include "viewer/services/drawlib_host.h"

class Printer : public PrintDevice {
public:
    // Opens the printer connection to the named X server (the screen's
    // own server). The device is not usable when error() is non-empty.
    Printer(const char *display_name, PrintFormat format, const std::string &path, PaperSize paper, int dpi);
    ~Printer() override;
    Printer(const Printer &) = delete;
    Printer &operator=(const Printer &) = delete;

    const std::string &error() const { return error_; }
    Display *display() const { return dpy_; }
    // The GC the module hands back to the drawing calls on printer passes.
    GC gc() const { return gc_; }

    // From the next page on, a plot is made as large as the printable part
    // of the page takes it (up or down), in place of 96 pixels per inch.
    void set_fit_page(bool on) { fit_page_ = on; }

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
        Colour colour;
        bool dashed = false;
        std::vector<double> dashes{4.0, 4.0};
    };
    struct Rect {
        double x0, y0, x1, y1;
    };

    Pen &pen(GC gc);
    bool open_file();
    void set_failure(const std::string &text);
    bool check_writer();
    // Starts a path in the pen's style, ending the one open unless it has
    // that style already.
    void use_style(const Pen &p, double dash_offset);
    void end_path();

    Display *dpy_ = nullptr;
    GC gc_ = nullptr;
    PrintFormat format_;
    std::string path_;
    PaperSize paper_;
    int dpi_;
    bool fit_page_ = false;
    int page_ = 0;
    bool in_page_ = false;
    bool file_open_ = false;
    std::unique_ptr<PageWriter> writer_;
    std::string error_;
    std::vector<std::unique_ptr<files::OutputFile>> outputs_;
    std::map<GC, Pen> pens_;
    std::unique_ptr<PrinterFonts> fonts_;
    std::map<unsigned long, XColor> colours_;

    // The window's rectangle on the page, in device pixels, which the
    // writers clip to, and the rectangle of its pixel centres, which
    // segments are clipped to before.
    Rect window_{0, 0, 0, 0};
    Rect reach_{0, 0, 0, 0};

    // The path being drawn: its style, its length in segments, and where
    // its last segment ended.
    bool path_open_ = false;
    StrokeStyle path_style_;
    long path_segments_ = 0;
    bool path_joins_ = false;  // the next segment may go on from the last
    int last_x_ = 0, last_y_ = 0;
};

#endif
