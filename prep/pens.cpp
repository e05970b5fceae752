// Pens, palettes, line types and widths: SP PC NP CR PW WU PT LA LT.
#include <cmath>

#include "commands.h"
#include "drawing.h"
#include "tally.h"

namespace prep {

namespace {

constexpr int kMaxPalette = 1024;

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
  if (pen > 8 && on_written_page(p))
    p.tally->drop("pens beyond 8 (mapped)");
  p.pen = pen;
}

void run_np(Plotter &p, const Command &c)
{
  int n = whole(param(c, 0, 8), 8);
  int size = 2;
  while (size < n && size < kMaxPalette)
    size *= 2;
  p.palette_size = size;
  p.palette.clear();
}

int component(double v)
{
  if (!std::isfinite(v))
    return 0;
  return static_cast<int>(std::lround(std::fmax(0.0, std::fmin(255.0, v))));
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
  pen %= p.palette_size;
  if (static_cast<std::size_t>(pen) >= p.palette.size()) {
    const std::size_t old = p.palette.size();
    p.palette.resize(pen + 1);
    for (std::size_t i = old; i < p.palette.size(); ++i) {
      p.palette[i] = pen_rgb(Plotter{}, static_cast<int>(i));
    }
  }
  p.palette[pen] = c.params.size() >= 4
                       ? Rgb{component(c.params[1]), component(c.params[2]), component(c.params[3])}
                       : pen_rgb(Plotter{}, pen);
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
    if (p.line_type >= 0)
      p.saved_line_type = p.line_type;
    p.line_type = -1;
    return;
  }
  const int n = whole(c.params[0], 0);
  if (c.params.size() >= 2) {
    if (!(c.params[1] > 0))
      return;
    if (on_written_page(p))
      p.tally->drop("line type lengths");
  }
  if (n == 99) {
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
    {"SP", run_sp}, {"NP", run_np}, {"PC", run_pc}, {"CR", run_none}, {"PW", run_pw},
    {"WU", run_none}, {"PT", run_none}, {"LA", run_la}, {"LT", run_lt},
};

}  // namespace

std::span<const CommandEntry> pen_commands() { return kTable; }

}  // namespace prep
