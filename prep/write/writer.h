// The second pass's sink: writes the plot in the dialect the module reads.
//
//   IN;                        reset
//   SC-8,12792,-8,8312;        the window, 16 units a pixel (here 800x520),
//                              shifted half a pixel so the module's
//                              truncation rounds to the nearest pixel
//   SP1;  LT;                  pen 1 to 6, and solid lines once (dashes
//                              are written as the segments they are)
//   PU120,340;                 every move absolute
//   PD200,340,200,400;         at most 16 pairs a command
//   PU96,80;                   a label: its own position, then LB, the text
//   LBtext                     and a newline
//
// Every command ends in ';', the same drawing always gives the same bytes.
#ifndef HPGL_PREP_WRITE_WRITER_H
#define HPGL_PREP_WRITE_WRITER_H

#include <cstdio>
#include <string>
#include <vector>

#include "extent.h"
#include "prep/geometry/convex_union.h"
#include "prep/geometry/line_families.h"
#include "prep/interpret/sink.h"
#include "prep/module/screen_font.h"

namespace prep {

class Tally;

// Output units a pixel.
constexpr int kUnitsPerPixel = 16;

// How page units map to the window's pixels (y up from the bottom edge).
struct Fit {
    int width = 800, height = 520;
    double scale = 1;  // pixels per page unit
    Vec centre;        // page units at the window's centre

    Vec pixel(Vec page) const
    {
        return {(page.x - centre.x) * scale + width / 2.0, (page.y - centre.y) * scale + height / 2.0};
    }
};

// The fit that centres the box in the window and fills it, inside a margin.
Fit fit_box(const Box &box, int width, int height);

class Writer : public Sink {
public:
    // With `spool`, the output stops before it would leave its file system
    // nearly full, as every spool does.
    Writer(std::FILE *out, const Fit &fit, Tally &tally, bool spool = false);

    void begin();
    void finish();
    bool failed() const { return failed_; }
    // Why it failed, when the reason is its own (the spool's limit).
    const std::string &why() const { return why_; }

    void pen(int pen) override { want_pen_ = pen; }
    void line_type(int) override {}
    void segment(Vec from, Vec to) override;
    void label(const LabelLine &line) override;
    void fill(const FillArea &area) override;

private:
    struct Point {
        int x = 0, y = 0;
        bool operator==(const Point &) const = default;
    };

    Point units(Vec pixel) const;
    void put(const char *s);
    void put(const std::string &s) { out_ += s; }
    void put_point(Point p);
    void end_list();
    void settle_pen();
    // A line between two places in output units.
    void stroke(Point a, Point b);
    // The family's lines inside the area, rings in pixels.
    void fill_family(const FillArea &area, const LineFamily &lines);
    // The area inked all over.
    void fill_solid(const FillArea &area);
    // The stretch from `a` to `b` of a fill line along the unit vector `u`,
    // in pixels, in the dashes of the fill's line type (see FillStyle), a
    // fixed pattern laid from `origin`.
    void dashed(Vec a, Vec b, Vec u, Vec origin, const FillStyle &style);
    // The wide line whose outline is in rings_, along the rows of pixels or
    // the columns.
    void fill_line(bool rows);
    // Labels, laid out in writer_labels.cpp.
    void write_label(Vec baseline_left, const std::string &text);
    // Each character of the text on its own, upright, centred in its cell.
    void write_along(const CharFrame &frame, const std::string &text);
    void write_columns(Vec left, Vec cell, const std::string &text);
    // How far write_columns reaches to the right of `left`, pixels.
    double columns_width(Vec cell, const std::string &text) const;
    Vec inside(Vec left, double width) const;
    void flush();
    void flush_if_full();

    std::FILE *file_;
    Fit fit_;
    Tally &tally_;
    ScreenFont font_;
    std::string out_;
    bool failed_ = false;
    bool spool_ = false;
    std::string why_;

    int want_pen_ = 1, pen_ = -1;
    bool solid_ = false;  // LT; written
    bool known_ = false;  // the module's pen is at `at_`
    Point at_;
    bool in_list_ = false;  // a PD list is open
    int pairs_ = 0;
    std::vector<Ring> rings_;  // the area being filled, in pixels
    UnionScratch union_scratch_;
    std::vector<Span> spans_, halves_;

    // The rows of the solid fills drawn in the pen since it was taken up,
    // output units: written merged, once, when the pen changes or the plot
    // ends, so that fills that cover one another write no more than the
    // area they cover.
    struct RowSpan {
        int row = 0, from = 0, to = 0;
    };
    std::vector<RowSpan> solid_rows_;
    std::size_t solid_rows_merged_ = 0;  // their number when last merged
    // Adds a row of a solid fill, pixels.
    void solid_row(Vec a, Vec b);
    // Merges the rows kept that overlap or touch, in order of row and place.
    void merge_solid_rows();
    void write_solid_rows();
};

// The spans of pixel centres (lines in increasing order, each line's from
// its low end) with those half a pixel between two lines added: where both
// lines are inside, a span on the line between (`line` counts half pixels
// in `out`), so that the lines still meet shown at up to twice the size;
// the pixels shown at the size written are the same, whichever of the two
// lines a half line falls on.
void with_half_lines(const std::vector<Span> &spans, std::vector<Span> &out);

}  // namespace prep

#endif
