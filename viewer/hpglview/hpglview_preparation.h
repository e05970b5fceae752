// The viewer's preparation setting, View > Prepare plots: whether a plot
// goes through the preparer before the module reads it. Automatic (the
// default) prepares a plot that holds what the module does not read:
// instructions it skips or can't read, PCL or PJL around HP-GL/2; a plot
// in the module's own dialect is shown as the module reads it, as in the
// help viewer. Always prepares every plot (--prepare), never none
// (--raw). A prepared plot shows one of its pages.
#ifndef HPGL_VIEWER_HPGLVIEW_HPGLVIEW_PREPARATION_H
#define HPGL_VIEWER_HPGLVIEW_HPGLVIEW_PREPARATION_H

#include <string>

#include "hpglview_viewer.h"

struct HelpFile;

namespace viewer {

// The instructions of the author data's plot (a file or a help-file
// member) that the module does not read; -1, with a reason, when the plot
// can't be read.
long foreign_instructions(const std::string &author, HelpFile *help_file, std::string *error);

// Makes the author data, which names the original plot, ready for the
// module by the options' setting, showing page `page` when it is prepared
// (a page after the first is always prepared). False, with a reason and
// the author data as it was, when it can't be prepared.
bool ready_plot(const Options &o, HelpFile *help_file, std::string *author, int page, Readiness *r, std::string *error);

// Takes the readiness into the plot.
void take_readiness(Plot &p, const Readiness &r);

// What the message line says of a plot the setting prepared ("" for one
// it did not): "NAME: page 2 of 3; prepared: 12 instructions the help
// viewer's module does not read".
std::string readiness_line(const Plot &p);

// The plot's name with its page, "NAME (page 2 of 3)", for the caption and
// the title; its name alone for a plot of one page.
std::string name_with_page(const Plot &p);

}  // namespace viewer

#endif
