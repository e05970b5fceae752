// The first pass's sink: the box that holds everything drawn.
#pragma once

#include "sink.h"

namespace prep {

struct Box {
  double x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool empty() const { return x1 < x0 || y1 < y0; }
  bool operator==(const Box &) const = default;
  void add(Vec p);
};

class Extent : public Sink {
 public:
  void pen(int) override {}
  void line_type(int) override {}
  void segment(Vec from, Vec to) override;
  void label(const LabelLine &line) override;
  void fill(const FillArea &area) override;

  const Box &box() const { return box_; }

 private:
  Box box_;
};

// The box round the corners of a label line's cells, page units.
Box label_box(const LabelLine &line);

}  // namespace prep
