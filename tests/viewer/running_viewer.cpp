/*
 * Runs a viewer inside the test process, pushes input at it and reads back its pixels and widget
 * values. A test constructs a RunningViewer, calls show() to get a viewable and drawn window, and
 * then uses the methods that need an X window, such as press(), click() and capture(). Whatever
 * takes time goes through wait(), which handles the viewer's events until a condition holds, so
 * nothing here depends on a fixed delay. The activating methods end by draining the viewer's
 * pending events, so that their effects can be checked on return.
 */
#include "running_viewer.h"

// IntrinsicP.h first: CoreP.h needs its types.
#include <X11/IntrinsicP.h>

#include <X11/CoreP.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/PushB.h>
#include <Xm/ScrolledW.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <algorithm>

#include "embedded.h"
#include "viewer/hpglview/hpglview_app.h"
#include "viewer/hpglview/hpglview_events.h"
#include "viewer/hpglview/hpglview_window.h"
#include "xenv.h"

namespace {

constexpr unsigned long kLimit = 60000;  // milliseconds: only a broken viewer takes that long

// Gives the server's raw pixel values row by row, not RGB, so they compare only with pixels of a
// window of the same visual and colormap. If the attributes or the image cannot be had, the result
// has size 0 by 0.
Pixels read_window(Display *dpy, Window w)
{
    Pixels p;
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, w, &a))
        return p;
    XImage *image = XGetImage(dpy, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image)
        return p;
    p.width = a.width;
    p.height = a.height;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            p.values.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return p;
}

void keep_backing_store(Display *dpy, Widget w)
{
    // An unrealized widget has no X window whose attributes could be changed.
    if (!w || !XtIsRealized(w))
        return;
    XSetWindowAttributes attrs;
    attrs.backing_store = Always;
    XChangeWindowAttributes(dpy, XtWindow(w), CWBackingStore, &attrs);
}

}  // namespace

int Pixels::count(unsigned long pixel) const
{
    return static_cast<int>(std::count(values.begin(), values.end(), pixel));
}

RunningViewer::RunningViewer(const std::vector<std::string> &args)
{
    // argv_ holds pointers into the strings of args_, so args_ must be complete before the first
    // pointer is taken: a later insertion could move the strings. The closing null is not counted
    // in the argc passed on.
    args_ = {"hpglview", "--module", HPGL_MODULE_PATH};
    args_.insert(args_.end(), args.begin(), args.end());
    for (std::string &a : args_)
        argv_.push_back(a.data());
    argv_.push_back(nullptr);
    viewer::start_viewer(v, static_cast<int>(args_.size()), argv_.data());
}

RunningViewer::~RunningViewer()
{
    viewer::end_viewer(v);
}

void RunningViewer::show()
{
    // The window is mapped in the server's own time, so viewability is polled before any drawing
    // is waited for.
    XtRealizeWidget(v.shell);
    wait([&] {
        XWindowAttributes a;
        return XGetWindowAttributes(v.dpy, XtWindow(v.shell), &a) && a.map_state == IsViewable;
    });
    wait_drawn();
}

bool RunningViewer::wait(const std::function<bool()> &done)
{
    return viewer::wait_until(v, done, kLimit);
}

bool RunningViewer::wait_drawn()
{
    // A canvas drawn before it kept backing store is drawn again.
    for (auto &p : v.plots) {
        if (!p->canvas)
            continue;
        keep_backing_store(v.dpy, p->canvas);
        // Zero width and height mean the whole window, and True asks for an Expose event, which
        // makes the canvas draw once more.
        XClearArea(v.dpy, XtWindow(p->canvas), 0, 0, 0, 0, True);
    }
    // The counts are noted before wait() handles any of the events just asked for, so a canvas is
    // done when its count has grown past the noted one. A plot without a canvas gets an entry too,
    // which keeps the indices of drawn_ and v.plots equal.
    drawn_.clear();
    for (auto &p : v.plots)
        drawn_.push_back(p->exposes);
    return wait([&] {
        for (std::size_t i = 0; i < v.plots.size(); ++i)
            if (v.plots[i]->canvas && v.plots[i]->exposes <= drawn_[i])
                return false;
        return true;
    });
}

