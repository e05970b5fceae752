// The printer's fonts: X fonts on the printer connection with the outline
// faces fontconfig matches to them.

#include "printer_fonts.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fontconfig/fontconfig.h>
#include <strings.h>
#include <cairo-ft.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "viewer/services/drawlib_host.h"

namespace {

// The fields of an XLFD name, without the leading '-': foundry, family,
// weight, slant, set width, style, pixel size, ... Empty when the name is
// no XLFD.
std::vector<std::string> xlfd_fields(const std::string &name)
{
    std::vector<std::string> fields;
    if (name.empty() || name[0] != '-')
        return fields;
    std::size_t start = 1;
    // Empty fields are kept, so a field's index does not depend on its neighbours:
    // "-misc-fixed-bold-r-normal--13-..." gives "misc", "fixed", "bold", "r", "normal", "" and
    // "13", which puts the pixel size at index 6. The last field runs to the end of the name.
    for (;;) {
        const std::size_t dash = name.find('-', start);
        fields.push_back(name.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
        if (dash == std::string::npos)
            break;
        start = dash + 1;
    }
    // query() indexes as far as field 10 after testing just for an empty list, so a list that is
    // not empty must have all 14 XLFD fields.
    if (fields.size() < 14)
        fields.clear();
    return fields;
}

// Latin-1 codes equal the first 256 Unicode code points, so a byte from 0x80 up becomes two UTF-8
// bytes. 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
std::string latin1_to_utf8(const char *text, int n)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        // Through a signed char, bytes from 0x80 up would be negative and take the ASCII branch.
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
    // A font whose first row is above 0 has no characters with a single-byte code.
    if (fs->min_byte1 != 0 || c < fs->min_char_or_byte2 || c > fs->max_char_or_byte2)
        return nullptr;
    // Xlib leaves per_char null when all glyphs share the same metrics, which max_bounds then
    // holds.
    if (!fs->per_char)
        return &fs->max_bounds;
    // per_char starts at the font's first character, not at code 0: with a first character of 32,
    // 'A' (65) is entry 33.
    const XCharStruct *cs = &fs->per_char[c - fs->min_char_or_byte2];
    if (cs->width == 0 && cs->lbearing == 0 && cs->rbearing == 0 && cs->ascent == 0 && cs->descent == 0)
        return nullptr;
    return cs;
}

// The standard PostScript families and the faces fontconfig gives for
// them: the standard names of the regular, bold, italic and bold italic
// faces.
struct StandardFamily {
    const char *face_family;
    const char *regular, *bold, *italic, *bold_italic;
};
constexpr StandardFamily kStandardFamilies[] = {
    {"Nimbus Sans", "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"},
    {"Nimbus Sans L", "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"},
    {"Helvetica", "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"},
    {"Nimbus Roman", "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"},
    {"Nimbus Roman No9 L", "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"},
    {"Nimbus Mono PS", "Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"},
    {"Nimbus Mono L", "Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"},
};

// The standard font a matched face is, or "".
std::string standard_name_of(FcPattern *match)
{
    FcChar8 *family = nullptr;
    // These values stand when the pattern has no weight or slant, since a failed
    // FcPatternGetInteger leaves its output alone.
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) != FcResultMatch)
        return "";
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    // Oblique counts as italic here, and a weight below bold, demibold included, counts as
    // regular.
    const bool bold = weight >= FC_WEIGHT_BOLD, italic = slant != FC_SLANT_ROMAN;
    // The family must match exactly, case included, so a relative such as a narrow cut is not
    // taken for the standard font.
    for (const StandardFamily &f : kStandardFamilies)
        if (std::strcmp(reinterpret_cast<const char *>(family), f.face_family) == 0)
            return bold ? (italic ? f.bold_italic : f.bold) : (italic ? f.italic : f.regular);
    return "";
}

// How much narrower or wider a monospaced face is drawn so that its
// glyphs fill the X font's cells as they do on the screen: the X font's
// advance over the face's, 1 for a proportional face or X font.
double monospaced_x_scale(const PrinterFont &f, cairo_scaled_font_t *scaled)
{
    // Reads the indices that prepare_glyphs() stored, so that must have run before. 'M' stands in
    // when the face has no '0'; in a fixed-width face both have the same advance.
    const unsigned long glyph = f.glyph['0'] ? f.glyph['0'] : f.glyph['M'];
    const XCharStruct *cs = x_glyph(f.info, '0');
    if (!f.monospaced || !glyph || !cs || cs->width <= 0 || cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS)
        return 1.0;
    // The FT_Face may be used only between lock and unlock, so the flag is copied out before the
    // face is released.
    FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
    const bool fixed_face = face && FT_IS_FIXED_WIDTH(face);
    cairo_ft_scaled_font_unlock_face(scaled);
    if (!fixed_face)
        return 1.0;
    const cairo_glyph_t g{glyph, 0, 0};
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(scaled, &g, 1, &extents);
    if (!(extents.x_advance > 0))
        return 1.0;
    // A 9 pixel cell over a face advance of 7.2 gives 1.25. The limits keep a badly matched face
    // from being drawn at less than half or more than twice its width.
    return std::clamp(cs->width / extents.x_advance, 0.5, 2.0);
}

}  // namespace

