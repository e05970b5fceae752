// The Print dialog: the file to print to, or a printer that lpstat lists;
// the format (by the name's extension or chosen), the paper and the
// orientation; all plots or only the one in view; each at 96 pixels per
// inch or fitted to the page. It proposes a file name (the plot's name
// with the format's extension), asks before it replaces a file, names
// every file it wrote, and stays open after a failure, with the reason,
// so that the name can be corrected.
#ifndef HPGL_VIEWER_HPGLVIEW_HPGLVIEW_PRINT_DIALOG_H
#define HPGL_VIEWER_HPGLVIEW_HPGLVIEW_PRINT_DIALOG_H

#include <X11/Intrinsic.h>

#include <string>
#include <vector>

#include "hpglview_viewer.h"

namespace viewer {

struct PrintDialog {
    Viewer *viewer = nullptr;
    Widget box = nullptr;     // the file selection dialog, "print_dialog"
    Widget format = nullptr;  // option menus: "format", "paper", "orientation"
    Widget paper = nullptr;
    Widget orientation = nullptr;
    Widget plots = nullptr;                 // "plots": "all" or "in_view"
    Widget size = nullptr;                  // "size": "actual" or "fit_page"
    Widget printer = nullptr;               // "printer": "to_file" or "printer_N", when lpstat lists any
    std::vector<std::string> destinations;  // printer_N is destinations[N - 1]
    std::string proposed;                   // the file name the dialog proposed last
    Widget question = nullptr;              // the "Replace?" question while it is asked
};

// The index of the plot the view shows most of.
std::size_t plot_in_view(const Viewer &v);

// Shows the dialog, making it the first time.
void open_print_dialog(Viewer &v);

// Frees the dialog's record; the widgets go with the shell.
void free_print_dialog(Viewer &v);

}  // namespace viewer

#endif
