/*
 * Holds the one Xt application of the tests and drives its event loop. The first call that needs
 * the toolkit creates the context and opens the display; further displays join the same context. A
 * test makes a window, show realizes it and waits for the server to map it, and drain handles
 * events until things are quiet. Standard error is redirected between begin_capture and
 * end_capture, which share one saved descriptor and so must be paired and not nested.
 */
#include "xenv.h"

#include <X11/Shell.h>
#include <Xm/Form.h>
#include <Xm/Xm.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace xenv {
namespace {

int x_errors = 0;

// Stands in for Xlib's default handler, which would end the process on the first protocol error.
// Xlib ignores the value returned.
int count_error(Display *, XErrorEvent *)
{
    ++x_errors;
    return 0;
}

struct Toolkit {
    XtAppContext app = nullptr;
    Display *dpy = nullptr;
};

Toolkit &toolkit()
{
    static Toolkit tk = [] {
        Toolkit t;
        XtToolkitInitialize();
        t.app = XtCreateApplicationContext();
        const char *name = std::getenv("DISPLAY");
        if (!name || !*name) {
            std::fprintf(stderr, "tests need an X server: DISPLAY is not set (run them through tests/with-xvfb.sh)\n");
            std::exit(2);
        }
        int argc = 0;
        t.dpy = XtOpenDisplay(t.app, name, "hpgltest", "HpglTest", nullptr, 0, &argc, nullptr);
        if (!t.dpy) {
            std::fprintf(stderr, "cannot open display %s\n", name);
            std::exit(2);
        }
        // The handler is set for the whole process, so errors on displays opened later by
        // open_display are counted as well.
        XSetErrorHandler(count_error);
        return t;
    }();
    return tk;
}

}  // namespace

Display *display()
{
    return toolkit().dpy;
}
XtAppContext app()
{
    return toolkit().app;
}

Display *open_display(const char *variable)
{
    toolkit();
    const char *name = std::getenv(variable);
    if (!name || !*name) {
        std::fprintf(stderr, "tests need %s to name an X server (run them through tests/with-xvfb.sh)\n", variable);
        std::exit(2);
    }
    int argc = 0;
    Display *dpy = XtOpenDisplay(app(), name, "hpgltest", "HpglTest", nullptr, 0, &argc, nullptr);
    if (!dpy) {
        std::fprintf(stderr, "cannot open display %s\n", name);
        std::exit(2);
    }
    return dpy;
}

int take_x_errors()
{
    // Errors arrive some time after the request that caused them; the round trip brings in those
    // of this display before the count is read and cleared.
    XSync(display(), False);
    const int n = x_errors;
    x_errors = 0;
    return n;
}

void Window::destroy()
{
    if (shell)
        XtDestroyWidget(shell);
    // The form goes with its shell. With both pointers null, a second call destroys nothing and
    // just drains.
    shell = form = nullptr;
    drain();
}

Window make_window(int width, int height, Display *dpy)
{
    if (!dpy)
        dpy = display();
    Window w;
    w.shell = XtVaAppCreateShell("hpgltest", "HpglTest", topLevelShellWidgetClass, dpy, XmNwidth, width, XmNheight,
                                 height, nullptr);
    w.form =
        XtVaCreateManagedWidget("embedded", xmFormWidgetClass, w.shell, XmNwidth, width, XmNheight, height, nullptr);
    return w;
}

void drain(Display *dpy)
{
    if (!dpy)
        dpy = display();
    // What the events handled make the server send comes in after the
    // next XSync: go on until one brings nothing.
    for (bool handled = true; handled;) {
        XSync(dpy, False);
        handled = false;
        // Pending work covers the whole application context: events of every display in it, and
        // also due timers and input sources, not just what dpy received.
        while (XtAppPending(app())) {
            XtAppProcessEvent(app(), XtIMAll);
            handled = true;
        }
    }
}

void show(Window &w)
{
    XtRealizeWidget(w.shell);
    Display *dpy = XtDisplay(w.shell);
    for (;;) {
        drain(dpy);
        XWindowAttributes attrs;
        // IsViewable means that the window and all its ancestors are mapped; a mapped window under
        // an unmapped parent is not there yet.
        if (XGetWindowAttributes(dpy, XtWindow(w.shell), &attrs) && attrs.map_state == IsViewable)
            break;
        // Not mapped yet: wait for the server's next event.
        XtAppProcessEvent(app(), XtIMAll);
    }
}

std::string write_zip(const std::string &name, const std::vector<std::pair<std::string, std::string>> &members)
{
    const std::string path = temp_dir() + "/" + name;
    std::filesystem::remove(path);
    int err = 0;
    // The archive is only described from here on; libzip writes the file in zip_close, so that is
    // where most failures show.
    zip_t *z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) {
        std::fprintf(stderr, "cannot create %s\n", path.c_str());
        std::exit(2);
    }
    for (const auto &[member, content] : members) {
        // libzip takes no ownership of a buffer of length 0: pass none.
        void *copy = content.empty() ? nullptr : std::malloc(content.size());
        std::copy(content.begin(), content.end(), static_cast<char *>(copy));
        // The final 1 hands the buffer to libzip, which releases it with free. It therefore has to
        // come from malloc, and must not be freed here, as its bytes are read only when the
        // archive is closed.
        zip_source_t *src = zip_source_buffer(z, copy, content.size(), 1);
        zip_file_add(z, member.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    }
    if (zip_close(z) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(2);
    }
    return path;
}

namespace {
int saved_stderr = -1;
std::string capture_path;
}  // namespace

std::string begin_capture()
{
    // Text still buffered belongs to the time before the capture, so it goes out to the old target
    // first.
    std::fflush(stderr);
    capture_path = temp_dir() + "/stderr.txt";
    std::FILE *f = std::fopen(capture_path.c_str(), "w");
    // Redirecting the descriptor, not the stream, also catches what child processes and direct
    // writes send to standard error. The duplicate kept here is the only way back to the old
    // target.
    saved_stderr = dup(fileno(stderr));
    dup2(fileno(f), fileno(stderr));
    std::fclose(f);
    return capture_path;
}

std::string end_capture()
{
    // Without this flush, buffered text of the captured run would miss the file and appear on the
    // restored standard error.
    std::fflush(stderr);
    dup2(saved_stderr, fileno(stderr));
    close(saved_stderr);
    std::ifstream in(capture_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace xenv
