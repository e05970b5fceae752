// The viewer program's state: its options, the module it loaded, the open
// help file, the X connection and the embedded windows it shows. One
// Viewer lives for the whole run; the menus' callbacks get it as their
// client data.
#ifndef HPGL_HOST_HPGLVIEW_VIEWER_H
#define HPGL_HOST_HPGLVIEW_VIEWER_H

#include <X11/Intrinsic.h>

#include <memory>
#include <string>
#include <vector>

#include "embed.h"
#include "hpglview_options.h"

struct HelpFile;

namespace viewer {

// One embedded window: the viewer's form, the record handed over at
// creation (read by the module at every expose until MSG_DESTROY) and the
// author data text it points at.
struct Plot {
    std::string author;  // as the module is given it
    std::string name;    // as the window title shows it
    EmbedData data{};
    Widget form = nullptr;
    Widget canvas = nullptr;
    int width = 0;
    int height = 0;
    int exposes = 0;  // complete expose passes of the canvas
    bool prepared = false;         // the author data names the prepared copy of the plot
    bool first_pass_seen = false;  // a pass has run (and a plot that drew nothing was named)
};

struct PrintDialog;

struct Viewer {
    Options options;
    EmbedProc proc = nullptr;
    HelpFile *help_file = nullptr;
    XtAppContext app = nullptr;
    Display *dpy = nullptr;
    Widget shell = nullptr;
    Widget main_window = nullptr;
    Widget scrolled = nullptr;
    Widget stack = nullptr;  // the form the plots' forms are stacked in
    Widget open_dialog = nullptr;
    PrintDialog *print_dialog = nullptr;
    std::vector<std::string> plot_names;  // the title's names of the options' author data
    std::vector<std::unique_ptr<Plot>> plots;
    double zoom = 1.0;        // of the plot size the options give
    bool user_title = false;  // the title is the user's, not the plots' names
    bool quit = false;
};

}  // namespace viewer

#endif
