// The command line of hpglprep.
#ifndef HPGL_PREP_HPGLPREP_HPGLPREP_OPTIONS_H
#define HPGL_PREP_HPGLPREP_HPGLPREP_OPTIONS_H

#include <string>

#include "prep/prepare.h"

namespace hpglprep {

struct Args {
    prep::Options options;
    std::string input = "-";  // "-": the standard input
    std::string output;       // empty: the standard output
    bool full_report = false;
    bool help = false, version = false;
};

// Reads the arguments; false with `error` set for bad usage.
bool parse_args(int argc, char **argv, Args &args, std::string &error);

const char *usage();

}  // namespace hpglprep

#endif