// The toolkit hands out a copy of the compound string, and XmStringUnparse() allocates the text,
// so both are freed here once the text is copied.
std::string message_of(Widget box)
{
    XmString s = nullptr;
    XtVaGetValues(box, XmNmessageString, &s, nullptr);
    char *text =
        static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    std::string t = text ? text : "";
    XtFree(text);
    XmStringFree(s);
    return t;
}

Widget find_managed(Widget w, const std::string &name)
{
    // The toolkit marks a widget first and removes it later, so a dialog that is closing is still
    // in the tree and must be passed over.
    if (!w || w->core.being_destroyed)
        return nullptr;
    // A popup shell is not managed by its parent, so shells are accepted by name alone.
    if (name == XtName(w) && (XtIsManaged(w) || XtIsShell(w)))
        return w;
    if (XtIsComposite(w)) {
        CompositeWidget c = reinterpret_cast<CompositeWidget>(w);
        for (Cardinal i = 0; i < c->composite.num_children; ++i)
            if (Widget f = find_managed(c->composite.children[i], name))
                return f;
    }
    // Gadgets have no popup list in their record, hence the XtIsWidget() test before num_popups is
    // read.
    for (Cardinal i = 0; XtIsWidget(w) && i < w->core.num_popups; ++i)
        if (Widget f = find_managed(w->core.popup_list[i], name))
            return f;
    return nullptr;
}

Widget RunningViewer::find(const std::string &path) const
{
    return XtNameToWidget(v.shell, path.c_str());
}

void RunningViewer::activate(Widget button)
{
    if (!button)
        return;
    if (XmIsToggleButton(button)) {
        // The last True makes the toggle call its value-changed callbacks, as a user's click
        // would.
        XmToggleButtonSetState(button, !XmToggleButtonGetState(button), True);
        viewer::drain(v);
        return;
    }
    // The callbacks are called directly with a made-up button release, outside event dispatch;
    // nothing is sent to the server.
    XEvent event{};
    event.xbutton.type = ButtonRelease;
    event.xbutton.display = v.dpy;
    event.xbutton.window = XtWindow(button);
    event.xbutton.button = Button1;
    XmPushButtonCallbackStruct cb{};
    cb.reason = XmCR_ACTIVATE;
    cb.event = &event;
    cb.click_count = 1;
    XtCallCallbacks(button, XmNactivateCallback, &cb);
    viewer::drain(v);
}

namespace {

struct Click {
    Widget button;
    Atom atom;
    bool done;
};

void on_click_message(Widget, XtPointer client, XEvent *event, Boolean *)
{
    auto *c = static_cast<Click *>(client);
    if (event->type != ClientMessage || event->xclient.message_type != c->atom || c->done)
        return;
    // Set before the callbacks run, so that a callback handling events itself cannot set off a
    // second activation.
    c->done = true;
    XmPushButtonCallbackStruct cb{};
    cb.reason = XmCR_ACTIVATE;
    cb.event = event;
    cb.click_count = 1;
    XtCallCallbacks(c->button, XmNactivateCallback, &cb);
}

}  // namespace

void RunningViewer::click(Widget button)
{
    if (!button)
        return;
    Click c{button, XInternAtom(v.dpy, "HPGL_TEST_CLICK", False), false};
    // Client messages are not selected by an event mask, so the handler is registered with an
    // empty mask and the nonmaskable flag.
    XtAddEventHandler(v.shell, NoEventMask, True, on_click_message, &c);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = v.dpy;
    e.xclient.window = XtWindow(v.shell);
    e.xclient.message_type = c.atom;
    e.xclient.format = 32;
    // An empty event mask makes the server send the event to the client that created the window,
    // which is this one.
    XSendEvent(v.dpy, XtWindow(v.shell), False, NoEventMask, &e);
    wait([&] { return c.done; });
    // The handler holds a pointer to the local c, so it has to go before the function returns,
    // even when the wait ran out.
    XtRemoveEventHandler(v.shell, NoEventMask, True, on_click_message, &c);
    viewer::drain(v);
}

