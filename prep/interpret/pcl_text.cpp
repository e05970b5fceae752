// PCL text as labels: a fixed-pitch font's characters one pitch apart
// exactly; a proportional font's in the stroke font's widths, its own not
// being known here.
#include "pcl_text.h"

#include <cmath>
#include <string_view>

#include "commands.h"
#include "drawing.h"
#include "pcl_marks.h"
#include "roman8.h"
#include "sink.h"
#include "tally.h"

namespace prep {

namespace {

constexpr double kPlotterUnitsPerInch = 1016;

// Windows 3.1 Latin 1 from 0x80 to 0x9F, as the nearest ISO 8859-1
// character; 0 for none.
constexpr unsigned char kWindowsHigh[32] = {
    0, 0,    ',',  'f', '"', '.',  '+', '+', '^', '%', 'S', '<', 'O', 0, 'Z', 0,    // 80
    0, '\'', '\'', '"', '"', 0xB7, '-', '-', '~', 0,   's', '>', 'o', 0, 'z', 'Y',  // 90
};

// Characters of the two publishing sets that groff and other drivers set
// from, spelled in ISO 8859-1 (ligatures as their letters).
struct Spelling {
    int set;
    unsigned char byte;
    const char *latin1;
};
constexpr Spelling kPublishing[] = {
    {kSymbolSetDesktop, 0xc0, "-"},      {kSymbolSetDesktop, 0xad, "fi"},     {kSymbolSetDesktop, 0xae, "fl"},
    {kSymbolSetDesktop, 0xc5, "'"},      {kSymbolSetDesktop, 0xc6, "\""},     {kSymbolSetDesktop, 0xcd, "/"},
    {kSymbolSetDesktop, 0xe6, "ij"},     {kSymbolSetDesktop, 0xe7, "IJ"},     {kSymbolSetPublishing, 0xab, "ff"},
    {kSymbolSetPublishing, 0xac, "ffi"}, {kSymbolSetPublishing, 0xad, "ffl"},
};

// The ISO 8859-1 characters a printable byte of the set stands for: one,
// or a few for a ligature; a blank where there is none.
std::string latin1_of(int set, unsigned char b)
{
    if (b < 0x80)
        return std::string(1, static_cast<char>(b));
    unsigned char c = ' ';
    switch (set) {
    case kSymbolSetLatin1:
        c = b >= 0xa0 ? b : ' ';
        break;
    case kSymbolSetWindows:
        c = b >= 0xa0 ? b : kWindowsHigh[b - 0x80] ? kWindowsHigh[b - 0x80] : ' ';
        break;
    case kSymbolSetRoman8: {
        const std::string one = roman8_to_latin1(std::string(1, static_cast<char>(b)));
        c = one.size() == 1 && one[0] != '?' ? static_cast<unsigned char>(one[0]) : ' ';
        break;
    }
    default:
        for (const Spelling &k : kPublishing)
            if (k.set == set && k.byte == b)
                return k.latin1;
        break;
    }
    return std::string(1, static_cast<char>(c));
}

PclFont font(const PclPage &g)
{
    // A stick font's cap height is two thirds of its point size; a scalable
    // fixed-pitch font is 120 / pitch points high.
    PclFont f;
    f.proportional = g.proportional;
    const double points = g.proportional ? g.points : 120 / g.pitch;
    f.cap = points * 2 / 3 / 72;
    f.slant = g.italic ? 0.2 : 0;
    f.pitch = g.hmi;
    return f;
}

double advance(const PclFont &f, unsigned char latin1)
{
    return f.proportional ? stroke_glyph_widths(latin1).advance * f.cap : f.pitch;
}

// Fitted to the window, text is written in the screen font only where that
// font sets the letters no wider than the plot places them (taken over the
// alphabet, so that all the words of one font go the same way), so that the
// words of a line do not run into each other.
bool screen_font_fits(const Plotter &p, const PclFont &f)
{
    if (p.text_scale <= 0)
        return true;
    constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";
    double placed = 0;
    for (const char c : kLetters)
        placed += advance(f, static_cast<unsigned char>(c));
    return p.screen.width(kLetters) <= placed * kPlotterUnitsPerInch * p.text_scale * 1.05;
}

// Draws a run of text, its blanks at either end left out.
void draw_run(Plotter &p, const PclTextRun &r)
{
    const std::string &run = r.text;
    const std::vector<double> &at = r.at;
    const PclFont &f = r.font;
    const std::size_t first = run.find_first_not_of(' '), last = run.find_last_not_of(' ');
    if (first == std::string::npos)
        return;
    const std::string text = run.substr(first, last - first + 1);
    const double start = at[first];
    const double end = last + 1 < at.size() ? at[last + 1] : r.end;
    const double n = static_cast<double>(text.size());
    const Vec origin = pcl_page_point(p, {start, r.y});
    const Vec along{(end - start) / n * kPlotterUnitsPerInch, 0};
    LabelLine line;
    line.text = text;
    line.frame.origin = origin;
    line.frame.advance = along;
    line.frame.width = along * (1 / 1.5);
    line.frame.height = {f.slant * f.cap * kPlotterUnitsPerInch, f.cap * kPlotterUnitsPerInch};
    line.anchor = origin;
    PclInk ink(p);
    if ((p.text_mode != TextMode::Auto || screen_font_fits(p, f)) && label_as_text(p, line.frame)) {
        draw_label(p, line);
        return;
    }
    auto polyline = [&p](const std::vector<Vec> &pts) { draw_page_polyline(p, pts); };
    if (!f.proportional) {
        stroke_text(text, line.frame, polyline);
        return;
    }
    // Each character in its own cell, as wide as the stroke font makes it.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        const GlyphWidths w = stroke_glyph_widths(b);
        const double cell = (first + i + 1 < at.size() ? at[first + i + 1] : r.end) - at[first + i];
        CharFrame one = line.frame;
        one.width = {w.ink * f.cap * kPlotterUnitsPerInch, 0};
        one.origin = pcl_page_point(p, {at[first + i] + (cell - w.ink * f.cap) / 2, r.y});
        stroke_text(text.substr(i, 1), one, polyline);
    }
}

}  // namespace

