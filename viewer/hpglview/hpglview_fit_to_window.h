// The plots follow the window: while View > Fit to window is on, a change
// of the main window's size fits the plots to the view again once the
// resizing has settled, so that a burst of resize events (a drag of the
// window's corner) creates the windows again once.
#ifndef HPGL_VIEWER_HPGLVIEW_HPGLVIEW_FIT_TO_WINDOW_H
#define HPGL_VIEWER_HPGLVIEW_HPGLVIEW_FIT_TO_WINDOW_H

#include "hpglview_viewer.h"

namespace viewer {

// Watches the shell's size; build_window calls it. When the shell is first
// mapped the plots are fitted at once, to the size the window manager or
// -geometry gave it.
void follow_window(Viewer &v);

// Fits the view (View > Fit page, or with width View > Fit width), now
// and at every later resize, until a zoom leaves it (on false).
void set_fit(Viewer &v, bool on, bool width = false);

// Fits the plots to the view now, when fitting is on.
void fit_to_view(Viewer &v);

}  // namespace viewer

#endif
