// hpglview in its window, driven from the keyboard through the XTest
// extension as a user drives it: Ctrl+P opens the print dialog, a file name
// typed into it prints, Ctrl+Q quits.

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "run.h"
#include "xenv.h"

namespace {

// The mapped top-level window with this title, or 0.
Window window_titled(Display *d, const std::string &title)
{
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n))
        return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable)
            continue;
        char *name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            if (title == name)
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

void point_into(Display *d, Window w)
{
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    XWarpPointer(d, None, w, 0, 0, 0, 0, a.width / 2, a.height / 2);
    XSync(d, False);
}

// Gives w the keyboard focus, as a window manager would, and waits until
// the server has it there; false if w never takes it. The viewer sees
// the focus change before any key sent afterwards.
bool focus(Display *d, Window w)
{
    return eventually([&] {
        XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
        Window now = 0;
        int revert = 0;
        XGetInputFocus(d, &now, &revert);
        return now == w;
    });
}

// Some pixel of w (its subwindows included) has the colour.
bool shows(Display *d, Window w, unsigned long pixel)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable)
        return false;
    XImage *image = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool found = false;
    for (int y = 0; y < a.height && !found; ++y)
        for (int x = 0; x < a.width && !found; ++x)
            found = XGetPixel(image, x, y) == pixel;
    XDestroyImage(image);
    return found;
}

void key(Display *d, KeySym sym, bool shift = false, bool control = false)
{
    const KeyCode code = XKeysymToKeycode(d, sym);
    const KeyCode shift_code = XKeysymToKeycode(d, XK_Shift_L);
    const KeyCode control_code = XKeysymToKeycode(d, XK_Control_L);
    if (control)
        XTestFakeKeyEvent(d, control_code, True, 0);
    if (shift)
        XTestFakeKeyEvent(d, shift_code, True, 0);
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
    if (shift)
        XTestFakeKeyEvent(d, shift_code, False, 0);
    if (control)
        XTestFakeKeyEvent(d, control_code, False, 0);
    XSync(d, False);
}

void type(Display *d, const std::string &text)
{
    for (const char c : text) {
        const KeySym sym = static_cast<unsigned char>(c);
        const KeyCode code = XKeysymToKeycode(d, sym);
        const bool shift = XkbKeycodeToKeysym(d, code, 0, 0) != sym;
        key(d, sym, shift);
    }
}

constexpr unsigned long kRed = 0xff0000;  // pen 1 on the 24-bit TrueColor server

bool file_exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

TEST(Interactive, KeyboardPrintsThroughTheDialogAndQuits)
{
    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr) << "the tests need DISPLAY";
    // Windows come and go while the test looks at them.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(d, &event, &error, &major, &minor));

    const std::string plot = xenv::write_file("keys.hpgl", "IN;\nSP1;\nPU0,10725;\nPD33000,10725;\n");
    const std::string pdf = xenv::temp_dir() + "/keys.pdf";
    const std::string err = xenv::temp_dir() + "/keys.err";
    const pid_t pid = fork();
    if (pid == 0) {
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(e, 2);
        dup2(e, 1);
        setenv("HOME", xenv::temp_dir().c_str(), 1);
        if (!std::getenv("ASAN_OPTIONS"))
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        execl(HPGLVIEW_PATH, HPGLVIEW_PATH, "--size", "300x200", plot.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = -1;
    auto exited = [&] { return waitpid(pid, &status, WNOHANG) == pid; };

    // A window that is viewable may not yet be ready for keys: the viewer
    // sets up its menu accelerators when it sees its window mapped. The
    // plot is drawn after that, so a window that shows the red line takes
    // Ctrl+P; a dialog takes keys once it has the focus.
    Window main = 0;
    EXPECT_TRUE(eventually([&] { return (main = window_titled(d, "hpglview: keys.hpgl")) != 0; }))
        << "the window is titled with the plot";
    if (main) {
        EXPECT_TRUE(eventually([&] { return shows(d, main, kRed); })) << "the window shows the plot";
        point_into(d, main);
        EXPECT_TRUE(focus(d, main));
        key(d, XK_p, false, true);
        Window dialog = 0;
        EXPECT_TRUE(eventually([&] { return (dialog = window_titled(d, "Print to file")) != 0; }))
            << "Ctrl+P opens the print dialog";
        if (dialog) {
            point_into(d, dialog);
            EXPECT_TRUE(focus(d, dialog));
            // The selection field has the input focus and holds the
            // folder; select all of it, and the typed name replaces it.
            key(d, XK_slash, false, true);
            type(d, pdf);
            key(d, XK_Return);
            EXPECT_TRUE(eventually([&] { return file_exists(pdf); })) << "the print is written";
            Window done = 0;
            EXPECT_TRUE(eventually([&] { return (done = window_titled(d, "Printed")) != 0; }))
                << "the viewer says it printed";
            if (done) {
                point_into(d, done);
                EXPECT_TRUE(focus(d, done));
                key(d, XK_Return);
                EXPECT_TRUE(eventually([&] { return window_titled(d, "Printed") == 0; }));
            }
        }
        point_into(d, main);
        EXPECT_TRUE(focus(d, main));
        key(d, XK_q, false, true);
    }
    const bool quit = eventually(exited);
    if (!quit) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(quit) << "Ctrl+Q ends the program";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(err);
    XCloseDisplay(d);

    if (file_exists(pdf)) {
        const Image page = rasterise_pdf(pdf, 1, 96);
        EXPECT_FALSE(ink_box(page, 4).empty()) << "the red line is printed";
    }
}

}  // namespace
