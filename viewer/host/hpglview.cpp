// hpglview: the stand-in help viewer. It loads the plot module as the help
// viewer does (dlopen, HPGL_Proc), gives it one embedded window per author
// data argument, and shows, prints or snapshots them.

#include <Xm/CascadeB.h>
#include <Xm/DrawingA.h>
#include <Xm/FileSB.h>
#include <Xm/Form.h>
#include <Xm/MainW.h>
#include <Xm/MessageB.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/Xm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "embed.h"
#include "helpfile.h"
#include "printer.h"
#include "private_server.h"

#ifndef HPGLVIEW_VERSION
#define HPGLVIEW_VERSION "unknown"
#endif

namespace {

constexpr int kGap = 8;  // between stacked windows, pixels

const char kUsage[] =
    "Usage: hpglview [options] AUTHOR_DATA...\n"
    "Shows HP-GL plots the way the help viewer embeds them: one window per\n"
    "AUTHOR_DATA, each \"PLOT[;COLOURFILE[;FONT]]\"; a PLOT of !NAME is the\n"
    "file NAME inside the help file.\n"
    "\n"
    "Options:\n"
    "  --help-file FILE.zip  the help file whose members the !NAME plots are\n"
    "  --size WxH            size of each embedded window (default 800x520)\n"
    "  --print OUT           print every window into OUT and exit; the format\n"
    "                        follows the extension: .pdf .ps .svg .png\n"
    "  --paper a4|letter     paper for --print (default a4)\n"
    "  --dpi N               printer pixels per inch (default 96)\n"
    "  --snapshot OUT.png    show the windows, capture them into OUT.png, exit\n"
    "  --module PATH         the plot module (default: hpgl.so beside hpglview)\n"
    "  --help                this text\n"
    "  --version             the version\n"
    "\n"
    "Without an X display, --print and --snapshot run on a private Xvfb.\n"
    "In the window, File > Print... (Ctrl+P) prints, File > Quit (Ctrl+Q) quits.\n";

struct Options {
    std::string help_file;
    int width = 800;
    int height = 520;
    std::string print;
    PrintFormat print_format = PrintFormat::pdf;
    PaperSize paper{595.276, 841.89};
    int dpi = 96;
    std::string snapshot;
    std::string module;
    std::vector<std::string> author_data;
};

[[noreturn]] void fail(int status, const std::string &message)
{
    std::fprintf(stderr, "hpglview: %s\n", message.c_str());
    std::exit(status);
}

[[noreturn]] void usage_error(const std::string &message)
{
    fail(2, message + " (see hpglview --help)");
}

bool parse_int(const std::string &text, int low, int high, int *value)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno || *end || v < low || v > high || !std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    *value = static_cast<int>(v);
    return true;
}

Options parse_options(int argc, char **argv)
{
    Options o;
    bool only_operands = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (only_operands || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            o.author_data.push_back(arg);
            continue;
        }
        if (arg == "--") {
            only_operands = true;
            continue;
        }
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (arg == "--version") {
            std::printf("hpglview %s\n", HPGLVIEW_VERSION);
            std::exit(0);
        }
        std::string name = arg, value;
        bool has_value = false;
        if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        static const char *const with_value[] = {"--help-file", "--size", "--print", "--paper",
                                                 "--dpi", "--snapshot", "--module"};
        if (std::find_if(std::begin(with_value), std::end(with_value),
                         [&](const char *n) { return name == n; }) == std::end(with_value))
            usage_error("unknown option " + name);
        if (!has_value) {
            if (i + 1 >= argc)
                usage_error("option " + name + " needs a value");
            value = argv[++i];
        }
        if (name == "--help-file") {
            o.help_file = value;
        } else if (name == "--size") {
            const std::size_t x = value.find('x');
            if (x == std::string::npos || !parse_int(value.substr(0, x), 1, 16000, &o.width) ||
                !parse_int(value.substr(x + 1), 1, 16000, &o.height))
                usage_error("--size wants WIDTHxHEIGHT in pixels, such as 800x520, not \"" + value + "\"");
        } else if (name == "--print") {
            if (!print_format_of(value, &o.print_format))
                usage_error("--print wants a file ending in .pdf, .ps, .svg or .png, not \"" + value + "\"");
            o.print = value;
        } else if (name == "--paper") {
            if (!paper_named(value, &o.paper))
                usage_error("--paper is a4 or letter, not \"" + value + "\"");
        } else if (name == "--dpi") {
            if (!parse_int(value, 10, 2400, &o.dpi))
                usage_error("--dpi wants a number from 10 to 2400, not \"" + value + "\"");
        } else if (name == "--snapshot") {
            PrintFormat f;
            if (!print_format_of(value, &f) || f != PrintFormat::png)
                usage_error("--snapshot wants a file ending in .png, not \"" + value + "\"");
            o.snapshot = value;
        } else if (name == "--module") {
            o.module = value;
        }
    }
    if (o.author_data.empty())
        usage_error("no plot given");
    return o;
}

