// Labels drawn as pen strokes of a stroke font, as a plotter draws them.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace prep {

struct Vec {
  double x = 0, y = 0;
};

// Where the character cells of one line of a label lie, in plotter units.
struct CharFrame {
  Vec origin;   // lower left of the first character (on the baseline)
  Vec advance;  // from one character's origin to the next: width plus spacing,
                // along the label's direction
  Vec width;    // the character's width, along the label's direction
  Vec height;   // the character's cap height, upwards, slant included
};

// Calls `polyline` for every pen-down stroke of `text` (one line of ISO 8859-1
// bytes; control bytes are not drawn but take no cell either).
void stroke_text(std::string_view text, const CharFrame &frame,
                 const std::function<void(const std::vector<Vec> &)> &polyline);

}  // namespace prep
