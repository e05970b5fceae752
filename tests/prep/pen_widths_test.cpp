// Pen widths: a line 1.5 pixels wide or more at the window is drawn as
// strokes at most a pixel apart filling its outline, with LA's ends and
// joins; thinner lines stay one stroke. The plotter here draws at one page
// unit a pixel: PW0.25 (mm, 40 plotter units each) is 10 pixels wide.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "prepared_plot.h"
#include "sink_recorder.h"
#include "wide_lines.h"

namespace {

using prep::Command;
using prep::Vec;
using preptest::cmd;
using preptest::Plot;

struct Drawn {
  std::size_t strokes = 0;
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  double widest_gap = 0;  // between neighbouring level strokes
};

Drawn drawn(const Plot &plot)
{
  Drawn d;
  std::vector<double> ys;
  for (const auto &[a, b] : plot.sink.segments) {
    ++d.strokes;
    for (const Vec v : {a, b}) {
      d.x0 = std::min(d.x0, v.x);
      d.x1 = std::max(d.x1, v.x);
      d.y0 = std::min(d.y0, v.y);
      d.y1 = std::max(d.y1, v.y);
    }
    if (a.y == b.y)
      ys.push_back(a.y);
  }
  std::sort(ys.begin(), ys.end());
  for (std::size_t i = 1; i < ys.size(); ++i)
    d.widest_gap = std::max(d.widest_gap, ys[i] - ys[i - 1]);
  return d;
}

Plot &drawing(Plot &plot, const std::vector<Command> &commands)
{
  plot.p.pixel = 1;
  plot.run({cmd("IP", {0, 0, 3000, 4000}), cmd("PU", {0, 0})});
  for (const Command &c : commands)
    prep::run(plot.p, c);
  prep::finish_wide_line(plot.p);
  return plot;
}

TEST(PenWidths, WideLinesFillTheirWidth)
{
  struct Case {
    const char *what;
    std::vector<Command> commands;
    std::size_t strokes;
    double x0, y0, x1, y1;
  } cases[] = {
      {"millimetres: 10 pixels wide, butt ends", {cmd("PW", {0.25}), cmd("PD", {100, 0})}, 11, 0, -5, 100, 5},
      {"percent of the P1-P2 diagonal after WU1", {cmd("WU", {1}), cmd("PW", {0.2}), cmd("PD", {100, 0})}, 11, 0,
       -5, 100, 5},
      {"one pen's width", {cmd("PW", {0.25, 2}), cmd("SP", {2}), cmd("PD", {100, 0})}, 11, 0, -5, 100, 5},
      {"another pen's width is not this one's", {cmd("PW", {0.25, 2}), cmd("PD", {100, 0})}, 1, 0, 0, 100, 0},
      {"thinner than 1.5 pixels: one stroke", {cmd("PW", {0.035}), cmd("PD", {100, 0})}, 1, 0, 0, 100, 0},
      {"square ends", {cmd("PW", {0.25}), cmd("LA", {1, 2}), cmd("PD", {100, 0})}, 11, -5, -5, 105, 5},
      {"round ends", {cmd("PW", {0.25}), cmd("LA", {1, 4}), cmd("PD", {100, 0})}, 11, -5, -5, 105, 5},
      {"triangular ends", {cmd("PW", {0.25}), cmd("LA", {1, 3}), cmd("PD", {100, 0})}, 11, -5, -5, 105, 5},
      {"a dot is a square of the width", {cmd("PW", {0.25}), cmd("PD", {0, 0})}, 11, -5, -5, 5, 5},
      {"WU gives every pen its default width back", {cmd("PW", {0.25}), cmd("WU", {0}), cmd("PD", {100, 0})}, 1,
       0, 0, 100, 0},
      {"PW; likewise", {cmd("PW", {0.25}), cmd("PW"), cmd("PD", {100, 0})}, 1, 0, 0, 100, 0},
      {"IN likewise", {cmd("PW", {0.25}), cmd("IN"), cmd("PD", {100, 0})}, 1, 0, 0, 100, 0},
      {"each dash of a dashed line is a wide line of its own",
       {cmd("PW", {0.25}), cmd("LT", {2}), cmd("LA", {1, 2}), cmd("PD", {300, 0})}, 22, -5, -5, 105 + 200, 5},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Plot plot;
    const Drawn d = drawn(drawing(plot, k.commands));
    EXPECT_EQ(d.strokes, k.strokes);
    EXPECT_NEAR(d.x0, k.x0, 0.1);
    EXPECT_NEAR(d.y0, k.y0, 0.1);
    EXPECT_NEAR(d.x1, k.x1, 0.1);
    EXPECT_NEAR(d.y1, k.y1, 0.1);
    EXPECT_LE(d.widest_gap, 1.0 + 1e-9);
  }
}

double distance_to(Vec p, Vec a, Vec b)
{
  const Vec d = b - a;
  const double len2 = prep::dot(d, d);
  const double t = len2 > 0 ? std::fmax(0.0, std::fmin(1.0, prep::dot(p - a, d) / len2)) : 0;
  return prep::length(p - (a + d * t));
}

// Whether some stroke passes within half a pixel of the place.
bool inked(const Plot &plot, Vec at)
{
  for (const auto &[a, b] : plot.sink.segments)
    if (distance_to(at, a, b) <= 0.5)
      return true;
  return false;
}

TEST(PenWidths, RoundEndsAreRound)
{
  Plot plot;
  drawing(plot, {cmd("PW", {0.25}), cmd("LA", {1, 4}), cmd("PD", {100, 0})});
  // The row 4 pixels off the middle reaches sqrt(25 - 16) = 3 beyond each end.
  bool found = false;
  for (const auto &[a, b] : plot.sink.segments)
    if (std::fabs(a.y - 4) < 1e-9) {
      found = true;
      EXPECT_NEAR(std::min(a.x, b.x), -3, 0.1);
      EXPECT_NEAR(std::max(a.x, b.x), 103, 0.1);
    }
  EXPECT_TRUE(found);
}

TEST(PenWidths, JoinsAtCorners)
{
  // A corner at (100, 0), turning left from east to north: its outer side
  // is at the lower right. The miter's point is (105, -5); a bevel cuts
  // the corner along x - y = 105; a round join keeps within 5 of (100, 0).
  struct Case {
    const char *what;
    std::vector<Command> la;
    bool tip, corner, rim;  // (105,-5), (103.5,-3.5) and (104,-2): inside 5 of the corner but off the bevel
  } cases[] = {
      {"mitered by default", {}, true, true, true},
      {"beveled", {cmd("LA", {2, 5})}, false, false, false},
      {"round", {cmd("LA", {2, 4})}, false, true, true},
      {"a miter longer than its limit is beveled", {cmd("LA", {3, 1.2})}, false, false, false},
      {"no join", {cmd("LA", {2, 6})}, false, false, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Plot plot;
    std::vector<Command> commands = {cmd("PW", {0.25})};
    commands.insert(commands.end(), k.la.begin(), k.la.end());
    commands.push_back(cmd("PD", {100, 0, 100, 100}));
    drawing(plot, commands);
    EXPECT_TRUE(inked(plot, {100, -4.5})) << "the first segment's body";
    EXPECT_TRUE(inked(plot, {104.5, 1})) << "the second segment's body";
    EXPECT_EQ(inked(plot, {104.8, -4.8}), k.tip);
    EXPECT_EQ(inked(plot, {103.2, -3.2}), k.corner);
    EXPECT_EQ(inked(plot, {104.5, -1.8}), k.rim);
  }
}

TEST(PenWidths, WrittenAsStrokesInTheWindow)
{
  // The frame of 1000 x 500 plotter units at 0.774 pixels each; the lower
  // edge 0.5 mm (20 plotter units, 15.5 pixels) wide, the others thin.
  const Prepared p = prepare_plot("IN;SP1;PU0,500;PD0,0;PW0.5;PD1000,0;PW;PD1000,500,0,500;");
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.report.summary().find("line widths"), std::string::npos) << p.report.summary();
  std::istringstream lines(p.out);
  std::string line;
  std::vector<double> level;  // the y of each level stroke below the middle, pixels
  while (std::getline(lines, line)) {
    int x0, y0, x1, y1;
    if (std::sscanf(line.c_str(), "PU%d,%d;", &x0, &y0) != 2)
      continue;
    std::string next;
    if (!std::getline(lines, next) || std::sscanf(next.c_str(), "PD%d,%d", &x1, &y1) != 2)
      continue;
    if (y0 == y1 && y0 < 260 * 16 && x1 - x0 > 700 * 16)
      level.push_back(y0 / 16.0);
  }
  ASSERT_GE(level.size(), 16u);
  const auto [lo, hi] = std::minmax_element(level.begin(), level.end());
  EXPECT_NEAR(*hi - *lo, 15.5, 1);
}

}  // namespace