// The module beside the program: in the build tree the program is
// viewer/host/hpglview and the module viewer/dlls/hpgl/hpgl.so; installed,
// they are bin/hpglview and lib/hpgl/hpgl.so.
std::string default_module()
{
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "hpgl.so";
    exe[n] = 0;
    std::string dir = exe;
    dir = dir.substr(0, dir.rfind('/'));
    const std::string candidates[] = {dir + "/../dlls/hpgl/hpgl.so", dir + "/../lib/hpgl/hpgl.so"};
    for (const std::string &c : candidates)
        if (access(c.c_str(), R_OK) == 0)
            return c;
    return candidates[1];
}

EmbedProc load_module(const std::string &path)
{
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = dlerror();
        fail(2, "cannot load the plot module: " + std::string(why ? why : path.c_str()));
    }
    auto proc = reinterpret_cast<EmbedProc>(dlsym(handle, "HPGL_Proc"));
    if (!proc)
        fail(2, "the module " + path + " has no entry procedure HPGL_Proc");
    return proc;
}

int report_x_error(Display *dpy, XErrorEvent *e)
{
    char text[256];
    XGetErrorText(dpy, e->error_code, text, sizeof text);
    std::fprintf(stderr, "hpglview: X error: %s (request %d.%d, resource 0x%lx)\n", text,
                 e->request_code, e->minor_code, e->resourceid);
    return 0;
}

// One embedded window: the viewer's form, the record handed over at
// creation (read by the module at every expose until MSG_DESTROY) and the
// author data text it points at.
struct Plot {
    std::string author;
    EmbedData data{};
    Widget form = nullptr;
    Widget canvas = nullptr;
    int width = 0;
    int height = 0;
    int exposes = 0;
};

struct Viewer {
    Options options;
    EmbedProc proc = nullptr;
    HelpFile *help_file = nullptr;
    XtAppContext app = nullptr;
    Display *dpy = nullptr;
    Widget shell = nullptr;
    Widget scrolled = nullptr;
    Widget print_dialog = nullptr;
    std::vector<std::unique_ptr<Plot>> plots;
    bool quit = false;
};

Viewer *the_viewer = nullptr;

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

// Handles every event that is queued or that the server still owes.
void drain(Viewer &v)
{
    for (int round = 0; round < 2; ++round) {
        XSync(v.dpy, False);
        while (XtAppPending(v.app))
            XtAppProcessEvent(v.app, XtIMAll);
    }
}

void on_timeout(XtPointer flag, XtIntervalId *)
{
    *static_cast<bool *>(flag) = true;
}

// Handles events until done() holds or the time is up.
template <class Done>
bool wait_until(Viewer &v, Done done, unsigned long milliseconds)
{
    bool expired = false;
    const XtIntervalId timer = XtAppAddTimeOut(v.app, milliseconds, on_timeout, &expired);
    for (;;) {
        drain(v);
        if (done())
            break;
        if (expired)
            return false;
        XtAppProcessEvent(v.app, XtIMAll);
    }
    if (!expired)
        XtRemoveTimeOut(timer);
    return true;
}

