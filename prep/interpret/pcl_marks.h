// What PCL itself puts on the page around HP-GL/2: rules and rectangular
// area fills, raster graphics and text, all in PCL's black (the plot's pen
// 1), at the PCL cursor, on the whole logical page (HP-GL/2's window does
// not clip them).
#ifndef HPGL_PREP_INTERPRET_PCL_MARKS_H
#define HPGL_PREP_INTERPRET_PCL_MARKS_H

#include <string>

#include "plotter.h"

namespace prep {

// A place on the PCL page (inches, x right from the logical page's left
// edge, y down from its top) in page units.
Vec pcl_page_point(const Plotter &p, Vec inches);

// While it lives, the plotter draws as PCL does: in pen 1, with no window,
// the pen not lost; then it is as it was.
class PclInk {
public:
    explicit PclInk(Plotter &p);
    ~PclInk();
    PclInk(const PclInk &) = delete;
    PclInk &operator=(const PclInk &) = delete;

private:
    Plotter &p_;
    int pen_;
    bool lost_;
    ClipWindow window_;
};

// ESC*c#P: the rule or area of ESC*c#A/#B (or #H/#V) at the cursor, its
// upper left corner, filled as the pattern `kind` (0 to 5) says.
void print_pcl_area(Plotter &p, int kind);

// ESC*r#A: an image starts, at the left margin (0) or the cursor (1).
void start_pcl_raster(Plotter &p, double at);
// ESC*b#W: one row of the image at the cursor, which moves down a row.
void pcl_raster_row(Plotter &p, const std::string &bytes);
// ESC*b#Y: rows skipped, blank.
void skip_pcl_raster_rows(Plotter &p, double rows);
// Draws the rows gathered so far; with `end`, the image ends too (ESC*rB,
// ESC*rC, or anything else PCL does while an image is being sent).
void finish_pcl_raster(Plotter &p, bool end);

}  // namespace prep

#endif
