// SVG pages written as the pass draws them: device pixels are the user
// space inside a group that scales them to points, lines are path
// elements, one per stroke, whose look is a class: one per pen colour and
// dash pattern, defined where the page first needs it.
//
// A label is text, in the printer font's family and size, from where the
// X font starts it: its letter spacing (for readers that take it) and its
// textLength (for those that take that) make it as wide as the X font
// makes it, so that it ends where the screen's does, and it is found and
// copied as the plot's characters. A monospaced face is drawn narrower or
// wider to fill the X font's cells as it is on the other pages. A byte
// the X font has no glyph for is drawn as the server draws it, with its
// default character: a use of that glyph's shape, defined once.

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "glyph_names.h"
#include "page_stream.h"
#include "page_writer.h"

namespace {

void put_rgb(PageStream &s, const Colour &c)
{
    char text[64];
    std::snprintf(text, sizeof text, "rgb(%.6g%%,%.6g%%,%.6g%%)", c.red * 100, c.green * 100, c.blue * 100);
    s.put(text);
}

// A Latin-1 byte of text as XML's UTF-8.
void put_text_char(PageStream &s, unsigned char c)
{
    switch (c) {
    case '&':
        s.put("&amp;");
        return;
    case '<':
        s.put("&lt;");
        return;
    case '>':
        s.put("&gt;");
        return;
    default:
        break;
    }
    if (c < 0x80) {
        s.put(static_cast<char>(c));
    } else {
        s.put(static_cast<char>(0xC0 | (c >> 6)));
        s.put(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// What a byte of a label becomes on an SVG page.
enum class Drawn { text, mask, nothing };

Drawn drawn_as(const PrinterFont &font, unsigned char c)
{
    const GlyphShape &g = font.shapes[c];
    if (!g.runs.empty())
        return Drawn::mask;
    if (latin1_character(c) && !font.family.empty() && (g.advance != 0 || !g.empty()))
        return Drawn::text;
    return Drawn::nothing;
}

class SvgWriter : public PageWriter {
public:
    void begin_file(files::OutputFile *out) override
    {
        s_.attach(out);
        defined_.clear();
    }

    void begin_page(const PageFrame &f) override
    {
        s_.put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
               "xml:space=\"preserve\" width=\"");
        s_.real(f.width_pt).put("pt\" height=\"").real(f.height_pt).put("pt\" viewBox=\"0 0 ");
        s_.real(f.width_pt).put(' ').real(f.height_pt).put("\">\n");
        s_.put("<defs><clipPath id=\"window\"><rect x=\"").number(f.x0).put("\" y=\"").number(f.y0);
        s_.put("\" width=\"").number(f.x1 - f.x0).put("\" height=\"").number(f.y1 - f.y0);
        s_.put("\"/></clipPath></defs>\n<g transform=\"matrix(").real(f.pixel_pt).put(",0,0,").real(f.pixel_pt);
        s_.put(",0,0)\">\n<g clip-path=\"url(#window)\">\n");
        strokes_.clear();
        fills_.clear();
        fonts_.clear();
    }

    void begin_path(const StrokeStyle &style) override
    {
        dashed_ = style.dashed;
        const int look = stroke_class(style);
        s_.put("<path class=\"s").integer(look).put('"');
        if (style.dashed && style.dash_offset != 0)
            s_.put(" stroke-dashoffset=\"").number(style.dash_offset).put('"');
        s_.put(" d=\"");
    }
    void segment(const Segment &seg) override
    {
        double ax, ay, bx, by;
        seg.ends(&ax, &ay, &bx, &by);
        if (dashed_)
            dashed_segment_ends(&ax, &ay, &bx, &by);
        if (dashed_ || !seg.joins)
            s_.put('M').number(ax).put(' ').number(ay).put(' ');
        s_.put('L').number(bx).put(' ').number(by).put(' ');
    }
    void end_path() override { s_.put("\"/>\n"); }

    void pixel(int x, int y, const Colour &colour) override
    {
        const int fill = fill_class(colour);
        s_.put("<rect class=\"c").integer(fill).put("\" x=\"").integer(x).put("\" y=\"").integer(y);
        s_.put("\" width=\"1\" height=\"1\"/>\n");
    }

    void text(const PrinterFont &font, int x, int y, const unsigned char *chars, int n, const Colour &colour) override
    {
        const int fill = fill_class(colour);
        int pen = x;
        for (int start = 0; start < n;) {
            const Drawn kind = drawn_as(font, chars[start]);
            int end = start + 1;
            while (end < n && drawn_as(font, chars[end]) == kind)
                ++end;
            if (kind == Drawn::text)
                put_text(font, pen, y, chars + start, end - start, fill);
            else if (kind == Drawn::mask)
                put_masks(font, pen, y, chars + start, end - start, fill);
            for (int i = start; i < end; ++i)
                pen += font.shapes[chars[i]].advance;
            start = end;
        }
    }

    void end_page() override
    {
        s_.put("</g>\n</g>\n</svg>\n");
        s_.flush();
    }
    void end_file() override { s_.flush(); }

    std::string error() const override { return s_.ok() ? std::string() : s_.error(); }

private:
    // The class of a stroke's look (its colour, caps and dashes; a dash
    // offset goes on the path), written before its first use.
    int stroke_class(const StrokeStyle &style)
    {
        std::string key;
        char colour[96];
        std::snprintf(colour, sizeof colour, "%.17g %.17g %.17g", style.colour.red, style.colour.green,
                      style.colour.blue);
        key = colour;
        if (style.dashed)
            for (const double d : style.dashes)
                key += " " + std::to_string(d);
        const auto [it, added] = strokes_.emplace(key, static_cast<int>(strokes_.size()) + 1);
        if (added) {
            s_.put("<style>.s").integer(it->second).put("{fill:none;stroke-width:1;stroke-linecap:");
            s_.put(style.dashed ? "butt" : "square");
            s_.put(";stroke-linejoin:miter;stroke-miterlimit:1.5;stroke:");
            put_rgb(s_, style.colour);
            if (style.dashed) {
                s_.put(";stroke-dasharray:");
                for (std::size_t i = 0; i < style.dashes.size(); ++i)
                    s_.put(i ? "," : "").number(style.dashes[i]);
            }
            s_.put("}</style>\n");
        }
        return it->second;
    }

    // The class of a fill colour (pixels, labels), written before its
    // first use.
    int fill_class(const Colour &c)
    {
        char key[96];
        std::snprintf(key, sizeof key, "%.17g %.17g %.17g", c.red, c.green, c.blue);
        const auto [it, added] = fills_.emplace(key, static_cast<int>(fills_.size()) + 1);
        if (added) {
            s_.put("<style>.c").integer(it->second).put("{fill:");
            put_rgb(s_, c);
            s_.put("}</style>\n");
        }
        return it->second;
    }

    // The class of a printer font's face and size, written before its
    // first use.
    void font_class(const PrinterFont &font)
    {
        if (!fonts_.insert(font.serial).second)
            return;
        std::string family;
        for (const char c : font.family)
            if (c != '\'' && c != '\\' && c != '<' && c != '>' && c != '&' && c != '"')
                family.push_back(c);
        s_.put("<style>.f").integer(font.serial).put("{font-family:'").put(family).put("';font-size:");
        s_.number(font.pixel_size).put("px");
        if (font.bold)
            s_.put(";font-weight:bold");
        if (font.italic)
            s_.put(";font-style:italic");
        s_.put("}</style>\n");
    }

    // A run of a label's characters as text, as wide as the X font's
    // advances make it.
    void put_text(const PrinterFont &font, int x, int y, const unsigned char *chars, int n, int fill)
    {
        int width = 0;
        double natural = 0;
        bool inked = false;
        for (int i = 0; i < n; ++i) {
            const GlyphShape &g = font.shapes[chars[i]];
            width += g.advance;
            natural += g.face_advance;
            inked = inked || !g.empty();
        }
        if (!inked)
            return;
        font_class(font);
        // Lengths inside a face drawn narrower or wider are of its own.
        const double sx = font.x_scale;
        s_.put("<text class=\"f").integer(font.serial).put(" c").integer(fill).put('"');
        if (sx != 1.0) {
            s_.put(" transform=\"matrix(").real(sx).put(",0,0,1,").integer(x).put(',').integer(y).put(")\"");
        } else {
            s_.put(" x=\"").integer(x).put("\" y=\"").integer(y).put('"');
        }
        const double spacing = (width - natural) / n / sx;
        if (std::fabs(spacing) >= 1.0 / 64)
            s_.put(" letter-spacing=\"").number(spacing).put('"');
        s_.put(" textLength=\"").number(width / sx).put("\">");
        for (int i = 0; i < n; ++i)
            put_text_char(s_, chars[i]);
        s_.put("</text>\n");
    }

    // Bytes the X font draws with its default character: uses of that
    // glyph's shape, defined before its first use.
    void put_masks(const PrinterFont &font, int x, int y, const unsigned char *chars, int n, int fill)
    {
        int pen = x;
        for (int i = 0; i < n; ++i) {
            const unsigned c = chars[i];
            if (defined_.insert({font.serial, c}).second)
                define(font, c);
            s_.put("<use class=\"c").integer(fill).put("\" xlink:href=\"#g").integer(font.serial).put('-');
            s_.integer(c).put("\" x=\"").integer(pen).put("\" y=\"").integer(y).put("\"/>\n");
            pen += font.shapes[c].advance;
        }
    }

    void define(const PrinterFont &font, unsigned c)
    {
        const GlyphShape &g = font.shapes[c];
        s_.put("<defs><path id=\"g").integer(font.serial).put('-').integer(c).put("\" d=\"");
        for (const MaskRun &run : g.runs)
            s_.put('M').integer(run.x).put(' ').integer(run.y).put('h').integer(run.w).put("v1h").integer(-run.w).put(
                "Z");
        s_.put("\"/></defs>\n");
    }

    PageStream s_;
    std::set<std::pair<int, unsigned>> defined_;  // the masks' shapes, by font and byte
    std::map<std::string, int> strokes_, fills_;  // the page's classes
    std::set<int> fonts_;
    bool dashed_ = false;
};

}  // namespace

std::unique_ptr<PageWriter> make_svg_writer()
{
    return std::make_unique<SvgWriter>();
}
