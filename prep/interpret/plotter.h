// The state of the plotter the interpreter imitates: its frame and scaling,
// the pen, the label settings, the pens' colours and the polygon buffer,
// all in one record, with the transforms between user units, plotter units
// and the page.
#ifndef HPGL_PREP_INTERPRET_PLOTTER_H
#define HPGL_PREP_INTERPRET_PLOTTER_H

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pcl_page.h"
#include "prep/geometry/geometry.h"
#include "prep/module/colors.h"
#include "prep/module/screen_font.h"
#include "sink.h"
#include "text_mode.h"

namespace prep {

class Sink;
class Tally;

// Plotter units in a millimetre: one is 0.025 mm.
constexpr double kUnitsPerMm = 40;

struct Scaling {
    bool on = false;
    int type = 0;                   // 0 anisotropic, 1 isotropic, 2 point factors
    double p[4] = {0, 1, 0, 1};     // xmin, xmax (or x factor), ymin, ymax (or y factor)
    double left = 50, bottom = 50;  // isotropic placement, percent
};

struct LabelSettings {
    bool relative_size = false;
    double width = 0.187, height = 0.269;  // cm (SI) or percent of P2-P1 (SR)
    bool font_size = true;                 // neither SI nor SR: the size of the selected font
    // The standard font (SD) and the alternate (AD): height and pitch, 0 if
    // not given; kind 1, the symbol set, 277 is Roman-8, 0 if not given.
    // SA and SO in a label select the alternate, SS and SI the standard.
    struct Font {
        double points = 0, pitch = 0;
        int symbol_set = 0;
    };
    Font standard, alternate;
    bool alternate_selected = false;
    const Font &font() const { return alternate_selected ? alternate : standard; }
    bool relative_direction = false;
    double run = 1, rise = 0;                // DI, or percent of P2-P1 (DR)
    double slant = 0;                        // SL: tangent of the slant
    double extra_space = 0, extra_line = 0;  // ES
    int origin = 1;                          // LO
    int path = 0;                            // DV: 0 right, 1 down, 2 left, 3 up
    bool lines_reversed = false;             // DV's second number: line feeds go the other way
    Vec cr_point;                            // carriage-return point, plotter units
    int symbol = 0;                          // SM: the symbol byte, 0 for none
    std::string buffer;                      // BL: the buffered label
    int buffer_prints = 0;                   // times PB printed it
};

// The fill type and what goes with it (FT, AC, PT, RF).
struct FillSettings {
    int type = 1;  // 1, 2 solid; 3 hatch; 4 cross-hatch; 10 shading; 11 RF pattern; 21 PCL pattern
    // FT1 and FT2 (drawn as lines under a line type other than solid), FT3,
    // FT4: the spacing as given, 0 for 1 % of the P1-P2 diagonal, in user
    // units if the scaling was on (taken in the scaling in force when the
    // fill is drawn), else plotter units; the angle in degrees from the X
    // axis of user units.
    double spacing[3] = {0, 0, 0};
    bool spacing_user[3] = {false, false, false};
    double angle[3] = {0, 0, 0};
    double level = 100;            // FT10: percent inked
    int pattern = 1;               // FT11: the RF pattern, 1 to 8
    int pcl_pattern = 1;           // FT21: the PCL cross-hatch, 1 to 6
    Vec anchor;                    // AC: hatch lines pass through it, plotter units
    double thickness = 0.3;        // PT: the pen's width in fills, mm
    bool thickness_given = false;  // PT was given: an HP-GL/1 plot's width of fill lines, if it gives no PW
    std::array<double, 8> ink{1, 1, 1, 1, 1, 1, 1, 1};  // RF: each pattern's share of inked cells
};

// How the polygon buffer is drawn: everything that decides what EP or FP
// writes, besides the buffer itself.
struct BufferDrawing {
    bool fill = false;  // FP, else EP
    int pen = 0;        // the plot's pen
    Box clip;           // the window, page units
    // EP: the line type, its pattern in page units, and the pen's width,
    // ends and joins.
    bool solid = true;
    int type = 0;
    double pattern_length = 0;
    std::vector<double> dashes;
    double width = 0;
    int ends = 0, joins = 0;
    double miter_limit = 0;
    // FP: the rule and the fill.
    bool nonzero = false;
    FillStyle style;
    bool operator==(const BufferDrawing &) const = default;
};

// The last time the polygon buffer was drawn, so that drawing it again
// unchanged, the same way, with nothing drawn since, writes nothing more.
// Drawn again and again with nothing else drawn between, a buffer shows
// only its last drawings: they are held back, the last few kept, and handed
// to the sink when anything else is drawn (see hand_on_buffer_drawings).
struct PolygonDrawn {
    std::uint64_t buffer = 0;        // `polygon_changes` then
    std::size_t size = 0;            // the buffer's size then
    int handed = 0;                  // times this buffer's drawings went to the sink
    BufferDrawing how;               // how it was drawn last
    std::uint64_t after = 0;         // `drawings` just after
    std::deque<SinkRecording> held;  // its last drawings, not yet handed on
    Sink *sink = nullptr;            // while one is being recorded, the sink it goes to
};

struct PolygonVertex {
    Vec p;                // plotter units
    bool down = false;    // the edge that ends here is drawn
    bool starts = false;  // the first vertex of a subpolygon
};

// A line type: solid, or a pattern of dashes (LT).
struct LineType {
    bool solid = true;
    int n = 0;          // -8 to 8: negative adaptive, 0 a dot at each vertex only
    double length = 4;  // one pattern: percent of the P1-P2 diagonal, or mm
    bool mm = false;
};

// The line types and where the dashes stand.
struct LineTypes {
    LineType now;
    LineType saved;      // by LT; for LT99
    bool moved = false;  // the pen moved since LT; saved a type
    // UL: the pattern each type 1 to 8 is given, percent down and up in turn;
    // empty for the default.
    std::array<std::vector<double>, 9> user;
    // Where the last dashed segment ended, and how far into the pattern;
    // not going after a command that restarts the pattern.
    bool going = false;
    Vec end;
    double phase = 0;           // page units
    bool ended_on_dot = false;  // an adaptive segment put a dot on its end
};

// The most plot pens told apart, each with its own width and module pen:
// far more than any plot draws with, so that a plot of a million pens takes
// no more memory than one of a thousand. The pens beyond share.
constexpr std::size_t kPensToldApart = 1024;

// Pen widths (PW, WU) and line ends and joins (LA).
struct LineWidths {
    bool relative = false;      // WU1: percent of the P1-P2 diagonal, else mm
    double all = -1;            // PW without a pen; below 0 when not given
    std::map<int, double> pen;  // PW for one pen, at most kPensToldApart of them
    int ends = 1;               // 1 butt, 2 square, 3 triangular, 4 round
    int joins = 1;              // 1 mitered, 2 mitered or beveled, 3 triangular, 4 round, 5 beveled, 6 none
    double miter_limit = 5;
};

// A wide segment held back until the next one shows whether it goes on
// from it (a join) or not (an end).
struct HeldSegment {
    bool held = false;
    Vec a, b;             // page units
    double width = 0;     // page units
    int pen = 0;          // the module pen
    bool joined = false;  // its start joins the segment before
};

// The start of the wide line being drawn, whose end is drawn only once the
// line ends: as an end, or as a join where a closed outline comes back to
// its first corner.
struct WideStart {
    bool open = false;
    Vec at, along;     // page units; the first segment's direction, unit length
    double width = 0;  // page units
    int pen = 0;
};

// The outlines of the pieces of the wide lines drawn so far in the pen
// (bodies, ends and joins: convex, counter-clockwise, page units), kept to
// be filled together, so that where they overlap is written once: those
// nearer the rows of pixels than the columns, to be filled along the rows,
// and the others, along the columns.
struct WideCover {
    std::vector<std::vector<Vec>> pieces[2];  // [1] along the rows
    std::size_t points[2] = {0, 0};
    double lines[2] = {0, 0};  // rows or columns of pixels the pieces cross, summed
};

// The soft-clip window IW sets, in plotter units.
struct ClipWindow {
    bool on = false;
    Vec lo, hi;                 // plotter units, lo below and left of hi
    bool follows_user = false;  // given in user units: IP and IR move it, SC fixes it
    Vec user_lo, user_hi;       // the corners as given, when it follows them
};

// The plotter's coordinate range, plotter units: a pen moved beyond it is lost.
constexpr double kCoordinateRange = 1073741823;  // 2^30 - 1

struct Plotter {
    // What the plotter is set to for this pass.
    TextMode text_mode = TextMode::Labels;
    double tolerance = 0;  // chord tolerance in page units; 0: relative to each curve
    // TextMode::Auto: the window's pixels a page unit, the screen font and
    // its cap height in pixels; 0 while the fit is not yet known (every
    // label is then taken as text).
    double text_scale = 0, screen_cap = 0;
    ScreenFont screen;
    int wanted_page = 1;

