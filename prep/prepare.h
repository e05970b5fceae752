// Rewrites any HP-GL or HP-GL/2 plot (plain, or inside PCL) into the
// dialect the module reads.
#ifndef HPGL_PREP_PREPARE_H
#define HPGL_PREP_PREPARE_H

#include <cstdio>
#include <memory>
#include <string>

#include "options.h"
#include "report.h"

namespace prep {

// What the first of the two passes finds of a plot's page: how many pages
// the plot has, the extent of the page and the pens it draws with. None of
// it depends on the window the output is fitted to.
struct Survey;

// Prepares the plot in the regular file `input` (it is read twice: once for
// the extent, once for the output) and writes the result to `out`. Returns
// false, with `error` set to a one-line message, when the input can't be read
// or holds nothing drawable. With `survey`, the survey of an earlier call
// is taken when it is of the same file, unchanged, for the same page and
// text mode, and only the second pass is run (as a viewer that prepares a
// plot again for each size it shows it at does); otherwise the survey made
// is left there.
bool prepare(const std::string &input, std::FILE *out, const Options &options, Report &report, std::string &error,
             std::shared_ptr<const Survey> *survey = nullptr);

}  // namespace prep

#endif