void finish_pcl_text(Plotter &p)
{
    PclTextRun &r = p.pcl.text;
    if (!r.text.empty())
        draw_run(p, r);
    r.text.clear();
    r.at.clear();
}

void print_pcl_text(Plotter &p, const std::string &bytes)
{
    PclPage &g = p.pcl;
    PclTextRun &r = g.text;
    const PclFont f = font(g);
    long printed = 0;
    for (const char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b == '\r' || b == '\n' || b == '\b' || b == '\t') {
            finish_pcl_text(p);
            if (b == '\r') {
                g.cursor.x = g.left_margin;
            } else if (b == '\n') {
                g.cursor.y += g.vmi;
            } else if (b == '\b') {
                g.cursor.x = std::fmax(g.left_margin, g.cursor.x - g.last_advance);
            } else {
                const double tab = 8 * g.hmi;
                if (tab > 0)
                    g.cursor.x = g.left_margin + (std::floor((g.cursor.x - g.left_margin) / tab + 1e-9) + 1) * tab;
            }
            continue;
        }
        if (b < 0x20 || b == 0x7f)
            continue;
        // Text goes on in the same run after a move no longer than a kern,
        // as drivers set a word in pieces.
        if (!r.text.empty() && (r.y != g.cursor.y || !(r.font == f) || std::fabs(g.cursor.x - r.end) > 0.25 * f.cap))
            finish_pcl_text(p);
        if (r.text.empty()) {
            r.y = g.cursor.y;
            r.font = f;
        }
        // A ligature's letters share its advance.
        const std::string chars = latin1_of(g.symbol_set, b);
        double step = 0;
        for (const char c : chars)
            step += advance(f, static_cast<unsigned char>(c));
        const double share = chars.size() > 1 && step > 0 ? (f.proportional ? 1 : g.hmi / step) : 1;
        for (const char c : chars) {
            printed += c != ' ';
            r.text.push_back(c);
            r.at.push_back(g.cursor.x);
            g.cursor.x += advance(f, static_cast<unsigned char>(c)) * share;
        }
        r.end = g.cursor.x;
        g.last_advance = f.proportional ? step : g.hmi;
    }
    if (f.proportional && printed && on_written_page(p))
        p.tally->drop("characters of PCL text in a proportional font (set in the stroke font's widths)", printed);
}

}  // namespace prep
