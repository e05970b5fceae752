// Printing the viewer's windows, one page each, through the module's
// printer pass.
#ifndef HPGL_HOST_HPGLVIEW_PRINT_H
#define HPGL_HOST_HPGLVIEW_PRINT_H

#include <string>

#include "hpglview_viewer.h"
#include "printer.h"

namespace hpglview {

// Prints every window into path; false, with a one-line reason, when the
// output could not be made.
bool print_plots(Viewer &v, const std::string &path, PrintFormat format, std::string *error);

// Tells on standard output which pages went where.
void say_printed(const Viewer &v, const std::string &path, PrintFormat format);

}  // namespace hpglview

#endif
