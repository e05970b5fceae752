// The printer's fonts: X fonts on the printer connection with the outline
// faces fontconfig matches to them.

#include "printer_fonts.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <cstdlib>
#include <vector>

#include "drawlib_host.h"

namespace {

// The fields of an XLFD name, without the leading '-': foundry, family,
// weight, slant, set width, style, pixel size, ... Empty when the name is
// no XLFD.
std::vector<std::string> xlfd_fields(const std::string &name)
{
    // The fields are split at every dash and empty ones are kept, so that a field's index holds:
    // "-adobe-helvetica-bold-r-normal--12-..." gives the family at 1, the weight at 2, the slant
    // at 3, an empty style at 5 and the pixel size "12" at 6.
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
    // A full XLFD has 14 fields. A shorter list is emptied, so a caller that finds the result
    // non-empty may index up to field 13 without a check.
    if (fields.size() < 14)
        fields.clear();
    return fields;
}

// Latin-1 codes are the first 256 Unicode code points, so a byte from 0x80 up becomes two UTF-8
// bytes: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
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

// The metrics of the glyph the X font has for an 8-bit character, null
// when it has none: the character lies outside the font's range or all its
// metrics are zero.
const XCharStruct *x_glyph(const XFontStruct *fs, unsigned c)
{
    // An 8-bit character lies in row 0 of a two-byte font, so a font whose rows start later has
    // none of them.
    if (fs->min_byte1 != 0 || c < fs->min_char_or_byte2 || c > fs->max_char_or_byte2)
        return nullptr;
    // Xlib leaves per_char null when all glyphs share the same metrics, which max_bounds then
    // holds.
    if (!fs->per_char)
        return &fs->max_bounds;
    const XCharStruct *cs = &fs->per_char[c - fs->min_char_or_byte2];
    if (cs->width == 0 && cs->lbearing == 0 && cs->rbearing == 0 && cs->ascent == 0 && cs->descent == 0)
        return nullptr;
    return cs;
}

// What the server draws for the character: its own glyph, else the font's
// default character (null when that is missing too, and nothing is drawn).
}  // namespace

// Falls back as the server does when it draws text: the character's own glyph, else the font's
// default character. When neither exists the result is null with *is_default still true, so
// callers have to test the pointer first.
const XCharStruct *x_drawn_glyph(const XFontStruct *fs, unsigned c, bool *is_default)
{
    *is_default = false;
    if (const XCharStruct *cs = x_glyph(fs, c))
        return cs;
    *is_default = true;
    return fs->default_char <= 0xff ? x_glyph(fs, fs->default_char) : nullptr;
}

PrinterFonts::~PrinterFonts()
{
    // XFreeFontInfo releases only the client's copy of the metrics; the server's font is unloaded
    // by the second loop, through the ids load() recorded. Both need the connection, so this
    // object has to be destroyed before the display is closed.
    for (auto &[id, f] : fonts_) {
        if (f.face)
            cairo_font_face_destroy(f.face);
        if (f.missing.mask)
            cairo_surface_destroy(f.missing.mask);
        if (f.info)
            XFreeFontInfo(nullptr, f.info, 1);
    }
    for (auto &[name, id] : fonts_by_name_)
        XUnloadFont(dpy_, id);
}

const PrinterFont *PrinterFonts::find(Font id) const
{
    // An id whose query failed keeps an entry without info, which counts as not found here.
    // Nothing is loaded or queried on this path: a font has to go through query() before text can
    // be drawn with it.
    auto it = fonts_.find(id);
    return it != fonts_.end() && it->second.info ? &it->second : nullptr;
}

Font PrinterFonts::load(const char *name)
{
    if (!name)
        return 0;
    auto known = fonts_by_name_.find(name);
    if (known != fonts_by_name_.end())
        return known->second;
    const Font id = load_listed_font(dpy_, name);
    // Only a success is remembered; a name that failed is asked for again at the next call.
    if (id)
        fonts_by_name_[name] = id;
    return id;
}

XFontStruct *PrinterFonts::query(XID font)
{
    if (!font)
        return nullptr;
    PrinterFont &f = fonts_[font];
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
        const char *w = fields[2].c_str();
        if (strcasecmp(w, "bold") == 0 || strcasecmp(w, "demibold") == 0 || strcasecmp(w, "demi bold") == 0)
            weight = FC_WEIGHT_BOLD;
        const char *s = fields[3].c_str();
        if (strcasecmp(s, "i") == 0)
            slant = FC_SLANT_ITALIC;
        else if (strcasecmp(s, "o") == 0)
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
    prepare_glyphs(f);
    prepare_missing_glyph(f);
    return f.info;
}