// i must be the index of a plot with a canvas on a viewable window; it is not checked.
Pixels RunningViewer::capture(std::size_t i)
{
    return read_window(v.dpy, XtWindow(v.plots[i]->canvas));
}

int RunningViewer::scroll_position() const
{
    Widget bar = nullptr;
    XtVaGetValues(v.scrolled, XmNverticalScrollBar, &bar, nullptr);
    int value = 0;
    if (bar)
        XtVaGetValues(bar, XmNvalue, &value, nullptr);
    return value;
}

void RunningViewer::scroll_to_end()
{
    Widget bar = nullptr;
    XtVaGetValues(v.scrolled, XmNverticalScrollBar, &bar, nullptr);
    int max = 0, slider = 0;
    XtVaGetValues(bar, XmNmaximum, &max, XmNsliderSize, &slider, nullptr);
    viewer::scroll_view(v, viewer::Scroll::end);
    // A scroll bar's value stops at its maximum less the slider's length: with a maximum of 1600
    // and a slider of 1000 the end is 600.
    wait([&] { return scroll_position() == max - slider; });
}

std::string RunningViewer::message_line() const
{
    Widget line = find("*message_line");
    // A text no viewer shows tells a missing widget from an empty line.
    if (!line)
        return "(no message line)";
    XmString s = nullptr;
    XtVaGetValues(line, XmNlabelString, &s, nullptr);
    char *text =
        static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    std::string t = text ? text : "";
    XtFree(text);
    XmStringFree(s);
    return t == " " ? "" : t;  // a blank keeps the line's height
}

void RunningViewer::press(unsigned long keysym, unsigned int modifiers, Widget to)
{
    const Window shell = XtWindow(to ? to : v.shell);
    // XTest keys go to whichever window has the focus, so the request is repeated until the server
    // names this window as the holder.
    wait([&] {
        XSetInputFocus(v.dpy, shell, RevertToPointerRoot, CurrentTime);
        Window now = 0;
        int revert = 0;
        XGetInputFocus(v.dpy, &now, &revert);
        return now == shell;
    });
    // Only Control and Shift are pressed; other modifier bits are ignored. A key code stands for a
    // key, not a character, so a keysym that needs Shift needs ShiftMask as well.
    std::vector<KeyCode> held;
    if (modifiers & ControlMask)
        held.push_back(XKeysymToKeycode(v.dpy, XK_Control_L));
    if (modifiers & ShiftMask)
        held.push_back(XKeysymToKeycode(v.dpy, XK_Shift_L));
    for (KeyCode k : held)
        XTestFakeKeyEvent(v.dpy, k, True, CurrentTime);
    const KeyCode code = XKeysymToKeycode(v.dpy, static_cast<KeySym>(keysym));
    XTestFakeKeyEvent(v.dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(v.dpy, code, False, CurrentTime);
    // Releases in reverse order, as fingers would. A modifier left down would stay down on the
    // server and alter later keys.
    for (auto k = held.rbegin(); k != held.rend(); ++k)
        XTestFakeKeyEvent(v.dpy, *k, False, CurrentTime);
    viewer::drain(v);
}

Pixels fresh_window_pixels(const std::string &author, int width, int height)
{
    EmbeddedPlot plot(author, width, height);
    plot.show();
    // The pixels are read before plot goes out of scope and takes its window with it.
    return read_window(XtDisplay(plot.canvas()), XtWindow(plot.canvas()));
}
