// The X side of the tests: one toolkit application on the X server that
// the test command started (DISPLAY), embedded windows made as the viewer
// makes them, and temporary files.
#ifndef HPGL_TESTS_XENV_H
#define HPGL_TESTS_XENV_H

#include <X11/Intrinsic.h>

#include <string>
#include <vector>

#include "embed.h"
#include "scratch_files.h"

namespace xenv {

// The toolkit display of the tests, opened on first use from DISPLAY.
Display *display();
XtAppContext app();

// Opens a further connection to the server named by the environment
// variable (DISPLAY, or HPGL_TEST_DISPLAY8 for the depth-8 server); the
// run fails if it is not set or not reachable.
Display *open_display(const char *variable);

// X protocol errors since the last call; they are counted, not fatal.
int take_x_errors();

// A top-level shell holding an XmForm of the given size, as the viewer
// holds an embedded window. Destroying the shell destroys everything.
struct Window {
    Widget shell = nullptr;
    Widget form = nullptr;
    void destroy();
};
Window make_window(int width, int height, Display *dpy = nullptr);

// Realizes the shell, waits until it is viewable and handles its events
// as drain() does.
void show(Window &w);
// Handles events until the server, asked with XSync, has no further ones
// for this client: the exposes and the replies to what they drew are all
// in. dpy: the display to synchronise, the tests' own by default.
void drain(Display *dpy = nullptr);

// The test program's scratch directory, removed at exit, and its files.
inline std::string temp_dir()
{
    return scratch_dir();
}
using ::write_file;

// A zip help file holding the given members (name, content).
std::string write_zip(const std::string &name, const std::vector<std::pair<std::string, std::string>> &members);

// Everything written to standard error while fn runs.
template <class Fn>
std::string capture_stderr(Fn fn);

std::string begin_capture();
std::string end_capture();

}  // namespace xenv

template <class Fn>
std::string xenv::capture_stderr(Fn fn)
{
    begin_capture();
    fn();
    return end_capture();
}

#endif
