// The PCL events run on the plotter: resets and page ejects, the switches
// into and out of HP-GL/2, and the PCL commands and text that set the page
// and move the cursor.
#include "pcl_page.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "commands.h"
#include "drawing.h"
#include "pcl_marks.h"
#include "pcl_text.h"
#include "tally.h"

namespace prep {

namespace {

constexpr double kPlotterUnitsPerInch = 1016;
constexpr double kDecipointsPerInch = 720;

// Paper sizes by their ESC&l#A number: width and length, inches.
struct Paper {
    int code;
    double width, length;
};
constexpr Paper kPapers[] = {
    {1, 7.25, 10.5},     // Executive
    {2, 8.5, 11},        // Letter
    {3, 8.5, 14},        // Legal
    {6, 11, 17},         // Ledger
    {25, 5.83, 8.27},    // A5
    {26, 8.27, 11.69},   // A4
    {27, 11.69, 16.54},  // A3
    {45, 7.17, 10.12},   // JIS B5
    {46, 10.12, 14.33},  // JIS B4
    {80, 3.875, 7.5},    // Monarch envelope
    {81, 4.125, 9.5},    // Commercial 10 envelope
    {90, 4.33, 8.66},    // DL envelope
    {91, 6.38, 9.02},    // C5 envelope
    {100, 6.93, 9.84},   // B5 envelope
};

const Paper *paper(int code)
{
    for (const Paper &p : kPapers)
        if (p.code == code)
            return &p;
    return nullptr;
}

bool landscape(const PclPage &page)
{
    return page.orientation == 1 || page.orientation == 3;
}

// The printer's default margins: the logical page leaves a quarter inch
// beside the paper's edges (a fifth in landscape), the text half an inch
// at the top and at the bottom, in whole lines of six to the inch.
Vec default_frame(const PclPage &page)
{
    const Paper &p = *paper(page.paper);
    const double across = landscape(page) ? p.length - 0.4 : p.width - 0.5;
    const double down = landscape(page) ? p.width : p.length;
    return {across, std::floor((down - 1) * 6 + 1e-9) / 6};
}

// The margins, the frame and the cursor as a new page size or orientation
// leaves them.
void default_layout(PclPage &page)
{
    page.top_margin = 0.5;
    page.left_margin = 0;
    page.anchor = {0, 0.5};
    page.frame_set = {0, 0};
    page.cursor = {0, page.top_margin + 0.75 * page.vmi};
}

// HP-GL/2 takes the picture frame: P1 and P2 at its corners, the soft-clip
// window the whole frame, the polygon buffer cleared, the pen at P1. With
// a plot size (ESC*c#K, #L), P1 and P2 are at the plot size's corners, and
// the page scales it into the picture frame: each side by its own size, or
// both by the one size given.
void take_frame(Plotter &p)
{
    const Vec f = pcl_frame(p.pcl);
    const Vec size = p.pcl.plot_size;
    Vec scale{1, 1};
    if (size.x > 0 || size.y > 0)
        scale = {size.x > 0 ? f.x / size.x : f.y / size.y, size.y > 0 ? f.y / size.y : f.x / size.x};
    p.frame = {f.x / scale.x * kPlotterUnitsPerInch, f.y / scale.y * kPlotterUnitsPerInch};
    p.page_scale = scale;
    set_rotation(p, p.rotation);
    default_p1_p2(p);
    update_user(p);
    p.window = {};
    clear_polygon(p);
    p.pos = p.p1;
    p.label.cr_point = p.pos;
}

void start_job(Plotter &p)
{
    if (p.pcl.in_job)
        return;
    p.pcl.in_job = true;
    take_frame(p);
}

// The cursor in current plotter units, and back.
Vec cursor_in_plotter(const Plotter &p)
{
    return p.page.inverse().apply(pcl_page_point(p, p.pcl.cursor));
}

Vec plotter_in_cursor(const Plotter &p, Vec plotter)
{
    const PclPage &g = p.pcl;
    const Vec page = to_page(p, plotter);
    const double height = pcl_frame(g).y * kPlotterUnitsPerInch;
    return {g.anchor.x + page.x / kPlotterUnitsPerInch, g.anchor.y + (height - page.y) / kPlotterUnitsPerInch};
}

void reset(Plotter &p, bool uel)
{
    new_page(p);
    p.pcl = PclPage{};
    p.pcl.in_job = !uel;
    p.frame = uel ? Plotter{}.frame
                  : Vec{pcl_frame(p.pcl).x * kPlotterUnitsPerInch, pcl_frame(p.pcl).y * kPlotterUnitsPerInch};
    p.page_scale = {1, 1};
    initialize(p, true);
}

// A page eject: the cursor to the first line of the next page.
void eject(Plotter &p)
{
    new_page(p);
    p.pcl.cursor.y = p.pcl.top_margin + 0.75 * p.pcl.vmi;
}

void enter(Plotter &p, double mode)
{
    if (mode >= 0)
        start_job(p);
    // Odd modes take the PCL cursor as the pen's place.
    if (mode > 0 && std::fmod(mode, 2) == 1) {
        const Vec at = cursor_in_plotter(p);
        if (finite(at)) {
            p.pos = at;
            p.label.cr_point = at;
        }
    }
}

void leave(Plotter &p, double mode)
{
    if (mode > 0 && std::fmod(mode, 2) == 1) {
        const Vec at = plotter_in_cursor(p, p.pos);
        if (finite(at))
            p.pcl.cursor = at;
    }
}

bool is(const Command &c, const char *name)
{
    return c.text == name;
}

void setting(Plotter &p, const Command &c)
{
    start_job(p);
    PclPage &g = p.pcl;
    const double v = param(c, 0);
    const bool relative = param(c, 1) != 0;
    if (!std::isfinite(v))
        return;
    auto along = [&](double &at, double inches, double origin) { at = relative ? at + inches : origin + inches; };
    if (is(c, "&lA") || is(c, "&lO") || is(c, "&lP")) {
        // A new page size, orientation or length: the page so far is printed,
        // and the frame and margins start again for the new page.
        const int n = static_cast<int>(v);
        if (is(c, "&lA") && !paper(n))
            return;
        if (is(c, "&lO") && (n < 0 || n > 3))
            return;
        new_page(p);
        if (is(c, "&lA"))
            g.paper = n;
        else if (is(c, "&lO"))
            g.orientation = n;
        default_layout(g);
        take_frame(p);
    } else if (is(c, "&lH")) {
        eject(p);
    } else if (is(c, "&lE")) {
        if (v >= 0)
            g.top_margin = v * g.vmi;
    } else if (is(c, "&lC")) {
        if (v >= 0)
            g.vmi = v / 48;
    } else if (is(c, "&lD")) {
        if (v > 0)
            g.vmi = 1 / v;
    } else if (is(c, "&uD")) {
        if (v > 0)
            g.units = v;
    } else if (is(c, "*pX")) {
        along(g.cursor.x, v / g.units, 0);
    } else if (is(c, "*pY")) {
        along(g.cursor.y, v / g.units, g.top_margin);
    } else if (is(c, "&aH")) {
        along(g.cursor.x, v / kDecipointsPerInch, 0);
    } else if (is(c, "&aV")) {
        along(g.cursor.y, v / kDecipointsPerInch, g.top_margin);
    } else if (is(c, "&aC")) {
        along(g.cursor.x, v * g.hmi, 0);
    } else if (is(c, "&aR")) {
        along(g.cursor.y, v * g.vmi, g.top_margin + 0.75 * g.vmi);
    } else if (is(c, "&aL")) {
        if (v >= 0)
            g.left_margin = v * g.hmi;
    } else if (is(c, "&kH")) {
        if (v >= 0)
            g.hmi = v / 120;
    } else if (is(c, "(sH")) {
        if (v > 0) {
            g.pitch = v;
            g.hmi = 1 / v;
        }
    } else if (is(c, "(sV")) {
        if (v > 0)
            g.points = v;
    } else if (is(c, "(sP")) {
        g.proportional = v == 1;
    } else if (is(c, "(sS")) {
        g.italic = v != 0;
    } else if (c.text.size() == 3 && c.text[0] == '(' && c.text[1] == ' ') {
        // A symbol set; ESC(#X selects a font by its ID and ESC(3@ the default.
        if (c.text[2] != 'X' && c.text[2] != '@' && v >= 0 && v < 2048)
            g.symbol_set = static_cast<int>(v) * 32 + (c.text[2] - '@');
    } else if (is(c, "&fS")) {
        constexpr std::size_t kPushes = 20;  // places the cursor stack holds
        if (v == 0 && g.pushed.size() < kPushes) {
            g.pushed.push_back(g.cursor);
        } else if (v == 1 && !g.pushed.empty()) {
            g.cursor = g.pushed.back();
            g.pushed.pop_back();
        }
    } else if (is(c, "*cA") || is(c, "*cB")) {
        (is(c, "*cA") ? g.rule.x : g.rule.y) = std::fmax(0.0, v) / g.units;
    } else if (is(c, "*cH") || is(c, "*cV")) {
        (is(c, "*cH") ? g.rule.x : g.rule.y) = std::fmax(0.0, v) / kDecipointsPerInch;
    } else if (is(c, "*cG")) {
        g.area_fill = static_cast<int>(v);
    } else if (is(c, "*cP")) {
        print_pcl_area(p, static_cast<int>(v));
    } else if (is(c, "*vT")) {
        if (v >= 0 && v <= 4) {
            g.pattern = static_cast<int>(v);
            g.pattern_fill = g.area_fill;
        }
    } else if (is(c, "*cK") || is(c, "*cL")) {
        (is(c, "*cK") ? g.plot_size.x : g.plot_size.y) = std::fmax(0.0, v);
        take_frame(p);
    } else if (is(c, "*tR")) {
        if (v > 0 && !g.raster.on)
            g.raster.resolution = v;
    } else if (is(c, "*rS")) {
        g.raster.width = std::fmax(0.0, v);
    } else if (is(c, "*bM")) {
        g.raster.compression = static_cast<int>(v);
    } else if (is(c, "*bY")) {
        skip_pcl_raster_rows(p, v);
    } else if (is(c, "*cX") || is(c, "*cY")) {
        (is(c, "*cX") ? g.frame_set.x : g.frame_set.y) = v > 0 ? v / kDecipointsPerInch : 0;
        take_frame(p);
    } else if (is(c, "*cT")) {
        if (v == 0)
            g.anchor = g.cursor;
    } else if (is(c, "*rA")) {
        start_pcl_raster(p, v);
    } else if (is(c, "*rB") || is(c, "*rC")) {
        finish_pcl_raster(p, true);
        if (is(c, "*rC"))
            g.raster.compression = 0;
    } else if (is(c, "*bV")) {
        // Planes of colour raster: not drawn, counted once an image.
        if (!g.raster.planes_counted && on_written_page(p))
            p.tally->drop("PCL colour raster images");
        g.raster.planes_counted = true;
    }
}

// Commands that go on with the raster image being sent; anything else PCL
// does ends it, its rows drawn first.
bool goes_on_with_raster(const Command &c)
{
    if (c.kind == Command::PclRasterRow)
        return true;
    return c.kind == Command::PclSetting &&
           (is(c, "*bM") || is(c, "*bY") || is(c, "*bV") || is(c, "*rS") || is(c, "*tR"));
}

// Commands after which text may go on in the run before them: text, moves
// of the cursor and changes of the font (the run ends where the text
// leaves its line or font, or moves more than a kern).
bool goes_on_with_text(const Command &c)
{
    if (c.kind == Command::PclText)
        return true;
    if (c.kind != Command::PclSetting)
        return false;
    const std::string_view family = std::string_view(c.text).substr(0, 2);
    return family == "*p" || family == "&a" || family == "&k" || family == "&f" || family == "(s" || family == "( ";
}

}  // namespace

Vec pcl_frame(const PclPage &page)
{
    const Vec d = default_frame(page);
    return {page.frame_set.x > 0 ? page.frame_set.x : d.x, page.frame_set.y > 0 ? page.frame_set.y : d.y};
}

void finish_pcl(Plotter &p)
{
    finish_pcl_raster(p, true);
    finish_pcl_text(p);
}

void run_pcl(Plotter &p, const Command &c)
{
    if (p.pcl.raster.on && !goes_on_with_raster(c))
        finish_pcl_raster(p, true);
    if (!goes_on_with_text(c))
        finish_pcl_text(p);
    switch (c.kind) {
    case Command::PclReset:
        reset(p, param(c, 0) == 1);
        return;
    case Command::PclPageEject:
        eject(p);
        return;
    case Command::EnterGl:
        enter(p, param(c, 0));
        return;
    case Command::LeaveGl:
        leave(p, param(c, 0));
        return;
    case Command::PclSetting:
        setting(p, c);
        return;
    case Command::PclText:
        start_job(p);
        print_pcl_text(p, c.text);
        return;
    case Command::PclRasterRow:
        start_job(p);
        pcl_raster_row(p, c.text);
        return;
    case Command::Instruction:
        return;
    }
}

}  // namespace prep
