// The viewer's main window: the shell, the menu bar and the scrolled
// stack of embedded windows, one per author data, each created, sized and
// asked as the help viewer does.
#ifndef HPGL_HOST_HPGLVIEW_WINDOW_H
#define HPGL_HOST_HPGLVIEW_WINDOW_H

#include "hpglview_viewer.h"

namespace hpglview {

constexpr int kGap = 8;  // between stacked windows, pixels

// Builds the window, unrealized; the view is at most visible_height
// pixels high.
void build_window(Viewer &v, int visible_height);

// Sends MSG_DESTROY for every embedded window, then destroys the shell.
void destroy_plots(Viewer &v);

}  // namespace hpglview

#endif
