// PostScript and EPS pages written as the pass draws them. Device pixels
// are the user space (the page's matrix maps them onto the paper), lines
// go out as moveto/lineto paths, and labels are shown in fonts of our
// own (Type 3) made from the matched outline face: each byte's glyph is
// its outline, its width the X font's advance, so that a label's string
// puts every character where the X font does. A face that is one of the
// standard fonts (Nimbus Sans for Helvetica) is named instead, as every
// PostScript reader has it, its characters placed at the X font's
// advances (xshow). Every font names its glyphs after the Latin-1
// characters (glyph_names.h), so that the text reads back as the plot's.
//
// A PostScript job names its paper and asks the printer for it in a
// feature block that a printer without that paper skips, printing on
// what it has. An EPS page is the window alone, its bounding box that of
// the ink on it: its body is kept aside until the page is drawn, and the
// header with the box goes before it.

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <set>
#include <string_view>

#include "glyph_names.h"
#include "page_stream.h"
#include "page_writer.h"
#include "postscript_paths.h"

namespace {

constexpr PathOperators kPsPaths{"M", "L", "setlinecap", "setdash"};
// In glyph procedures, which run outside the prolog's dictionary.
constexpr OutlineOperators kPsOutlines{"moveto", "lineto", "curveto", "closepath"};

constexpr const char *kProlog = "/hpglview 16 dict def hpglview begin\n"
                                "/M {moveto} bind def /L {lineto} bind def /S {stroke} bind def\n"
                                "/P {1 1 rectfill} bind def /C {setrgbcolor} bind def /T {moveto show} bind def\n"
                                "end\n";

// The prolog's encodings: Latin1 names each byte's glyph in our own
// fonts, Latin1Std in the standard fonts.
void put_encodings(PageStream &s)
{
    s.put("hpglview begin /Latin1 [");
    for (unsigned c = 0; c < 256; ++c) {
        const char *name = latin1_glyph_name(c);
        s.put(c % 8 ? " /" : "\n/").put(*name ? name : ".notdef");
    }
    s.put("\n] def\n/Latin1Std Latin1 dup length array copy dup 160 /space put dup 173 /hyphen put def end\n");
}

// The box of the ink on a page, in device pixels.
struct InkBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    void add(double ax, double ay, double bx, double by)
    {
        if (!any) {
            x0 = ax, y0 = ay, x1 = bx, y1 = by;
            any = true;
            return;
        }
        x0 = std::min(x0, ax);
        y0 = std::min(y0, ay);
        x1 = std::max(x1, bx);
        y1 = std::max(y1, by);
    }
};

class PsWriter : public PageWriter {
public:
    explicit PsWriter(bool eps) : eps_(eps) {}

    ~PsWriter() override
    {
        if (spool_)
            std::fclose(spool_);
    }

    void begin_file(files::OutputFile *out) override
    {
        out_ = out;
        pages_ = 0;
        header_done_ = false;
        ink_ = InkBox();
        if (!eps_) {
            s_.attach(out);
            return;
        }
        // The body waits for its bounding box.
        if (spool_)
            std::fclose(spool_);
        spool_ = std::tmpfile();
        if (spool_)
            s_.attach(spool_, out);
        else
            out->fail(errno);
    }

