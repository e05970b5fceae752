// The viewer's main window and its stack of embedded windows.

#include "hpglview_window.h"

#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/MainW.h>
#include <Xm/ScrolledW.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <string>

#include "hpglview_menus.h"

namespace hpglview {

namespace {

// The plot name of an author data text: its first field, without the
// baggage mark and folders.
std::string plot_name(const std::string &author)
{
    std::string field = author.substr(0, author.find(';'));
    const std::size_t a = field.find_first_not_of(" \t\n");
    if (a == std::string::npos)
        return "(none)";
    field = field.substr(a, field.find_first_of(" \t\n", a) - a);
    if (field[0] == '!')
        field = field.substr(1);
    const std::size_t slash = field.rfind('/');
    return slash == std::string::npos ? field : field.substr(slash + 1);
}

void count_expose(Widget, XtPointer client, XtPointer call)
{
    auto *cb = static_cast<XmDrawingAreaCallbackStruct *>(call);
    if (!cb || !cb->event || cb->event->type != Expose || cb->event->xexpose.count == 0)
        ++static_cast<Plot *>(client)->exposes;
}

}  // namespace

void build_window(Viewer &v, int visible_height)
{
    std::string title = "hpglview: ";
    for (std::size_t i = 0; i < v.options.author_data.size(); ++i)
        title += (i ? ", " : "") + plot_name(v.options.author_data[i]);
    v.shell = XtVaAppCreateShell("hpglview", "HPGLView", applicationShellWidgetClass, v.dpy, XmNtitle,
                                 title.c_str(), XmNiconName, title.c_str(), XmNx, 0, XmNy, 0, nullptr);
    Widget main = XmCreateMainWindow(v.shell, const_cast<char *>("main"), nullptr, 0);
    XtManageChild(main);

    Widget bar = build_menu_bar(v, main);

    v.scrolled = XtVaCreateManagedWidget("plots_view", xmScrolledWindowWidgetClass, main, XmNscrollingPolicy,
                                         XmAUTOMATIC, XmNscrollBarDisplayPolicy, XmAS_NEEDED, nullptr);
    Widget stack = XtVaCreateManagedWidget("plots", xmFormWidgetClass, v.scrolled, XmNresizePolicy, XmRESIZE_ANY,
                                           nullptr);

    int content_w = 0, content_h = 0;
    Widget above = nullptr;
    for (const std::string &author : v.options.author_data) {
        auto p = std::make_unique<Plot>();
        p->author = author;
        p->form = XtVaCreateManagedWidget("plot", xmFormWidgetClass, stack, XmNwidth, v.options.width, XmNheight,
                                          v.options.height, XmNresizePolicy, XmRESIZE_NONE, XmNleftAttachment,
                                          XmATTACH_FORM, nullptr);
        if (above)
            XtVaSetValues(p->form, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above, XmNtopOffset, kGap,
                          nullptr);
        else
            XtVaSetValues(p->form, XmNtopAttachment, XmATTACH_FORM, nullptr);
        above = p->form;

        p->data.help_file = v.help_file;
        p->data.author_data = p->author.data();
        p->data.width = v.options.width;
        p->data.height = v.options.height;
        p->data.display = v.dpy;
        int reply[3] = {v.options.width, v.options.height, 0};
        v.proc(p->form, &p->data, MSG_CREATE, reply);
        v.proc(p->form, &p->data, MSG_QUERY_SIZE, reply);
        v.proc(p->form, &p->data, MSG_QUERY_AUX, reply);
        p->width = std::max(reply[0], 1);
        p->height = std::max(reply[1], 1);
        XtVaSetValues(p->form, XmNwidth, p->width, XmNheight, p->height, nullptr);
        p->canvas = XtNameToWidget(p->form, "HPGL_Canvas");
        if (p->canvas)
            XtAddCallback(p->canvas, XmNexposeCallback, count_expose, p.get());
        content_w = std::max(content_w, p->width);
        content_h += p->height + (v.plots.empty() ? 0 : kGap);
        v.plots.push_back(std::move(p));
    }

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
    const int bar_room = shown_h < content_h ? bar_w + spacing : 0;
    XtVaSetValues(v.scrolled, XmNwidth, content_w + frame_w + bar_room, XmNheight, shown_h + frame_h, nullptr);
    XmMainWindowSetAreas(main, bar, nullptr, nullptr, nullptr, v.scrolled);

    quit_on_close(v);
}

void destroy_plots(Viewer &v)
{
    for (auto &p : v.plots) {
        int reply[3] = {0, 0, 0};
        v.proc(p->form, &p->data, MSG_DESTROY, reply);
    }
    if (v.shell)
        XtDestroyWidget(v.shell);
    v.shell = nullptr;
    v.plots.clear();
}

}  // namespace hpglview
