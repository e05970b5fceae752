// Frame, scaling and pen motion: IN DF IP IR IW SC RO PS PA PR PU PD PE.
#include <cmath>

#include "commands.h"
#include "drawing.h"
#include "tally.h"
#include "wide_lines.h"

namespace prep {

namespace {

// Handlers that change where the plotter's coordinates lie or move its pen, reached by mnemonic
// through the table at the end. Each gets the plotter's state and one parsed command. Those that
// move P1 and P2 or change the scaling recompute `user`, from which later coordinates are
// converted. The plain moves set one flag of the pen's state and share a single loop over
// coordinate pairs.
void run_in(Plotter &p, const Command &)
{
    initialize(p, true);
}
void run_df(Plotter &p, const Command &)
{
    initialize(p, false);
}

// A window given in user units moves with them when P1 and P2 move.
void follow_p1_p2(Plotter &p)
{
    if (p.window.on && p.window.follows_user)
        set_window(p, p.window.user_lo, p.window.user_hi);
}

// P1 and P2 may not share an x or a y.
void separate_p1_p2(Plotter &p)
{
    // P2 gives way, by one plotter unit: IP5,5,5,9 ends with P2 at (6, 9).
    if (p.p2.x == p.p1.x)
        p.p2.x += 1;
    if (p.p2.y == p.p1.y)
        p.p2.y += 1;
    update_user(p);
}

void run_ip(Plotter &p, const Command &c)
{
    const std::size_t n = c.params.size();
    if (n == 0) {
        default_p1_p2(p);
    } else if (n == 2 || n == 4) {
        const Vec p1{c.params[0], c.params[1]};
        // Two numbers move P2 along with P1, so this must run while `p.p1` still holds the old
        // point: from P1 (0, 0) and P2 (10000, 7200), IP100,200 puts P2 at (10100, 7400).
        p.p2 = n == 4 ? Vec{c.params[2], c.params[3]} : p.p2 + (p1 - p.p1);
        p.p1 = p1;
    } else {
        malformed(p, c, "IP takes 0, 2 or 4 numbers");
        return;
    }
    // Recomputes `user` first, since a window that follows it is then placed again from its
    // user-unit corners.
    separate_p1_p2(p);
    follow_p1_p2(p);
}

void run_ir(Plotter &p, const Command &c)
{
    const std::size_t n = c.params.size();
    const bool turned = p.rotation == 90 || p.rotation == 270;
    // `p.frame` is kept unrotated, so a quarter turn swaps its sides: at 90 degrees a 10000 by
    // 7200 frame takes IR0,0,50,100 to P2 (3600, 10000).
    const Vec frame = turned ? Vec{p.frame.y, p.frame.x} : p.frame;
    auto at = [&](std::size_t i) { return Vec{frame.x * c.params[i] / 100, frame.y * c.params[i + 1] / 100}; };
    if (n == 0) {
        default_p1_p2(p);
    } else if (n == 2 || n == 4) {
        const Vec p1 = at(0);
        p.p2 = n == 4 ? at(2) : p.p2 + (p1 - p.p1);
        p.p1 = p1;
    } else {
        malformed(p, c, "IR takes 0, 2 or 4 numbers");
        return;
    }
    separate_p1_p2(p);
    follow_p1_p2(p);
}

void run_iw(Plotter &p, const Command &c)
{
    finish_wide_line(p);  // in the window it was drawn in
    if (c.params.empty()) {
        p.window = {};
        return;
    }
    if (c.params.size() != 4) {
        malformed(p, c, "IW takes 0 or 4 numbers");
        return;
    }
    set_window(p, {c.params[0], c.params[1]}, {c.params[2], c.params[3]});
}

void run_sc(Plotter &p, const Command &c)
{
    const std::size_t n = c.params.size();
    const Scaling before = p.scaling;
    // The window stays where it is on the plotter, whatever the new scaling.
    p.window.follows_user = false;
    if (n == 0) {
        p.scaling.on = false;
        update_user(p);
        return;
    }
    const int type = n >= 5 ? static_cast<int>(std::lround(c.params[4])) : 0;
    // Four numbers mean type 0; the two placement percentages are taken with type 1 only.
    if (!(n == 4 || n == 5 || (n == 7 && type == 1)) || type < 0 || type > 2) {
        malformed(p, c, "SC takes 4, 5 or 7 numbers");
        return;
    }
    Scaling s;
    s.on = true;
    s.type = type;
    for (int i = 0; i < 4; ++i)
        s.p[i] = c.params[i];
    if (n == 7) {
        s.left = c.params[5];
        s.bottom = c.params[6];
    }
    p.scaling = s;
    // `update_user` reads `p.scaling`, so the new scaling is put in before it can be tested; on
    // failure the old one returns and `user` is computed again from it.
    if (!update_user(p)) {
        p.scaling = before;
        update_user(p);
        malformed(p, c, "SC with a zero range or factor");
    }
}

void run_ro(Plotter &p, const Command &c)
{
    // Rounds to the nearest quarter turn and wraps: 450 gives 5, then 1, so 90 degrees; -90 gives
    // -1, then 3, so 270.
    long a = std::lround(param(c, 0) / 90.0) % 4;
    if (a < 0)
        a += 4;
    set_rotation(p, static_cast<int>(a * 90));
}

void run_ps(Plotter &p, const Command &c)
{
    const double length = param(c, 0), width = param(c, 1, p.frame.y);
    // Written as negated comparisons so that NaN is refused too.
    if (c.params.empty() || !(length > 0) || !(width > 0) || !std::isfinite(length) || !std::isfinite(width))
        return;
    p.frame = {length, width};
    set_rotation(p, p.rotation);
    default_p1_p2(p);
    update_user(p);
}

// The coordinate pairs of PA, PR, PU and PD.
void move_through(Plotter &p, const Command &c)
{
    const std::size_t n = c.params.size();
    if (n % 2)
        malformed(p, c, "an odd number of coordinates");
    // An unpaired last number is ignored: PA1,2,3 still moves to (1, 2).
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        move_to_point(p, {c.params[i], c.params[i + 1]}, p.absolute, p.down);
        draw_symbol(p, p.pos);
    }
    // A bare PU or PD leaves the carriage-return point alone.
    if (n >= 2)
        p.label.cr_point = p.pos;
}

void run_pa(Plotter &p, const Command &c)
{
    p.absolute = true;
    move_through(p, c);
}

void run_pr(Plotter &p, const Command &c)
{
    p.absolute = false;
    move_through(p, c);
}

void run_pu(Plotter &p, const Command &c)
{
    p.down = false;
    move_through(p, c);
}

void run_pd(Plotter &p, const Command &c)
{
    p.down = true;
    move_through(p, c);
}

void run_pe(Plotter &p, const Command &c)
{
    // Lifts the pen for the next point only: PenUp, A, B travels to A and draws to B.
    bool up_next = false;
    for (const PolylineStep &s : c.steps) {
        switch (s.kind) {
        case PolylineStep::SelectPen:
            if (!p.polygon_mode)
                p.pen = s.pen;
            break;
        case PolylineStep::PenUp:
            up_next = true;
            break;
        case PolylineStep::Point: {
            p.down = !up_next;
            up_next = false;
            move_to_point(p, {s.x, s.y}, s.absolute, p.down);
            draw_symbol(p, p.pos);
            break;
        }
        }
    }
    p.label.cr_point = p.pos;
}

constexpr CommandEntry kTable[] = {
    {"IN", run_in}, {"DF", run_df}, {"IP", run_ip}, {"IR", run_ir}, {"IW", run_iw}, {"SC", run_sc}, {"RO", run_ro},
    {"PS", run_ps}, {"PA", run_pa}, {"PR", run_pr}, {"PU", run_pu}, {"PD", run_pd}, {"PE", run_pe},
};

}  // namespace

std::span<const CommandEntry> position_commands()
{
    return kTable;
}

}  // namespace prep
