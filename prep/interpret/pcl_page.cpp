// The PCL events run on the plotter: resets and page ejects, the switches
// into and out of HP-GL/2, and the PCL commands and text that set the page
// and move the cursor.
#include "pcl_page.h"

#include <cmath>
#include <cstring>

#include "commands.h"
#include "drawing.h"
#include "prep/module/screen_font.h"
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
// window the whole frame, the polygon buffer cleared, the pen at P1.
void take_frame(Plotter &p)
{
    const Vec f = pcl_frame(p.pcl);
    p.frame = {f.x * kPlotterUnitsPerInch, f.y * kPlotterUnitsPerInch};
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
    const PclPage &g = p.pcl;
    const Vec page{(g.cursor.x - g.anchor.x) * kPlotterUnitsPerInch,
                   p.frame.y - (g.cursor.y - g.anchor.y) * kPlotterUnitsPerInch};
    return p.page.inverse().apply(page);
}

Vec plotter_in_cursor(const Plotter &p, Vec plotter)
{
    const PclPage &g = p.pcl;
    const Vec page = to_page(p, plotter);
    return {g.anchor.x + page.x / kPlotterUnitsPerInch, g.anchor.y + (p.frame.y - page.y) / kPlotterUnitsPerInch};
}

void reset(Plotter &p, bool uel)
{
    new_page(p);
    p.pcl = PclPage{};
    p.pcl.in_job = !uel;
    p.frame = uel ? Plotter{}.frame
                  : Vec{pcl_frame(p.pcl).x * kPlotterUnitsPerInch, pcl_frame(p.pcl).y * kPlotterUnitsPerInch};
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

// The width of one character of PCL text, inches.
double advance(const PclPage &g, unsigned char b)
{
    if (!g.proportional)
        return g.hmi;
    return outline_width(b) / 1000.0 * g.points / 72;
}

// PCL text moves the cursor; its characters are not drawn, and the report
// counts them.
void text(Plotter &p, const std::string &bytes)
{
    start_job(p);
    PclPage &g = p.pcl;
    long printed = 0;
    for (const char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        printed += b > ' ' && b != 0x7f;
        if (b == '\r') {
            g.cursor.x = g.left_margin;
        } else if (b == '\n') {
            g.cursor.y += g.vmi;
        } else if (b == '\b') {
            g.cursor.x = std::fmax(g.left_margin, g.cursor.x - g.last_advance);
        } else if (b == '\t') {
            const double tab = 8 * g.hmi;
            if (tab > 0)
                g.cursor.x = g.left_margin + (std::floor((g.cursor.x - g.left_margin) / tab + 1e-9) + 1) * tab;
        } else {
            g.last_advance = advance(g, b);
            g.cursor.x += g.last_advance;
        }
    }
    if (printed && on_written_page(p))
        p.tally->drop("characters of PCL text", printed);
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
        if (v > 0)
            g.hmi = 1 / v;
    } else if (is(c, "(sV")) {
        if (v > 0)
            g.points = v;
    } else if (is(c, "(sP")) {
        g.proportional = v == 1;
    } else if (is(c, "*cX") || is(c, "*cY")) {
        (is(c, "*cX") ? g.frame_set.x : g.frame_set.y) = v > 0 ? v / kDecipointsPerInch : 0;
        take_frame(p);
    } else if (is(c, "*cT")) {
        if (v == 0)
            g.anchor = g.cursor;
    } else if (is(c, "*rA") || is(c, "*rB") || is(c, "*rC")) {
        g.in_image = false;
    } else if (is(c, "*bW") || is(c, "*bV")) {
        // A raster image is not drawn; the report counts it, once for its rows.
        if (!g.in_image && on_written_page(p))
            p.tally->drop("PCL raster images");
        g.in_image = true;
    }
}

}  // namespace

Vec pcl_frame(const PclPage &page)
{
    const Vec d = default_frame(page);
    return {page.frame_set.x > 0 ? page.frame_set.x : d.x, page.frame_set.y > 0 ? page.frame_set.y : d.y};
}

void run_pcl(Plotter &p, const Command &c)
{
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
        text(p, c.text);
        return;
    case Command::Instruction:
        return;
    }
}

}  // namespace prep
