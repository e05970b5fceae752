// PostScript and EPS pages written as the pass draws them. Device pixels
// are the user space (the page's matrix maps them onto the paper), lines
// go out as moveto/lineto paths, and labels are shown in fonts of our
// own (Type 3) made from the matched outline face: each byte's glyph is
// its outline, its width the X font's advance, so that a label's string
// puts every character where the X font does. A face that is one of the
// standard fonts (Nimbus Sans for Helvetica) is named instead, as every
// PostScript reader has it, its characters placed at the X font's
// advances (xshow).

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdio>
#include <set>

#include "page_stream.h"
#include "page_writer.h"
#include "postscript_paths.h"

namespace {

constexpr PathOperators kPsPaths{"M", "L", "setlinecap", "setdash"};

constexpr const char *kProlog = "/hpglview 16 dict def hpglview begin\n"
                                "/M {moveto} bind def /L {lineto} bind def /S {stroke} bind def\n"
                                "/P {1 1 rectfill} bind def /C {setrgbcolor} bind def /T {moveto show} bind def\n"
                                "end\n";

class PsWriter : public PageWriter {
public:
    explicit PsWriter(bool eps) : eps_(eps) {}

    void begin_file(files::OutputFile *out) override
    {
        s_.attach(out);
        pages_ = 0;
        header_done_ = false;
    }

    void begin_page(const PageFrame &f) override
    {
        if (!header_done_) {
            header_done_ = true;
            s_.put(eps_ ? "%!PS-Adobe-3.0 EPSF-3.0\n" : "%!PS-Adobe-3.0\n");
            s_.put("%%Creator: hpglview\n%%LanguageLevel: 2\n%%DocumentData: Clean7Bit\n");
            s_.put("%%BoundingBox: 0 0 ")
                .integer(static_cast<long long>(std::ceil(f.width_pt - 1e-6)))
                .put(' ')
                .integer(static_cast<long long>(std::ceil(f.height_pt - 1e-6)))
                .put('\n');
            s_.put("%%HiResBoundingBox: 0 0 ").real(f.width_pt).put(' ').real(f.height_pt).put('\n');
            s_.put(eps_ ? "%%Pages: 1\n" : "%%Pages: (atend)\n");
            s_.put("%%EndComments\n%%BeginProlog\n").put(kProlog).put("%%EndProlog\n");
        }
        ++pages_;
        s_.put("%%Page: ").integer(pages_).put(' ').integer(pages_).put('\n');
        if (!eps_) {
            s_.put("%%PageBoundingBox: 0 0 ")
                .integer(static_cast<long long>(std::ceil(f.width_pt - 1e-6)))
                .put(' ')
                .integer(static_cast<long long>(std::ceil(f.height_pt - 1e-6)))
                .put('\n');
        }
        s_.put("save hpglview begin\n");
        s_.put('[').real(f.pixel_pt).put(" 0 0 ").real(-f.pixel_pt).put(" 0 ").real(f.height_pt).put("] concat\n");
        s_.put("newpath ")
            .number(f.x0)
            .put(' ')
            .number(f.y0)
            .put(' ')
            .number(f.x1 - f.x0)
            .put(' ')
            .number(f.y1 - f.y0)
            .put(" rectclip\n1 setlinewidth 0 setlinejoin 1.5 setmiterlimit\n");
        have_colour_ = false;
        have_style_ = false;
        fonts_on_page_.clear();
        font_ = 0;
    }

    void begin_path(const StrokeStyle &style) override
    {
        dashed_ = style.dashed;
        set_colour(style.colour);
        put_stroke_pattern(s_, kPsPaths, style, style_, have_style_);
    }
    void segment(const Segment &seg) override { put_segment(s_, kPsPaths, seg, dashed_); }
    void end_path() override { s_.put("S\n"); }

    void pixel(int x, int y, const Colour &colour) override
    {
        set_colour(colour);
        s_.integer(x).put(' ').integer(y).put(" P\n");
    }

    void text(const PrinterFont &font, int x, int y, const unsigned char *chars, int n, const Colour &colour) override
    {
        set_colour(colour);
        if (fonts_on_page_.insert(font.serial).second) {
            if (font.standard_name.empty()) {
                define_type3(font, false);
            } else {
                define_standard(font);
                define_type3(font, true);
            }
        }
        if (font.standard_name.empty()) {
            select(font.serial);
            put_string(s_, chars, n);
            s_.put(' ').integer(x).put(' ').integer(y).put(" T\n");
            return;
        }
        // The standard font's glyphs at the X font's advances; bytes the X
        // font has no glyph for as the server draws them.
        int pen = x;
        for (int start = 0; start < n;) {
            const bool mask = !font.shapes[chars[start]].runs.empty();
            int end = start + 1;
            while (end < n && !font.shapes[chars[end]].runs.empty() == mask)
                ++end;
            select(mask ? -font.serial : font.serial);
            s_.integer(pen).put(' ').integer(y).put(" M ");
            put_string(s_, chars + start, end - start);
            if (mask) {
                s_.put(" show\n");
                for (int i = start; i < end; ++i)
                    pen += font.shapes[chars[i]].advance;
            } else {
                s_.put(" [");
                for (int i = start; i < end; ++i) {
                    s_.put(i > start ? " " : "").integer(font.shapes[chars[i]].advance);
                    pen += font.shapes[chars[i]].advance;
                }
                s_.put("] xshow\n");
            }
            start = end;
        }
    }

