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

namespace hpglview {

// One embedded window: the viewer's form, the record handed over at
// creation (read by the module at every expose until MSG_DESTROY) and the
// author data text it points at.
struct Plot {
    std::string author;
    EmbedData data{};
    Widget form = nullptr;
    Widget canvas = nullptr;
    int width = 0;
    int height = 0;
    int exposes = 0;
};

struct Viewer {
    Options options;
    EmbedProc proc = nullptr;
    HelpFile *help_file = nullptr;
    XtAppContext app = nullptr;
    Display *dpy = nullptr;
    Widget shell = nullptr;
    Widget scrolled = nullptr;
    Widget print_dialog = nullptr;
    std::vector<std::unique_ptr<Plot>> plots;
    bool quit = false;
};

}  // namespace hpglview

#endif
