// The viewer's main window and its stack of embedded windows.

#include "hpglview_window.h"

#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/MainW.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>
#include <Xm/Xm.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>

#include "hpglview_menus.h"
#include "hpglview_messages.h"
#include "hpglview_module_calls.h"
#include "hpglview_prepare.h"

namespace viewer {

namespace {

constexpr int kMinSize = 16, kMaxSize = 16000;  // of a window, pixels
constexpr int kLine = 48;                       // one step of the arrow keys and the wheel, pixels

constexpr double kZoomStep = 1.25;

// The zoom keys as the plots get them: Ctrl++ is Ctrl+Shift+= on most
// keyboards, which the menu's accelerator for Ctrl+plus does not take.
bool zoom_key(Viewer &v, KeySym key)
{
    switch (key) {
    case XK_plus: case XK_equal: case XK_KP_Add: zoom_in(v); return true;
    case XK_minus: case XK_KP_Subtract: zoom_out(v); return true;
    case XK_0: case XK_KP_0: case XK_KP_Insert: set_zoom(v, fit_zoom(v)); return true;
    default: return false;
    }
}

bool scroll_key(Viewer &v, KeySym key)
{
    // The caller passes the key's first keysym, which on the keypad is normally the arrow and not
    // the digit, so Num Lock makes no difference.
    switch (key) {
    case XK_Up: case XK_KP_Up: scroll_view(v, Scroll::line_up); return true;
    case XK_Down: case XK_KP_Down: scroll_view(v, Scroll::line_down); return true;
    case XK_Left: case XK_KP_Left: scroll_view(v, Scroll::line_left); return true;
    case XK_Right: case XK_KP_Right: scroll_view(v, Scroll::line_right); return true;
    case XK_Page_Up: case XK_KP_Page_Up: scroll_view(v, Scroll::page_up); return true;
    case XK_Page_Down: case XK_KP_Page_Down: case XK_space: scroll_view(v, Scroll::page_down); return true;
    case XK_Home: case XK_KP_Home: scroll_view(v, Scroll::home); return true;
    case XK_End: case XK_KP_End: scroll_view(v, Scroll::end); return true;
    default: return false;
    }
}

bool wheel(Viewer &v, const XButtonEvent &e)
{
    const bool sideways = e.state & ShiftMask;
    switch (e.button) {
    case Button4: scroll_view(v, sideways ? Scroll::line_left : Scroll::line_up); return true;
    case Button5: scroll_view(v, sideways ? Scroll::line_right : Scroll::line_down); return true;
    // X reports a sideways wheel as buttons 6 and 7.
    case 6: scroll_view(v, Scroll::line_left); return true;
    case 7: scroll_view(v, Scroll::line_right); return true;
    default: return false;
    }
}

// The wheel, the scrolling keys and the zoom keys, anywhere over the
// plots. What is handled here goes no further: the arrow keys do not also
// move the keyboard focus from plot to plot.
void on_view_input(Widget, XtPointer client, XEvent *event, Boolean *go_on)
{
    Viewer &v = *static_cast<Viewer *>(client);
    bool handled = false;
    if (event->type == ButtonPress) {
        handled = wheel(v, event->xbutton);
    } else if (event->type == KeyPress) {
        // Both keysyms of the key are tried with Ctrl, so the =/+ key zooms in with or without
        // Shift. The || stops at the first match, so one press zooms once.
        const KeySym key = XLookupKeysym(&event->xkey, 0);
        const KeySym shifted = XLookupKeysym(&event->xkey, 1);
        // Shift, Caps Lock and Num Lock are masked out; with Alt (Mod1) held neither branch is
        // taken and the widget gets the key.
        const unsigned state = event->xkey.state & (ControlMask | Mod1Mask);
        if (state == ControlMask)
            handled = zoom_key(v, key) || zoom_key(v, shifted);
        else if (state == 0)
            handled = scroll_key(v, key);
    }
    if (handled)
        *go_on = False;
}

void take_view_input(Viewer &v, Widget w)
{
    // At the head of the list the handler runs before those already on the widget, so clearing
    // go_on can still keep the event from them. It holds &v, so the Viewer must outlive the
    // widget.
    XtInsertEventHandler(w, ButtonPressMask | KeyPressMask, False, on_view_input, &v, XtListHead);
}

// Moves a scroll bar by delta, or to its start or end, and lets the view
// follow.
void move_bar(Widget bar, int delta, int to_end)
{
    if (!bar)
        return;
    int value = 0, slider = 0, increment = 0, page = 0, low = 0, high = 0;
    XtVaGetValues(bar, XmNvalue, &value, XmNsliderSize, &slider, XmNincrement, &increment, XmNpageIncrement, &page,
                  XmNminimum, &low, XmNmaximum, &high, nullptr);
    // A scroll bar's value runs from low to high - slider. With 0, 1000 and a slider of 300, a
    // step of 48 from 680 gives 728, which is cut to 700.
    int to = to_end < 0 ? low : to_end > 0 ? high - slider : value + delta;
    to = std::clamp(to, low, std::max(low, high - slider));
    // True makes the bar call its callbacks; without it the bar would move and the scrolled window
    // would not follow.
    if (to != value)
        XmScrollBarSetValues(bar, to, slider, increment, page, True);
}

// The form of a window, below `above` (or at the top).
Widget make_form(Viewer &v, Widget above, int width, int height)
{
    // RESIZE_NONE keeps the form at the size set here, or later by create_in_module, whatever its
    // children ask for. `above` must be a child of v.stack too, since a form attaches only to
    // siblings.
    Widget form = XtVaCreateManagedWidget("plot", xmFormWidgetClass, v.stack, XmNwidth, width, XmNheight, height,
                                          XmNresizePolicy, XmRESIZE_NONE, XmNleftAttachment, XmATTACH_FORM, nullptr);
    if (above)
        XtVaSetValues(form, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above, XmNtopOffset, kGap, nullptr);
    else
        XtVaSetValues(form, XmNtopAttachment, XmATTACH_FORM, nullptr);
    take_view_input(v, form);
    return form;
}

// The module's part: the window created, sized and asked as the help
// viewer does.
void create_in_module(Viewer &v, Plot &p, int width, int height)
{
    // The author text is handed over by address, so the Plot must stay in place and its author
    // string unchanged until MSG_DESTROY.
    p.data = EmbedData{};
    p.data.help_file = v.help_file;
    p.data.author_data = p.author.data();
    p.data.width = width;
    p.data.height = height;
    p.data.display = v.dpy;
    // One reply array goes through all three calls, starting with the size asked for; what its
    // first two entries hold afterwards becomes the window's size, at least 1 pixel each way.
    int reply[3] = {width, height, 0};
    call_module(v, p, &p.data, MSG_CREATE, reply);
    call_module(v, p, &p.data, MSG_QUERY_SIZE, reply);
    call_module(v, p, &p.data, MSG_QUERY_AUX, reply);
    p.width = std::max(reply[0], 1);
    p.height = std::max(reply[1], 1);
    p.exposes = 0;
    XtVaSetValues(p.form, XmNwidth, p.width, XmNheight, p.height, nullptr);
    p.canvas = XtNameToWidget(p.form, "HPGL_Canvas");
    if (p.canvas) {
        take_passes(v, p);
        take_view_input(v, p.canvas);
    }
}

// Must run while p.form still exists: both callers destroy the widgets afterwards.
void destroy_in_module(Viewer &v, Plot &p)
{
    int reply[3] = {0, 0, 0};
    call_module(v, p, &p.data, MSG_DESTROY, reply);
    p.canvas = nullptr;
}

}  // namespace

int zoomed(int size, double zoom)
{
    // Rounds to the nearest pixel, then limits: 500 at 1.25 is 625, while 3 at 0.1 rounds to 0 and
    // is raised to 1.
    return std::clamp(static_cast<int>(std::lround(size * zoom)), 1, kMaxSize);
}

Plot &add_plot(Viewer &v, const std::string &author, const std::string &name)
{
    auto p = std::make_unique<Plot>();
    p->viewer = &v;
    p->author = author;
    p->name = name;
    p->prepared = is_prepared(author);
    const int w = zoomed(v.options.width, v.zoom), h = zoomed(v.options.height, v.zoom);
    // The new plot is not in v.plots yet, so back() is the one above it.
    p->form = make_form(v, v.plots.empty() ? nullptr : v.plots.back()->form, w, h);
    create_in_module(v, *p, w, h);
    v.plots.push_back(std::move(p));
    // The reference stays good as more plots are added: the vector moves its pointers, not the
    // Plots.
    return *v.plots.back();
}

void build_window(Viewer &v, int visible_height)
{
    v.user_title = shell_resource_given(v.shell, "title");
    if (!shell_resource_given(v.shell, "geometry"))
        XtVaSetValues(v.shell, XmNx, 0, XmNy, 0, nullptr);
    v.main_window = XmCreateMainWindow(v.shell, const_cast<char *>("main"), nullptr, 0);
    XtManageChild(v.main_window);
    Widget bar = build_menu_bar(v, v.main_window);

    v.scrolled = XtVaCreateManagedWidget("plots_view", xmScrolledWindowWidgetClass, v.main_window, XmNscrollingPolicy,
                                         XmAUTOMATIC, XmNscrollBarDisplayPolicy, XmAS_NEEDED, nullptr);
    v.stack = XtVaCreateManagedWidget("plots", xmFormWidgetClass, v.scrolled, XmNresizePolicy, XmRESIZE_ANY, nullptr);
    take_view_input(v, v.stack);
    // The clip window shows where the plots do not fill the view; its own handler makes the keys
    // and the wheel work there.
    Widget clip = nullptr;
    XtVaGetValues(v.scrolled, XmNclipWindow, &clip, nullptr);
    if (clip)
        take_view_input(v, clip);

    int content_w = 0, content_h = 0;
    for (std::size_t i = 0; i < v.options.author_data.size(); ++i) {
        // plot_names runs parallel to the options' author data and must be at least as long;
        // start_notes may be shorter.
        Plot &p = add_plot(v, v.options.author_data[i], v.plot_names[i]);
        if (i < v.start_notes.size())
            for (const Viewer::StartNote &note : v.start_notes[i])
                say(v, p, note.failure ? MessageKind::failure : MessageKind::warning, note.line, "", true);
        content_w = std::max(content_w, p.width);
        // The gap counts from the second plot on: heights 400 and 300 give 400 + 308 = 708.
        content_h += p.height + (i ? kGap : 0);
    }
    update_title(v);

    // The view shows the whole stack when it fits, with room for the
    // scroll bar otherwise.
    const int shown_h = std::min(content_h, visible_height);
    Widget vertical = nullptr;
    Dimension bar_w = 0, spacing = 0, shadow = 0, margin_w = 0, margin_h = 0;
    XtVaGetValues(v.scrolled, XmNverticalScrollBar, &vertical, XmNspacing, &spacing, XmNshadowThickness, &shadow,
                  XmNscrolledWindowMarginWidth, &margin_w, XmNscrolledWindowMarginHeight, &margin_h, nullptr);
    if (vertical)
        XtVaGetValues(vertical, XmNwidth, &bar_w, nullptr);
    const int frame_w = 2 * (shadow + margin_w) + 4, frame_h = 2 * (shadow + margin_h) + 4;
    // Width for the vertical bar is added only when the stack is cut, as with 708 pixels of
    // content and 600 visible; taken from the plots instead, it would call for a horizontal bar as
    // well.
    const int bar_room = shown_h < content_h ? bar_w + spacing : 0;
    XtVaSetValues(v.scrolled, XmNwidth, content_w + frame_w + bar_room, XmNheight, shown_h + frame_h, nullptr);
    XmMainWindowSetAreas(v.main_window, bar, nullptr, nullptr, nullptr, v.scrolled);
    build_message_line(v, v.main_window);

    quit_on_close(v);
}

void recreate_plots(Viewer &v)
{
    // All old windows go before the first new one is made. The Plot objects stay, so references to
    // them survive a zoom, but copies of their form and canvas pointers do not.
    for (auto &p : v.plots) {
        destroy_in_module(v, *p);
        XtDestroyWidget(p->form);
    }
    const int w = zoomed(v.options.width, v.zoom), h = zoomed(v.options.height, v.zoom);
    Widget above = nullptr;
    for (auto &p : v.plots) {
        p->form = make_form(v, above, w, h);
        create_in_module(v, *p, w, h);
        above = p->form;
    }
}

void set_zoom(Viewer &v, double zoom)
{
    // Neither side of a window below the least size or above the most.
    const int small = std::min(v.options.width, v.options.height);
    const int large = std::max(v.options.width, v.options.height);
    // For 800 x 600 the limits are 16 / 600 = 0.027 and 16000 / 800 = 20. The options' sizes are
    // divisors here and must be above zero.
    zoom = std::clamp(zoom, static_cast<double>(kMinSize) / small, static_cast<double>(kMaxSize) / large);
    // A zoom that changes neither side by a pixel is dropped, v.zoom included, which spares the
    // windows a rebuild.
    if (zoomed(v.options.width, zoom) == zoomed(v.options.width, v.zoom) &&
        zoomed(v.options.height, zoom) == zoomed(v.options.height, v.zoom))
        return;
    // Set first, since recreate_plots takes its sizes from v.zoom.
    v.zoom = zoom;
    recreate_plots(v);
}

void zoom_in(Viewer &v)
{
    set_zoom(v, v.zoom * kZoomStep);
}

void zoom_out(Viewer &v)
{
    set_zoom(v, v.zoom / kZoomStep);
}

double fit_zoom(const Viewer &v)
{
    Widget clip = nullptr;
    XtVaGetValues(v.scrolled, XmNclipWindow, &clip, nullptr);
    Dimension w = 0, h = 0;
    XtVaGetValues(clip ? clip : v.scrolled, XmNwidth, &w, XmNheight, &h, nullptr);
    // With no size to go by, the current zoom is returned, which set_zoom then treats as no
    // change.
    if (w == 0 || h == 0)
        return v.zoom;
    // The smaller ratio lets both sides fit: a 1000 x 600 view and a plot size of 800 x 600 give
    // min(1.25, 1.0) = 1.0. It fits one plot, not the stack.
    return std::min(static_cast<double>(w) / v.options.width, static_cast<double>(h) / v.options.height);
}

void update_title(Viewer &v)
{
    if (v.user_title)
        return;
    std::string title = "hpglview";
    for (std::size_t i = 0; i < v.plots.size(); ++i)
        title += (i ? ", " : ": ") + v.plots[i]->name;
    XtVaSetValues(v.shell, XmNtitle, title.c_str(), XmNiconName, title.c_str(), nullptr);
}

void scroll_view(Viewer &v, Scroll how)
{
    Widget vertical = nullptr, horizontal = nullptr, clip = nullptr;
    XtVaGetValues(v.scrolled, XmNverticalScrollBar, &vertical, XmNhorizontalScrollBar, &horizontal, XmNclipWindow,
                  &clip, nullptr);
    Dimension clip_h = 0;
    if (clip)
        XtVaGetValues(clip, XmNheight, &clip_h, nullptr);
    // A page keeps one line of the old view: a clip window 600 pixels high moves by 552. Without a
    // clip window the step is one line.
    const int page = std::max(kLine, static_cast<int>(clip_h) - kLine);
    switch (how) {
    case Scroll::line_up: move_bar(vertical, -kLine, 0); break;
    case Scroll::line_down: move_bar(vertical, kLine, 0); break;
    case Scroll::line_left: move_bar(horizontal, -kLine, 0); break;
    case Scroll::line_right: move_bar(horizontal, kLine, 0); break;
    case Scroll::page_up: move_bar(vertical, -page, 0); break;
    case Scroll::page_down: move_bar(vertical, page, 0); break;
    case Scroll::home: move_bar(vertical, 0, -1); break;
    case Scroll::end: move_bar(vertical, 0, 1); break;
    }
}

void destroy_plots(Viewer &v)
{
    // The module is told while the widgets still exist; destroying the shell takes them down.
    for (auto &p : v.plots)
        destroy_in_module(v, *p);
    v.message_plot = nullptr;
    v.message_line = nullptr;
    if (v.shell)
        XtDestroyWidget(v.shell);
    v.shell = nullptr;
    v.plots.clear();
}

}  // namespace viewer
