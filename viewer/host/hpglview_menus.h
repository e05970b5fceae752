// The viewer's menu bar, the Open dialog and the message boxes the
// dialogs show.
#ifndef HPGL_HOST_HPGLVIEW_MENUS_H
#define HPGL_HOST_HPGLVIEW_MENUS_H

#include <X11/Intrinsic.h>

#include <string>

#include "hpglview_viewer.h"

namespace viewer {

// Makes the menu bar of the main window and returns it, managed: File
// (Open..., Reload, Print..., Quit) and View (Zoom in, Zoom out, Fit to
// window), each item with its accelerator.
Widget build_menu_bar(Viewer &v, Widget main_window);

// The window manager's close button quits, as File > Quit does.
void quit_on_close(Viewer &v);

// A message box over parent with an OK button, titled `title`; it goes
// away when confirmed. Its widget name is `name`.
Widget show_message(Widget parent, const char *name, bool is_error, const char *title, const std::string &text);

// The file selection dialog's chosen file, from its callback data.
std::string chosen_file(XtPointer call);

}  // namespace viewer

#endif
