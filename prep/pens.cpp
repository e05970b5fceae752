// Pens, palettes, line types and widths: SP PC NP CR PW WU PT LA LT.
#include <cmath>

#include "commands.h"
#include "drawing.h"
#include "tally.h"

namespace prep {

namespace {

constexpr int kMaxPalette = 1024;

// Rounds to the nearest integer. NaN, infinities and magnitudes above 1e9 give the fallback, so
// the cast can't overflow and callers may negate the result.
int whole(double v, int fallback)
{
  if (!std::isfinite(v) || std::fabs(v) > 1e9)
    return fallback;
  return static_cast<int>(std::lround(v));
}

void run_sp(Plotter &p, const Command &c)
{
  int pen = whole(param(c, 0), 0);
  if (pen < 0)
    pen = 0;
  p.pen = pen;
}

void run_np(Plotter &p, const Command &c)
{
  int n = whole(param(c, 0, 8), 8);
  // The size is the smallest power of two that holds n, from 2 to kMaxPalette: NP 5 gives 8, a
  // negative count 2, NP 5000 gives 1024.
  int size = 2;
  while (size < n && size < kMaxPalette)
    size *= 2;
  p.palette_size = size;
  p.palette.clear();
}

// A PC value of channel 0 (red), 1 (green) or 2 (blue) in CR's range, as 0 to 255.
int component(const Plotter &p, int channel, double v)
{
  const double black = p.color_range[2 * channel], white = p.color_range[2 * channel + 1];
  if (!std::isfinite(v))
    return 0;
  // The division relies on run_cr refusing equal ends. A reversed range works too, and values
  // outside it are clamped: with CR 0,100 a value of 50 gives 0.5, then 128.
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
  // Pens wrap around the palette: with 8 entries, PC 9 sets entry 1. Fewer than three channel
  // values remove the entry instead.
  pen %= p.palette_size;
  if (c.params.size() >= 4)
    p.palette[pen] = {component(p, 0, c.params[1]), component(p, 1, c.params[2]), component(p, 2, c.params[3])};
  else
    p.palette.erase(pen);
}

// CR: the values PC gives for black and for full intensity of each channel;
// CR; restores 0 to 255.
void run_cr(Plotter &p, const Command &c)
{
  std::array<double, 6> range{0, 255, 0, 255, 0, 255};
  if (!c.params.empty()) {
    bool usable = c.params.size() == 6;
    for (std::size_t i = 0; usable && i < 3; ++i)
      usable = std::isfinite(c.params[2 * i]) && std::isfinite(c.params[2 * i + 1]) &&
               c.params[2 * i] != c.params[2 * i + 1];
    // One bad pair refuses the whole command, and the range in force stays.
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
  if (!c.params.empty() && on_written_page(p))
    p.tally->drop("line widths");
}

void run_la(Plotter &p, const Command &c)
{
  if (!c.params.empty() && on_written_page(p))
    p.tally->drop("line ends and joins");
}

void run_lt(Plotter &p, const Command &c)
{
  if (c.params.empty()) {
    // A second LT; in a row finds -1 here and must not overwrite the type that LT 99 brings back.
    if (p.line_type >= 0)
      p.saved_line_type = p.line_type;
    p.line_type = -1;
    return;
  }
  const int n = whole(c.params[0], 0);
  if (c.params.size() >= 2) {
    // Written as a negation so that NaN is refused too; the line type then stays as it was.
    if (!(c.params[1] > 0))
      return;
    if (on_written_page(p))
      p.tally->drop("line type lengths");
  }
  if (n == 99) {
    // Restores only while no type is set; otherwise LT 99 changes nothing.
    if (p.line_type < 0)
      p.line_type = p.saved_line_type;
    return;
  }
  int type = n < 0 ? -n : n;
  if (type > 6) {
    type = 6;
    if (on_written_page(p))
      p.tally->drop("line types (nearest kept)");
  }
  p.line_type = type;
}

void run_none(Plotter &, const Command &) {}

constexpr CommandEntry kTable[] = {
    {"SP", run_sp}, {"NP", run_np}, {"PC", run_pc}, {"CR", run_cr}, {"PW", run_pw},
    {"WU", run_none}, {"PT", run_none}, {"LA", run_la}, {"LT", run_lt},
};

}  // namespace

std::span<const CommandEntry> pen_commands() { return kTable; }

}  // namespace prep
