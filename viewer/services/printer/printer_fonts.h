// The printer's fonts. They are loaded on the printer connection, so that
// the module measures labels with the same X metrics as on the screen, and
// each is drawn with the outline font fontconfig matches to the X font's
// family, weight, slant and pixel size. A byte the X font has no glyph for
// is drawn as the X server draws it, with the font's default character
// taken from the server.
#ifndef HPGL_VIEWER_SERVICES_PRINTER_PRINTER_FONTS_H
#define HPGL_VIEWER_SERVICES_PRINTER_PRINTER_FONTS_H

#include <X11/Xlib.h>
#include <cairo.h>

#include <array>
#include <map>
#include <string>
#include <vector>

// What the server draws for an 8-bit character: its own glyph, else the
// font's default character (null when that is missing too, and nothing is
// drawn); *is_default tells which.
const XCharStruct *x_drawn_glyph(const XFontStruct *fs, unsigned c, bool *is_default);

// The font's default character as the server draws it: a mask of one
// device pixel per bit, and its top left corner from the glyph's origin.
struct GlyphMask {
    cairo_surface_t *mask = nullptr;
    int left = 0, top = 0;
};

// One step of a glyph's outline: a move, a line, a cubic Bézier curve
// (three points) or the closing of the contour.
struct OutlineStep {
    enum Kind : unsigned char { move, line, curve, close } kind;
    double x[3], y[3];
};

// A pixel row run of a mask glyph: w pixels from (x, y).
struct MaskRun {
    int x, y, w;
};

// What a byte of a label draws, in device pixels from the glyph's origin
// on the baseline, y down: an outline to fill, or the runs of the default
// character's mask, or nothing; and how far the X font moves on.
struct GlyphShape {
    int advance = 0;
    double face_advance = 0;  // how far the outline face moves on, 0 without its glyph
    std::vector<OutlineStep> outline;
    std::vector<MaskRun> runs;
    double left = 0, top = 0, right = 0, bottom = 0;  // bounding box of the ink
    bool empty() const { return outline.empty() && runs.empty(); }
};

struct PrinterFont {
    XFontStruct *info = nullptr;
    cairo_font_face_t *face = nullptr;  // null when no outline font matched
    double pixel_size = 0;
    std::array<unsigned long, 256> glyph{};  // outline glyph per byte, 0: none
    GlyphMask missing;
    std::array<GlyphShape, 256> shapes;  // what each byte draws
    int serial = 0;                      // 1, 2, ... in the order fonts were queried
    // The standard PostScript font the matched face is, or its metric
    // twin ("Helvetica-Bold" for Nimbus Sans Bold), which a PostScript
    // reader has without embedding; empty for any other face.
    std::string standard_name;
    // The matched face: its family, bold, italic; and how much its glyphs
    // are widened (above 1) or narrowed to fill a monospaced X font's
    // cells.
    std::string family;
    bool bold = false, italic = false;
    bool monospaced = false;  // the X font's characters are of one width
    double x_scale = 1.0;
};

// The fonts of one printer connection, which must stay open for the
// object's life.
class PrinterFonts {
public:
    explicit PrinterFonts(Display *dpy) : dpy_(dpy) {}
    ~PrinterFonts();
    PrinterFonts(const PrinterFonts &) = delete;
    PrinterFonts &operator=(const PrinterFonts &) = delete;

    // The font of that name, 0 when the server has none (asked first, so
    // that a missing font is no protocol error).
    Font load(const char *name);
    // The font's X metrics, its outline face and glyphs made ready at the
    // first call; null when the server can't say.
    XFontStruct *query(XID font);
    // A font that has been queried, or null.
    const PrinterFont *find(Font id) const;

private:
    void prepare_glyphs(PrinterFont &f);
    void prepare_missing_glyph(PrinterFont &f);
    void prepare_shapes(PrinterFont &f);

    Display *dpy_;
    std::map<std::string, Font> fonts_by_name_;
    std::map<Font, PrinterFont> fonts_;
    int serials_ = 0;
};

#endif
