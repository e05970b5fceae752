// Labels drawn as pen strokes of the Hershey simplex Roman font.
//
// The font comes from libhersheyfont: each glyph is a list of paths in font
// units, y upwards from the baseline, capitals 21 units high. A plotter's
// stick font is fixed-pitch, so every glyph is centred in the character
// width; a glyph whose ink is wider than a capital H's body is narrowed to
// fit that width. Vertically a font unit is a twenty-first of the cap height,
// so descenders go below the baseline and the slant of the height vector
// leans them back as a plotter does.

#include "stroke_text.h"

// The library's header has no C++ linkage block of its own.
extern "C" {
#include <hersheyfont.h>
}

#include <algorithm>
#include <array>
#include <memory>

namespace prep {
namespace {

constexpr const char *font_name = "rowmans";  // Roman simplex: one stroke per line
constexpr double cap_height = 21;             // font units from baseline to cap top
constexpr double body_width = 14;             // font units between the stems of H

// ISO 8859-1 bytes from 0xA0 on, drawn as the nearest ASCII glyph (accents
// are left off); 0 draws nothing but still takes its cell. 0x7F is the
// font's small ring, used for the degree sign.
constexpr std::array<unsigned char, 96> latin1_glyph = {
    ' ',  '!', 'c', 'L', 0,    'Y', '|', 'S', '"', 'C', 'a', '<', '-', '-', 'R', '-',  // A0
    0x7F, '+', '2', '3', '\'', 'u', 'P', '.', ',', '1', 'o', '>', 0,   0,   0,   '?',  // B0
    'A',  'A', 'A', 'A', 'A',  'A', 'A', 'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',  // C0
    'D',  'N', 'O', 'O', 'O',  'O', 'O', 'x', 'O', 'U', 'U', 'U', 'U', 'Y', 'P', 's',  // D0
    'a',  'a', 'a', 'a', 'a',  'a', 'a', 'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',  // E0
    'd',  'n', 'o', 'o', 'o',  'o', 'o', '/', 'o', 'u', 'u', 'u', 'u', 'y', 'p', 'y',  // F0
};

bool is_control(unsigned char b)
{
    return b < 0x20 || b == 0x7F || (b >= 0x80 && b < 0xA0);
}

// The glyph a printable byte is drawn with, as an index into the font.
unsigned char glyph_of(unsigned char b)
{
    return b < 0xA0 ? b : latin1_glyph[b - 0xA0];
}

struct FontDeleter {
    void operator()(hershey_font *f) const { hershey_font_free(f); }
};

// Loaded once, on first use; null when the font data can't be read.
hershey_font *font()
{
    static const std::unique_ptr<hershey_font, FontDeleter> loaded(hershey_font_load(font_name));
    return loaded.get();
}

// Where a glyph's ink lies across, so that it can be centred in the cell.
struct InkSpan {
    double centre = 0, scale = body_width;  // font units per character width
};

InkSpan ink_span(const hershey_glyph &g)
{
    int lo = 0, hi = 0;
    bool any = false;
    for (const hershey_path *p = g.paths; p; p = p->next) {
        for (unsigned i = 0; i < p->nverts; ++i) {
            const int x = p->verts[i].x;
            lo = any ? std::min(lo, x) : x;
            hi = any ? std::max(hi, x) : x;
            any = true;
        }
    }
    InkSpan s;
    s.centre = (lo + hi) / 2.0;
    s.scale = std::max(body_width, double(hi - lo));
    return s;
}

Vec place(const CharFrame &f, Vec cell, const InkSpan &span, const hershey_vertex &v)
{
    const double across = 0.5 + (v.x - span.centre) / span.scale;
    const double up = v.y / cap_height;
    return {cell.x + f.width.x * across + f.height.x * up, cell.y + f.width.y * across + f.height.y * up};
}

}  // namespace

GlyphWidths stroke_glyph_widths(unsigned char b)
{
    hershey_font *f = font();
    const unsigned char g = is_control(b) ? 0 : glyph_of(b);
    if (!f || g == 0)
        return {};
    const hershey_glyph &glyph = *hershey_font_glyph(f, g);
    return {glyph.width / cap_height, glyph.paths ? ink_span(glyph).scale / cap_height : 0};
}

bool stroke_font_available()
{
    return font() != nullptr;
}

void stroke_text(std::string_view text, const CharFrame &frame,
                 const std::function<void(const std::vector<Vec> &)> &polyline)
{
    hershey_font *f = font();
    std::vector<Vec> points;
    long cell = 0;
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (is_control(b))
            continue;
        const Vec at{frame.origin.x + frame.advance.x * double(cell), frame.origin.y + frame.advance.y * double(cell)};
        ++cell;
        const unsigned char g = glyph_of(b);
        if (!f || g == 0)
            continue;
        const hershey_glyph &glyph = *hershey_font_glyph(f, g);
        const InkSpan span = ink_span(glyph);
        for (const hershey_path *p = glyph.paths; p; p = p->next) {
            if (p->nverts == 0)
                continue;
            points.clear();
            for (unsigned i = 0; i < p->nverts; ++i)
                points.push_back(place(frame, at, span, p->verts[i]));
            if (points.size() == 1)
                points.push_back(points.front());  // a dot: a stroke of no length
            polyline(points);
        }
    }
}

}  // namespace prep