// Follows the server's rule: a character the font lacks is drawn as the font's default character.
// Null means that neither exists, so nothing is drawn; is_default is true in that case too.
const XCharStruct *x_drawn_glyph(const XFontStruct *fs, unsigned c, bool *is_default)
{
    *is_default = false;
    if (const XCharStruct *cs = x_glyph(fs, c))
        return cs;
    *is_default = true;
    // x_glyph() handles single-byte codes, so a default character beyond 0xff counts as none.
    return fs->default_char <= 0xff ? x_glyph(fs, fs->default_char) : nullptr;
}

// Needs the display connection still open, which is why Printer resets its fonts before it calls
// XCloseDisplay.
PrinterFonts::~PrinterFonts()
{
    for (auto &[id, f] : fonts_) {
        if (f.face)
            cairo_font_face_destroy(f.face);
        if (f.missing.mask)
            cairo_surface_destroy(f.missing.mask);
        // With no name list, this frees the font's metrics but does not unload the font itself;
        // the loop below does that.
        if (f.info)
            XFreeFontInfo(nullptr, f.info, 1);
    }
    // Unloads the fonts that load() obtained. An id that reached query() in another way is not
    // unloaded here.
    for (auto &[name, id] : fonts_by_name_)
        XUnloadFont(dpy_, id);
}

// Never loads anything: a font is found only after query() has succeeded for it. An entry left by
// a failed query has no info and counts as unknown.
const PrinterFont *PrinterFonts::find(Font id) const
{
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
    // A failure is not remembered, so the same name is tried again at the next call.
    const Font id = load_listed_font(dpy_, name);
    if (id)
        fonts_by_name_[name] = id;
    return id;
}

XFontStruct *PrinterFonts::query(XID font)
{
    if (!font)
        return nullptr;
    // Creates the entry on first use. If XQueryFont then fails, the entry stays without info,
    // find() hides it, and the next query tries again.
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
    // The property's value is an atom, and the font's full name is that atom's name.
    unsigned long atom = 0;
    if (XGetFontProperty(f.info, XA_FONT, &atom) && atom) {
        if (char *text = XGetAtomName(dpy_, atom)) {
            resolved = text;
            XFree(text);
        }
    }
    // Without the property, the name the font was loaded by has to do. It may hold wildcards: a
    // "*" for the weight reads as regular, and a "*" for the size leaves the size taken from the
    // metrics.
    if (resolved.empty()) {
        for (auto &[n, id] : fonts_by_name_)
            if (id == font)
                resolved = n;
    }
    const std::vector<std::string> fields = xlfd_fields(resolved);
    std::string family = "Helvetica";
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    // Used when the name gives no pixel size: an ascent of 11 and a descent of 3 make 14.
    double pixels = f.info->ascent + f.info->descent;
    // A character-cell or monospaced X font is matched with a monospaced
    // face; so is a font of one width whose name says nothing.
    bool monospaced = fields.empty() && f.info->min_bounds.width == f.info->max_bounds.width;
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
        // atoi gives 0 for "*" or an empty field, and the size from the metrics then stays.
        const int px = std::atoi(fields[6].c_str());
        if (px > 0)
            pixels = px;
        // Field 10 is the spacing: "m" is monospaced, "c" character cell. A parsed name decides
        // alone, even when all the font's widths are equal.
        monospaced = strcasecmp(fields[10].c_str(), "m") == 0 || strcasecmp(fields[10].c_str(), "c") == 0;
    }
    f.pixel_size = pixels;
    f.monospaced = monospaced;

    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, slant);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
    // Bitmap faces have no outlines, which prepare_shapes() needs.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (monospaced) {
        // A family fontconfig does not know ("fixed") falls back on the
        // monospaced faces, not on the default sans.
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>("monospace"));
        FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    }
    // FcFontMatch expects both substitutions to have been made on the pattern: the user's
    // configuration first, then defaults for what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match) {
        FcChar8 *matched_family = nullptr;
        // The string belongs to the match and dies with it, so it is read before FcPatternDestroy.
        if (FcPatternGetString(match, FC_FAMILY, 0, &matched_family) == FcResultMatch)
            f.family = reinterpret_cast<const char *>(matched_family);
        int matched_weight = FC_WEIGHT_REGULAR, matched_slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &matched_weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &matched_slant);
        f.bold = matched_weight >= FC_WEIGHT_BOLD;
        f.italic = matched_slant != FC_SLANT_ROMAN;
        f.standard_name = standard_name_of(match);
        f.face = cairo_ft_font_face_create_for_pattern(match);
        FcPatternDestroy(match);
    }
    // The order matters: prepare_shapes() reads the glyph indices and the default character's mask
    // that the two calls before it fill in.
    prepare_glyphs(f);
    prepare_missing_glyph(f);
    prepare_shapes(f);
    f.serial = ++serials_;
    return f.info;
}

