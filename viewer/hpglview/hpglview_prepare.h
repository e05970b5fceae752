// Plots made ready for the module. With --prepare every plot, a plain file
// or a help-file member, goes through the preparer into a temporary file
// (removed at exit) that the module reads in its place.
#ifndef HPGL_VIEWER_HPGLVIEW_HPGLVIEW_PREPARE_H
#define HPGL_VIEWER_HPGLVIEW_HPGLVIEW_PREPARE_H

#include <string>

#include "hpglview_viewer.h"

struct HelpFile;

namespace viewer {

// Replaces the plot of the author data with its prepared copy of page
// `page`, fitted to a window of width x height, and, unless the author
// data names a colour file of its own, names the colour file written with
// it, which gives the module's pens the plot's colours; *pages, when given, is
// set to the pages the plot has. False, with a reason and the author data
// as it was, when the plot can't be read, holds nothing drawable or has
// no such page.
bool prepare_plot(std::string *author, HelpFile *help_file, int width, int height, std::string *error, int page = 1,
                  int *pages = nullptr);

// For an author data that prepare_plot made: prepares its original plot
// again (after it changed) and names the new copy. False, with a reason and
// the author data as it was, when that fails.
bool prepare_again(std::string *author, HelpFile *help_file, int width, int height, std::string *error, int page = 1,
                   int *pages = nullptr);

// For an author data that prepare_plot made: the copy for a window of
// width x height, so that the module shows it as solid as at the size it
// was made for (solid fills and wide lines are rows of pixels). The copy
// there when it was made for that size; else one made again from the same
// plot and page for it, from what was kept of the last (the help-file
// member's copy, the preparer's survey: only its second pass runs), which
// it replaces; the author data names it. False, with a reason and the
// author data as it was, when that fails.
bool prepare_for_size(std::string *author, int width, int height, std::string *error);

// For an author data that prepare_plot made: its copy is removed, and
// forgotten; anything else stays.
void drop_prepared(const std::string &author);

// True when the author data names a copy that prepare_plot made.
bool is_prepared(const std::string &author);

// The author data a prepared copy was made from; author itself when it
// names no prepared copy.
std::string unprepared(const std::string &author);

// Lines and labels drawn so far on the plot's window (on its window's
// drawable, which printer passes draw on too).
long drawn_on(const Plot &p);

}  // namespace viewer

#endif
