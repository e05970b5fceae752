// The interpreter's command tables, one per concern, and what their handlers share.
#ifndef HPGL_PREP_INTERPRET_COMMANDS_H
#define HPGL_PREP_INTERPRET_COMMANDS_H

#include <cmath>
#include <span>
#include <string_view>

#include "plotter.h"
#include "prep/read/command.h"
#include "sink.h"

namespace prep {

using Handler = void (*)(Plotter &, const Command &);

struct CommandEntry {
    char name[3];
    Handler run;
};

std::span<const CommandEntry> position_commands();  // frame, scaling, pen motion
std::span<const CommandEntry> shape_commands();     // arcs, circles, rectangles, polygons, curves
std::span<const CommandEntry> label_commands();     // labels, symbols, user characters
std::span<const CommandEntry> pen_commands();       // pens, palettes, line types and widths
std::span<const CommandEntry> fill_commands();      // fill types and patterns
std::span<const CommandEntry> ignored_commands();   // read and left, nothing to keep

// The i-th parameter, or `fallback` if there are fewer.
inline double param(const Command &c, std::size_t i, double fallback = 0)
{
    return i < c.params.size() ? c.params[i] : fallback;
}

// A parameter as a whole number, rounded; `fallback` if it is not finite or
// beyond a billion either way.
inline int whole(double v, int fallback)
{
    if (!std::isfinite(v) || std::fabs(v) > 1e9)
        return fallback;
    return static_cast<int>(std::lround(v));
}

// Reports the command as malformed.
void malformed(Plotter &p, const Command &c, const char *what);

// IN and DF.
void initialize(Plotter &p, bool full);
// The label settings as IN and DF leave them.
void default_labels(Plotter &p);
// Draws a label's text from the pen, with its line breaks and backspaces;
// with `drawn` false only moves the pen as the label would.
void put_label(Plotter &p, std::string_view text, bool drawn = true);
// Ends the page being read if something is drawn on it.
void new_page(Plotter &p);
// Runs a PCL event (any command but an instruction).
void run_pcl(Plotter &p, const Command &c);
// Draws what PCL has gathered and not drawn yet (raster rows, a run of
// text), as the input ends.
void finish_pcl(Plotter &p);
// The style the fill type in force gives a fill.
FillStyle fill_style(const Plotter &p);
// Whether the fill type in force is drawn as itself (else solid).
bool fill_type_kept(const FillSettings &f);
// Whether a line of a label in this frame (page units) is written as text:
// always with --text labels, never with strokes; otherwise when it is level
// and its cap height at the window's scale is within the screen font's
// bounds (kTextSizeLow and kTextSizeHigh times the font's).
bool label_as_text(const Plotter &p, const CharFrame &f);
// Draws the symbol of SM centred on a place in plotter units, if one is set.
void draw_symbol(Plotter &p, Vec at);

}  // namespace prep

#endif
