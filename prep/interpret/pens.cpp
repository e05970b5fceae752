// Pens, palettes, line types and widths: SP PC NP CR PW WU LA LT UL.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "commands.h"
#include "drawing.h"
#include "tally.h"
#include "wide_lines.h"

namespace prep {

namespace {

// A power of two, so the doubling in run_np that starts at 2 lands on it exactly and cannot pass
// it.
constexpr int kMaxPalette = 1024;

// Stores the number as sent, with a negative one taken as 0. It is not wrapped to the palette
// here: pen_rgb does that at lookup, so a later NP can change the colour the same pen gets.
void run_sp(Plotter &p, const Command &c)
{
    int pen = whole(param(c, 0), 0);
    if (pen < 0)
        pen = 0;
    p.pen = pen;
}

// Rounds the size up to a power of two from 2 to 1024: 5 gives 8, 0 gives 2, 3000 gives 1024.
// Colours set by PC are dropped, so pens fall back to the defaults.
void run_np(Plotter &p, const Command &c)
{
    int n = whole(param(c, 0, 8), 8);
    int size = 2;
    while (size < n && size < kMaxPalette)
        size *= 2;
    p.palette_size = size;
    p.palette.clear();
}

// A PC value of channel 0 (red), 1 (green) or 2 (blue) in CR's range, as 0 to 255.
int component(const Plotter &p, int channel, double v)
{
    // The division below relies on run_cr refusing equal ends. Ends may be reversed: with black
    // 255 and white 0, a value of 0 gives a share of 1 and so 255.
    const double black = p.color_range[2 * channel], white = p.color_range[2 * channel + 1];
    if (!std::isfinite(v))
        return 0;
    const double share = (v - black) / (white - black);
    return static_cast<int>(std::lround(std::fmax(0.0, std::fmin(1.0, share)) * 255));
}

void run_pc(Plotter &p, const Command &c)
{
    if (c.params.empty()) {
        p.palette.clear();
        return;
    }
    int pen = whole(c.params[0], 0);
    if (pen < 0)
        return;
    // Wrapped as in palette_entry, so that the colour is stored where pen_rgb looks for it: with 8
    // pens, pen 9 sets entry 1.
    pen %= p.palette_size;
    // With fewer than three colour values the entry is erased, which puts that one pen back to its
    // default colour.
    if (c.params.size() >= 4)
        p.palette[pen] = {component(p, 0, c.params[1]), component(p, 1, c.params[2]), component(p, 2, c.params[3])};
    else
        p.palette.erase(pen);
}

// CR: the values PC gives for black and for full intensity of each channel;
// CR; restores 0 to 255.
void run_cr(Plotter &p, const Command &c)
{
    // Filled in a local copy, so a malformed CR leaves the range in force untouched.
    std::array<double, 6> range{0, 255, 0, 255, 0, 255};
    if (!c.params.empty()) {
        bool usable = c.params.size() == 6;
        for (std::size_t i = 0; usable && i < 3; ++i)
            usable = std::isfinite(c.params[2 * i]) && std::isfinite(c.params[2 * i + 1]) &&
                     c.params[2 * i] != c.params[2 * i + 1];
        if (!usable) {
            malformed(p, c, "CR takes 6 numbers, a channel's two different");
            return;
        }
        for (std::size_t i = 0; i < 6; ++i)
            range[i] = c.params[i];
    }
    p.color_range = range;
}

void run_pw(Plotter &p, const Command &c)
{
    LineWidths &w = p.widths;
    if (c.params.empty()) {
        // A negative width stands for none set, since PW itself accepts only 0 and up.
        w.all = -1;
        w.pen.clear();
        return;
    }
    const double width = c.params[0];
    if (!(width >= 0) || !std::isfinite(width)) {
        malformed(p, c, "PW takes a width of 0 or more");
        return;
    }
    if (c.params.size() == 1) {
        // A width without a pen applies to every pen, so the widths of single pens must go or they
        // would still override it.
        w.all = width;
        w.pen.clear();
        return;
    }
    const int pen = whole(c.params[1], -1);
    if (pen < 0) {
        malformed(p, c, "PW takes a pen of 0 or more");
        return;
    }
    // Bounds the map however many pens a plot names. A pen already in it can still be given a new
    // width.
    if (w.pen.size() >= kPensToldApart && !w.pen.count(pen)) {
        if (on_written_page(p))
            p.tally->drop("pen widths beyond the first " + std::to_string(kPensToldApart) + " pens");
        return;
    }
    w.pen[pen] = width;
}

void run_wu(Plotter &p, const Command &c)
{
    LineWidths &w = p.widths;
    w.relative = whole(param(c, 0), 0) == 1;
    // Widths are kept as the bare numbers PW gave, so those set under the other unit are forgotten
    // rather than read in the new one.
    w.all = -1;
    w.pen.clear();
}

void run_la(Plotter &p, const Command &c)
{
    finish_wide_line(p);  // with the ends it was drawn with
    LineWidths &w = p.widths;
    if (c.params.empty()) {
        w.ends = w.joins = 1;
        w.miter_limit = 5;
        return;
    }
    // An odd last number is reported, but the complete pairs before it still take effect; likewise
    // a bad pair does not stop those after it.
    if (c.params.size() % 2)
        malformed(p, c, "LA takes pairs of numbers");
    for (std::size_t i = 0; i + 1 < c.params.size(); i += 2) {
        const int kind = whole(c.params[i], 0);
        const double v = c.params[i + 1];
        const int n = whole(v, 0);
        if (kind == 1 && n >= 1 && n <= 4)
            w.ends = n;
        else if (kind == 2 && n >= 1 && n <= 6)
            w.joins = n;
        else if (kind == 3 && v >= 1 && std::isfinite(v))
            w.miter_limit = v;
        else
            malformed(p, c, "LA: an unknown kind or value");
    }
}

void run_lt(Plotter &p, const Command &c)
{
    LineTypes &l = p.lines;
    l.going = false;
    if (c.params.empty()) {
        // Saved for LT99 only when a pattern is in force, so a second LT; does not overwrite the
        // saved pattern with a solid line.
        if (!l.now.solid)
            l.saved = l.now;
        l.now.solid = true;
        l.moved = false;
        return;
    }
    const int n = whole(c.params[0], 1000);
    if (n == 99) {
        // The saved pattern comes back only from a solid line and while moved is still false;
        // otherwise LT99 changes nothing.
        if (l.now.solid && !l.moved)
            l.now = l.saved;
        return;
    }
    if (n < -8 || n > 8) {
        malformed(p, c, "LT takes a type from -8 to 8, or 99");
        return;
    }
    // Edited as a copy and stored at the end, so a bad length or mode leaves the current type
    // whole. Parameters left out keep their values: LT2,5 followed by LT4 keeps the length 5.
    LineType t = l.now;
    t.solid = false;
    t.n = n;
    if (c.params.size() >= 2) {
        if (!(c.params[1] > 0) || !std::isfinite(c.params[1]))
            return;
        t.length = c.params[1];
        if (c.params.size() >= 3) {
            const int mode = whole(c.params[2], -1);
            if (mode != 0 && mode != 1) {
                malformed(p, c, "LT takes a length mode of 0 or 1");
                return;
            }
            t.mm = mode == 1;
        }
    }
    l.now = t;
}

void run_ul(Plotter &p, const Command &c)
{
    LineTypes &l = p.lines;
    l.going = false;
    if (c.params.empty()) {
        // Without parameters every user-defined type is emptied.
        for (auto &u : l.user)
            u.clear();
        return;
    }
    const int n = std::abs(whole(c.params[0], 0));
    // 21 parameters are the type and its 20 gaps. The type's sign has been dropped, so -3 defines
    // type 3.
    if (n < 1 || n > 8 || c.params.size() > 21) {
        malformed(p, c, "UL takes a type from 1 to 8 and at most 20 gaps");
        return;
    }
    std::vector<double> gaps(c.params.begin() + 1, c.params.end());
    double sum = 0;
    // Written as a negated test so that NaN fails it too.
    for (const double g : gaps) {
        if (!(g >= 0) || !std::isfinite(g)) {
            malformed(p, c, "UL gaps are not negative");
            return;
        }
        sum += g;
    }
    // Single gaps may be 0, but a pattern of total length 0 could not be scaled to a length. An
    // empty list passes and clears just this type.
    if (!gaps.empty() && !(sum > 0)) {
        malformed(p, c, "UL gaps that add up to nothing");
        return;
    }
    l.user[n] = std::move(gaps);
}

constexpr CommandEntry kTable[] = {
    {"SP", run_sp}, {"NP", run_np}, {"PC", run_pc}, {"CR", run_cr}, {"PW", run_pw},
    {"WU", run_wu}, {"LA", run_la}, {"LT", run_lt}, {"UL", run_ul},
};

}  // namespace

std::span<const CommandEntry> pen_commands()
{
    return kTable;
}

}  // namespace prep
