// A plot run through prep::prepare into a scratch file, for the preparer's
// suites to look at what it wrote.
#ifndef HPGL_TESTS_PREP_PREPARED_PLOT_H
#define HPGL_TESTS_PREP_PREPARED_PLOT_H

#include <cmath>
#include <string>
#include <vector>

#include "prep/prepare.h"

struct Prepared {
    bool ok = false;    // what prep::prepare answered
    std::string error;  // its message when it refused
    prep::Report report;
    std::string path;  // the file it wrote
    std::string out;   // what that file holds
};

// Prepares the plot in the file `input`.
Prepared prepare_file(const std::string &input, const prep::Options &options = {});

// Options that keep every label as text.
prep::Options text_labels();

// Prepares a plot given as its bytes.
Prepared prepare_plot(const std::string &plot, const prep::Options &options = {});

// A line the module draws from a prepared plot, in window pixels (16 units
// each, y up).
struct Stroke {
    int pen = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double length() const { return std::hypot(x1 - x0, y1 - y0); }
};

// Every line the module draws from the prepared plot: PU moves, PD lists.
std::vector<Stroke> module_strokes(const std::string &prepared);

#endif
