// The PCL page a plot inside a PCL job is drawn on: its size and
// orientation, the picture frame HP-GL/2 draws in, the margins, the line
// and character spacing, and the PCL cursor, which ESC%1B hands to the pen.
#ifndef HPGL_PREP_INTERPRET_PCL_PAGE_H
#define HPGL_PREP_INTERPRET_PCL_PAGE_H

#include <cstdint>
#include <string>
#include <vector>

#include "prep/read/raster_rows.h"
#include "stroke_text.h"

namespace prep {

// Raster graphics (ESC*t#R, ESC*r#A ... ESC*rB): rows of dots, each one
// raster row below the last, gathered into bands of rows and columns no
// finer than a pixel of the window before they are drawn.
struct PclRaster {
    double resolution = 75;       // dots an inch
    int compression = 0;          // ESC*b#M
    double width = 0;             // ESC*r#S: dots a row, 0 for as sent
    bool on = false;              // an image is being sent
    bool planes_counted = false;  // colour planes (ESC*b#V) came in it, and the report counts them
    double left = 0;              // its left edge, inches
    RasterRows rows;
    // The band being gathered: its top (inches), the rows in it, and for each
    // cell of `cell` dots square whether a dot of it is inked.
    double band_top = 0;
    int band_rows = 0, cell = 1;
    std::vector<std::uint8_t> band;
};

// The font PCL text is set in: its spacing, cap height (inches) and slant,
// and a fixed font's advance (inches).
struct PclFont {
    bool proportional = false;
    double cap = 0, slant = 0, pitch = 0;
    bool operator==(const PclFont &) const = default;
};

// PCL text not yet drawn: the characters set on one line in one font since
// the last control byte or move beyond a kern, where each starts and where
// the last ends (inches).
struct PclTextRun {
    std::string text;
    std::vector<double> at;
    double end = 0, y = 0;
    PclFont font;
};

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
    double points = 12;               // its height (ESC(s#V), when proportional
    double pitch = 10;                // characters an inch (ESC(s#H), when fixed: its height 120/pitch points
    bool italic = false;              // ESC(s#S, an upright style or not
    int symbol_set = 277;             // ESC(#X: value times 32 plus the letter's place (8U Roman-8: 277)
    double last_advance = 0.1;        // of the last character, for a backspace
    Vec cursor{0, 0.5 + 0.75 / 6};    // on the first line's baseline
    Vec anchor{0, 0.5};               // the picture frame's upper left
    Vec frame_set{0, 0};              // ESC*c#X / #Y, 0 for the default
    std::vector<Vec> pushed;          // cursor places pushed (ESC&f0S), the last on top
    Vec plot_size{0, 0};              // ESC*c#K / #L: HP-GL/2 plot size, inches, 0 for the frame's
    // Rules and area fills (ESC*c#A/#B/#H/#V, #G, #P): the size, inches, and
    // the area fill ID; and the pattern ESC*v#T makes current.
    Vec rule{0, 0};
    int area_fill = 0;
    int pattern = 0;       // 0 black, 1 white, 2 shading, 3 cross-hatch, 4 user defined
    int pattern_fill = 0;  // the area fill ID when it was made current
    PclRaster raster;
    PclTextRun text;
};

// The picture frame's width and height, inches.
Vec pcl_frame(const PclPage &page);

}  // namespace prep

#endif
