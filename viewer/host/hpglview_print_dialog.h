// The Print dialog: the file to print to, its format (by the name's
// extension or chosen), the paper and the orientation. It asks before it
// replaces a file, names every file it wrote, and stays open after a
// failure, with the reason, so that the name can be corrected.
#ifndef HPGL_HOST_HPGLVIEW_PRINT_DIALOG_H
#define HPGL_HOST_HPGLVIEW_PRINT_DIALOG_H

#include <X11/Intrinsic.h>

#include "hpglview_viewer.h"

namespace viewer {

struct PrintDialog {
    Viewer *viewer = nullptr;
    Widget box = nullptr;  // the file selection dialog, "print_dialog"
    Widget format = nullptr;  // option menus: "format", "paper", "orientation"
    Widget paper = nullptr;
    Widget orientation = nullptr;
    Widget question = nullptr;  // the "Replace?" question while it is asked
};

// Shows the dialog, making it the first time.
void open_print_dialog(Viewer &v);

// Frees the dialog's record; the widgets go with the shell.
void free_print_dialog(Viewer &v);

}  // namespace viewer

#endif