    // Frame: the unrotated hard-clip size, and P1, P2 in current plotter units.
    Vec frame{10000, 7200};
    Vec p1, p2{10000, 7200};
    int rotation = 0;  // 0, 90, 180, 270
    Scaling scaling;
    Affine user;           // user units -> plotter units
    Affine page;           // plotter units -> page units (the rotation, then page_scale)
    Vec page_scale{1, 1};  // page units a plotter unit along the page's axes (a PCL plot size)
    double pixel = 0;      // page units a pixel of the window fitted to; 0 before the fit is known

    // The pen.
    Vec pos;  // plotter units
    bool down = false;
    bool absolute = true;
    int pen = 1;  // the plot's own pen number
    LineTypes lines;
    LineWidths widths;
    HeldSegment held;
    WideStart wide_start;
    WideCover cover;
    bool lost = false;  // moved beyond the coordinate range: nothing drawn until an absolute move

    ClipWindow window;

    LabelSettings label;
    double tick_plus = 0.5, tick_minus = 0.5;  // TL, percent of P2-P1
    bool chord_deviation = false;              // CT1: arcs' chord parameter is a distance, not an angle

    // Palette: the colour of each palette entry the plot sets (PC), the rest
    // follow the defaults; NP's size, a pen beyond it taken modulo; and CR's
    // range of PC's values, black and white reference of red, green, blue.
    std::map<int, Rgb> palette;
    int palette_size = 8;
    std::array<double, 6> color_range{0, 255, 0, 255, 0, 255};