    void begin_page(const PageFrame &f) override
    {
        frame_ = f;
        if (!header_done_) {
            header_done_ = true;
            if (!eps_)
                put_header(nullptr);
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
    void segment(const Segment &seg) override
    {
        put_segment(s_, kPsPaths, seg, dashed_);
        if (eps_) {
            // A line one pixel wide, its caps half a pixel beyond its ends
            // at most, in any direction.
            double ax, ay, bx, by;
            seg.ends(&ax, &ay, &bx, &by);
            constexpr double reach = 0.7072;
            ink_.add(std::min(ax, bx) - reach, std::min(ay, by) - reach, std::max(ax, bx) + reach,
                     std::max(ay, by) + reach);
        }
    }
    void end_path() override { s_.put("S\n"); }

    void pixel(int x, int y, const Colour &colour) override
    {
        set_colour(colour);
        s_.integer(x).put(' ').integer(y).put(" P\n");
        ink_.add(x, y, x + 1, y + 1);
    }

    void text(const PrinterFont &font, int x, int y, const unsigned char *chars, int n, const Colour &colour) override
    {
        set_colour(colour);
        if (eps_) {
            int pen = x;
            for (int i = 0; i < n; ++i) {
                const GlyphShape &g = font.shapes[chars[i]];
                if (!g.empty())
                    ink_.add(pen + g.left, y + g.top, pen + g.right, y + g.bottom);
                pen += g.advance;
            }
        }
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
        if (eps_ && spool_ && s_.ok()) {
            // The header, now that the ink's box is known, then the body.
            if (std::fflush(spool_) != 0) {
                out_->fail(errno);
                std::fclose(spool_);
                spool_ = nullptr;
                return;
            }
            s_.attach(out_);
            put_header(&ink_);
            std::rewind(spool_);
            char chunk[1 << 16];
            for (;;) {
                const std::size_t got = std::fread(chunk, 1, sizeof chunk, spool_);
                if (got)
                    s_.put(std::string_view(chunk, got));
                if (got < sizeof chunk)
                    break;
            }
            if (std::ferror(spool_))
                out_->fail(EIO);
            s_.flush();
            std::fclose(spool_);
            spool_ = nullptr;
        }
    }

    std::string error() const override { return s_.ok() ? std::string() : s_.error(); }

private:
    // The document's comments and prolog; for EPS with the bounding box of
    // the ink, clipped to the window (the whole window when nothing is
    // drawn), else with the paper's.
    void put_header(const InkBox *ink)
    {
        const PageFrame &f = frame_;
        double x0 = 0, y0 = 0, x1 = f.width_pt, y1 = f.height_pt;
        if (ink) {
            double l = f.x0, t = f.y0, r = f.x1, b = f.y1;
            if (ink->any && ink->x0 < f.x1 && ink->x1 > f.x0 && ink->y0 < f.y1 && ink->y1 > f.y0) {
                l = std::max(l, ink->x0);
                t = std::max(t, ink->y0);
                r = std::min(r, ink->x1);
                b = std::min(b, ink->y1);
            }
            x0 = l * f.pixel_pt;
            x1 = r * f.pixel_pt;
            y0 = f.height_pt - b * f.pixel_pt;
            y1 = f.height_pt - t * f.pixel_pt;
        }
        s_.put(eps_ ? "%!PS-Adobe-3.0 EPSF-3.0\n" : "%!PS-Adobe-3.0\n");
        s_.put("%%Creator: hpglview\n%%LanguageLevel: 2\n%%DocumentData: Clean7Bit\n");
        s_.put("%%BoundingBox: ")
            .integer(static_cast<long long>(std::floor(x0 + 1e-6)))
            .put(' ')
            .integer(static_cast<long long>(std::floor(y0 + 1e-6)))
            .put(' ')
            .integer(static_cast<long long>(std::ceil(x1 - 1e-6)))
            .put(' ')
            .integer(static_cast<long long>(std::ceil(y1 - 1e-6)))
            .put('\n');
        s_.put("%%HiResBoundingBox: ").real(x0).put(' ').real(y0).put(' ').real(x1).put(' ').real(y1).put('\n');
        if (eps_) {
            s_.put("%%Pages: 1\n");
        } else {
            s_.put("%%DocumentMedia: ").put(f.media).put(' ').integer(std::lround(f.width_pt)).put(' ');
            s_.integer(std::lround(f.height_pt));
            s_.put(" 0 () ()\n%%Pages: (atend)\n%%PageOrder: Ascend\n");
        }
        s_.put("%%EndComments\n%%BeginProlog\n").put(kProlog);
        put_encodings(s_);
        s_.put("%%EndProlog\n");
        if (!eps_) {
            // The paper, asked for so that a printer without it still
            // prints (the request fails inside `stopped`).
            s_.put("%%BeginSetup\n[{\n%%BeginFeature: *PageSize ").put(f.media).put('\n');
            s_.put("<< /PageSize [").real(f.width_pt).put(' ').real(f.height_pt);
            s_.put("] /ImagingBBox null >> setpagedevice\n%%EndFeature\n} stopped cleartomark\n%%EndSetup\n");
        }
    }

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

    // The standard font at the X font's pixel size, in the Latin-1
    // encoding of the X font's bytes, made within the page that first
    // uses it, so that every page stands on its own.
    void define_standard(const PrinterFont &f)
    {
        s_.put("/F").integer(f.serial).put(" /").put(f.standard_name);
        s_.put(" findfont dup length dict begin {1 index /FID ne {def} {pop pop} ifelse} forall\n"
               "/Encoding Latin1Std def currentdict end definefont pop\n");
        s_.put("/f").integer(f.serial).put(" /F").integer(f.serial).put(" findfont [");
        s_.real(f.pixel_size * f.x_scale).put(" 0 0 ").real(-f.pixel_size).put(" 0 0] makefont def\n");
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
        s_.put("/Encoding Latin1 def /Procs 256 array def\n"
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
            put_outline(s_, kPsOutlines, g.outline);
            s_.put(g.outline.empty() ? "} put\n" : "fill} put\n");
        }
        s_.put("/BuildChar {exch /Procs get exch get exec} bind def\nend definefont pop\n");
        s_.put(masks_only ? "/m" : "/f").integer(f.serial).put(masks_only ? " /M" : " /F").integer(f.serial);
        s_.put(" findfont def\n");
    }

    bool eps_;
    PageStream s_;
    files::OutputFile *out_ = nullptr;
    std::FILE *spool_ = nullptr;  // an EPS page's body
    PageFrame frame_;
    InkBox ink_;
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
