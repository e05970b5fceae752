// What the PDF and the PostScript page writers share: both draw in
// PostScript's imaging model, and write a path's caps, dashes and segments,
// colours and strings alike, with operators of their own names.
#ifndef HPGL_VIEWER_SERVICES_PRINTER_POSTSCRIPT_PATHS_H
#define HPGL_VIEWER_SERVICES_PRINTER_POSTSCRIPT_PATHS_H

#include <cstddef>
#include <cstdio>
#include <string_view>
#include <vector>

#include "page_stream.h"
#include "page_writer.h"

struct PathOperators {
    const char *move, *line;  // begins a subpath, draws to a point
    const char *cap, *dash;   // sets the line cap, the dash pattern
};

// The operators a glyph's outline is written with.
struct OutlineOperators {
    const char *move, *line, *curve, *close;
};

// The caps and dashes of style, when they differ from those last written
// (none yet, unless `have`); `last` and `have` follow.
inline void put_stroke_pattern(PageStream &s, const PathOperators &op, const StrokeStyle &style, StrokeStyle &last,
                               bool &have)
{
    if (have && style.dashed == last.dashed && style.dashes == last.dashes && style.dash_offset == last.dash_offset)
        return;
    if (style.dashed) {
        if (!have || !last.dashed)
            s.put("0 ").put(op.cap).put(' ');
        s.put("[");
        for (std::size_t i = 0; i < style.dashes.size(); ++i)
            s.put(i ? " " : "").number(style.dashes[i]);
        s.put("] ").number(style.dash_offset).put(' ').put(op.dash).put("\n");
    } else {
        s.put("2 ").put(op.cap).put(" [] 0 ").put(op.dash).put("\n");
    }
    last = style;
    have = true;
}

// A segment of the path: a move to its start where it does not go on from
// the last one (every dashed segment starts its pattern anew), and a line.
inline void put_segment(PageStream &s, const PathOperators &op, const Segment &seg, bool dashed)
{
    double ax, ay, bx, by;
    seg.ends(&ax, &ay, &bx, &by);
    if (dashed)
        dashed_segment_ends(&ax, &ay, &bx, &by);
    if (dashed || !seg.joins)
        s.number(ax).put(' ').number(ay).put(' ').put(op.move).put("\n");
    s.number(bx).put(' ').number(by).put(' ').put(op.line).put("\n");
}

// A colour, set by the operator `op` (RG, rg, or the prolog's C).
inline void put_colour(PageStream &s, const Colour &c, const char *op)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.4g %.4g %.4g %s\n", c.red, c.green, c.blue, op);
    s.put(text);
}

// A string literal of the bytes.
inline void put_string(PageStream &s, const unsigned char *chars, int n)
{
    s.put('(');
    for (int i = 0; i < n; ++i) {
        const unsigned char c = chars[i];
        if (c == '(' || c == ')' || c == '\\') {
            s.put('\\').put(static_cast<char>(c));
        } else if (c < 32 || c > 126) {
            const char octal[4] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                                   static_cast<char>('0' + (c & 7))};
            s.put(std::string_view(octal, 4));
        } else {
            s.put(static_cast<char>(c));
        }
    }
    s.put(')');
}

// A glyph's outline: its subpaths of lines and cubic curves.
inline void put_outline(PageStream &s, const OutlineOperators &op, const std::vector<OutlineStep> &outline)
{
    for (const OutlineStep &step : outline) {
        switch (step.kind) {
        case OutlineStep::move:
            s.number(step.x[0]).put(' ').number(step.y[0]).put(' ').put(op.move).put("\n");
            break;
        case OutlineStep::line:
            s.number(step.x[0]).put(' ').number(step.y[0]).put(' ').put(op.line).put("\n");
            break;
        case OutlineStep::curve:
            for (int k = 0; k < 3; ++k)
                s.number(step.x[k]).put(' ').number(step.y[k]).put(' ');
            s.put(op.curve).put("\n");
            break;
        case OutlineStep::close:
            s.put(op.close).put("\n");
            break;
        }
    }
}

#endif
