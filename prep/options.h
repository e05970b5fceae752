// What the preparation is asked for.
#ifndef HPGL_PREP_OPTIONS_H
#define HPGL_PREP_OPTIONS_H

#include <string>

#include "prep/interpret/text_mode.h"

namespace prep {

struct Options {
    int width = 800, height = 520;  // the window the output is fitted to, pixels
    double tolerance = 0.5;         // chord tolerance of curves, pixels of that window
    TextMode text = TextMode::Auto;
    int page = 1;             // the page to write, from 1
    std::string colors_path;  // if not empty: also write a colour file here
    // The plot's pens keep their numbers as module pens (1 to 8, the others
    // sharing), for a colour file given for the plot's own pens; else each
    // colour the plot draws in takes a module pen of its own.
    bool pens_by_number = false;
    std::string output_name = "the standard output";  // what messages call `out`
    // The output is a spool (a temporary copy the viewer reads): it stops
    // before it would leave its file system nearly full.
    bool spool = false;
};

}  // namespace prep

#endif