// Prints every window, one page each, through MSG_RENDER on a printer
// connection to the same server.
bool print_plots(Viewer &v, const std::string &path, PrintFormat format, std::string *error)
{
    CairoPrinter printer(DisplayString(v.dpy), format, path, v.options.paper, v.options.dpi);
    if (!printer.error().empty()) {
        *error = printer.error();
        return false;
    }
    for (auto &p : v.plots) {
        EmbedData data{};
        data.help_file = v.help_file;
        data.author_data = p->author.data();
        data.width = p->width;
        data.height = p->height;
        data.display = printer.display();
        data.gc = printer.gc();
        if (!printer.begin_page(p->width, p->height, &data.x_offset, &data.y_offset))
            break;
        int reply[3] = {0, 0, 0};
        v.proc(p->form, &data, MSG_RENDER, reply);
        XSync(printer.display(), False);
        printer.end_page();
    }
    if (!printer.finish() || !printer.error().empty()) {
        *error = printer.error();
        return false;
    }
    return true;
}

void say_printed(const Viewer &v, const std::string &path, PrintFormat format)
{
    std::printf("hpglview: printed %zu page%s to %s", v.plots.size(), v.plots.size() == 1 ? "" : "s",
                path.c_str());
    if (v.plots.size() > 1 && (format == PrintFormat::png || format == PrintFormat::svg))
        std::printf(" (and %s ...)", page_file(path, format, 1).c_str());
    std::printf("\n");
    std::fflush(stdout);
}

// --- the window --------------------------------------------------------

void show_message(Viewer &v, bool is_error, const std::string &text)
{
    Arg args[2];
    XmString s = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
    XmString title = XmStringCreateLocalized(const_cast<char *>(is_error ? "Print failed" : "Printed"));
    XtSetArg(args[0], XmNmessageString, s);
    XtSetArg(args[1], XmNdialogTitle, title);
    Widget box = is_error ? XmCreateErrorDialog(v.shell, const_cast<char *>("print_error"), args, 2)
                          : XmCreateInformationDialog(v.shell, const_cast<char *>("print_done"), args, 2);
    XmStringFree(s);
    XmStringFree(title);
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON));
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON));
    XtAddCallback(box, XmNokCallback, [](Widget w, XtPointer, XtPointer) { XtDestroyWidget(XtParent(w)); },
                  nullptr);
    XtManageChild(box);
}

