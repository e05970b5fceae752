// Rewrites any HP-GL or HP-GL/2 plot (plain, or inside PCL) into the
// dialect the module reads.
#ifndef HPGL_PREP_PREPARE_H
#define HPGL_PREP_PREPARE_H

#include <cstdio>
#include <string>

#include "options.h"
#include "report.h"

namespace prep {

// Prepares the plot in the regular file `input` (it is read twice: once for
// the extent, once for the output) and writes the result to `out`. Returns
// false, with `error` set to a one-line message, when the input can't be read
// or holds nothing drawable.
bool prepare(const std::string &input, std::FILE *out, const Options &options, Report &report, std::string &error);

}  // namespace prep

#endif