    bool polygon_mode = false;
    std::vector<PolygonVertex> polygon;
    bool polygon_next_starts = false;   // after PM1: the next point begins a subpolygon
    std::uint64_t polygon_changes = 0;  // counts clearings and reloadings of the buffer
    PolygonDrawn polygon_drawn;

    FillSettings fill;
    std::uint64_t drawings = 0;  // calls made to the sink that draw

    // The PCL page around HP-GL/2 in a PCL job.
    PclPage pcl;

    // Pages.
    int page_number = 1;      // the page being read, from 1
    bool page_drawn = false;  // something was drawn on it
    int pages_drawn = 0;      // earlier pages that had a drawing

    // The plot's own pens drawn with on the written page (the first
    // kPensToldApart).
    std::set<int> plot_pens_used;
    int pen_noted = 0;  // the pen last put in plot_pens_used

    // How the plot's pens become the module's (see module_pens.h). By their
    // colours: the module pen chosen for each colour name, -1 where none is
    // chosen (the first pass: the pen that has the name by default); or,
    // for a colour file given for the plot's pens, by their numbers, as
    // `pen_map` gives them.
    bool pens_by_number = false;
    std::map<int, int> pen_map;
    std::array<int, kColorNames> color_pens = [] {
        std::array<int, kColorNames> none;
        none.fill(-1);
        return none;
    }();
    // The colour names drawn in on the written page, in the order first
    // drawn in, and the plot's white or nearly white colours among them
    // (the first kPensToldApart, as 0xRRGGBB), drawn in a darker name.
    std::vector<int> colors_drawn;
    std::set<int> colors_lightened;
    // The last colour a pen drew in, and the name it is shown in.
    struct {
        bool known = false, noted = false;
        Rgb rgb;
        Ink ink;
    } last_color;
    int sink_pen = -1;  // the module pen the sink was last given

    // What was read: the HP-GL instructions the plotter knows, the PCL
    // commands, and whether the first command read began a PCL job (a
    // printer reset, a UEL or HP-GL/2's start).
    long hpgl_commands = 0, pcl_commands = 0;
    bool read_any = false, starts_pcl_job = false;

    std::uint64_t offset = 0;  // of the command being run
    Sink *sink = nullptr;
    Tally *tally = nullptr;
};

// The frame and P1, P2 as IN sets them, the scaling off, no rotation.
void reset_frame(Plotter &p);
// The P1, P2 the plotter takes by default for the current rotation.
void default_p1_p2(Plotter &p);
// Recomputes `user` after P1, P2 or the scaling changed; false if the
// scaling can't be used (a zero range or factor).
bool update_user(Plotter &p);
// Sets the rotation; the pen keeps its place on the page.
void set_rotation(Plotter &p, int degrees);

// The pen position and the places around it in user units.
Vec user_pos(const Plotter &p);
Vec to_plotter(const Plotter &p, Vec user);
Vec to_page(const Plotter &p, Vec plotter);

// Places the window given in user units (or plotter units with the scaling
// off) from `lo` to `hi`, any two opposite corners.
void set_window(Plotter &p, Vec lo, Vec hi);
// Whether the window is the plot's page: on P1 and P2, and holding the
// whole frame the preparer takes for the plotter's (fig2dev puts P1, P2
// and the window on the corners of its paper). It limits nothing but the
// paper's edges, which the preparer, drawing on no paper, does not cut
// at: a drawing larger than its page, or a label in the stroke font
// wider than the producer's own, is kept whole.
bool window_is_the_page(const Plotter &p);
// Where the window lies in page units now, within the coordinate range
// (kCoordinateRange either way); no limit when it is the page.
Box clip_box(const Plotter &p);

// The colour the plot gives a pen now.
Rgb pen_rgb(const Plotter &p, int pen);

}  // namespace prep

#endif
