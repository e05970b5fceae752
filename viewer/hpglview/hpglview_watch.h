// Watching the plots' files: when one is written and closed, or another
// file is renamed onto its name (as editors and programs that write whole
// files do), every plot is read again once the changes have settled. A
// file still being written (changed but not yet closed) waits for its
// close, and a file that is gone when the reload would come (between an
// editor's removal and its rename) is waited for too: neither shows as an
// error. View > Watch files and the resource watchFiles turn it on or off.
#ifndef HPGL_VIEWER_HPGLVIEW_HPGLVIEW_WATCH_H
#define HPGL_VIEWER_HPGLVIEW_HPGLVIEW_WATCH_H

#include "hpglview_viewer.h"

namespace viewer {

// Watches the folders of the plots' files now shown, when watching is on
// (again, after plots were added or removed); stops when it is off.
void watch_plots(Viewer &v);

// Turns watching on or off.
void set_watching(Viewer &v, bool on);

// Stops watching, for the end of the run.
void stop_watching(Viewer &v);

}  // namespace viewer

#endif
