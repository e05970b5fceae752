#include "writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "geometry.h"
#include "tally.h"

namespace prep {

namespace {

constexpr int kPairsPerCommand = 16;
constexpr std::size_t kFlushAt = 1 << 16;
// The module keeps about 400 bytes of a label line; longer text is written
// in pieces, each continuing where the module's pen stopped.
constexpr std::size_t kLabelPiece = 200;

bool printable(unsigned char b) { return b >= 0x20 && b != 0x7f && !(b >= 0x80 && b < 0xa0) && b != 0xff; }

std::string clean(const std::string &text)
{
  std::string out;
  for (const char ch : text)
    if (printable(static_cast<unsigned char>(ch)))
      out += ch;
  return out;
}

}  // namespace

Fit fit_box(const Box &box, int width, int height)
{
  Fit f;
  f.width = width;
  f.height = height;
  if (box.empty())
    return f;
  const double margin = std::max(2, std::min(width, height) / 40);
  const double w = std::max(1.0, width - 2 * margin), h = std::max(1.0, height - 2 * margin);
  const double bw = box.x1 - box.x0, bh = box.y1 - box.y0;
  double s = 1;
  if (bw > 0 && bh > 0)
    s = std::min(w / bw, h / bh);
  else if (bw > 0)
    s = w / bw;
  else if (bh > 0)
    s = h / bh;
  if (!std::isfinite(s) || s <= 0)
    s = 1;
  f.scale = s;
  f.centre = {box.x0 + bw / 2, box.y0 + bh / 2};
  return f;
}

Writer::Writer(std::FILE *out, const Fit &fit, Tally &tally)
    : file_(out), fit_(fit), tally_(tally), font_(screen_font(fit.width, fit.height))
{
}

Writer::Point Writer::units(Vec pixel) const
{
  auto one = [](double v) {
    const double u = std::round(v * kUnitsPerPixel);
    if (!(u > -2e9))
      return -2000000000;
    if (!(u < 2e9))
      return 2000000000;
    return static_cast<int>(u);
  };
  return {one(pixel.x), one(pixel.y)};
}

void Writer::put(const char *s) { out_ += s; }

void Writer::put_point(Point p)
{
  char buf[32];
  // An int takes at most 11 characters.
  char *end = std::to_chars(buf, buf + 12, p.x).ptr;
  *end++ = ',';
  end = std::to_chars(end, buf + sizeof buf, p.y).ptr;
  out_.append(buf, static_cast<std::size_t>(end - buf));
}

void Writer::flush()
{
  if (!out_.empty() && std::fwrite(out_.data(), 1, out_.size(), file_) != out_.size())
    failed_ = true;
  out_.clear();
}

void Writer::begin()
{
  const int half = kUnitsPerPixel / 2;
  put("IN;\nSC");
  put(std::to_string(-half) + "," + std::to_string(fit_.width * kUnitsPerPixel - half) + "," +
      std::to_string(-half) + "," + std::to_string(fit_.height * kUnitsPerPixel - half) + ";\n");
}

void Writer::end_list()
{
  if (in_list_)
    put(";\n");
  in_list_ = false;
  pairs_ = 0;
}

void Writer::settle_pen()
{
  if (want_pen_ != pen_) {
    end_list();
    put("SP" + std::to_string(want_pen_) + ";\n");
    pen_ = want_pen_;
  }
  if (!solid_) {
    end_list();
    put("LT;\n");
    solid_ = true;
  }
}

void Writer::segment(Vec from, Vec to)
{
  settle_pen();
  stroke(units(fit_.pixel(from)), units(fit_.pixel(to)));
}

void Writer::stroke(Point a, Point b)
{
  bool moved = false;
  if (!known_ || !(a == at_)) {
    end_list();
    put("PU");
    put_point(a);
    put(";\n");
    at_ = a;
    known_ = true;
    moved = true;
  }
  if (b == at_ && !moved)
    return;
  if (!in_list_) {
    put("PD");
    in_list_ = true;
  } else {
    put(",");
  }
  put_point(b);
  at_ = b;
  if (++pairs_ >= kPairsPerCommand)
    end_list();
  if (out_.size() >= kFlushAt)
    flush();
}

void Writer::fill_family(const FillArea &area, const LineFamily &lines)
{
  // Clipped to the window: what lies beyond it is never shown.
  const Box window{-0.5, -0.5, fit_.width - 0.5, fit_.height - 0.5};
  // Nor does a gap of less than a pixel between stretches of a line show:
  // however many edges a line crosses, it is at most a stroke a pixel.
  LineFamily joined = lines;
  joined.join = 1;
  fill_lines(rings_, area.nonzero, joined, window, [this](Vec a, Vec b) { stroke(units(a), units(b)); });
}

// A solid fill is one line on every row of pixels, so that it is solid in
// the window; hatching is its lines, each as wide as the plot draws it
// (parallel lines at most a pixel apart when that is wider than a pixel and
// a half); shading is lines one pixel wide, as far apart as its share of
// ink says.
void Writer::fill(const FillArea &area)
{
  settle_pen();
  // The rings' room is kept from one area to the next.
  rings_.resize(area.rings.size());
  for (std::size_t i = 0; i < area.rings.size(); ++i) {
    rings_[i].clear();
    for (const Vec &v : area.rings[i])
      rings_[i].push_back(fit_.pixel(v));
  }
  if (area.line != FillArea::Line::None)
    return fill_line(area.line == FillArea::Line::Rows);
  const FillStyle &st = area.style;
  LineFamily solid;
  switch (st.kind) {
    case FillStyle::Kind::Solid:
      fill_family(area, solid);
      break;
    case FillStyle::Kind::Hatch: {
      const double spacing = st.spacing * fit_.scale, width = st.width * fit_.scale;
      if (!(spacing > 1) || !(width < spacing - 1) || !finite(st.along)) {
        fill_family(area, solid);
        break;
      }
      LineFamily lines;
      lines.spacing = spacing;
      // A band's lines close enough that no row or column of pixels
      // between them is missed, whatever the angle.
      const double gap = std::max(std::fabs(st.along.x), std::fabs(st.along.y));
      if (width >= 1.5) {
        lines.strokes = std::ceil(width / gap) + 1;
        lines.step = width / (lines.strokes - 1);
      }
      for (int turn = 0; turn < (st.cross ? 2 : 1); ++turn) {
        lines.along = turn ? perpendicular(st.along) : st.along;
        // The band of a wide line is centred on it.
        lines.through = fit_.pixel(st.anchor) - perpendicular(lines.along) * (width >= 1.5 ? width / 2 : 0);
        fill_family(area, lines);
      }
      break;
    }
    case FillStyle::Kind::Shade: {
      if (!(st.ink > 0))
        break;
      LineFamily lines;
      if (st.ink < 1) {
        lines.spacing = 1 / st.ink;
        lines.through = fit_.pixel(st.anchor);
      }
      fill_family(area, lines);
      break;
    }
  }
  if (out_.size() >= kFlushAt)
    flush();
}

// A wide line is inked on exactly the pixels whose centres lie inside its
// outline: on each row (or column) of pixel centres, a stroke for each
// stretch of centres inside. A stroke that begins or ends within a pixel of
// where the one on the line before ended goes on from it with the pen down:
// the step between them inks only the two end pixels, which both strokes
// ink anyway.
void Writer::fill_line(bool rows)
{
  const Box window{-0.5, -0.5, fit_.width - 0.5, fit_.height - 0.5};
  union_spans(rings_, rows, window, union_scratch_, spans_);
  bool going = false;  // the last stroke ended at (`end`, `row`)
  int row = 0, end = 0;
  for (const Span &sp : spans_) {
    int lo = sp.from, hi = sp.to;
    auto at = [&](int along) {
      return rows ? Point{along * kUnitsPerPixel, sp.line * kUnitsPerPixel}
                  : Point{sp.line * kUnitsPerPixel, along * kUnitsPerPixel};
    };
    const bool next_row = going && std::abs(sp.line - row) == 1;
    if (next_row && std::abs(hi - end) <= 1)
      std::swap(lo, hi);
    if (next_row && std::abs(lo - end) <= 1)
      stroke(at_, at(lo));
    stroke(at(lo), at(hi));
    going = true;
    row = sp.line;
    end = hi;
  }
  flush_if_full();
}

void Writer::write_label(Vec baseline_left, const std::string &text)
{
  end_list();
  put("PU");
  put_point(units(baseline_left));
  put(";\n");
  for (std::size_t i = 0; i < text.size(); i += kLabelPiece) {
    put("LB");
    out_.append(text, i, kLabelPiece);
    put("\n");
  }
  known_ = false;
}

// A label that lines up columns with runs of blanks, as tables and scales
// on instrument plots do, loses them in a proportional screen font: each
// part after two blanks or more is written at its own character cell.
void Writer::write_along(const CharFrame &f, const std::string &text)
{
  // Along the path, each character one cell on; cells too close for the
  // screen font are spread out about the text's middle so that the
  // characters do not run into each other.
  const double cap = font_.cap_height();
  const Vec step = f.advance * fit_.scale;
  const double cell = length(step);
  if (cell <= 0)
    return;
  const Vec dir = step * (1 / cell);
  const double room = std::fabs(dir.x) * font_.width("n") + std::fabs(dir.y) * cap * 1.4;
  // Letters stacked up a steep path are read from the top down, so the
  // first goes at the top: the same column, read as the plot means it.
  const double n = static_cast<double>(text.size());
  const Vec middle = fit_.pixel(f.origin + (f.advance * (n - 1) + f.width) * 0.5 + f.height * 0.5);
  // Spread no further than the window, where the letters would be lost;
  // the plot's own cells are inside it.
  double spacing = std::max(cell, room);
  if (n > 1) {
    double reach = std::numeric_limits<double>::infinity();
    if (std::fabs(dir.x) > 1e-9)
      reach = std::min(reach, std::min(middle.x, fit_.width - middle.x) / std::fabs(dir.x));
    if (std::fabs(dir.y) > 1e-9)
      reach = std::min(reach, std::min(middle.y, fit_.height - middle.y) / std::fabs(dir.y));
    spacing = std::max(cell, std::min(spacing, (reach - cap) / ((n - 1) / 2)));
  }
  const Vec along = dir * (spacing * (dir.y > 0 && std::fabs(dir.x) < 0.7 ? -1 : 1));
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string one = clean(text.substr(i, 1));
    if (one.empty() || one == " ")
      continue;
    const Vec centre = middle + along * (static_cast<double>(i) - (n - 1) / 2);
    write_label(centre - Vec{font_.width(one) / 2, cap / 2}, one);
  }
}