// The outline glyph of every character the X font has a glyph for.
void PrinterFonts::prepare_glyphs(PrinterFont &f)
{
    if (!f.face)
        return;
    cairo_matrix_t size, identity;
    // Scaling by the pixel size under an identity matrix makes one unit of the outline one device
    // pixel. Only glyph indices are taken from this scaled font, so default options do;
    // prepare_shapes makes its own without hinting.
    cairo_matrix_init_scale(&size, f.pixel_size, f.pixel_size);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_scaled_font_t *scaled = cairo_scaled_font_create(f.face, &size, &identity, options);
    cairo_font_options_destroy(options);
    if (cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS) {
        // The space and the control ranges 0x00-0x1f and 0x7f-0x9f are passed over. They get no
        // outline, but prepare_shapes still gives them the X font's advance.
        for (unsigned c = 0x21; c < 256; ++c) {
            if (!x_glyph(f.info, c) || (c >= 0x7f && c < 0xa0))
                continue;
            const char ch[1] = {static_cast<char>(c)};
            const std::string utf8 = latin1_to_utf8(ch, 1);
            cairo_glyph_t *glyphs = nullptr;
            int count = 0;
            // An index is stored only when the character maps to exactly one glyph. A character
            // the face lacks comes back as index 0, which prepare_shapes takes as having no
            // outline.
            if (cairo_scaled_font_text_to_glyphs(scaled, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs,
                                                 &count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
                count == 1)
                f.glyph[c] = glyphs[0].index;
            cairo_glyph_free(glyphs);
        }
    }
    cairo_scaled_font_destroy(scaled);
}

// The font's default character, drawn by the server into a bitmap and
// kept as a mask of one device pixel per bit.
void PrinterFonts::prepare_missing_glyph(PrinterFont &f)
{
    if (f.info->default_char > 0xff)
        return;
    const XCharStruct *cs = x_glyph(f.info, f.info->default_char);
    if (!cs)
        return;
    // The size of the ink box, not of the advance: bearings of 1 and 7, an ascent of 9 and a
    // descent of 0 give a 6 by 9 mask.
    const int w = cs->rbearing - cs->lbearing, h = cs->ascent + cs->descent;
    // The server refuses a pixmap with a zero side, and the upper limit bounds the memory that a
    // font's metrics can ask for.
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096)
        return;
    const Window root = DefaultRootWindow(dpy_);
    const Pixmap bits = XCreatePixmap(dpy_, root, static_cast<unsigned>(w), static_cast<unsigned>(h), 1);
    XGCValues values{};
    values.foreground = 0;
    values.font = f.info->fid;
    // A GC works only with drawables of the depth it was made for, so it is made on the one-bit
    // pixmap and not on the root window.
    const GC gc = XCreateGC(dpy_, bits, GCForeground | GCFont, &values);
    // A new pixmap's contents are undefined, so it is cleared with foreground 0 before the
    // character is drawn with 1.
    XFillRectangle(dpy_, bits, gc, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XSetForeground(dpy_, gc, 1);
    const char ch = static_cast<char>(f.info->default_char);
    // This origin puts the ink box's top left corner at (0, 0) of the pixmap.
    XDrawString(dpy_, bits, gc, -cs->lbearing, cs->ascent, &ch, 1);
    XImage *image = XGetImage(dpy_, bits, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 1, XYPixmap);
    // The image is a client-side copy, so the server's objects can go before it is read, and
    // before the early return for a failed read.
    XFreeGC(dpy_, gc);
    XFreePixmap(dpy_, bits);
    if (!image)
        return;
    cairo_surface_t *mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    if (cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS) {
        // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards.
        // Rows are stride bytes apart, which may exceed w.
        cairo_surface_flush(mask);
        unsigned char *data = cairo_image_surface_get_data(mask);
        const int stride = cairo_image_surface_get_stride(mask);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                data[y * stride + x] = XGetPixel(image, x, y) ? 0xff : 0;
        cairo_surface_mark_dirty(mask);
        // The font now owns the surface, and the destructor releases it. The two offsets lead from
        // the pen position on the baseline to the mask's top left corner, with y downwards.
        f.missing = {mask, cs->lbearing, -cs->ascent};
    } else {
        cairo_surface_destroy(mask);
    }
    XDestroyImage(image);
}
