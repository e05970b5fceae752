// The viewer's menu bar and the Open dialog.

#include "hpglview_menus.h"

#include <Xm/CascadeB.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "hpglview_dialogs.h"
#include "hpglview_fit_to_window.h"
#include "hpglview_messages.h"
#include "hpglview_preparation.h"
#include "hpglview_prepare.h"
#include "hpglview_print_dialog.h"
#include "hpglview_sources.h"
#include "hpglview_watch.h"
#include "hpglview_window.h"

namespace viewer {

namespace {

// Builds the menu bar from two tables and carries out what its items ask for. add_menu makes each
// entry a separator, push button or toggle and hands the Viewer to its callback as client data, so
// the Viewer must outlive the widgets. Reload and a changed preparation setting both end in
// reload_plots, which makes the plots ready again one by one and then creates their windows again.
// The Open item and the dialog shown at the first mapping share on_open and the one dialog kept in
// the Viewer.
Viewer &viewer_of(XtPointer client)
{
    return *static_cast<Viewer *>(client);
}

// Everything that can fail comes first and reports through why; the viewer gains the plot only
// when why is still empty at the end.
void on_open_chosen(Widget dialog, XtPointer client, XtPointer call)
{
    Viewer &v = viewer_of(client);
    const std::string chosen = chosen_file(call);
    std::string why;
    std::string path = author_for_file(chosen, &why);
    // For a name without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole name is
    // kept; "/tmp/a.plt" gives "a.plt".
    const std::string name = chosen.substr(chosen.rfind('/') + 1);
    Readiness readiness;
    // The page option is raised to at least 1, so a value of 0 asks for page 1.
    if (why.empty())
        ready_plot(v.options, v.help_file, &path, std::max(1, v.options.page), &readiness, &why);
    if (!why.empty()) {
        // The dialog stays, so that another file can be chosen.
        std::fprintf(stderr, "hpglview: %s\n", why.c_str());
        show_message(dialog, "open_error", true, "Open failed", why);
        return;
    }
    XtUnmanageChild(dialog);
    add_plot(v, path, name, readiness);
    update_title(v);
    // A fitted view stays fitted with the plot it gained.
    fit_to_view(v);
    watch_plots(v);
    // Scrolling comes last because fitting can change the zoom, and with it the plots' positions.
    scroll_to_plot(v, v.plots.size() - 1);
}

void on_open(Widget, XtPointer client, XtPointer)
{
    Viewer &v = viewer_of(client);
    // The dialog is made at the first use and then kept. Adding the OK callback in here adds it
    // once; added at each opening, it would run several times for one click.
    if (!v.open_dialog) {
        v.open_dialog = make_file_dialog(v.shell, "open_dialog", "Open plot", "Open", "*");
        list_plot_files(v.open_dialog);
        XtAddCallback(v.open_dialog, XmNokCallback, on_open_chosen, &v);
    }
    XtManageChild(v.open_dialog);
}

// With preparation on, a plot given as a pipe that was not read yet (it
// was refused without preparation) is read now, without waiting for a
// writer; false, said on the message line, when it has nothing to give.
bool read_pipe_now(Viewer &v, Plot &p)
{
    std::string why;
    if (v.options.preparation == Preparation::never || spool_pipe(&p.author, &why, false))
        return true;
    say(v, p, MessageKind::failure, why);
    return false;
}

// Every plot read again and made ready by the preparation setting, at
// the page it shows: what was said about it is forgotten, and what can't
// be read now is said.
void reload_plots(Viewer &v)
{
    // A plot that fails does not stop the others. One whose pipe can't be read is skipped at once,
    // while the other failures still go on to the colour check and the caption.
    for (const auto &p : v.plots) {
        forget_said(v, *p);
        if (!read_pipe_now(v, *p))
            continue;
        // The author may name a prepared copy, so work starts again from the original; otherwise a
        // preparation would be applied to its own output.
        const std::string original = unprepared(p->author);
        std::string why = open_failure(original, v.help_file);
        if (!why.empty()) {
            say(v, *p, MessageKind::failure, why);
        } else {
            // ready_plot may put another path into this copy. The plot's own author changes only
            // on success, so after a failure the plot keeps what it showed before.
            std::string author = original;
            Readiness r;
            // A plot that was prepared before keeps its page; one that was not is made ready at
            // page 1.
            if (ready_plot(v.options, v.help_file, &author, p->prepared ? p->page : 1, &r, &why)) {
                // The copy prepared before goes.
                if (author != p->author)
                    drop_prepared(p->author);
                // This follows drop_prepared, which needs the old path to know which copy to
                // remove.
                p->author = author;
                take_readiness(*p, r);
                say(v, *p, MessageKind::warning, readiness_line(*p));
            } else {
                say(v, *p, MessageKind::warning, why);
            }
        }
        // The plot's current author is checked, whether it was just replaced or kept after a
        // failure.
        if (const std::string colours = colour_file_failure(p->author); !colours.empty())
            say(v, *p, MessageKind::warning, p->name + ": " + colours);
        show_caption(*p);
    }
    update_title(v);
    // The windows are created again once, after the loop, when every plot has its new state.
    recreate_plots(v);
}

void on_reload(Widget, XtPointer client, XtPointer)
{
    reload_plots(viewer_of(client));
}

void on_close(Widget, XtPointer client, XtPointer)
{
    Viewer &v = viewer_of(client);
    // With no plot at the centre of the view there is nothing to close.
    if (Plot *p = plot_at_centre(v))
        close_plot(v, *p);
}

void on_print(Widget, XtPointer client, XtPointer)
{
    open_print_dialog(viewer_of(client));
}

void on_quit(Widget, XtPointer client, XtPointer)
{
    // Only a flag is set, so no widget is destroyed while its own callback is running.
    viewer_of(client).quit = true;
}

void on_zoom_in(Widget, XtPointer client, XtPointer)
{
    Viewer &v = viewer_of(client);
    zoom_in(v);
}

void on_zoom_out(Widget, XtPointer client, XtPointer)
{
    Viewer &v = viewer_of(client);
    zoom_out(v);
}

// The data must come from a toggle's value-changed callback, as a push button passes another
// struct. Comparing with XmUNSET counts an indeterminate toggle as on.
bool toggled_on(XtPointer call)
{
    return static_cast<XmToggleButtonCallbackStruct *>(call)->set != XmUNSET;
}

void on_fit_page(Widget, XtPointer client, XtPointer)
{
    set_fit(viewer_of(client), true);
}

void on_fit_width(Widget, XtPointer client, XtPointer)
{
    set_fit(viewer_of(client), true, true);
}

void on_captions(Widget, XtPointer client, XtPointer call)
{
    show_captions(viewer_of(client), toggled_on(call));
}

// The toggles of the preparation setting, by their names.
struct PreparationItem {
    // This must equal the widget name in kViewMenu: show_preparation finds the toggle by it, and
    // on_prepare finds the setting by it.
    const char *name;
    Preparation preparation;
};
constexpr PreparationItem kPreparationItems[] = {
    {"prepare_automatic", Preparation::automatic},
    {"prepare_always", Preparation::always},
    {"prepare_never", Preparation::never},
};

// Each toggle is set from the option, so exactly the matching one is on. The final False keeps
// Motif from calling on_prepare for these changes, and a toggle that isn't found is passed over.
void show_preparation(const Viewer &v)
{
    for (const PreparationItem &item : kPreparationItems)
        if (Widget w = XtNameToWidget(v.shell, (std::string("*view_menu.") + item.name).c_str()))
            XmToggleButtonSetState(w, v.options.preparation == item.preparation, False);
}

// Another preparation setting: every plot is made ready again by it, and
// read again.
void set_preparation(Viewer &v, Preparation preparation)
{
    // Choosing the setting already in force must not read all the plots again.
    if (v.options.preparation == preparation)
        return;
    // The option is stored first because both calls below work from it.
    v.options.preparation = preparation;
    show_preparation(v);
    reload_plots(v);
}

// Clicking the toggle that is on makes Motif turn it off. set_preparation then returns early as
// nothing changed, and the last call here turns the toggle on again.
void on_prepare(Widget w, XtPointer client, XtPointer)
{
    Viewer &v = viewer_of(client);
    for (const PreparationItem &item : kPreparationItems)
        if (std::string(XtName(w)) == item.name)
            set_preparation(v, item.preparation);
    // The chosen one stays on, as in a radio box.
    show_preparation(v);
}

void on_watch(Widget, XtPointer client, XtPointer call)
{
    set_watching(viewer_of(client), toggled_on(call));
}

// This and the similar functions below fit MenuItem's toggle_state pointer. add_menu calls them
// once, while the menu is built, so later changes need the widget set separately.
bool watching(const Viewer &v)
{
    return v.watching;
}

bool preparing_automatically(const Viewer &v)
{
    return v.options.preparation == Preparation::automatic;
}

bool preparing_always(const Viewer &v)
{
    return v.options.preparation == Preparation::always;
}

bool preparing_never(const Viewer &v)
{
    return v.options.preparation == Preparation::never;
}

void on_next_page(Widget, XtPointer client, XtPointer)
{
    Viewer &v = viewer_of(client);
    if (Plot *p = plot_at_centre(v))
        turn_page(v, *p, p->page + 1);
}

void on_previous_page(Widget, XtPointer client, XtPointer)
{
    Viewer &v = viewer_of(client);
    if (Plot *p = plot_at_centre(v))
        turn_page(v, *p, p->page - 1);
}

bool captioned(const Viewer &v)
{
    return v.captions;
}

// Null fields choose the kind of entry: no label makes a separator, and no toggle_state a push
// button. The name becomes the widget's name, by which other code can look it up.
struct MenuItem {
    const char *name;
    const char *label;        // null: a separator
    const char *accelerator;  // null: none
    const char *accelerator_text;
    char mnemonic;
    XtCallbackProc callback;
    bool (*toggle_state)(const Viewer &) = nullptr;  // a toggle's state when the menu is made; null: a push button
    bool one_of_many = false;                        // a toggle of a set of which one is on
};

constexpr MenuItem kFileMenu[] = {
    {"open", "Open...", "Ctrl<Key>o", "Ctrl+O", 'O', on_open},
    {"reload", "Reload", "Ctrl<Key>r", "Ctrl+R", 'R', on_reload},
    {"print", "Print...", "Ctrl<Key>p", "Ctrl+P", 'P', on_print},
    {"close", "Close", "Ctrl<Key>w", "Ctrl+W", 'C', on_close},
    {"separator", nullptr, nullptr, nullptr, 0, nullptr},
    {"quit", "Quit", "Ctrl<Key>q", "Ctrl+Q", 'Q', on_quit},
};

// The entries appear in this order. An accelerator text without an accelerator, as with "N" for
// Next page, is only displayed; the item itself binds no key.
constexpr MenuItem kViewMenu[] = {
    {"zoom_in", "Zoom in", "Ctrl<Key>plus", "Ctrl++", 'I', on_zoom_in},
    {"zoom_out", "Zoom out", "Ctrl<Key>minus", "Ctrl+-", 'O', on_zoom_out},
    {"fit", "Fit page", "Ctrl<Key>0", "Ctrl+0", 'F', on_fit_page},
    {"fit_width", "Fit width", "Ctrl<Key>9", "Ctrl+9, W", 'W', on_fit_width},
    {"captions", "Captions", nullptr, nullptr, 'C', on_captions, captioned},
    {"watch", "Watch files", nullptr, nullptr, 'W', on_watch, watching},
    {"separator", nullptr, nullptr, nullptr, 0, nullptr},
    {"next_page", "Next page", nullptr, "N", 'N', on_next_page},
    {"previous_page", "Previous page", nullptr, "P", 'v', on_previous_page},
    {"page_separator", nullptr, nullptr, nullptr, 0, nullptr},
    {"prepare_automatic", "Prepare plots the module does not read", nullptr, nullptr, 'P', on_prepare,
     preparing_automatically, true},
    {"prepare_always", "Prepare every plot", nullptr, nullptr, 'E', on_prepare, preparing_always, true},
    {"prepare_never", "Prepare no plot (as the module reads them)", nullptr, nullptr, 'M', on_prepare, preparing_never,
     true},
};

// N is deduced from the table, so an entry added to a table needs no count changed here.
template <std::size_t N>
void add_menu(Viewer &v, Widget bar, const char *name, const char *label, char mnemonic, const MenuItem (&items)[N])
{
    // The cascade button is called "view" and its pane "view_menu"; show_preparation relies on the
    // second name in its lookup.
    const std::string menu_name = std::string(name) + "_menu";
    Widget menu = XmCreatePulldownMenu(bar, const_cast<char *>(menu_name.c_str()), nullptr, 0);
    XmString l = XmStringCreateLocalized(const_cast<char *>(label));
    XtVaCreateManagedWidget(name, xmCascadeButtonWidgetClass, bar, XmNsubMenuId, menu, XmNlabelString, l, XmNmnemonic,
                            static_cast<KeySym>(mnemonic), nullptr);
    XmStringFree(l);
    for (const MenuItem &item : items) {
        if (!item.label) {
            XtVaCreateManagedWidget(item.name, xmSeparatorWidgetClass, menu, nullptr);
            continue;
        }
        XmString text = XmStringCreateLocalized(const_cast<char *>(item.label));
        XmString keys =
            item.accelerator_text ? XmStringCreateLocalized(const_cast<char *>(item.accelerator_text)) : nullptr;
        // A toggle with every option uses seven of these: label, mnemonic, accelerator, its text,
        // set, visible when off and indicator type. Another resource may need a larger array.
        Arg args[8];
        // XtSetArg is a macro that evaluates its first argument more than once, so n is raised
        // after it and never inside it.
        Cardinal n = 0;
        XtSetArg(args[n], XmNlabelString, text), ++n;
        XtSetArg(args[n], XmNmnemonic, static_cast<KeySym>(item.mnemonic)), ++n;
        if (item.accelerator)
            XtSetArg(args[n], XmNaccelerator, item.accelerator), ++n;
        if (keys)
            XtSetArg(args[n], XmNacceleratorText, keys), ++n;
        // The initial state is given at creation, so it runs no callback. XmONE_OF_MANY changes
        // only the indicator's look; that a single toggle stays on is the work of
        // show_preparation.
        if (item.toggle_state) {
            XtSetArg(args[n], XmNset, item.toggle_state(v) ? XmSET : XmUNSET), ++n;
            XtSetArg(args[n], XmNvisibleWhenOff, True), ++n;
            if (item.one_of_many)
                XtSetArg(args[n], XmNindicatorType, XmONE_OF_MANY), ++n;
            Widget button = XtCreateManagedWidget(item.name, xmToggleButtonWidgetClass, menu, args, n);
            // Toggles report through the value-changed callback, whose data toggled_on reads; push
            // buttons use the activate callback.
            XtAddCallback(button, XmNvalueChangedCallback, item.callback, &v);
        } else {
            Widget button = XtCreateManagedWidget(item.name, xmPushButtonWidgetClass, menu, args, n);
            XtAddCallback(button, XmNactivateCallback, item.callback, &v);
        }
        XmStringFree(text);
        if (keys)
            XmStringFree(keys);
    }
}

}  // namespace

void reload(Viewer &v)
{
    reload_plots(v);
}

Widget build_menu_bar(Viewer &v, Widget main_window)
{
    Widget bar = XmCreateMenuBar(main_window, const_cast<char *>("menubar"), nullptr, 0);
    add_menu(v, bar, "file", "File", 'F', kFileMenu);
    add_menu(v, bar, "view", "View", 'V', kViewMenu);
    XtManageChild(bar);
    return bar;
}

namespace {

// The mask also brings resizes and unmappings, so other events are let through until the first
// MapNotify. The handler then removes itself, or the dialog would open again whenever the window
// is restored from an icon. Removal works only with the same function and client data as were
// added.
void on_first_map(Widget w, XtPointer client, XEvent *event, Boolean *)
{
    if (event->type != MapNotify)
        return;
    XtRemoveEventHandler(w, StructureNotifyMask, False, on_first_map, client);
    // on_open ignores its callback data, so null will do.
    on_open(w, client, nullptr);
}

}  // namespace

void open_when_shown(Viewer &v)
{
    // This has to be called before the shell is mapped, or the event it waits for has passed.
    XtAddEventHandler(v.shell, StructureNotifyMask, False, on_first_map, &v);
}

void quit_on_close(Viewer &v)
{
    Atom wm_delete = XmInternAtom(v.dpy, const_cast<char *>("WM_DELETE_WINDOW"), False);
    XmAddWMProtocolCallback(v.shell, wm_delete, on_quit, &v);
    // By default Motif destroys the shell when the window manager closes it. With XmDO_NOTHING the
    // close only runs on_quit, so closing the window and File > Quit end the same way.
    XtVaSetValues(v.shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
}

}  // namespace viewer
