// SVG pages written as the pass draws them: device pixels are the user
// space inside a group that scales them to points, lines are path
// elements, one per stroke, and each glyph of a label is a use of its
// outline, defined where a file first needs it and placed where the X
// font puts the character.

#include <bitset>
#include <cstdio>
#include <map>

#include "page_stream.h"
#include "page_writer.h"

namespace {

void put_rgb(PageStream &s, const Colour &c)
{
    char text[64];
    std::snprintf(text, sizeof text, "rgb(%.6g%%,%.6g%%,%.6g%%)", c.red * 100, c.green * 100, c.blue * 100);
    s.put(text);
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
               "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"");
        s_.real(f.width_pt).put("pt\" height=\"").real(f.height_pt).put("pt\" viewBox=\"0 0 ");
        s_.real(f.width_pt).put(' ').real(f.height_pt).put("\">\n");
        s_.put("<defs><clipPath id=\"window\"><rect x=\"").number(f.x0).put("\" y=\"").number(f.y0);
        s_.put("\" width=\"").number(f.x1 - f.x0).put("\" height=\"").number(f.y1 - f.y0);
        s_.put("\"/></clipPath></defs>\n<g transform=\"matrix(").real(f.pixel_pt).put(",0,0,").real(f.pixel_pt);
        s_.put(",0,0)\">\n<g clip-path=\"url(#window)\">\n");
    }

    void begin_path(const StrokeStyle &style) override
    {
        dashed_ = style.dashed;
        s_.put("<path style=\"fill:none;stroke-width:1;stroke-linecap:");
        s_.put(style.dashed ? "butt" : "square");
        s_.put(";stroke-linejoin:miter;stroke:");
        put_rgb(s_, style.colour);
        s_.put(";stroke-opacity:1;stroke-miterlimit:1.5;");
        if (style.dashed) {
            s_.put("stroke-dasharray:");
            for (std::size_t i = 0; i < style.dashes.size(); ++i)
                s_.put(i ? "," : "").number(style.dashes[i]);
            s_.put(";stroke-dashoffset:").number(style.dash_offset).put(';');
        }
        s_.put("\" d=\"");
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
        s_.put("<rect x=\"").integer(x).put("\" y=\"").integer(y).put("\" width=\"1\" height=\"1\" style=\"fill:");
        put_rgb(s_, colour);
        s_.put(";\"/>\n");
    }

    void text(const PrinterFont &font, int x, int y, const unsigned char *chars, int n, const Colour &colour) override
    {
        // The glyphs' outlines, defined before their first use.
        std::bitset<256> &defined = defined_[font.serial];
        bool open = false;
        for (int i = 0; i < n; ++i) {
            const unsigned c = chars[i];
            if (defined.test(c) || font.shapes[c].empty())
                continue;
            if (!open)
                s_.put("<defs>\n");
            open = true;
            define(font, c);
            defined.set(c);
        }
        if (open)
            s_.put("</defs>\n");
        s_.put("<g style=\"fill:");
        put_rgb(s_, colour);
        s_.put(";\">\n");
        int pen = x;
        for (int i = 0; i < n; ++i) {
            const GlyphShape &g = font.shapes[chars[i]];
            if (!g.empty()) {
                s_.put("<use xlink:href=\"#g").integer(font.serial).put('-').integer(chars[i]);
                s_.put("\" x=\"").integer(pen).put("\" y=\"").integer(y).put("\"/>\n");
            }
            pen += g.advance;
        }
        s_.put("</g>\n");
    }

    void end_page() override
    {
        s_.put("</g>\n</g>\n</svg>\n");
        s_.flush();
    }
    void end_file() override { s_.flush(); }

    std::string error() const override { return s_.ok() ? std::string() : s_.error(); }

private:
    void define(const PrinterFont &font, unsigned c)
    {
        const GlyphShape &g = font.shapes[c];
        s_.put("<path id=\"g").integer(font.serial).put('-').integer(c).put("\" d=\"");
        for (const MaskRun &run : g.runs)
            s_.put('M').integer(run.x).put(' ').integer(run.y).put('h').integer(run.w).put("v1h").integer(-run.w).put(
                "Z");
        for (const OutlineStep &step : g.outline) {
            switch (step.kind) {
            case OutlineStep::move:
                s_.put('M').number(step.x[0]).put(' ').number(step.y[0]);
                break;
            case OutlineStep::line:
                s_.put('L').number(step.x[0]).put(' ').number(step.y[0]);
                break;
            case OutlineStep::curve:
                s_.put('C');
                for (int k = 0; k < 3; ++k)
                    s_.put(k ? " " : "").number(step.x[k]).put(' ').number(step.y[k]);
                break;
            case OutlineStep::close:
                s_.put('Z');
                break;
            }
        }
        s_.put("\"/>\n");
    }

    PageStream s_;
    std::map<int, std::bitset<256>> defined_;
    bool dashed_ = false;
};

}  // namespace

std::unique_ptr<PageWriter> make_svg_writer()
{
    return std::make_unique<SvgWriter>();
}
