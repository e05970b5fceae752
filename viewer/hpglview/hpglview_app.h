// The viewer program's run: starting it (options, help file, module, X
// connection, window), doing what it was asked (a snapshot, a print, or
// the window until the user quits) and ending it.
#ifndef HPGL_VIEWER_HPGLVIEW_HPGLVIEW_APP_H
#define HPGL_VIEWER_HPGLVIEW_HPGLVIEW_APP_H

#include "hpglview_viewer.h"

namespace viewer {

// Starts the viewer from its command line, up to the built, unrealized
// window. Bad usage ends the program with status 2; a plot that can't be
// opened is reported, and ends a --print or --snapshot run with status 1
// before anything is drawn.
void start_viewer(Viewer &v, int argc, char **argv);

// The snapshot and the print the options ask for, or else the window
// until the user quits; the exit status.
int run_viewer(Viewer &v);

// Destroys the windows and closes the X connection and the help file.
void end_viewer(Viewer &v);

}  // namespace viewer

#endif
