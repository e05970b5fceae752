// The viewer's main window: the shell's main window with the menu bar and
// the scrolled stack of embedded windows, one per author data, each
// created, sized and asked as the help viewer does; zooming and reloading
// them, scrolling the view and the window title.
#ifndef HPGL_VIEWER_HPGLVIEW_HPGLVIEW_WINDOW_H
#define HPGL_VIEWER_HPGLVIEW_HPGLVIEW_WINDOW_H

#include <string>

#include "hpglview_viewer.h"

namespace viewer {

constexpr int kGap = 8;         // between stacked windows, pixels
constexpr int kCaptionGap = 2;  // between a caption and its window

// Builds the window in v.shell, unrealized, with a window for each of the
// options' author data; the view is at most visible_height pixels high and
// as wide as the screen.
void build_window(Viewer &v, int visible_height);

// Adds a window for the author data below the others; name is what the
// title shows of it, readiness what the preparation setting made of it.
Plot &add_plot(Viewer &v, const std::string &author, const std::string &name, const Readiness &readiness = {});

// Shows the plot's name, and its page, in its caption.
void show_caption(Plot &p);

// The plot at the centre of the view; null when there is none.
Plot *plot_at_centre(Viewer &v);

// Shows page `page` of a prepared plot of several: prepared again, the
// windows created again, the caption, title and message line saying
// which. False when the plot has no such page, or it can't be prepared.
bool turn_page(Viewer &v, Plot &p, int page);

// The size of each window at the viewer's zoom.
int zoomed(int size, double zoom);

// Sends MSG_DESTROY for every window and MSG_CREATE again, at the size of
// the viewer's zoom: the plots are read again and drawn on clean windows.
void recreate_plots(Viewer &v);

// Sets the zoom, within what keeps a window between 16 and 16000 pixels,
// and re-creates the windows at the new size when it changed. The place of
// the plot at the centre of the view stays there, or for zoom_at the one
// at (x, y) of the view.
void set_zoom(Viewer &v, double zoom);
void zoom_at(Viewer &v, double zoom, int x, int y);

// One step in or out; the plots no longer follow the view's size.
void zoom_in(Viewer &v);
void zoom_out(Viewer &v);

// The zoom at which one window, with its caption, fills the view.
double fit_zoom(const Viewer &v);
// The zoom at which the windows are as wide as the view.
double fit_width_zoom(const Viewer &v);

// Shows the zoom level at the foot of the window, beside the message
// line: "Zoom 125%", with "(fit page)" or "(fit width)" while fitted.
void show_zoom(Viewer &v);

// Stacks the plots top to bottom, each below its caption when captions
// show; in a fitted view, in its middle where the plots leave room.
void layout_stack(Viewer &v);

// Shows or hides the captions of a stack of several plots.
void show_captions(Viewer &v, bool on);

// The title: the plots' names, unless the user gave one.
void update_title(Viewer &v);

// Scrolls the view: by lines (the arrow keys, the wheel), pages, or to
// an end.
enum class Scroll { line_up, line_down, line_left, line_right, page_up, page_down, home, end };
void scroll_view(Viewer &v, Scroll how);

// Scrolls the view to the top of plot i (its caption, when shown).
void scroll_to_plot(Viewer &v, std::size_t i);

// File > Close: the plot's window goes, MSG_DESTROY sent for it, and the
// stack, title and fit follow.
void close_plot(Viewer &v, Plot &p);

// Sends MSG_DESTROY for every window, then destroys the shell.
void destroy_plots(Viewer &v);

}  // namespace viewer

#endif
