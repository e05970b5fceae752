// Labels drawn as pen strokes of a stroke font, as a plotter draws them.
#ifndef HPGL_PREP_INTERPRET_STROKE_TEXT_H
#define HPGL_PREP_INTERPRET_STROKE_TEXT_H

#include <functional>
#include <string_view>
#include <vector>

#include "prep/geometry/geometry.h"

namespace prep {

// Calls `polyline` for every pen-down stroke of `text` (one line of ISO 8859-1
// bytes; control bytes are not drawn but take no cell either).
// The font is fixed-pitch: each glyph lies across its character's width,
// centred; upwards its capitals reach the cap height, descenders go down to a
// third of it below the baseline and brackets up to 1.2 times it. Letters
// with accents are drawn as their base letters. A byte the font has no glyph
// for takes its cell blank.
void stroke_text(std::string_view text, const CharFrame &frame,
                 const std::function<void(const std::vector<Vec> &)> &polyline);

// The stroke font's own proportions of a printable byte's glyph, in cap
// heights: its advance (the width the font gives it, blanks at its sides
// included) and the width `stroke_text` lays its ink across (the character
// width that draws it unstretched). 0 for a byte the font has no glyph for.
struct GlyphWidths {
    double advance = 0, ink = 0;
};
GlyphWidths stroke_glyph_widths(unsigned char b);

// False when the stroke font's data can't be read (then `stroke_text`
// draws nothing).
bool stroke_font_available();

}  // namespace prep

#endif
