// The plots follow the window.

#include "hpglview_fit_to_window.h"

#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include "hpglview_window.h"

namespace viewer {

namespace {

// How long the shell's size must stay put before the plots follow it.
constexpr unsigned long kSettleMs = 200;

struct Pending {
    Window window;
    bool found;
};

Bool look_for_configure(Display *, XEvent *e, XPointer arg)
{
    auto *p = reinterpret_cast<Pending *>(arg);
    if (e->type == ConfigureNotify && e->xconfigure.window == p->window)
        p->found = true;
    return False;  // nothing is taken from the queue
}

// A change of the shell's size is still to be handled.
bool configure_queued(const Viewer &v)
{
    Pending p{XtWindow(v.shell), false};
    XEvent unused;
    XCheckIfEvent(v.dpy, &unused, look_for_configure, reinterpret_cast<XPointer>(&p));
    return p.found;
}

void shell_size(const Viewer &v, int *w, int *h)
{
    Dimension width = 0, height = 0;
    XtVaGetValues(v.shell, XmNwidth, &width, XmNheight, &height, nullptr);
    *w = width;
    *h = height;
}

void on_settled(XtPointer client, XtIntervalId *)
{
    Viewer &v = *static_cast<Viewer *>(client);
    v.fit_timer = 0;
    if (configure_queued(v)) {
        v.fit_timer = XtAppAddTimeOut(v.app, kSettleMs, on_settled, &v);
        return;
    }
    fit_to_view(v);
}

void on_shell_structure(Widget, XtPointer client, XEvent *event, Boolean *)
{
    Viewer &v = *static_cast<Viewer *>(client);
    if (event->type == MapNotify && !v.mapped) {
        // Unless -geometry or a resource gave its size, the window was
        // made to show a plot at its size; it is fitted at once only when
        // the screen or the window manager made it smaller than that.
        v.mapped = true;
        if (shell_resource_given(v.shell, "geometry") || fit_zoom(v) < v.zoom)
            fit_to_view(v);
        else
            shell_size(v, &v.shell_width, &v.shell_height);
        return;
    }
    if (event->type != ConfigureNotify || !v.mapped || !v.fit)
        return;
    if (event->xconfigure.width == v.shell_width && event->xconfigure.height == v.shell_height && !v.fit_timer)
        return;
    if (v.fit_timer)
        XtRemoveTimeOut(v.fit_timer);
    v.fit_timer = XtAppAddTimeOut(v.app, kSettleMs, on_settled, &v);
}

}  // namespace

void follow_window(Viewer &v)
{
    const Options &o = v.options;
    // A snapshot is of the plot size, or of the size -geometry gives.
    v.fit = !o.size_given && o.print.empty() && (o.snapshot.empty() || shell_resource_given(v.shell, "geometry"));
    v.fit_width = false;
    XtAddEventHandler(v.shell, StructureNotifyMask, False, on_shell_structure, &v);
}

void fit_to_view(Viewer &v)
{
    if (v.fit_timer) {
        XtRemoveTimeOut(v.fit_timer);
        v.fit_timer = 0;
    }
    shell_size(v, &v.shell_width, &v.shell_height);
    if (v.fit)
        set_zoom(v, v.fit_width ? fit_width_zoom(v) : fit_zoom(v));
}

void set_fit(Viewer &v, bool on, bool width)
{
    v.fit = on;
    v.fit_width = on && width;
    if (on)
        fit_to_view(v);
    show_zoom(v);
}

}  // namespace viewer