namespace {

// Calls `part(start, text)` for each part of a line after runs of two
// blanks or more, with the cell it starts at.
template <typename Part>
void each_part(const std::string &text, Part part)
{
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("  ", start);
    if (end == std::string::npos)
      end = text.size();
    const std::string piece = clean(text.substr(start, end - start));
    if (!piece.empty())
      part(start, piece);
    start = text.find_first_not_of(' ', end);
    if (start == std::string::npos)
      break;
  }
}

}  // namespace

void Writer::write_columns(Vec left, Vec cell, const std::string &text)
{
  each_part(text, [&](std::size_t start, const std::string &part) {
    write_label(left + cell * static_cast<double>(start), part);
  });
}

double Writer::columns_width(Vec cell, const std::string &text) const
{
  double right = 0;
  each_part(text, [&](std::size_t start, const std::string &part) {
    right = std::max(right, cell.x * static_cast<double>(start) + font_.width(part));
  });
  return right;
}

// Moves level text that would run past an edge of the window back inside
// it (to the left edge when it is wider than the window).
Vec Writer::inside(Vec left, double width) const
{
  const double cap = font_.cap_height();
  if (left.x + width > fit_.width)
    left.x = fit_.width - width;
  if (left.x < 0)
    left.x = 0;
  if (left.y + cap > fit_.height)
    left.y = fit_.height - cap;
  if (left.y < 0)
    left.y = 0;
  return left;
}