    void end_page() override
    {
        s_.put("end restore showpage\n");
        s_.flush();
    }

    void end_file() override
    {
        if (!header_done_)
            return;
        s_.put("%%Trailer\n");
        if (!eps_)
            s_.put("%%Pages: ").integer(pages_).put('\n');
        s_.put("%%EOF\n");
        s_.flush();
    }

    std::string error() const override { return s_.ok() ? std::string() : s_.error(); }

private:
    void set_colour(const Colour &c)
    {
        if (have_colour_ && c == colour_)
            return;
        put_colour(s_, c, "C");
        colour_ = c;
        have_colour_ = true;
    }

    // Font n is the font of serial n; font -n the default characters of a
    // standard font.
    void select(int font)
    {
        if (font_ == font)
            return;
        s_.put(font < 0 ? "m" : "f").integer(font < 0 ? -font : font).put(" setfont\n");
        font_ = font;
    }

    // The standard font at the X font's pixel size, in the ISO Latin 1
    // encoding of the X font's bytes, made within the page that first
    // uses it, so that every page stands on its own.
    void define_standard(const PrinterFont &f)
    {
        s_.put("/F").integer(f.serial).put(" /").put(f.standard_name);
        s_.put(" findfont dup length dict begin {1 index /FID ne {def} {pop pop} ifelse} forall\n"
               "/Encoding ISOLatin1Encoding def currentdict end definefont pop\n");
        s_.put("/f").integer(f.serial).put(" /F").integer(f.serial).put(" findfont [");
        s_.real(f.pixel_size).put(" 0 0 ").real(-f.pixel_size).put(" 0 0] makefont def\n");
    }

    // A font of our own (Type 3) whose glyph for each byte is its outline
    // or its mask and whose widths are the X font's advances; masks_only
    // for the default characters beside a standard font.
    void define_type3(const PrinterFont &f, bool masks_only)
    {
        double l = 0, t = 0, r = 0, b = 0;
        for (const GlyphShape &g : f.shapes)
            if (!g.empty()) {
                l = std::min(l, g.left);
                t = std::min(t, g.top);
                r = std::max(r, g.right);
                b = std::max(b, g.bottom);
            }
        s_.put(masks_only ? "/M" : "/F").integer(f.serial);
        s_.put(" 8 dict dup begin\n/FontType 3 def /FontMatrix [1 0 0 1 0 0] def\n");
        s_.put("/FontBBox [").number(l).put(' ').number(t).put(' ').number(r).put(' ').number(b).put("] def\n");
        s_.put("/Encoding StandardEncoding def /Procs 256 array def\n"
               "0 1 255 {Procs exch {0 0 setcharwidth} put} for\n");
        for (int c = 0; c < 256; ++c) {
            const GlyphShape &g = f.shapes[c];
            if ((g.advance == 0 && g.empty()) || (masks_only && g.runs.empty()))
                continue;
            s_.put("Procs ").integer(c).put(" {").integer(g.advance);
            if (g.empty()) {
                s_.put(" 0 setcharwidth} put\n");
                continue;
            }
            s_.put(" 0 ").number(g.left).put(' ').number(g.top).put(' ').number(g.right).put(' ').number(g.bottom);
            s_.put(" setcachedevice\n");
            for (const MaskRun &run : g.runs)
                s_.integer(run.x).put(' ').integer(run.y).put(' ').integer(run.w).put(" 1 rectfill\n");
            for (const OutlineStep &step : g.outline) {
                switch (step.kind) {
                case OutlineStep::move:
                    s_.number(step.x[0]).put(' ').number(step.y[0]).put(" moveto\n");
                    break;
                case OutlineStep::line:
                    s_.number(step.x[0]).put(' ').number(step.y[0]).put(" lineto\n");
                    break;
                case OutlineStep::curve:
                    for (int k = 0; k < 3; ++k)
                        s_.number(step.x[k]).put(' ').number(step.y[k]).put(' ');
                    s_.put("curveto\n");
                    break;
                case OutlineStep::close:
                    s_.put("closepath\n");
                    break;
                }
            }
            s_.put(g.outline.empty() ? "} put\n" : "fill} put\n");
        }
        s_.put("/BuildChar {exch /Procs get exch get exec} bind def\nend definefont pop\n");
        s_.put(masks_only ? "/m" : "/f").integer(f.serial).put(masks_only ? " /M" : " /F").integer(f.serial);
        s_.put(" findfont def\n");
    }

    bool eps_;
    PageStream s_;
    int pages_ = 0;
    bool header_done_ = false;
    bool have_colour_ = false, have_style_ = false;
    Colour colour_;
    StrokeStyle style_;
    bool dashed_ = false;
    std::set<int> fonts_on_page_;
    int font_ = 0;
};

}  // namespace

std::unique_ptr<PageWriter> make_ps_writer(bool eps)
{
    return std::make_unique<PsWriter>(eps);
}
