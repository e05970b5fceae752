// The PCL page a plot inside a PCL job is drawn on: its size and
// orientation, the picture frame HP-GL/2 draws in, the margins, the line
// and character spacing, and the PCL cursor, which ESC%1B hands to the pen.
#ifndef HPGL_PREP_INTERPRET_PCL_PAGE_H
#define HPGL_PREP_INTERPRET_PCL_PAGE_H

#include "stroke_text.h"

namespace prep {

struct PclPage {
    bool in_job = false;  // since ESC E or ESC%#B (# from 0), until a UEL
    int paper = 2;        // ESC&l#A: 2 Letter, 26 A4, ...
    int orientation = 0;  // ESC&l#O: 0 portrait, 1 landscape, 2 and 3 the same reversed
    double units = 300;   // PCL units an inch (ESC&u#D)
    // Inches. x runs right from the logical page's left edge, y down from its top.
    double top_margin = 0.5;
    double left_margin = 0;
    double hmi = 0.1, vmi = 1.0 / 6;  // one column, one line
    bool proportional = false;        // the font's spacing (ESC(s#P)
    double points = 12;               // its height (ESC(s#V)
    double last_advance = 0.1;        // of the last character, for a backspace
    Vec cursor{0, 0.5 + 0.75 / 6};    // on the first line's baseline
    Vec anchor{0, 0.5};               // the picture frame's upper left
    Vec frame_set{0, 0};              // ESC*c#X / #Y, 0 for the default
    bool in_image = false;            // raster rows came since the last start or end of an image
};

// The picture frame's width and height, inches.
Vec pcl_frame(const PclPage &page);

}  // namespace prep

#endif