void on_print_chosen(Widget w, XtPointer, XtPointer call)
{
    Viewer &v = *the_viewer;
    auto *cb = static_cast<XmFileSelectionBoxCallbackStruct *>(call);
    char *text = static_cast<char *>(
        XmStringUnparse(cb->value, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    const std::string path = text ? text : "";
    XtFree(text);
    XtUnmanageChild(w);
    PrintFormat format;
    if (!print_format_of(path, &format)) {
        std::fprintf(stderr, "hpglview: cannot print to \"%s\": name a .pdf, .ps, .svg or .png file\n",
                     path.c_str());
        show_message(v, true, "Name a .pdf, .ps, .svg or .png file to print to.");
        return;
    }
    std::string error;
    if (print_plots(v, path, format, &error)) {
        say_printed(v, path, format);
        show_message(v, false, "Printed to " + path);
    } else {
        std::fprintf(stderr, "hpglview: %s\n", error.c_str());
        show_message(v, true, error);
    }
}

void on_print(Widget, XtPointer, XtPointer)
{
    Viewer &v = *the_viewer;
    if (!v.print_dialog) {
        Arg args[2];
        XmString pattern = XmStringCreateLocalized(const_cast<char *>("*.pdf"));
        XmString title = XmStringCreateLocalized(const_cast<char *>("Print to file"));
        XtSetArg(args[0], XmNpattern, pattern);
        XtSetArg(args[1], XmNdialogTitle, title);
        v.print_dialog = XmCreateFileSelectionDialog(v.shell, const_cast<char *>("print_dialog"), args, 2);
        XmStringFree(pattern);
        XmStringFree(title);
        XtAddCallback(v.print_dialog, XmNokCallback, on_print_chosen, nullptr);
        XtAddCallback(v.print_dialog, XmNcancelCallback, [](Widget w, XtPointer, XtPointer) { XtUnmanageChild(w); },
                      nullptr);
        XtUnmanageChild(XmFileSelectionBoxGetChild(v.print_dialog, XmDIALOG_HELP_BUTTON));
    }
    XtManageChild(v.print_dialog);
}

void on_quit(Widget, XtPointer, XtPointer)
{
    the_viewer->quit = true;
}

Widget add_menu_item(Widget menu, const char *name, const char *label, const char *accelerator,
                     const char *accelerator_text, char mnemonic, XtCallbackProc callback)
{
    XmString l = XmStringCreateLocalized(const_cast<char *>(label));
    XmString a = XmStringCreateLocalized(const_cast<char *>(accelerator_text));
    Widget item = XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, menu, XmNlabelString, l,
                                          XmNaccelerator, accelerator, XmNacceleratorText, a,
                                          XmNmnemonic, static_cast<KeySym>(mnemonic), nullptr);
    XmStringFree(l);
    XmStringFree(a);
    XtAddCallback(item, XmNactivateCallback, callback, nullptr);
    return item;
}

// The shell with its File menu and the scrolled stack of embedded
// windows, one form per author data, each created, sized and asked as the
// help viewer does.
void build_window(Viewer &v, int visible_height)
{
    std::string title = "hpglview: ";
    for (std::size_t i = 0; i < v.options.author_data.size(); ++i)
        title += (i ? ", " : "") + plot_name(v.options.author_data[i]);
    v.shell = XtVaAppCreateShell("hpglview", "HPGLView", applicationShellWidgetClass, v.dpy, XmNtitle,
                                 title.c_str(), XmNiconName, title.c_str(), XmNx, 0, XmNy, 0, nullptr);
    Widget main = XmCreateMainWindow(v.shell, const_cast<char *>("main"), nullptr, 0);
    XtManageChild(main);

    Widget bar = XmCreateMenuBar(main, const_cast<char *>("menubar"), nullptr, 0);
    Widget file_menu = XmCreatePulldownMenu(bar, const_cast<char *>("file_menu"), nullptr, 0);
    XmString file_label = XmStringCreateLocalized(const_cast<char *>("File"));
    XtVaCreateManagedWidget("file", xmCascadeButtonWidgetClass, bar, XmNsubMenuId, file_menu, XmNlabelString,
                            file_label, XmNmnemonic, static_cast<KeySym>('F'), nullptr);
    XmStringFree(file_label);
    add_menu_item(file_menu, "print", "Print...", "Ctrl<Key>p", "Ctrl+P", 'P', on_print);
    add_menu_item(file_menu, "quit", "Quit", "Ctrl<Key>q", "Ctrl+Q", 'Q', on_quit);
    XtManageChild(bar);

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

    Atom wm_delete = XmInternAtom(v.dpy, const_cast<char *>("WM_DELETE_WINDOW"), False);
    XmAddWMProtocolCallback(v.shell, wm_delete, on_quit, nullptr);
    XtVaSetValues(v.shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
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

// --- snapshot -----------------------------------------------------------

struct Rect {
    int x, y, w, h;
    bool contains(const Rect &r) const { return r.x >= x && r.y >= y && r.x + r.w <= x + w && r.y + r.h <= y + h; }
};

Rect root_rect(Display *dpy, Window win)
{
    XWindowAttributes a;
    if (!win || !XGetWindowAttributes(dpy, win, &a) || a.map_state != IsViewable)
        return {0, 0, 0, 0};
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

// A canvas is captured only when every pixel of it shows on the screen.
bool fully_shown(Viewer &v, const Plot &p)
{
    if (!p.canvas || !XtIsRealized(p.canvas))
        return false;
    const Rect r = root_rect(v.dpy, XtWindow(p.canvas));
    if (r.w == 0)
        return false;
    const Screen *s = DefaultScreenOfDisplay(v.dpy);
    const Rect screen{0, 0, WidthOfScreen(s), HeightOfScreen(s)};
    Widget clip = nullptr;
    XtVaGetValues(v.scrolled, XmNclipWindow, &clip, nullptr);
    const Rect view = clip ? root_rect(v.dpy, XtWindow(clip)) : screen;
    return screen.contains(r) && view.contains(r);
}

struct Rgb {
    unsigned char r, g, b;
};

// The colours of a window's pixels, read back from the server.
bool capture(Viewer &v, Window win, int w, int h, std::vector<Rgb> *out)
{
    XImage *image = XGetImage(v.dpy, win, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                              ZPixmap);
    if (!image)
        return false;
    XWindowAttributes a;
    XGetWindowAttributes(v.dpy, win, &a);
    std::map<unsigned long, Rgb> colours;
    out->resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            auto it = colours.find(pixel);
            if (it == colours.end()) {
                XColor c{};
                c.pixel = pixel;
                XQueryColor(v.dpy, a.colormap, &c);
                it = colours.emplace(pixel, Rgb{static_cast<unsigned char>(c.red >> 8),
                                                static_cast<unsigned char>(c.green >> 8),
                                                static_cast<unsigned char>(c.blue >> 8)})
                         .first;
            }
            (*out)[static_cast<std::size_t>(y) * w + x] = it->second;
        }
    }
    XDestroyImage(image);
    return true;
}

// Shows the windows, lets their expose passes run, and writes what the
// screen shows of them, stacked, into a PNG.
bool snapshot(Viewer &v, const std::string &path, std::string *error)
{
    // The canvases keep backing store, so what another client's window
    // covers is still read back as the plot.
    XtVaSetValues(v.shell, XmNmappedWhenManaged, False, nullptr);
    XtRealizeWidget(v.shell);
    for (auto &p : v.plots) {
        if (p->canvas) {
            XSetWindowAttributes attrs;
            attrs.backing_store = Always;
            XChangeWindowAttributes(v.dpy, XtWindow(p->canvas), CWBackingStore, &attrs);
        }
    }
    XtMapWidget(v.shell);
    wait_until(v, [&] {
        for (auto &p : v.plots)
            if (fully_shown(v, *p) && p->exposes == 0)
                return false;
        return root_rect(v.dpy, XtWindow(v.shell)).w > 0;
    }, 15000);

    int total_w = 0, total_h = 0;
    for (auto &p : v.plots) {
        total_w = std::max(total_w, p->width);
        total_h += p->height;
    }
    cairo_surface_t *png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, total_w, total_h);
    unsigned char *bytes = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    std::memset(bytes, 0xff, static_cast<std::size_t>(stride) * total_h);

    int top = 0;
    bool ok = true;
    for (std::size_t i = 0; i < v.plots.size() && ok; ++i) {
        Plot &p = *v.plots[i];
        if (!p.canvas) {  // the module made no drawing area: a blank window
            top += p.height;
            continue;
        }
        if (!fully_shown(v, p)) {
            // Scrolled out of view: bring it in and let it draw again.
            XmScrollVisible(v.scrolled, p.form, 0, 0);
            drain(v);
            if (!fully_shown(v, p)) {
                *error = "window " + std::to_string(i + 1) + " (" + std::to_string(p.width) + "x" +
                         std::to_string(p.height) + ") does not fit on the screen";
                ok = false;
                break;
            }
            const int before = p.exposes;
            XClearArea(v.dpy, XtWindow(p.canvas), 0, 0, 0, 0, True);
            wait_until(v, [&] { return p.exposes > before; }, 15000);
        }
        XWindowAttributes a;
        XGetWindowAttributes(v.dpy, XtWindow(p.canvas), &a);
        const int w = std::min(a.width, total_w), h = std::min(a.height, p.height);
        std::vector<Rgb> pixels;
        if (!capture(v, XtWindow(p.canvas), w, h, &pixels)) {
            *error = "cannot read window " + std::to_string(i + 1) + " back from the X server";
            ok = false;
            break;
        }
        for (int y = 0; y < h; ++y) {
            auto *row = reinterpret_cast<std::uint32_t *>(bytes + static_cast<std::size_t>(top + y) * stride);
            for (int x = 0; x < w; ++x) {
                const Rgb c = pixels[static_cast<std::size_t>(y) * w + x];
                row[x] = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
            }
        }
        top += p.height;
    }
    if (ok) {
        cairo_surface_mark_dirty(png);
        const cairo_status_t s = cairo_surface_write_to_png(png, path.c_str());
        if (s != CAIRO_STATUS_SUCCESS) {
            *error = "cannot write " + path + ": " + cairo_status_to_string(s);
            ok = false;
        }
    }
    cairo_surface_destroy(png);
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    Viewer v;
    the_viewer = &v;
    v.options = parse_options(argc, argv);
    const Options &o = v.options;

    if (!o.help_file.empty()) {
        std::string error;
        v.help_file = help_file_open(o.help_file.c_str(), &error);
        if (!v.help_file)
            fail(2, error);
    }
    v.proc = load_module(o.module.empty() ? default_module() : o.module);

    const bool headless_job = !o.print.empty() || !o.snapshot.empty();
    const char *display_env = std::getenv("DISPLAY");
    // Static, so that the server is stopped on every way out, also when
    // the module ends the process.
    static PrivateServer server;
    std::string display_name = display_env ? display_env : "";
    const int n = static_cast<int>(o.author_data.size());
    if (display_name.empty()) {
        if (!headless_job)
            fail(1, "showing plots needs an X display, and DISPLAY is not set; "
                    "use --snapshot OUT.png or --print OUT.pdf to render without one");
        // Big enough for the whole stack of windows below the menu bar.
        const int w = std::clamp(o.width + 64, 1280, 8192);
        const int h = std::clamp(n * (o.height + kGap) + 160, 1024, 8192);
        std::string error;
        if (!server.start(w, h, &error))
            fail(1, error);
        display_name = server.display_name();
    }

    XtToolkitInitialize();
    v.app = XtCreateApplicationContext();
    int xt_argc = 1;
    char *xt_argv[] = {argv[0], nullptr};
    v.dpy = XtOpenDisplay(v.app, display_name.c_str(), "hpglview", "HPGLView", nullptr, 0, &xt_argc, xt_argv);
    if (!v.dpy)
        fail(1, "cannot open X display \"" + display_name + "\"");
    XSetErrorHandler(report_x_error);

    const int screen_h = HeightOfScreen(DefaultScreenOfDisplay(v.dpy));
    build_window(v, std::max(100, screen_h - (headless_job ? 96 : 160)));

    int status = 0;
    if (!o.snapshot.empty()) {
        std::string error;
        if (snapshot(v, o.snapshot, &error)) {
            std::printf("hpglview: wrote snapshot %s\n", o.snapshot.c_str());
            std::fflush(stdout);
        } else {
            std::fprintf(stderr, "hpglview: %s\n", error.c_str());
            status = 1;
        }
    }
    if (!o.print.empty() && status == 0) {
        std::string error;
        if (print_plots(v, o.print, o.print_format, &error)) {
            say_printed(v, o.print, o.print_format);
        } else {
            std::fprintf(stderr, "hpglview: %s\n", error.c_str());
            status = 1;
        }
    }
    if (!headless_job) {
        XtRealizeWidget(v.shell);
        while (!v.quit)
            XtAppProcessEvent(v.app, XtIMAll);
    }

    destroy_plots(v);
    XtDestroyApplicationContext(v.app);
    help_file_close(v.help_file);
    server.stop();
    // Give back what cairo and fontconfig keep for the outline fonts, so
    // that a leak checker sees only what the program itself kept.
    cairo_debug_reset_static_data();
    FcFini();
    return status;
}
