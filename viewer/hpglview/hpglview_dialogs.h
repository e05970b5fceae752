// What the viewer's dialogs have in common: message boxes, and file
// selection dialogs with the file chosen in them.
#ifndef HPGL_VIEWER_HPGLVIEW_HPGLVIEW_DIALOGS_H
#define HPGL_VIEWER_HPGLVIEW_HPGLVIEW_DIALOGS_H

#include <X11/Intrinsic.h>

#include <string>

namespace viewer {

// A message box over parent with an OK button, titled `title`; it goes
// away when confirmed. Its widget name is `name`.
Widget show_message(Widget parent, const char *name, bool is_error, const char *title, const std::string &text);

// A file selection dialog over parent, unmanaged, of that widget name and
// title, listing the files that match pattern; its OK button says
// ok_label, Cancel puts it away, and it has no Help button. The caller
// adds what OK does.
Widget make_file_dialog(Widget parent, const char *name, const char *title, const char *ok_label, const char *pattern);

// Makes the file selection dialog list plot files only (.plt, .hpgl,
// .hpg, .hp, .pcl, in any case) unless its toggle "All files", which this
// adds, is set.
void list_plot_files(Widget dialog);

// The file selection dialog's chosen file, from its callback data.
std::string chosen_file(XtPointer call);

}  // namespace viewer

#endif