// The outline glyph of every character the X font has a glyph for.
void PrinterFonts::prepare_glyphs(PrinterFont &f)
{
    // Without a face no outline can be drawn; prepare_shapes() still gives the characters their
    // advances.
    if (!f.face)
        return;
    cairo_matrix_t size, identity;
    cairo_matrix_init_scale(&size, f.pixel_size, f.pixel_size);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_scaled_font_t *scaled = cairo_scaled_font_create(f.face, &size, &identity, options);
    cairo_font_options_destroy(options);
    if (cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS) {
        for (unsigned c = 0x20; c < 256; ++c) {
            // 0x7f to 0x9f are control codes in Latin-1 and have no outline to look up, whatever
            // the X font shows there.
            if (!x_glyph(f.info, c) || (c >= 0x7f && c < 0xa0))
                continue;
            const char ch[1] = {static_cast<char>(c)};
            const std::string utf8 = latin1_to_utf8(ch, 1);
            cairo_glyph_t *glyphs = nullptr;
            int count = 0;
            // A result of several glyphs cannot be held in one index and is dropped. Index 0, the
            // face's own missing glyph, is later read as no glyph.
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
    // The bitmap is just the glyph's ink box: bearings of 1 and 7 with an ascent of 10 and a
    // descent of 2 make it 6 by 12.
    const int w = cs->rbearing - cs->lbearing, h = cs->ascent + cs->descent;
    // X refuses a pixmap with a zero side, and the upper limit keeps odd metrics from asking for a
    // huge one.
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096)
        return;
    const Window root = DefaultRootWindow(dpy_);
    const Pixmap bits = XCreatePixmap(dpy_, root, static_cast<unsigned>(w), static_cast<unsigned>(h), 1);
    XGCValues values{};
    values.foreground = 0;
    values.font = f.info->fid;
    const GC gc = XCreateGC(dpy_, bits, GCForeground | GCFont, &values);
    // A new pixmap's contents are undefined, so it is cleared to 0 before the glyph is drawn with
    // 1.
    XFillRectangle(dpy_, bits, gc, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XSetForeground(dpy_, gc, 1);
    const char ch = static_cast<char>(f.info->default_char);
    // Puts the glyph's origin where its ink starts at the bitmap's corner: a left bearing of 1 and
    // an ascent of 10 give (-1, 10).
    XDrawString(dpy_, bits, gc, -cs->lbearing, cs->ascent, &ch, 1);
    // XGetImage waits for the server's reply, so the drawing is done by then and the pixmap can be
    // freed right after.
    XImage *image = XGetImage(dpy_, bits, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 1, XYPixmap);
    XFreeGC(dpy_, gc);
    XFreePixmap(dpy_, bits);
    if (!image)
        return;
    cairo_surface_t *mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    if (cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(mask);
        unsigned char *data = cairo_image_surface_get_data(mask);
        // Cairo may pad its rows, so they are stepped by the stride and not by the width.
        const int stride = cairo_image_surface_get_stride(mask);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                data[y * stride + x] = XGetPixel(image, x, y) ? 0xff : 0;
        cairo_surface_mark_dirty(mask);
        // The mask now belongs to the font, whose destructor releases it. Its corner is relative
        // to the glyph's origin with y downwards, hence the minus before the ascent.
        f.missing = {mask, cs->lbearing, -cs->ascent};
    } else {
        cairo_surface_destroy(mask);
    }
    XDestroyImage(image);
}

// What each byte draws: the outline of its glyph as the outline face has
// it at the font's pixel size (unhinted, so that every format draws the
// same shape), or the default character's mask, with the X font's
// advance.
void PrinterFonts::prepare_shapes(PrinterFont &f)
{
    cairo_scaled_font_t *scaled = nullptr;
    cairo_surface_t *scratch = nullptr;
    cairo_t *cr = nullptr;
    if (f.face) {
        cairo_matrix_t size, identity;
        cairo_matrix_init_scale(&size, f.pixel_size, f.pixel_size);
        cairo_matrix_init_identity(&identity);
        cairo_font_options_t *options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        scaled = cairo_scaled_font_create(f.face, &size, &identity, options);
        // The scale can be measured only on a font made at the plain size, so a scale other than 1
        // means making the font a second time.
        f.x_scale = monospaced_x_scale(f, scaled);
        if (f.x_scale != 1.0) {
            cairo_scaled_font_destroy(scaled);
            // Only the width changes: size 12 with a scale of 1.25 becomes 15 by 12.
            cairo_matrix_init_scale(&size, f.pixel_size * f.x_scale, f.pixel_size);
            scaled = cairo_scaled_font_create(f.face, &size, &identity, options);
        }
        cairo_font_options_destroy(options);
        // A cairo context needs a target, but nothing is painted on this one; it serves to build
        // glyph paths and measure them, so one pixel is enough.
        scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cr = cairo_create(scratch);
        cairo_set_scaled_font(cr, scaled);
    }
    // An error in the scaled font or the surface shows up in the context's status. Characters then
    // get their advances and no outlines.
    const bool outlines = cr && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    for (unsigned c = 0; c < 256; ++c) {
        GlyphShape &g = f.shapes[c];
        bool is_default = false;
        const XCharStruct *cs = x_drawn_glyph(f.info, c, &is_default);
        if (!cs)
            continue;
        // Set before any shape is looked for, so a space or a character without an outline still
        // moves the pen as it does on the screen.
        g.advance = cs->width;
        if (is_default) {
            const GlyphMask &m = f.missing;
            if (!m.mask)
                continue;
            const unsigned char *data = cairo_image_surface_get_data(m.mask);
            const int stride = cairo_image_surface_get_stride(m.mask);
            const int w = cairo_image_surface_get_width(m.mask), h = cairo_image_surface_get_height(m.mask);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w;) {
                    // Each row becomes runs of set pixels: 0 1 1 0 1 gives a run of 2 at left + 1
                    // and a run of 1 at left + 4.
                    if (!data[y * stride + x]) {
                        ++x;
                        continue;
                    }
                    const int start = x;
                    while (x < w && data[y * stride + x])
                        ++x;
                    g.runs.push_back({m.left + start, m.top + y, x - start});
                }
            if (!g.runs.empty()) {
                g.left = m.left;
                g.top = m.top;
                g.right = m.left + w;
                g.bottom = m.top + h;
            }
        } else if (outlines && f.glyph[c]) {
            // The context keeps its path between glyphs; without this the outline and extents
            // would include the characters before.
            cairo_new_path(cr);
            const cairo_glyph_t glyph{f.glyph[c], 0, 0};
            cairo_text_extents_t extents;
            cairo_scaled_font_glyph_extents(scaled, &glyph, 1, &extents);
            // The advance of the outline face, which may differ from the X font's advance stored
            // above.
            g.face_advance = extents.x_advance;
            cairo_glyph_path(cr, &glyph, 1);
            cairo_path_t *path = cairo_copy_path(cr);
            if (path->status == CAIRO_STATUS_SUCCESS) {
                // An element's length counts its header and its points: 4 for a curve, 2 for a
                // move or a line, 1 for a close.
                for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
                    const cairo_path_data_t *d = &path->data[i];
                    OutlineStep step{};
                    switch (d->header.type) {
                    case CAIRO_PATH_MOVE_TO:
                        step.kind = OutlineStep::move;
                        break;
                    case CAIRO_PATH_LINE_TO:
                        step.kind = OutlineStep::line;
                        break;
                    case CAIRO_PATH_CURVE_TO:
                        step.kind = OutlineStep::curve;
                        break;
                    case CAIRO_PATH_CLOSE_PATH:
                        step.kind = OutlineStep::close;
                        break;
                    }
                    const int points = step.kind == OutlineStep::curve ? 3 : step.kind == OutlineStep::close ? 0 : 1;
                    for (int k = 0; k < points; ++k) {
                        // d[0] is the header, so point k is at d[k + 1].
                        step.x[k] = d[k + 1].point.x;
                        step.y[k] = d[k + 1].point.y;
                    }
                    g.outline.push_back(step);
                }
            }
            cairo_path_destroy(path);
            if (!g.outline.empty()) {
                double x0, y0, x1, y1;
                cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
                // Rounded outwards, so that the box covers all the ink: 0.3 to 6.2 becomes 0 to 7.
                // draw_text() uses the left and right sides to decide whether a character reaches
                // the window.
                g.left = std::floor(x0);
                g.top = std::floor(y0);
                g.right = std::ceil(x1);
                g.bottom = std::ceil(y1);
            }
        }
    }
    // All three are still null when the font has no face.
    if (cr)
        cairo_destroy(cr);
    if (scratch)
        cairo_surface_destroy(scratch);
    if (scaled)
        cairo_scaled_font_destroy(scaled);
}
