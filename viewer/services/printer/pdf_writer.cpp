// PDF pages written as the pass draws them: each page's content stream is
// compressed (zlib) as it goes out, the offsets of the objects are kept
// for the cross-reference table, and what can only be known at the end
// (the stream lengths, the fonts, the page tree) follows the pages.
//
// Device pixels are the user space of a page (its matrix maps them onto
// the paper). Labels are shown in fonts of our own (Type 3) made from the
// matched outline face: each byte's glyph is its outline, its width the X
// font's advance, so that a label's string puts every character where the
// X font does. A font holds the glyphs the job used, named after their
// Latin-1 characters, with the map back to the characters (ToUnicode)
// that readers take the text from.

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "glyph_names.h"
#include "page_stream.h"
#include "page_writer.h"
#include "postscript_paths.h"

namespace {

constexpr PathOperators kPdfPaths{"m", "l", "J", "d"};
constexpr OutlineOperators kPdfOutlines{"m", "l", "c", "h"};

// Objects 1 to 3: the catalogue, the page tree and the resources every
// page shares, the last two written at the end.
constexpr int kCatalog = 1, kPages = 2, kResources = 3;

struct UsedFont {
    const PrinterFont *font;
    std::bitset<256> codes;
};

class PdfWriter : public PageWriter {
public:
    void begin_file(files::OutputFile *out) override
    {
        s_.attach(out);
        s_.put("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
        offsets_.assign(4, 0);
        start_object(kCatalog);
        s_.put("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    }

    void begin_page(const PageFrame &f) override
    {
        frame_ = f;
        content_ = new_object();
        start_object(content_);
        s_.put("<< /Length ").integer(content_ + 1).put(" 0 R /Filter /FlateDecode >>\nstream\n");
        s_.begin_deflate();
        s_.real(f.pixel_pt).put(" 0 0 ").real(-f.pixel_pt).put(" 0 ").real(f.height_pt).put(" cm\n");
        s_.number(f.x0)
            .put(' ')
            .number(f.y0)
            .put(' ')
            .number(f.x1 - f.x0)
            .put(' ')
            .number(f.y1 - f.y0)
            .put(" re W n\n1 w 0 j 1.5 M\n");
        have_fill_ = have_stroke_ = have_style_ = false;
        in_text_ = false;
        font_ = 0;
    }

    void begin_path(const StrokeStyle &style) override
    {
        dashed_ = style.dashed;
        end_text();
        if (!have_stroke_ || style.colour != stroke_) {
            put_colour(s_, style.colour, "RG");
            stroke_ = style.colour;
            have_stroke_ = true;
        }
        put_stroke_pattern(s_, kPdfPaths, style, style_, have_style_);
    }
    void segment(const Segment &seg) override { put_segment(s_, kPdfPaths, seg, dashed_); }
    void end_path() override { s_.put("S\n"); }

    void pixel(int x, int y, const Colour &colour) override
    {
        end_text();
        set_fill(colour);
        s_.integer(x).put(' ').integer(y).put(" 1 1 re f\n");
    }

    void text(const PrinterFont &font, int x, int y, const unsigned char *chars, int n, const Colour &colour) override
    {
        set_fill(colour);
        if (!in_text_) {
            s_.put("BT\n");
            in_text_ = true;
            font_ = 0;
        }
        auto it = fonts_.find(font.serial);
        if (it == fonts_.end())
            it = fonts_.emplace(font.serial, UsedFont{&font, {}}).first;
        for (int i = 0; i < n; ++i)
            it->second.codes.set(chars[i]);
        if (font_ != font.serial) {
            s_.put("/F").integer(font.serial).put(" 1 Tf\n");
            font_ = font.serial;
        }
        s_.put("1 0 0 1 ").integer(x).put(' ').integer(y).put(" Tm ");
        put_string(s_, chars, n);
        s_.put(" Tj\n");
    }

    void end_page() override
    {
        end_text();
        std::uint64_t length = 0;
        s_.end_deflate(&length);
        s_.put("\nendstream\nendobj\n");
        start_object(new_object());
        s_.integer(static_cast<long long>(length)).put("\nendobj\n");
        const int page = new_object();
        start_object(page);
        s_.put("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ")
            .real(frame_.width_pt)
            .put(' ')
            .real(frame_.height_pt)
            .put("] /Resources 3 0 R /Contents ")
            .integer(content_)
            .put(" 0 R >>\nendobj\n");
        pages_.push_back(page);
        s_.flush();
    }

    void end_file() override
    {
        std::map<int, int> font_objects;
        for (const auto &[serial, used] : fonts_)
            font_objects[serial] = write_font(used);
        start_object(kResources);
        s_.put("<< /ProcSet [/PDF /Text] /Font <<");
        for (const auto &[serial, object] : font_objects)
            s_.put(" /F").integer(serial).put(' ').integer(object).put(" 0 R");
        s_.put(" >> >>\nendobj\n");
        start_object(kPages);
        s_.put("<< /Type /Pages /Kids [");
        for (int p : pages_)
            s_.integer(p).put(" 0 R ");
        s_.put("] /Count ").integer(static_cast<long long>(pages_.size())).put(" >>\nendobj\n");
        const std::uint64_t xref = s_.offset();
        s_.put("xref\n0 ").integer(static_cast<long long>(offsets_.size())).put("\n0000000000 65535 f \n");
        for (std::size_t i = 1; i < offsets_.size(); ++i) {
            char entry[32];
            std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offsets_[i]));
            s_.put(entry);
        }
        s_.put("trailer\n<< /Size ")
            .integer(static_cast<long long>(offsets_.size()))
            .put(" /Root 1 0 R >>\nstartxref\n")
            .integer(static_cast<long long>(xref))
            .put("\n%%EOF\n");
        s_.flush();
    }

    std::string error() const override { return s_.ok() ? std::string() : s_.error(); }

private:
    int new_object()
    {
        offsets_.push_back(0);
        return static_cast<int>(offsets_.size()) - 1;
    }
    void start_object(int n)
    {
        offsets_[static_cast<std::size_t>(n)] = s_.offset();
        s_.integer(n).put(" 0 obj\n");
    }
    void set_fill(const Colour &c)
    {
        if (have_fill_ && c == fill_)
            return;
        put_colour(s_, c, "rg");
        fill_ = c;
        have_fill_ = true;
    }
    void end_text()
    {
        if (in_text_)
            s_.put("ET\n");
        in_text_ = false;
    }

    // The font with the glyphs of the codes the job used; returns its
    // object number.
    int write_font(const UsedFont &used)
    {
        const PrinterFont &f = *used.font;
        std::map<int, int> procs;
        double l = 0, t = 0, r = 0, b = 0;
        for (int c = 0; c < 256; ++c) {
            const GlyphShape &g = f.shapes[c];
            if (!used.codes.test(c))
                continue;
            l = std::min(l, g.left);
            t = std::min(t, g.top);
            r = std::max(r, g.right);
            b = std::max(b, g.bottom);
            const int object = new_object();
            procs[c] = object;
            start_object(object);
            s_.put("<< /Length ").integer(object + 1).put(" 0 R >>\nstream\n");
            const std::uint64_t start = s_.offset();
            s_.integer(g.advance).put(" 0 ").number(g.left).put(' ').number(g.top).put(' ').number(g.right);
            s_.put(' ').number(g.bottom).put(" d1\n");
            for (const MaskRun &run : g.runs)
                s_.integer(run.x).put(' ').integer(run.y).put(' ').integer(run.w).put(" 1 re\n");
            put_outline(s_, kPdfOutlines, g.outline);
            if (!g.empty())
                s_.put("f\n");
            const std::uint64_t length = s_.offset() - start;
            s_.put("endstream\nendobj\n");
            start_object(new_object());
            s_.integer(static_cast<long long>(length)).put("\nendobj\n");
        }
        const int to_unicode = write_to_unicode(procs);
        const int font = new_object();
        start_object(font);
        s_.put("<< /Type /Font /Subtype /Type3 /FontMatrix [1 0 0 1 0 0] /FontBBox [");
        s_.number(l).put(' ').number(t).put(' ').number(r).put(' ').number(b).put("]\n/Resources << >>\n");
        s_.put("/CharProcs <<");
        for (const auto &[c, object] : procs)
            put_glyph_name(c).put(' ').integer(object).put(" 0 R");
        s_.put(" >>\n/Encoding << /Type /Encoding /Differences [");
        for (const auto &[c, object] : procs)
            put_glyph_name(s_.put(' ').integer(c), c);
        s_.put("] >>\n/ToUnicode ").integer(to_unicode).put(" 0 R\n/FirstChar 0 /LastChar 255 /Widths [");
        for (int c = 0; c < 256; ++c)
            s_.put(c % 16 ? " " : "\n").integer(f.shapes[c].advance);
        s_.put("] >>\nendobj\n");
        return font;
    }

    // A glyph's name: its Latin-1 character's, else one of our own.
    PageStream &put_glyph_name(int c) { return put_glyph_name(s_, c); }
    static PageStream &put_glyph_name(PageStream &s, int c)
    {
        const char *name = latin1_glyph_name(static_cast<unsigned>(c));
        if (*name)
            return s.put(" /").put(name);
        return s.put(" /g").integer(c);
    }

    // The characters of the font's codes, for readers that take the text
    // off the page; returns its object number.
    int write_to_unicode(const std::map<int, int> &procs)
    {
        std::vector<int> codes;
        for (const auto &[c, object] : procs)
            if (latin1_character(static_cast<unsigned>(c)))
                codes.push_back(c);
        const int object = new_object();
        start_object(object);
        s_.put("<< /Length ").integer(object + 1).put(" 0 R >>\nstream\n");
        const std::uint64_t start = s_.offset();
        s_.put("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
               "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
               "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
               "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n");
        // At most 100 entries a block.
        for (std::size_t i = 0; i < codes.size(); i += 100) {
            const std::size_t n = std::min<std::size_t>(100, codes.size() - i);
            s_.integer(static_cast<long long>(n)).put(" beginbfchar\n");
            for (std::size_t k = i; k < i + n; ++k) {
                char entry[24];
                std::snprintf(entry, sizeof entry, "<%02X> <%04X>\n", static_cast<unsigned>(codes[k]),
                              latin1_character(static_cast<unsigned>(codes[k])));
                s_.put(entry);
            }
            s_.put("endbfchar\n");
        }
        s_.put("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
        const std::uint64_t length = s_.offset() - start;
        s_.put("endstream\nendobj\n");
        start_object(new_object());
        s_.integer(static_cast<long long>(length)).put("\nendobj\n");
        return object;
    }

    PageStream s_;
    std::vector<std::uint64_t> offsets_;  // by object number; 0 unused
    std::vector<int> pages_;
    std::map<int, UsedFont> fonts_;
    PageFrame frame_;
    int content_ = 0;
    bool have_fill_ = false, have_stroke_ = false, have_style_ = false;
    Colour fill_, stroke_;
    StrokeStyle style_;
    bool dashed_ = false;
    bool in_text_ = false;
    int font_ = 0;
};

}  // namespace

std::unique_ptr<PageWriter> make_pdf_writer()
{
    return std::make_unique<PdfWriter>();
}
