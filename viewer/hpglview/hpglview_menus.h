// The viewer's menu bar and the Open dialog.
#ifndef HPGL_VIEWER_HPGLVIEW_HPGLVIEW_MENUS_H
#define HPGL_VIEWER_HPGLVIEW_HPGLVIEW_MENUS_H

#include <X11/Intrinsic.h>

#include "hpglview_viewer.h"

namespace viewer {

// Makes the menu bar of the main window and returns it, managed: File
// (Open..., Reload, Print..., Quit) and View (Zoom in, Zoom out, Fit to
// window, each with its accelerator, and the toggle Prepare plots).
Widget build_menu_bar(Viewer &v, Widget main_window);

// File > Reload: every plot read again and drawn on clean windows.
void reload(Viewer &v);

// File > Open's dialog opens once the window shows, for a window started
// without a plot.
void open_when_shown(Viewer &v);

// The window manager's close button quits, as File > Quit does.
void quit_on_close(Viewer &v);

}  // namespace viewer

#endif
