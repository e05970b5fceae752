// Rewrites any HP-GL or HP-GL/2 plot (plain, or inside PCL) into the
// dialect the module reads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace prep {

// How labels are written: as text in the module's screen font, as strokes
// of a stroke font, or as text where the screen font has about the label's
// size and the label is level, strokes elsewhere.
enum class TextMode { Labels, Strokes, Auto };

struct Options {
  int width = 800, height = 520;  // the window the output is fitted to, pixels
  double tolerance = 0.5;         // chord tolerance of curves, pixels of that window
  TextMode text = TextMode::Auto;
  int page = 1;                   // the page to write, from 1
  std::string colors_path;        // if not empty: also write a colour file here
  std::string output_name = "the standard output";  // what messages call `out`
};

struct Report {
  // What could not be kept, counted by kind ("fills", "line widths", ...).
  std::vector<std::pair<std::string, long>> dropped;
  // Each malformed place: byte offset and what was wrong.
  std::vector<std::pair<std::uint64_t, std::string>> malformed;
  long malformed_unlisted = 0;  // malformed places beyond those listed
  int pages = 0;                // pages that hold a drawing
  int page = 1;                 // the page written
  bool drawable = false;        // something drawable was written

  std::string summary() const;  // one line
  std::string full() const;     // the whole list, one line each
};

// Prepares the plot in the regular file `input` (it is read twice: once for
// the extent, once for the output) and writes the result to `out`. Returns
// false, with `error` set to a one-line message, when the input can't be read
// or holds nothing drawable.
bool prepare(const std::string &input, std::FILE *out, const Options &options, Report &report,
             std::string &error);

}  // namespace prep
