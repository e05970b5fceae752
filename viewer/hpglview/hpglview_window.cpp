// The viewer's main window and its stack of embedded windows.

#include "hpglview_window.h"

#include <X11/keysym.h>
#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/MainW.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "hpglview_fit_to_window.h"
#include "hpglview_icon.h"
#include "hpglview_menus.h"
#include "hpglview_messages.h"
#include "hpglview_module_calls.h"
#include "hpglview_preparation.h"
#include "hpglview_prepare.h"
#include "hpglview_watch.h"

namespace viewer {

namespace {

void on_first_map_names(Widget w, XtPointer client, XEvent *event, Boolean *);

bool page_by(Viewer &v, int by);
void move_bar(Widget bar, int delta, int to_end);
void view_size(const Viewer &v, Dimension *w, Dimension *h);

constexpr int kMinSize = 16, kMaxSize = 16000;  // of a window, pixels
constexpr int kLine = 48;                       // one step of the arrow keys and the wheel, pixels
constexpr int kScreenMargin = 32;               // of the first window, for the window manager's frame

constexpr double kZoomStep = 1.25;

// The zoom keys as the plots get them: Ctrl++ is Ctrl+Shift+= on most
// keyboards, which the menu's accelerator for Ctrl+plus does not take.
bool zoom_key(Viewer &v, KeySym key)
{
    switch (key) {
    case XK_plus:
    case XK_equal:
    case XK_KP_Add:
        zoom_in(v);
        return true;
    case XK_minus:
    case XK_KP_Subtract:
        zoom_out(v);
        return true;
    case XK_0:
    case XK_KP_0:
    case XK_KP_Insert:
        set_fit(v, true);
        return true;
    case XK_9:
    case XK_KP_9:
        set_fit(v, true, true);
        return true;
    default:
        return false;
    }
}

// The keys of other X viewers that need no modifier: q quits, + and -
// zoom. The plots get keys only while the keyboard focus is on them, never
// while a text field has it.
bool plain_key(Viewer &v, KeySym key, KeySym shifted)
{
    if (key == XK_q) {
        v.quit = true;
        return true;
    }
    // r reloads, as Ctrl+R does.
    if (key == XK_r) {
        reload(v);
        return true;
    }
    // w fits the view's width.
    if (key == XK_w) {
        set_fit(v, true, true);
        return true;
    }
    // n and p: the next and the previous page of the plot in view.
    if (key == XK_n || key == XK_p) {
        page_by(v, key == XK_n ? 1 : -1);
        return true;
    }
    for (const KeySym k : {key, shifted}) {
        switch (k) {
        case XK_plus:
        case XK_KP_Add:
            zoom_in(v);
            return true;
        case XK_minus:
        case XK_KP_Subtract:
            zoom_out(v);
            return true;
        default:
            break;
        }
    }
    return false;
}

// The vertical scroll bar is at its start (to_end false) or its end, or
// the view does not scroll.
bool view_at(const Viewer &v, bool to_end)
{
    Widget bar = nullptr;
    XtVaGetValues(v.scrolled, XmNverticalScrollBar, &bar, nullptr);
    if (!bar || !XtIsManaged(bar))
        return true;
    int value = 0, slider = 0, low = 0, high = 0;
    XtVaGetValues(bar, XmNvalue, &value, XmNsliderSize, &slider, XmNminimum, &low, XmNmaximum, &high, nullptr);
    return to_end ? value >= high - slider : value <= low;
}

// The next (by 1) or the previous (-1) page of the plot in view.
bool page_by(Viewer &v, int by)
{
    Plot *p = plot_at_centre(v);
    return p && turn_page(v, *p, p->page + by);
}

bool scroll_key(Viewer &v, KeySym key)
{
    switch (key) {
    case XK_Page_Down:
    case XK_KP_Page_Down:
    case XK_space:
        // At the end of a page, the next one, from its top.
        if (view_at(v, true) && page_by(v, 1))
            scroll_view(v, Scroll::home);
        else
            scroll_view(v, Scroll::page_down);
        return true;
    case XK_Page_Up:
    case XK_KP_Page_Up:
        // At the top of a page, the one before, from its end.
        if (view_at(v, false) && page_by(v, -1))
            scroll_view(v, Scroll::end);
        else
            scroll_view(v, Scroll::page_up);
        return true;
    case XK_Up:
    case XK_KP_Up:
        scroll_view(v, Scroll::line_up);
        return true;
    case XK_Down:
    case XK_KP_Down:
        scroll_view(v, Scroll::line_down);
        return true;
    case XK_Left:
    case XK_KP_Left:
        scroll_view(v, Scroll::line_left);
        return true;
    case XK_Right:
    case XK_KP_Right:
        scroll_view(v, Scroll::line_right);
        return true;
    case XK_Home:
    case XK_KP_Home:
        scroll_view(v, Scroll::home);
        return true;
    case XK_End:
    case XK_KP_End:
        scroll_view(v, Scroll::end);
        return true;
    default:
        return false;
    }
}

// Where the event's pointer is in the view, the scrolled window's clip
// window; false when it is not over the view.
bool pointer_in_view(const Viewer &v, const XButtonEvent &e, int *x, int *y)
{
    Widget clip = nullptr;
    XtVaGetValues(v.scrolled, XmNclipWindow, &clip, nullptr);
    Window child = 0;
    return clip && XtIsRealized(clip) && XTranslateCoordinates(v.dpy, e.window, XtWindow(clip), e.x, e.y, x, y, &child);
}

bool wheel(Viewer &v, const XButtonEvent &e)
{
    if ((e.state & ControlMask) && (e.button == Button4 || e.button == Button5)) {
        int x = 0, y = 0;
        const double to = e.button == Button4 ? v.zoom * kZoomStep : v.zoom / kZoomStep;
        set_fit(v, false);
        if (pointer_in_view(v, e, &x, &y))
            zoom_at(v, to, x, y);
        else
            set_zoom(v, to);
        return true;
    }
    const bool sideways = e.state & ShiftMask;
    switch (e.button) {
    case Button4:
        scroll_view(v, sideways ? Scroll::line_left : Scroll::line_up);
        return true;
    case Button5:
        scroll_view(v, sideways ? Scroll::line_right : Scroll::line_down);
        return true;
    case 6:
        scroll_view(v, Scroll::line_left);
        return true;
    case 7:
        scroll_view(v, Scroll::line_right);
        return true;
    default:
        return false;
    }
}

// The wheel, the scrolling keys and the zoom keys, anywhere over the
// plots. What is handled here goes no further: the arrow keys do not also
// move the keyboard focus from plot to plot.
int bar_value(Widget bar)
{
    int value = 0;
    if (bar)
        XtVaGetValues(bar, XmNvalue, &value, nullptr);
    return value;
}

void bars(const Viewer &v, Widget *horizontal, Widget *vertical)
{
    XtVaGetValues(v.scrolled, XmNhorizontalScrollBar, horizontal, XmNverticalScrollBar, vertical, nullptr);
}

// The zoom rectangle, drawn and drawn again to take it away, over the
// plots in the view.
void draw_zoom_rectangle(Viewer &v)
{
    Widget clip = nullptr;
    XtVaGetValues(v.scrolled, XmNclipWindow, &clip, nullptr);
    if (!clip || !XtIsRealized(clip))
        return;
    XGCValues values;
    values.function = GXxor;
    values.foreground = BlackPixelOfScreen(XtScreen(clip)) ^ WhitePixelOfScreen(XtScreen(clip));
    values.subwindow_mode = IncludeInferiors;
    values.line_style = LineOnOffDash;
    GC gc = XCreateGC(v.dpy, XtWindow(clip), GCFunction | GCForeground | GCSubwindowMode | GCLineStyle, &values);
    const Viewer::Drag &d = v.drag;
    XDrawRectangle(v.dpy, XtWindow(clip), gc, std::min(d.x, d.to_x), std::min(d.y, d.to_y),
                   static_cast<unsigned>(std::abs(d.to_x - d.x)), static_cast<unsigned>(std::abs(d.to_y - d.y)));
    XFreeGC(v.dpy, gc);
}

// The view zoomed so that the rectangle dragged fills it, its centre at
// the view's centre; a rectangle of a few pixels does nothing.
void zoom_to_rectangle(Viewer &v)
{
    const Viewer::Drag &d = v.drag;
    const int w = std::abs(d.to_x - d.x), h = std::abs(d.to_y - d.y);
    if (w < 4 || h < 4)
        return;
    Dimension view_w = 0, view_h = 0;
    view_size(v, &view_w, &view_h);
    const int cx = (d.x + d.to_x) / 2, cy = (d.y + d.to_y) / 2;
    set_fit(v, false);
    zoom_at(v, v.zoom * std::min(static_cast<double>(view_w) / w, static_cast<double>(view_h) / h), cx, cy);
    Widget horizontal = nullptr, vertical = nullptr;
    bars(v, &horizontal, &vertical);
    move_bar(horizontal, cx - view_w / 2, 0);
    move_bar(vertical, cy - view_h / 2, 0);
}

// A drag: pressed, moved, released.
bool drag(Viewer &v, XEvent *event)
{
    Viewer::Drag &d = v.drag;
    if (event->type == ButtonPress) {
        const XButtonEvent &e = event->xbutton;
        const bool shift = e.state & ShiftMask;
        if (!(e.button == Button2 || e.button == Button1) || !pointer_in_view(v, e, &d.x, &d.y))
            return false;
        d.kind = e.button == Button1 && shift ? Viewer::Drag::zoom : Viewer::Drag::pan;
        d.root_x = e.x_root;
        d.root_y = e.y_root;
        d.to_x = d.x;
        d.to_y = d.y;
        d.drawn = false;
        Widget horizontal = nullptr, vertical = nullptr;
        bars(v, &horizontal, &vertical);
        d.across = bar_value(horizontal);
        d.down = bar_value(vertical);
        return d.kind == Viewer::Drag::zoom;  // a click on a plot still gives it the focus
    }
    if (d.kind == Viewer::Drag::none)
        return false;
    const int root_x = event->type == MotionNotify ? event->xmotion.x_root : event->xbutton.x_root;
    const int root_y = event->type == MotionNotify ? event->xmotion.y_root : event->xbutton.y_root;
    if (d.kind == Viewer::Drag::pan) {
        Widget horizontal = nullptr, vertical = nullptr;
        bars(v, &horizontal, &vertical);
        move_bar(horizontal, d.across + d.root_x - root_x - bar_value(horizontal), 0);
        move_bar(vertical, d.down + d.root_y - root_y - bar_value(vertical), 0);
    } else {
        if (d.drawn)
            draw_zoom_rectangle(v);
        d.to_x = d.x + root_x - d.root_x;
        d.to_y = d.y + root_y - d.root_y;
        d.drawn = event->type == MotionNotify;
        if (d.drawn)
            draw_zoom_rectangle(v);
    }
    if (event->type == ButtonRelease) {
        const bool zoom = d.kind == Viewer::Drag::zoom;
        d.kind = Viewer::Drag::none;
        if (zoom)
            zoom_to_rectangle(v);
    }
    return true;
}

void on_view_input(Widget, XtPointer client, XEvent *event, Boolean *go_on)
{
    Viewer &v = *static_cast<Viewer *>(client);
    bool handled = false;
    if (event->type == ButtonPress) {
        handled = wheel(v, event->xbutton) || drag(v, event);
    } else if (event->type == MotionNotify || event->type == ButtonRelease) {
        handled = drag(v, event);
    } else if (event->type == KeyPress) {
        const KeySym key = XLookupKeysym(&event->xkey, 0);
        const KeySym shifted = XLookupKeysym(&event->xkey, 1);
        const unsigned state = event->xkey.state & (ControlMask | Mod1Mask);
        if (state == ControlMask)
            handled = zoom_key(v, key) || zoom_key(v, shifted);
        else if (state == 0)
            handled = scroll_key(v, key) || plain_key(v, key, shifted);
    }
    if (handled)
        *go_on = False;
}

void take_view_input(Viewer &v, Widget w)
{
    XtInsertEventHandler(w, ButtonPressMask | ButtonReleaseMask | ButtonMotionMask | KeyPressMask, False, on_view_input,
                         &v, XtListHead);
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
    int to = to_end < 0 ? low : to_end > 0 ? high - slider : value + delta;
    to = std::clamp(to, low, std::max(low, high - slider));
    if (to != value)
        XmScrollBarSetValues(bar, to, slider, increment, page, True);
}

// The form of a window; layout_stack places it.
Widget make_form(Viewer &v, int width, int height)
{
    Widget form = XtVaCreateManagedWidget("plot", xmFormWidgetClass, v.stack, XmNwidth, width, XmNheight, height,
                                          XmNresizePolicy, XmRESIZE_NONE, XmNleftAttachment, XmATTACH_FORM,
                                          XmNtopAttachment, XmATTACH_FORM, nullptr);
    take_view_input(v, form);
    return form;
}

Widget make_caption(Viewer &v, const std::string &name)
{
    XmString text = XmStringCreateLocalized(const_cast<char *>(name.c_str()));
    Widget caption = XtVaCreateWidget("caption", xmLabelWidgetClass, v.stack, XmNlabelString, text, XmNalignment,
                                      XmALIGNMENT_BEGINNING, XmNleftAttachment, XmATTACH_FORM, XmNtopAttachment,
                                      XmATTACH_FORM, nullptr);
    XmStringFree(text);
    take_view_input(v, caption);
    return caption;
}

bool captions_shown(const Viewer &v)
{
    return v.captions && v.plots.size() > 1;
}

// The height a caption and its gap add above a plot, or 0.
int caption_room(const Viewer &v)
{
    if (!captions_shown(v) || !v.plots.front()->caption)
        return 0;
    Dimension h = 0;
    XtVaGetValues(v.plots.front()->caption, XmNheight, &h, nullptr);
    return h + kCaptionGap;
}

// The module's part: the window created, sized and asked as the help
// viewer does.
void create_in_module(Viewer &v, Plot &p, int width, int height)
{
    p.data = EmbedData{};
    p.data.help_file = v.help_file;
    p.data.author_data = p.author.data();
    p.data.width = width;
    p.data.height = height;
    p.data.display = v.dpy;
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

void destroy_in_module(Viewer &v, Plot &p)
{
    int reply[3] = {0, 0, 0};
    call_module(v, p, &p.data, MSG_DESTROY, reply);
    p.canvas = nullptr;
}

}  // namespace

void layout_stack(Viewer &v)
{
    const bool shown = captions_shown(v);
    Widget above = nullptr;
    for (auto &p : v.plots) {
        Widget top = above;
        if (p->caption) {
            if (above)
                XtVaSetValues(p->caption, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above, XmNtopOffset, kGap,
                              nullptr);
            else
                XtVaSetValues(p->caption, XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 0, nullptr);
            if (shown) {
                XtManageChild(p->caption);
                top = p->caption;
            } else {
                XtUnmanageChild(p->caption);
            }
        }
        if (!top)
            XtVaSetValues(p->form, XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 0, nullptr);
        else
            XtVaSetValues(p->form, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, top, XmNtopOffset,
                          top == above ? kGap : kCaptionGap, nullptr);
        above = p->form;
    }
}

int zoomed(int size, double zoom)
{
    return std::clamp(static_cast<int>(std::lround(size * zoom)), 1, kMaxSize);
}

Plot &add_plot(Viewer &v, const std::string &author, const std::string &name, const Readiness &readiness)
{
    auto p = std::make_unique<Plot>();
    p->viewer = &v;
    p->author = author;
    p->name = name;
    take_readiness(*p, readiness);
    p->prepared = is_prepared(author);
    const int w = zoomed(v.options.width, v.zoom), h = zoomed(v.options.height, v.zoom);
    p->caption = make_caption(v, name_with_page(*p));
    p->form = make_form(v, w, h);
    v.plots.push_back(std::move(p));
    Plot &added = *v.plots.back();
    say(v, added, MessageKind::warning, readiness_line(added));
    // A prepared plot is prepared again for the size it is shown at.
    std::string why;
    if (added.prepared && !prepare_for_size(&added.author, w, h, &why))
        say(v, added, MessageKind::warning, why);
    create_in_module(v, added, w, h);
    layout_stack(v);
    return added;
}

void show_caption(Plot &p)
{
    if (!p.caption)
        return;
    XmString text = XmStringCreateLocalized(const_cast<char *>(name_with_page(p).c_str()));
    XtVaSetValues(p.caption, XmNlabelString, text, nullptr);
    XmStringFree(text);
}

void build_window(Viewer &v, int visible_height)
{
    v.user_title = shell_resource_given(v.shell, "title");
    v.watching = v.options.watch && v.options.print.empty() && v.options.snapshot.empty();
    if (!shell_resource_given(v.shell, "geometry"))
        XtVaSetValues(v.shell, XmNx, 0, XmNy, 0, nullptr);
    v.main_window = XmCreateMainWindow(v.shell, const_cast<char *>("main"), nullptr, 0);
    XtManageChild(v.main_window);
    Widget bar = build_menu_bar(v, v.main_window);

    v.scrolled = XtVaCreateManagedWidget("plots_view", xmScrolledWindowWidgetClass, v.main_window, XmNscrollingPolicy,
                                         XmAUTOMATIC, XmNscrollBarDisplayPolicy, XmAS_NEEDED, nullptr);
    v.stack = XtVaCreateManagedWidget("plots", xmFormWidgetClass, v.scrolled, XmNresizePolicy, XmRESIZE_ANY, nullptr);
    take_view_input(v, v.stack);
    Widget clip = nullptr;
    XtVaGetValues(v.scrolled, XmNclipWindow, &clip, nullptr);
    if (clip)
        take_view_input(v, clip);

    for (std::size_t i = 0; i < v.options.author_data.size(); ++i) {
        Plot &p = add_plot(v, v.options.author_data[i], v.plot_names[i],
                           i < v.start_readiness.size() ? v.start_readiness[i] : Readiness{});
        if (i < v.start_notes.size())
            for (const Viewer::StartNote &note : v.start_notes[i])
                say(v, p, note.failure ? MessageKind::failure : MessageKind::warning, note.line, "", true);
    }
    int content_w = 0, content_h = 0;
    for (std::size_t i = 0; i < v.plots.size(); ++i) {
        content_w = std::max(content_w, v.plots[i]->width);
        content_h += v.plots[i]->height + (i ? kGap : 0);
    }
    content_h += static_cast<int>(v.plots.size()) * caption_room(v);
    if (v.plots.empty()) {
        // An empty view of a plot's size, until File > Open adds one.
        content_w = zoomed(v.options.width, v.zoom);
        content_h = zoomed(v.options.height, v.zoom);
        XtVaSetValues(v.stack, XmNwidth, content_w, XmNheight, content_h, nullptr);
    }
    update_title(v);

    // The view shows the whole stack when it fits on the screen, with room
    // for the scroll bars otherwise.
    const Screen *screen = XtScreen(v.shell);
    const int visible_width = std::max(100, WidthOfScreen(screen) - kScreenMargin);
    Widget vertical = nullptr, horizontal = nullptr;
    Dimension bar_w = 0, bar_h = 0, spacing = 0, shadow = 0, margin_w = 0, margin_h = 0;
    XtVaGetValues(v.scrolled, XmNverticalScrollBar, &vertical, XmNhorizontalScrollBar, &horizontal, XmNspacing,
                  &spacing, XmNshadowThickness, &shadow, XmNscrolledWindowMarginWidth, &margin_w,
                  XmNscrolledWindowMarginHeight, &margin_h, nullptr);
    if (vertical)
        XtVaGetValues(vertical, XmNwidth, &bar_w, nullptr);
    if (horizontal)
        XtVaGetValues(horizontal, XmNheight, &bar_h, nullptr);
    const int frame_w = 2 * (shadow + margin_w) + 4, frame_h = 2 * (shadow + margin_h) + 4;
    int shown_w = std::min(content_w, visible_width - frame_w);
    int shown_h = std::min(content_h, visible_height - frame_h);
    bool tall = content_h > shown_h, wide = content_w > shown_w;
    if (tall && !wide && content_w > visible_width - frame_w - bar_w - spacing)
        wide = true;
    if (wide && !tall && content_h > visible_height - frame_h - bar_h - spacing)
        tall = true;
    if (tall)
        shown_w = std::min(content_w, visible_width - frame_w - bar_w - spacing);
    if (wide)
        shown_h = std::min(content_h, visible_height - frame_h - bar_h - spacing);
    XtVaSetValues(v.scrolled, XmNwidth, std::max(1, shown_w) + frame_w + (tall ? bar_w + spacing : 0), XmNheight,
                  std::max(1, shown_h) + frame_h + (wide ? bar_h + spacing : 0), nullptr);
    XmMainWindowSetAreas(v.main_window, bar, nullptr, nullptr, nullptr, v.scrolled);
    build_message_line(v, v.main_window);

    quit_on_close(v);
    give_window_icon(v);
    XtAddEventHandler(v.shell, StructureNotifyMask, False, on_first_map_names, &v);
    follow_window(v);
    show_zoom(v);
    watch_plots(v);
    if (v.plots.empty())
        open_when_shown(v);
}

void recreate_plots(Viewer &v)
{
    for (auto &p : v.plots) {
        if (p->caption)
            XtVaSetValues(p->caption, XmNtopAttachment, XmATTACH_FORM, nullptr);
        destroy_in_module(v, *p);
        XtDestroyWidget(p->form);
    }
    const int w = zoomed(v.options.width, v.zoom), h = zoomed(v.options.height, v.zoom);
    for (auto &p : v.plots) {
        // A prepared plot is prepared again for the size it is shown at.
        std::string why;
        if (p->prepared && !prepare_for_size(&p->author, w, h, &why))
            say(v, *p, MessageKind::warning, why);
        p->form = make_form(v, w, h);
        create_in_module(v, *p, w, h);
    }
    layout_stack(v);
    ++v.recreations;
}

void show_captions(Viewer &v, bool on)
{
    v.captions = on;
    layout_stack(v);
}

namespace {

// A point of the view as a place on a plot: plot i, at the fractions fx
// and fy of its width and height.
struct PlotPoint {
    std::size_t plot = 0;
    double fx = 0, fy = 0;
};

Position position_of(Widget w, const char *which)
{
    Position p = 0;
    XtVaGetValues(w, which, &p, nullptr);
    return p;
}

// The plot point at (x, y) of the view: on the plot whose form holds y or
// is the last above it.
bool plot_point_at(const Viewer &v, int x, int y, PlotPoint *at)
{
    if (v.plots.empty())
        return false;
    const int sx = position_of(v.stack, XmNx), sy = position_of(v.stack, XmNy);
    const int cx = x - sx, cy = y - sy;
    std::size_t i = 0;
    while (i + 1 < v.plots.size() && position_of(v.plots[i + 1]->form, XmNy) <= cy)
        ++i;
    const Plot &p = *v.plots[i];
    at->plot = i;
    at->fx = static_cast<double>(cx - position_of(p.form, XmNx)) / p.width;
    at->fy = static_cast<double>(cy - position_of(p.form, XmNy)) / p.height;
    return true;
}

// Scrolls a bar so that the stack's pixel `content` shows at `view` of the
// clip window.
void scroll_to(Widget bar, int content, int view)
{
    if (!bar || !XtIsManaged(bar))
        return;
    int value = 0, slider = 0, increment = 0, page = 0, low = 0, high = 0;
    XtVaGetValues(bar, XmNvalue, &value, XmNsliderSize, &slider, XmNincrement, &increment, XmNpageIncrement, &page,
                  XmNminimum, &low, XmNmaximum, &high, nullptr);
    const int to = std::clamp(content - view, low, std::max(low, high - slider));
    if (to != value)
        XmScrollBarSetValues(bar, to, slider, increment, page, True);
}

// The clip window's size.
void view_size(const Viewer &v, Dimension *w, Dimension *h)
{
    Widget clip = nullptr;
    XtVaGetValues(v.scrolled, XmNclipWindow, &clip, nullptr);
    *w = *h = 0;
    XtVaGetValues(clip ? clip : v.scrolled, XmNwidth, w, XmNheight, h, nullptr);
}

}  // namespace

void zoom_at(Viewer &v, double zoom, int x, int y)
{
    // Neither side of a window below the least size or above the most.
    const int small = std::min(v.options.width, v.options.height);
    const int large = std::max(v.options.width, v.options.height);
    zoom = std::clamp(zoom, static_cast<double>(kMinSize) / small, static_cast<double>(kMaxSize) / large);
    if (zoomed(v.options.width, zoom) == zoomed(v.options.width, v.zoom) &&
        zoomed(v.options.height, zoom) == zoomed(v.options.height, v.zoom))
        return;
    PlotPoint at;
    const bool keep = plot_point_at(v, x, y, &at);
    v.zoom = zoom;
    recreate_plots(v);
    show_zoom(v);
    if (!keep)
        return;
    // The stack has its new size now, and the scroll bars their new range.
    const Plot &p = *v.plots[at.plot];
    Widget vertical = nullptr, horizontal = nullptr;
    XtVaGetValues(v.scrolled, XmNverticalScrollBar, &vertical, XmNhorizontalScrollBar, &horizontal, nullptr);
    scroll_to(horizontal, position_of(p.form, XmNx) + static_cast<int>(std::lround(at.fx * p.width)), x);
    scroll_to(vertical, position_of(p.form, XmNy) + static_cast<int>(std::lround(at.fy * p.height)), y);
}

Plot *plot_at_centre(Viewer &v)
{
    Dimension w = 0, h = 0;
    view_size(v, &w, &h);
    PlotPoint at;
    return plot_point_at(v, w / 2, h / 2, &at) ? v.plots[at.plot].get() : nullptr;
}

bool turn_page(Viewer &v, Plot &p, int page)
{
    if (!p.prepared || p.pages <= 1 || page < 1 || page > p.pages || page == p.page)
        return false;
    std::string author = p.author, why;
    int pages = p.pages;
    if (!prepare_again(&author, v.help_file, v.options.width, v.options.height, &why, page, &pages)) {
        say(v, p, MessageKind::warning, why);
        return false;
    }
    forget_said(v, p);
    p.author = author;
    p.page = page;
    p.pages = pages;
    recreate_plots(v);
    show_caption(p);
    update_title(v);
    say(v, p, MessageKind::warning, readiness_line(p));
    return true;
}

void scroll_to_plot(Viewer &v, std::size_t i)
{
    if (i >= v.plots.size())
        return;
    const Plot &p = *v.plots[i];
    Widget top = p.caption && XtIsManaged(p.caption) ? p.caption : p.form;
    Widget vertical = nullptr;
    XtVaGetValues(v.scrolled, XmNverticalScrollBar, &vertical, nullptr);
    scroll_to(vertical, position_of(top, XmNy), 0);
}

void set_zoom(Viewer &v, double zoom)
{
    Dimension w = 0, h = 0;
    view_size(v, &w, &h);
    zoom_at(v, zoom, w / 2, h / 2);
}

void zoom_in(Viewer &v)
{
    set_fit(v, false);
    set_zoom(v, v.zoom * kZoomStep);
}

void zoom_out(Viewer &v)
{
    set_fit(v, false);
    set_zoom(v, v.zoom / kZoomStep);
}

namespace {

// The scrolled window's area inside its shadow, and what a view that
// scrolls gives up of its width: the vertical scroll bar, and a frame
// around its clip window.
struct ViewArea {
    int width = 0, height = 0;
    int scrolling = 0;
};

constexpr int kScrollingFrame = 4;

ViewArea view_area(const Viewer &v)
{
    Widget vertical = nullptr;
    Dimension w = 0, h = 0, spacing = 0, shadow = 0, margin_w = 0, margin_h = 0, bar_w = 0;
    XtVaGetValues(v.scrolled, XmNwidth, &w, XmNheight, &h, XmNverticalScrollBar, &vertical, XmNspacing, &spacing,
                  XmNshadowThickness, &shadow, XmNscrolledWindowMarginWidth, &margin_w, XmNscrolledWindowMarginHeight,
                  &margin_h, nullptr);
    if (vertical)
        XtVaGetValues(vertical, XmNwidth, &bar_w, nullptr);
    return {w - 2 * (shadow + margin_w), h - 2 * (shadow + margin_h), bar_w + spacing + kScrollingFrame};
}

// The height of the whole stack at the zoom.
int stack_height(const Viewer &v, double zoom)
{
    const int n = static_cast<int>(v.plots.size());
    return n * (zoomed(v.options.height, zoom) + caption_room(v)) + (n - 1) * kGap;
}

}  // namespace

double fit_width_zoom(const Viewer &v)
{
    const ViewArea a = view_area(v);
    if (a.width <= 0 || a.height <= 0)
        return v.zoom;
    const double zoom = static_cast<double>(a.width) / v.options.width;
    if (stack_height(v, zoom) <= a.height)
        return zoom;
    return static_cast<double>(std::max(1, a.width - a.scrolling)) / v.options.width;
}

void show_zoom(Viewer &v)
{
    Widget label = v.shell ? XtNameToWidget(v.shell, "*zoom_level") : nullptr;
    if (!label)
        return;
    std::string text = "Zoom " + std::to_string(static_cast<int>(std::lround(v.zoom * 100))) + "%";
    if (v.fit)
        text += v.fit_width ? " (fit width)" : " (fit page)";
    XmString s = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
    XtVaSetValues(label, XmNlabelString, s, nullptr);
    XmStringFree(s);
}

double fit_zoom(const Viewer &v)
{
    // A view that scrolls gives up a frame around its clip window besides
    // the scroll bar.
    const ViewArea a = view_area(v);
    const int area_w = a.width, area_h = a.height;
    if (area_w <= 0 || area_h <= 0)
        return v.zoom;
    const int room = caption_room(v);
    const double width = v.options.width, height = v.options.height;
    auto fitting = [&](int across, int down) { return std::min(across / width, std::max(1, down - room) / height); };
    double zoom = fitting(area_w, area_h);
    // A stack taller than the view scrolls, with the vertical scroll bar
    // beside it.
    if (stack_height(v, zoom) > area_h)
        zoom = fitting(area_w - a.scrolling, area_h - kScrollingFrame);
    return zoom;
}

namespace {

// Sets the window's property `name` to the text, from the locale's
// encoding into UTF-8.
void set_utf8_property(Display *dpy, Window w, const char *name, const char *text)
{
    if (!text)
        return;
    char *list[] = {const_cast<char *>(text)};
    XTextProperty p{};
    // A character the locale does not hold stops nothing: the rest is kept.
    if (XmbTextListToTextProperty(dpy, list, 1, XUTF8StringStyle, &p) < Success)
        return;
    XChangeProperty(dpy, w, XInternAtom(dpy, name, False), XInternAtom(dpy, "UTF8_STRING", False), 8, PropModeReplace,
                    p.value, static_cast<int>(p.nitems));
    XFree(p.value);
}

// The window manager's names in UTF-8, _NET_WM_NAME and _NET_WM_ICON_NAME,
// beside the toolkit's WM_NAME and WM_ICON_NAME in the locale's encoding:
// the shell's title and icon name, once its window is there.
void set_utf8_names(Viewer &v)
{
    if (!v.shell || !XtIsRealized(v.shell))
        return;
    String title = nullptr, icon = nullptr;
    XtVaGetValues(v.shell, XmNtitle, &title, XmNiconName, &icon, nullptr);
    set_utf8_property(v.dpy, XtWindow(v.shell), "_NET_WM_NAME", title);
    set_utf8_property(v.dpy, XtWindow(v.shell), "_NET_WM_ICON_NAME", icon ? icon : title);
}

void on_first_map_names(Widget w, XtPointer client, XEvent *event, Boolean *)
{
    if (event->type != MapNotify)
        return;
    XtRemoveEventHandler(w, StructureNotifyMask, False, on_first_map_names, client);
    set_utf8_names(*static_cast<Viewer *>(client));
}

}  // namespace

void update_title(Viewer &v)
{
    if (!v.user_title) {
        std::string title = "hpglview";
        for (std::size_t i = 0; i < v.plots.size(); ++i)
            title += (i ? ", " : ": ") + name_with_page(*v.plots[i]);
        XtVaSetValues(v.shell, XmNtitle, title.c_str(), XmNiconName, title.c_str(), nullptr);
    }
    set_utf8_names(v);
}

void scroll_view(Viewer &v, Scroll how)
{
    Widget vertical = nullptr, horizontal = nullptr, clip = nullptr;
    XtVaGetValues(v.scrolled, XmNverticalScrollBar, &vertical, XmNhorizontalScrollBar, &horizontal, XmNclipWindow,
                  &clip, nullptr);
    Dimension clip_h = 0;
    if (clip)
        XtVaGetValues(clip, XmNheight, &clip_h, nullptr);
    const int page = std::max(kLine, static_cast<int>(clip_h) - kLine);
    switch (how) {
    case Scroll::line_up:
        move_bar(vertical, -kLine, 0);
        break;
    case Scroll::line_down:
        move_bar(vertical, kLine, 0);
        break;
    case Scroll::line_left:
        move_bar(horizontal, -kLine, 0);
        break;
    case Scroll::line_right:
        move_bar(horizontal, kLine, 0);
        break;
    case Scroll::page_up:
        move_bar(vertical, -page, 0);
        break;
    case Scroll::page_down:
        move_bar(vertical, page, 0);
        break;
    case Scroll::home:
        move_bar(vertical, 0, -1);
        break;
    case Scroll::end:
        move_bar(vertical, 0, 1);
        break;
    }
}

void close_plot(Viewer &v, Plot &p)
{
    forget_said(v, p);
    if (v.message_plot == &p)
        v.message_plot = nullptr;
    // Nothing stays attached to what goes.
    for (auto &other : v.plots) {
        if (other->caption)
            XtVaSetValues(other->caption, XmNtopAttachment, XmATTACH_FORM, nullptr);
        XtVaSetValues(other->form, XmNtopAttachment, XmATTACH_FORM, nullptr);
    }
    destroy_in_module(v, p);
    XtDestroyWidget(p.form);
    if (p.caption)
        XtDestroyWidget(p.caption);
    for (auto it = v.plots.begin(); it != v.plots.end(); ++it)
        if (it->get() == &p) {
            v.plots.erase(it);
            break;
        }
    layout_stack(v);
    update_title(v);
    fit_to_view(v);
    watch_plots(v);
}

void destroy_plots(Viewer &v)
{
    stop_watching(v);
    for (auto &p : v.plots)
        destroy_in_module(v, *p);
    v.message_plot = nullptr;
    v.message_line = nullptr;
    if (v.shell) {
        Screen *screen = XtScreen(v.shell);
        XtDestroyWidget(v.shell);
        // Destroyed toggle buttons still hold the stipple of their third
        // state in Motif's pixmap cache, which outlives the display (see
        // end_viewer): every reference left is given back.
        const Pixmap stipple = XmGetPixmapByDepth(screen, const_cast<char *>("50_foreground"), 1, 0, 1);
        if (stipple != XmUNSPECIFIED_PIXMAP)
            while (XmDestroyPixmap(screen, stipple)) {
            }
    }
    v.shell = nullptr;
    v.plots.clear();
}

}  // namespace viewer
