// The viewer program's state: its options, the module it loaded, the open
// help file, the X connection and the embedded windows it shows. One
// Viewer lives for the whole run; the menus' callbacks get it as their
// client data.
#ifndef HPGL_VIEWER_HPGLVIEW_HPGLVIEW_VIEWER_H
#define HPGL_VIEWER_HPGLVIEW_HPGLVIEW_VIEWER_H

#include <X11/Intrinsic.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "embed.h"
#include "hpglview_options.h"

struct HelpFile;

namespace viewer {

struct Viewer;

// What was said about a plot since it was last read (at the start, by
// Reload or by turning preparation on or off): each line once.
struct PlotMessages {
    std::set<std::string> seen;  // as the message line shows them
    std::string first;           // the first line said
    std::string failure;         // the first that says the plot can't be drawn
    bool syntax_errors = false;  // the module found some in the plot
    bool nothing_drawn = false;  // its first pass drew nothing
    bool passed = false;         // a pass has run
    bool too_many = false;       // further lines were left unsaid
};

// What the preparation setting made of a plot.
struct Readiness {
    bool prepared = false;
    long foreign = 0;  // instructions the module does not read (counted when preparing automatically)
    int page = 1;      // the page shown, of a prepared plot
    int pages = 1;
};

// One embedded window: the viewer's form, the record handed over at
// creation (read by the module at every expose until MSG_DESTROY) and the
// author data text it points at.
struct Plot {
    Viewer *viewer = nullptr;
    std::string author;  // as the module is given it
    std::string name;    // as the window title shows it
    EmbedData data{};
    Widget form = nullptr;
    Widget canvas = nullptr;
    Widget caption = nullptr;  // the plot's name above it, in a stack of several
    int width = 0;
    int height = 0;
    int exposes = 0;        // complete expose passes of the canvas
    bool prepared = false;  // the author data names the prepared copy of the plot
    long foreign = 0;       // instructions the module does not read, when that made it prepared
    int page = 1;           // the page shown of a prepared plot
    int pages = 1;
    PlotMessages said;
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
    // What was said at the start about each of the options' author data
    // (a plot or a colour file that can't be read), for the message line.
    struct StartNote {
        bool failure;  // the plot can't be drawn (else only its colours are off)
        std::string line;
    };
    std::vector<std::vector<StartNote>> start_notes;
    std::vector<Readiness> start_readiness;  // what preparation made of each of the options' author data
    Widget message_line = nullptr;
    Plot *message_plot = nullptr;  // the plot the message line speaks of
    std::vector<std::unique_ptr<Plot>> plots;
    double zoom = 1.0;           // of the plot size the options give
    bool fit = false;            // the view is fitted (View > Fit page, Fit width): the plots follow its size
    bool fit_width = false;      // fitted to the view's width, else its whole page
    bool captions = true;        // each plot of a stack of several has its name above it
    XtIntervalId fit_timer = 0;  // a fit waiting for the resizing to settle
    int shell_width = 0, shell_height = 0;  // the shell's size the plots were last fitted to
    bool mapped = false;                    // the shell has been mapped
    int recreations = 0;                    // times the windows were created again
    // Watching the plots' files (View > Watch files): the inotify
    // descriptor and its input, the reload waiting for the changes to
    // settle, and the changes read so far.
    // A drag over the view: the left or middle button pans it, the left
    // with Shift draws the rectangle to zoom to. Where it began, in the
    // view and on the screen, the scroll bars' values then, and where the
    // rectangle's far corner is.
    struct Drag {
        enum Kind { none, pan, zoom } kind = none;
        int x = 0, y = 0, root_x = 0, root_y = 0;
        int across = 0, down = 0;
        int to_x = 0, to_y = 0;
        bool drawn = false;
    } drag;
    bool watching = true;
    int watch_fd = -1;
    XtInputId watch_input = 0;
    XtIntervalId watch_timer = 0;
    long watch_events = 0;
    bool user_title = false;  // the title is the user's, not the plots' names
    bool quit = false;
};

}  // namespace viewer

#endif
