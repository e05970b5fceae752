// The drawing calls the interpreter makes, in page plotter units: one set
// of calls that the extent pass and the writer both take.
#pragma once

#include <string>
#include <vector>

#include "stroke_text.h"

namespace prep {

// Characters written again over earlier cells of a line (after a backspace).
struct TextRun {
  int column = 0;  // cell of the run's first character, from the line's first cell
  std::string text;
};

// One line of a label kept as text.
struct LabelLine {
  std::string text;           // the line's characters, one cell each
  std::vector<TextRun> over;  // overstruck characters
  CharFrame frame;            // the cells as the plotter lays them out, page units
  // Where the label's reference point lies in the line's block, as
  // fractions of its length and cap height (0 left or bottom, 1 right or top);
  // `anchor` is that point.
  double fx = 0, fy = 0;
  Vec anchor;
};

class Sink {
 public:
  virtual ~Sink() = default;
  virtual void pen(int pen) = 0;         // a module pen, 1 to 8
  virtual void line_type(int type) = 0;  // -1 solid, 0 to 6
  virtual void segment(Vec from, Vec to) = 0;
  virtual void label(const LabelLine &line) = 0;
};

}  // namespace prep
