// The viewer program's command line: what it asks for, read from argv.
#ifndef HPGL_HOST_HPGLVIEW_OPTIONS_H
#define HPGL_HOST_HPGLVIEW_OPTIONS_H

#include <string>
#include <vector>

#include "printer.h"

namespace hpglview {

struct Options {
    std::string help_file;
    int width = 800;
    int height = 520;
    std::string print;
    PrintFormat print_format = PrintFormat::pdf;
    PaperSize paper{595.276, 841.89};
    int dpi = 96;
    std::string snapshot;
    std::string module;
    std::vector<std::string> author_data;
};

// Reads the options; --help and --version print and exit 0, bad usage
// exits 2 with a one-line message.
Options parse_options(int argc, char **argv);

// Ends the program with a one-line message on standard error.
[[noreturn]] void fail(int status, const std::string &message);

}  // namespace hpglview

#endif