void Writer::label(const LabelLine &line)
{
  settle_pen();
  const std::string text = clean(line.text);
  const CharFrame &f = line.frame;
  const double n = line.text.empty() ? 1.0 : static_cast<double>(line.text.size());
  const double run_length = length(f.advance);
  const Vec dir = run_length > 0 ? f.advance * (1 / run_length) : Vec{1, 0};
  const bool level = dir.x > 0.985 && f.height.y > 0;
  const double cap = font_.cap_height(), wide = font_.width(text);
  Vec left;
  if (level) {
    left = fit_.pixel(line.anchor) - Vec{line.fx * wide, line.fy * cap};
  } else {
    tally_.drop("label directions");
    const Vec centre = f.origin + (f.advance * (n - 1) + f.width) * 0.5 + f.height * 0.5;
    left = fit_.pixel(centre) - Vec{wide / 2, cap / 2};
  }
  const double plot_cap = length(f.height) * fit_.scale;
  if (plot_cap < cap * kTextSizeLow || plot_cap > cap * kTextSizeHigh)
    tally_.drop("label sizes");
  if (!level && dir.x > -0.5) {
    // Text that runs up, down or aslant keeps its path: each character
    // upright on the centre of its own cell.
    write_along(f, line.text);
    for (const TextRun &r : line.over) {
      CharFrame shifted = f;
      shifted.origin = f.origin + f.advance * r.column;
      write_along(shifted, r.text);
    }
  } else if (level && line.fx == 0 && line.over.empty()) {
    const Vec cell = f.advance * fit_.scale;
    left = inside(left, columns_width(cell, line.text));
    write_columns(left, cell, line.text);
  } else {
    left = inside(left, wide);
    if (!text.empty())
      write_label(left, text);
  }
  if (!(level || dir.x <= -0.5) || line.over.empty())
    return flush_if_full();
  // Each overstruck run starts where the screen font has set the line's
  // characters before its column: the widths of the line's prefixes, summed
  // once, so that a label of many overstrikes takes time in proportion to it.
  std::vector<double> before(line.text.size() + 1, 0.0);
  for (std::size_t i = 0; i < line.text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(line.text[i]);
    before[i + 1] = before[i] + (printable(b) ? font_.width(std::string_view(&line.text[i], 1)) : 0.0);
  }
  for (const TextRun &r : line.over) {
    const std::string over = clean(r.text);
    if (over.empty())
      continue;
    double shift;
    if (r.column >= 0 && static_cast<std::size_t>(r.column) <= line.text.size())
      shift = before[r.column];
    else
      shift = r.column * font_.width("n");
    write_label(left + Vec{shift, 0}, over);
  }
  flush_if_full();
}

void Writer::flush_if_full()
{
  if (out_.size() >= kFlushAt)
    flush();
}

void Writer::finish()
{
  end_list();
  flush();
}

}  // namespace prep
