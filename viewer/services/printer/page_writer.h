// What the printer draws a page with: a writer of one print format that
// puts each drawing call into the file as it comes, so that memory does
// not grow with what is on the page. The printer clips everything to the
// window and hands over lines, pixels and labels in device pixels (x to
// the right, y down, the page's corner at 0, 0); the writer maps them onto
// the paper and clips to the window's rectangle again.
#ifndef HPGL_VIEWER_SERVICES_PRINTER_PAGE_WRITER_H
#define HPGL_VIEWER_SERVICES_PRINTER_PAGE_WRITER_H

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "print_formats.h"
#include "printer_fonts.h"

struct PageFrame {
    double width_pt = 0, height_pt = 0;     // the paper, or for EPS the window
    double pixel_pt = 0;                    // points per device pixel
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the window, in device pixels
    int dpi = 96;                           // of raster pages
    std::string media = "A4";               // the paper's name (print_formats.h)
};

struct Colour {
    double red = 0, green = 0, blue = 0;
    bool operator==(const Colour &) const = default;
};

// How a path is stroked: one device pixel wide, in its colour; solid with
// square caps, or dashed (lengths in device pixels, starting dash_offset
// into the pattern) with butt caps; mitred joins.
struct StrokeStyle {
    Colour colour;
    bool dashed = false;
    std::vector<double> dashes;
    double dash_offset = 0;
    bool operator==(const StrokeStyle &) const = default;
};

// A dashed segment runs between the centres of its end pixels and covers
// half a pixel beyond each, where its butt caps end: the ends of the
// segment from (ax, ay) to (bx, by) moved out so.
inline void dashed_segment_ends(double *ax, double *ay, double *bx, double *by)
{
    const double dx = *bx - *ax, dy = *by - *ay;
    const double len = std::hypot(dx, dy);
    if (len == 0)
        return;
    const double ux = dx / len * 0.5, uy = dy / len * 0.5;
    *ax -= ux;
    *ay -= uy;
    *bx += ux;
    *by += uy;
}

// A line of the plot from pixel (x1, y1) to pixel (x2, y2), of which the
// part from t0 to t1 (0 <= t0 < t1 <= 1) reaches the window; it runs
// between the centres of its end pixels. A solid segment that joins goes
// on from where the last one of its path ended.
struct Segment {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double t0 = 0, t1 = 1;
    bool joins = false;
    // The ends of the part that reaches the window.
    void ends(double *ax, double *ay, double *bx, double *by) const
    {
        const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
        *ax = x1 + 0.5 + t0 * dx;
        *ay = y1 + 0.5 + t0 * dy;
        *bx = x1 + 0.5 + t1 * dx;
        *by = y1 + 0.5 + t1 * dy;
    }
};

class PageWriter {
public:
    virtual ~PageWriter() = default;

    // Starts a file: every page of a PDF or PostScript job, one page of
    // the others.
    virtual void begin_file(files::OutputFile *out) = 0;
    virtual void begin_page(const PageFrame &frame) = 0;
    // A path stroked in one style: begin_path, then its segments, then
    // end_path. Nothing else comes between. Each dashed segment starts
    // its dashes anew, offset by the style's dash_offset.
    virtual void begin_path(const StrokeStyle &style) = 0;
    virtual void segment(const Segment &s) = 0;
    virtual void end_path() = 0;
    // Fills the device pixel whose top left corner is at (x, y).
    virtual void pixel(int x, int y, const Colour &colour) = 0;
    // Draws the bytes of a label from its origin at (x, y) on the
    // baseline, each where the X font's advances put it.
    virtual void text(const PrinterFont &font, int x, int y, const unsigned char *chars, int n,
                      const Colour &colour) = 0;
    virtual void end_page() = 0;
    // Ends the file; its bytes are all with the output file then.
    virtual void end_file() = 0;
    // Empty unless the writer itself failed (the output file keeps its
    // own failures).
    virtual std::string error() const = 0;
};

std::unique_ptr<PageWriter> make_pdf_writer();
std::unique_ptr<PageWriter> make_ps_writer(bool eps);
std::unique_ptr<PageWriter> make_svg_writer();
std::unique_ptr<PageWriter> make_png_writer();

#endif
