/*
 * Drives one plot's life on a real Xt form. The constructors fill in the data passed along with
 * each message, and send() carries those messages to the module's entry procedure. Creating and
 * drawing run under a capture of standard error, and render() and show() clear the recording
 * first.
 */
#include "embedded.h"

#include <Xm/Xm.h>

#include <algorithm>
#include <utility>

#include "module.h"

// Defined by the recording drawing library, in the test programs that
// link it; the others draw on the screen and have nothing to clear.
namespace recording {
[[gnu::weak]] void reset();
}

namespace {

void clear_recording()
{
    // A weak function without a definition has a null address, so it must be tested before the
    // call.
    if (recording::reset)
        recording::reset();
}

}  // namespace

EmbeddedPlot::EmbeddedPlot(std::optional<std::string> author_data, int width, int height, Display *dpy)
    : EmbeddedPlot(deferred, std::move(author_data), width, height, dpy)
{
    create();
}

EmbeddedPlot::EmbeddedPlot(Deferred, std::optional<std::string> author_data, int width, int height, Display *dpy)
    : window(xenv::make_window(std::max(width, 1), std::max(height, 1), dpy)), author(std::move(author_data))
{
    // Points into this object's own string, so author must stay unchanged while the module may
    // read it.
    data.author_data = author ? author->data() : nullptr;
    data.width = width;
    data.height = height;
    data.display = XtDisplay(window.form);
}

EmbeddedPlot::~EmbeddedPlot()
{
    if (!destroyed)
        send(MSG_DESTROY);
    // Last, because send() passes the form that this takes away.
    window.destroy();
}

void EmbeddedPlot::send(int message, EmbedData *with)
{
    module().proc(window.form, with ? with : &data, message, reply);
}

std::string EmbeddedPlot::create()
{
    create_errors = xenv::capture_stderr([&] { send(MSG_CREATE); });
    destroyed = false;
    return create_errors;
}

void EmbeddedPlot::destroy()
{
    send(MSG_DESTROY);
    destroyed = true;
}

std::string EmbeddedPlot::render(EmbedData *with)
{
    clear_recording();
    return xenv::capture_stderr([&] { send(MSG_RENDER, with); });
}

std::string EmbeddedPlot::show()
{
    clear_recording();
    Display *dpy = XtDisplay(window.shell);
    const Screen *screen = DefaultScreenOfDisplay(dpy);
    Dimension width = 0, height = 0;
    XtVaGetValues(window.shell, XmNwidth, &width, XmNheight, &height, nullptr);
    // Realizing now creates the windows without mapping them, so backing store is set before
    // anything is exposed. A 1000 x 650 window on a 1280 x 1024 screen goes to 270,364.
    XtVaSetValues(window.shell, XmNmappedWhenManaged, False, XmNx, screen->width - width - 10, XmNy,
                  screen->height - height - 10, nullptr);
    XtRealizeWidget(window.shell);
    if (Widget c = canvas()) {
        XSetWindowAttributes attrs;
        attrs.backing_store = Always;
        XChangeWindowAttributes(dpy, XtWindow(c), CWBackingStore, &attrs);
    }
    XtMapWidget(window.shell);
    return xenv::capture_stderr([&] { xenv::show(window); });
}

PlotInstance *EmbeddedPlot::record() const
{
    XtPointer p = nullptr;
    XtVaGetValues(window.form, XmNuserData, &p, nullptr);
    return static_cast<PlotInstance *>(p);
}

Widget EmbeddedPlot::canvas() const
{
    return XtNameToWidget(window.form, "HPGL_Canvas");
}
