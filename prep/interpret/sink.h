// The drawing calls the interpreter makes, in page plotter units: one set
// of calls that the extent pass and the writer both take.
#ifndef HPGL_PREP_INTERPRET_SINK_H
#define HPGL_PREP_INTERPRET_SINK_H

#include <string>
#include <variant>
#include <vector>

#include "prep/geometry/geometry.h"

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

// The box round the corners of a label line's cells (one for an empty
// line), page units.
inline Box label_box(const LabelLine &line)
{
    return cells_box(line.frame, line.text.empty() ? 1.0 : static_cast<double>(line.text.size()));
}

// How an area is filled, in page units.
struct FillStyle {
    enum class Kind {
        Solid,  // ink all over
        Hatch,  // parallel lines
        Shade,  // a share of the area inked, evenly
    };
    Kind kind = Kind::Solid;
    Vec along{1, 0};     // hatch: the lines' direction, unit length
    double spacing = 0;  // hatch: from one line to the next
    bool cross = false;  // hatch: the same lines again a quarter turn on
    double width = 0;    // hatch: each line's width
    double ink = 1;      // shade: the share inked, 0 to 1
    Vec anchor;          // hatch and shade lines pass through it
    // Hatch: the line type its lines are drawn in. A fixed type's pattern is
    // laid from the anchor along each line; an adaptive type fits whole
    // patterns into each stretch of a line inside the area, starting and
    // ending half way through the first dash; type 0 is a dot at each end of
    // a stretch.
    enum class Dash { Solid, Fixed, Adaptive, EndDots };
    Dash dash = Dash::Solid;
    std::vector<double> dashes;  // Fixed, Adaptive: lengths down and up in turn (0 down is a dot)
    bool operator==(const FillStyle &) const = default;
};

// An area to fill: closed paths (each last point joins its first) and the
// rule that says what lies inside them.
struct FillArea {
    std::vector<std::vector<Vec>> rings;
    bool nonzero = false;  // the non-zero winding rule, else even-odd
    FillStyle style;
    // Wide lines: rings that are convex and counter-clockwise, their union
    // (non-zero) solid, inked exactly on the pixels whose centres lie inside,
    // in strokes along the rows of pixels or along the columns.
    enum class Line { None, Rows, Columns };
    Line line = Line::None;
};

class Sink {
public:
    virtual ~Sink() = default;
    virtual void pen(int pen) = 0;         // a module pen, 0 to 8
    virtual void line_type(int type) = 0;  // -1, solid: dashes come as segments
    virtual void segment(Vec from, Vec to) = 0;
    virtual void label(const LabelLine &line) = 0;
    // Fills the area with the pen as its style says (solid, hatched or
    // shaded), in lines drawn solid whatever the line type.
    virtual void fill(const FillArea &area) = 0;
};

// The calls made to a sink, kept to be made again to another in the same
// order.
class SinkRecording : public Sink {
public:
    void pen(int pen) override { calls_.emplace_back(Pen{pen}); }
    void line_type(int type) override { calls_.emplace_back(LineType{type}); }
    void segment(Vec from, Vec to) override { calls_.emplace_back(Segment{from, to}); }
    void label(const LabelLine &line) override { calls_.emplace_back(line); }
    void fill(const FillArea &area) override { calls_.emplace_back(area); }

    void replay(Sink &to) const
    {
        for (const Call &c : calls_) {
            if (const Pen *p = std::get_if<Pen>(&c))
                to.pen(p->pen);
            else if (const LineType *t = std::get_if<LineType>(&c))
                to.line_type(t->type);
            else if (const Segment *s = std::get_if<Segment>(&c))
                to.segment(s->from, s->to);
            else if (const LabelLine *l = std::get_if<LabelLine>(&c))
                to.label(*l);
            else
                to.fill(std::get<FillArea>(c));
        }
    }

private:
    struct Pen {
        int pen;
    };
    struct LineType {
        int type;
    };
    struct Segment {
        Vec from, to;
    };
    using Call = std::variant<Pen, LineType, Segment, LabelLine, FillArea>;
    std::vector<Call> calls_;
};

}  // namespace prep

#endif
