// The first pass's sink: the box that holds everything drawn.
#ifndef HPGL_PREP_WRITE_EXTENT_H
#define HPGL_PREP_WRITE_EXTENT_H

#include "prep/interpret/sink.h"

namespace prep {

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

}  // namespace prep

#endif
