// The viewer's own code run inside the test process: started from a
// command line as the program starts, shown on the test server, and
// driven through the toolkit (its menu items, dialogs and keys) while the
// test waits for the states it brings about.
#ifndef HPGL_TESTS_VIEWER_RUNNING_VIEWER_H
#define HPGL_TESTS_VIEWER_RUNNING_VIEWER_H

#include <X11/Intrinsic.h>

#include <functional>
#include <string>
#include <vector>

#include "viewer/hpglview/hpglview_viewer.h"

// A red horizontal line and a blue vertical one, in the default plot
// window of 33000 by 21450 plotter units.
constexpr char kCross[] = "IN;\nSP1;\nPU3300,5362;\nPD29700,5362;\nSP3;\nPU8250,2000;\nPD8250,19000;\n";

// The message a message box shows.
std::string message_of(Widget box);

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned long> values;
    bool operator==(const Pixels &) const = default;
    unsigned long at(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
    int count(unsigned long pixel) const;
};

struct RunningViewer {
    viewer::Viewer v;

    // Starts the viewer as "hpglview --module MODULE args...".
    explicit RunningViewer(const std::vector<std::string> &args);
    ~RunningViewer();
    RunningViewer(const RunningViewer &) = delete;
    RunningViewer &operator=(const RunningViewer &) = delete;

    // Realizes the window and waits until every window the view shows has
    // drawn. The canvases keep backing store, so that other programs'
    // windows passing over them do not change what capture() reads.
    void show();
    // Handles events until done() holds; false if it does not within a
    // generous limit, which only keeps a broken viewer from hanging.
    bool wait(const std::function<bool()> &done);
    // Waits until every plot's canvas has drawn since the last call (or
    // since it was made), with backing store on the canvases.
    bool wait_drawn();

    // A widget of the window by its name path below the shell, such as
    // "*file_menu.open"; popups (dialogs) included.
    Widget find(const std::string &path) const;
    // Activates a menu item as choosing it does; a toggle changes its state.
    void activate(Widget item);
    void activate(const std::string &path) { activate(find(path)); }
    // Activates a dialog's push button (or gadget) as a click does: from
    // inside the toolkit's dispatch of an event, so that what its callbacks
    // destroy goes only when they are done. Waits until it is handled.
    void click(Widget button);

    // The pixels of plot i's canvas, read back from the server.
    Pixels capture(std::size_t i);
    // The vertical scroll bar's value.
    int scroll_position() const;
    // Scrolls the view to the end of the stack, as End does, and waits
    // until it is there.
    void scroll_to_end();
    // What the message line at the foot of the window shows.
    std::string message_line() const;

    // Gives the shell (or the dialog shell `to`) the keyboard focus and
    // presses the key with the modifiers, through the XTest extension.
    void press(unsigned long keysym, unsigned int modifiers = 0, Widget to = nullptr);

    char **argv() { return argv_.data(); }

private:
    std::vector<std::string> args_;
    std::vector<char *> argv_;
    std::vector<int> drawn_;
};

// The pixels of a fresh embedded window of that size showing the author
// data, as the test support's embedded window shows it.
Pixels fresh_window_pixels(const std::string &author, int width, int height);

// The widget named name anywhere below w, popups included, that is
// managed; null if there is none.
Widget find_managed(Widget w, const std::string &name);

#endif
