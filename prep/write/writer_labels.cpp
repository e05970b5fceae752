// The writer's labels: where the screen font's text goes for a label line
// (level, along a path, or in columns), kept inside the window.
#include "writer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "prep/geometry/geometry.h"
#include "prep/interpret/tally.h"

namespace prep {

namespace {

// The module keeps about 400 bytes of a label line; longer text is written
// in pieces, each continuing where the module's pen stopped.
constexpr std::size_t kLabelPiece = 200;

bool printable(unsigned char b)
{
    return b >= 0x20 && b != 0x7f && !(b >= 0x80 && b < 0xa0) && b != 0xff;
}

std::string clean(const std::string &text)
{
    std::string out;
    for (const char ch : text)
        if (printable(static_cast<unsigned char>(ch)))
            out += ch;
    return out;
}

}  // namespace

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

// A label that lines up columns with runs of blanks, as tables and scales
// on instrument plots do, loses them in a proportional screen font: each
// part after two blanks or more is written at its own character cell.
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

}  // namespace prep
