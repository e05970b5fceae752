// Benchmarks of the HP-GL module, run as the viewer runs it: the module is
// loaded with dlopen and resolves the host services (help files, drawing
// library) from this program.
//
//   hpgl_bench --plots DIR [benchmark flags]   the benchmarks
//   hpgl_bench --trace PLOT                    the tokens of PLOT and the
//       drawing calls of two passes over it, as text (see README.md)
//   hpgl_bench --memory PLOT                   one pass with the drawing
//       library doing nothing and one screen pass over PLOT, then the
//       process's peak resident set and heap, in kB
//
// DIR holds what bench/run.sh generates: bulk-1.plt, bulk-10.plt,
// bulk-100.plt (1, 10, 100 MB), instrument.plt (50 KB), bulk-10.zip (a help
// file whose member "bulk-10.plt" is bulk-10.plt). An X server must be
// reachable through DISPLAY; the window is 1000 by 650 pixels.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <dlfcn.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Shell.h>
#include <X11/Xutil.h>
#include <Xm/Form.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "baggage.h"
#include "embed.h"
#include "hpgl.h"
#include "viewer/services/drawlib_host.h"
#include "viewer/services/helpfile.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 650;

std::string plots_dir;

[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "hpgl_bench: %s\n", message.c_str());
    std::exit(2);
}

std::string plot_path(const std::string &name)
{
    const std::string path = plots_dir + "/" + name;
    if (!std::filesystem::exists(path))
        fail("missing plot " + path + " (bench/run.sh generates it)");
    return path;
}

// ---------------------------------------------------------------------
// The module

struct Module {
    EmbedProc proc;
    int (*yylex)(PlotInstance *);
};

void *symbol(void *handle, const char *name)
{
    void *p = dlsym(handle, name);
    if (!p)
        fail(std::string("the module has no symbol ") + name);
    return p;
}

const Module &module()
{
    static const Module m = [] {
        // HPGL_MODULE names another build of the module, to compare it.
        const char *path = std::getenv("HPGL_MODULE");
        void *handle = dlopen(path && *path ? path : HPGL_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            fail(std::string("cannot load the module: ") + dlerror());
        Module loaded;
        loaded.proc = reinterpret_cast<EmbedProc>(symbol(handle, "HPGL_Proc"));
        loaded.yylex = reinterpret_cast<int (*)(PlotInstance *)>(symbol(handle, "yylex"));
        return loaded;
    }();
    return m;
}

// ---------------------------------------------------------------------
// The X side: one toolkit display and one embedded window, as the viewer
// has them.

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
        if (!name || !*name)
            fail("DISPLAY is not set (bench/run.sh starts a server)");
        int argc = 0;
        t.dpy = XtOpenDisplay(t.app, name, "hpglbench", "HpglBench", nullptr, 0, &argc, nullptr);
        if (!t.dpy)
            fail(std::string("cannot open display ") + name);
        return t;
    }();
    return tk;
}

void drain()
{
    Toolkit &tk = toolkit();
    XSync(tk.dpy, False);
    while (XtAppPending(tk.app))
        XtAppProcessEvent(tk.app, XtIMAll);
}

// A drawing library that does nothing: the display is registered as a
// printer whose device draws nothing. Fonts are the server's, so labels
// are measured as on the screen.
class NullDevice : public PrintDevice {
public:
    Font load_font(const char *name) override
    {
        if (!font_) {
            font_ = XLoadFont(toolkit().dpy, name);
            info_ = XQueryFont(toolkit().dpy, font_);
        }
        return font_;
    }
    XFontStruct *query_font(XID) override { return info_; }
    void set_foreground(GC, unsigned long) override {}
    void change_gc(GC, unsigned long, const XGCValues &) override {}
    void set_dashes(GC, int, const char *, int) override {}
    void draw_line(Drawable, GC, int, int, int, int) override {}
    void draw_text(Drawable, GC, int, int, const XTextItem *, int) override {}

private:
    Font font_ = 0;
    XFontStruct *info_ = nullptr;
};

NullDevice null_device;

// One embedded window whose plot is a symbolic link, so that the same
// window can be pointed at plots of every size.
struct PlotWindow {
    Widget shell = nullptr;
    Widget form = nullptr;
    Widget canvas = nullptr;
    std::string link;
    std::string author;
    EmbedData data{};
    HelpFile *help = nullptr;
    bool exposed = false;

    void point_at(const std::string &plot)
    {
        std::filesystem::remove(link);
        std::filesystem::create_symlink(plot, link);
    }

    void render()
    {
        int reply[3] = {0, 0, 0};
        module().proc(form, &data, MSG_RENDER, reply);
    }

    // A pass through the drawing library that does nothing.
    void render_null()
    {
        pd_register_printer(data.display, &null_device);
        render();
        pd_unregister_printer(data.display);
    }

    // A screen pass, until the server has drawn everything.
    void render_screen()
    {
        render();
        XSync(data.display, False);
    }
};

std::string temp_dir;

void remove_temp_dir()
{
    std::error_code ignored;
    std::filesystem::remove_all(temp_dir, ignored);
}

void note_expose(Widget, XtPointer client, XtPointer)
{
    static_cast<PlotWindow *>(client)->exposed = true;
}

PlotWindow &window()
{
    static PlotWindow *w = [] {
        Toolkit &tk = toolkit();
        auto *pw = new PlotWindow;
        char templ[] = "/tmp/hpglbench-XXXXXX";
        if (!mkdtemp(templ))
            fail("cannot make a temporary directory");
        temp_dir = templ;
        std::atexit(remove_temp_dir);
        pw->link = temp_dir + "/plot.plt";
        pw->point_at("/dev/null");
        pw->author = pw->link;
        pw->shell = XtVaAppCreateShell("hpglbench", "HpglBench", topLevelShellWidgetClass, tk.dpy, XmNwidth, kWidth,
                                       XmNheight, kHeight, nullptr);
        pw->form = XtVaCreateManagedWidget("embedded", xmFormWidgetClass, pw->shell, XmNwidth, kWidth, XmNheight,
                                           kHeight, nullptr);
        pw->data.author_data = pw->author.data();
        pw->data.width = kWidth;
        pw->data.height = kHeight;
        pw->data.display = tk.dpy;
        pw->data.gc = XDefaultGC(tk.dpy, XDefaultScreen(tk.dpy));
        int reply[3] = {0, 0, 0};
        module().proc(pw->form, &pw->data, MSG_CREATE, reply);
        pw->canvas = XtNameToWidget(pw->form, "HPGL_Canvas");
        if (!pw->canvas)
            fail("the module made no drawing area");
        // Runs after the module's own expose callback: the drawing is done.
        XtAddCallback(pw->canvas, XmNexposeCallback, note_expose, pw);
        XtRealizeWidget(pw->shell);
        for (int i = 0; i < 400; ++i) {
            drain();
            XWindowAttributes attrs;
            if (XGetWindowAttributes(tk.dpy, XtWindow(pw->canvas), &attrs) && attrs.map_state == IsViewable &&
                pw->exposed)
                break;
            usleep(5000);
        }
        drain();
        return pw;
    }();
    return *w;
}

// ---------------------------------------------------------------------
// Helpers

std::uintmax_t file_size(const std::string &path)
{
    return std::filesystem::file_size(path);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    if (n == 0)
        return 0;
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Tokens of a whole source, as the interpreter would take them.
std::size_t lex_all(PlotInstance *pi)
{
    int (*const yylex)(PlotInstance *) = module().yylex;
    std::size_t tokens = 0;
    while (yylex(pi) != TOK_END)
        ++tokens;
    return tokens;
}

// The snapshot half of the peer comparison: the window's pixels as a PNG.
void snapshot(const PlotWindow &w, const std::string &png)
{
    Display *dpy = w.data.display;
    XImage *image = XGetImage(dpy, XtWindow(w.canvas), 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image)
        fail("XGetImage failed");
    if (image->bits_per_pixel != 32)
        fail("the snapshot expects a 24-bit TrueColor server");
    cairo_surface_t *surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char *>(image->data), CAIRO_FORMAT_RGB24, kWidth, kHeight, image->bytes_per_line);
    if (cairo_surface_write_to_png(surface, png.c_str()) != CAIRO_STATUS_SUCCESS)
        fail("cannot write " + png);
    cairo_surface_destroy(surface);
    XDestroyImage(image);
}

// hp2xx's conversion of a plot to a PNG of the window's pixel size.
void run_hp2xx(const std::string &plot, const std::string &dir)
{
    // 75 dots per inch: 1000 by 650 pixels are 338.667 by 220.133 mm.
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork failed");
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        execlp("hp2xx", "hp2xx", "-q", "-m", "png", "-d", "75", "-w", "338.667", "-h", "220.133", "-f", "hp2xx.png",
               plot.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("hp2xx failed on " + plot + " (is it installed? scripts/install-deps.sh --bench)");
}

// ---------------------------------------------------------------------
// Benchmarks

void BM_LexFile(benchmark::State &state)
{
    const std::string plot = plot_path("bulk-10.plt");
    auto *pi = static_cast<PlotInstance *>(std::calloc(1, sizeof(PlotInstance)));
    std::size_t tokens = 0;
    for (auto _ : state) {
        pi->fp = std::fopen(plot.c_str(), "r");
        if (!pi->fp)
            fail("cannot open " + plot);
        tokens = lex_all(pi);
        std::fclose(pi->fp);
        pi->fp = nullptr;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_size(plot)));
    state.counters["tokens"] = static_cast<double>(tokens);
    std::free(pi);
}
BENCHMARK(BM_LexFile)->Unit(benchmark::kMillisecond);

void BM_LexBaggage(benchmark::State &state)
{
    const std::string zip = plot_path("bulk-10.zip");
    std::string error;
    HelpFile *help = help_file_open(zip.c_str(), &error);
    if (!help)
        fail(error);
    auto *pi = static_cast<PlotInstance *>(std::calloc(1, sizeof(PlotInstance)));
    std::size_t tokens = 0;
    for (auto _ : state) {
        pi->baggage = QvBaggageOpen(help, "bulk-10.plt", "r");
        if (!pi->baggage)
            fail("no member bulk-10.plt in " + zip);
        tokens = lex_all(pi);
        QvBaggageClose(pi->baggage);
        pi->baggage = nullptr;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_size(plot_path("bulk-10.plt"))));
    state.counters["tokens"] = static_cast<double>(tokens);
    std::free(pi);
    help_file_close(help);
}
BENCHMARK(BM_LexBaggage)->Unit(benchmark::kMillisecond);

std::string bulk_plot(const benchmark::State &state)
{
    return plot_path("bulk-" + std::to_string(state.range(0)) + ".plt");
}

void BM_PassNull(benchmark::State &state)
{
    PlotWindow &w = window();
    const std::string plot = bulk_plot(state);
    w.point_at(plot);
    for (auto _ : state)
        w.render_null();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_size(plot)));
}
BENCHMARK(BM_PassNull)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PassScreen(benchmark::State &state)
{
    PlotWindow &w = window();
    const std::string plot = bulk_plot(state);
    w.point_at(plot);
    for (auto _ : state)
        w.render_screen();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_size(plot)));
}
BENCHMARK(BM_PassScreen)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

// From an Expose the server sends to the drawing being complete on the
// server: the event is dispatched to the module's expose callback, which
// runs the whole pass.
void BM_ExposeToComplete(benchmark::State &state)
{
    PlotWindow &w = window();
    w.point_at(plot_path("instrument.plt"));
    Toolkit &tk = toolkit();
    drain();
    for (auto _ : state) {
        w.exposed = false;
        XClearArea(tk.dpy, XtWindow(w.canvas), 0, 0, 0, 0, True);
        XFlush(tk.dpy);
        while (!w.exposed)
            XtAppProcessEvent(tk.app, XtIMXEvent);
        XSync(tk.dpy, False);
    }
    drain();
}
BENCHMARK(BM_ExposeToComplete)->Unit(benchmark::kMillisecond);

// hp2xx's conversion to PNG against a screen pass plus a snapshot to PNG,
// taking turns; the counters are the medians of each and their ratio.
void BM_PeerHp2xx(benchmark::State &state)
{
    PlotWindow &w = window();
    const std::string plot = bulk_plot(state);
    w.point_at(plot);
    const std::string dir = std::filesystem::path(w.link).parent_path();
    std::vector<double> peer, ours, pass;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        run_hp2xx(plot, dir);
        peer.push_back(seconds_since(t0));
        t0 = std::chrono::steady_clock::now();
        w.render_screen();
        pass.push_back(seconds_since(t0));
        snapshot(w, dir + "/ours.png");
        ours.push_back(seconds_since(t0));
    }
    state.counters["hp2xx_ms"] = median(peer) * 1e3;
    state.counters["ours_ms"] = median(ours) * 1e3;
    state.counters["pass_ms"] = median(pass) * 1e3;
    state.counters["hp2xx_per_ours"] = median(peer) / median(ours);
}
BENCHMARK(BM_PeerHp2xx)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---------------------------------------------------------------------
// Trace: everything the module does with a plot, as text, to compare the
// module before and after a change. First the tokens of the source (code,
// text, value), then the drawing calls of a pass, with the messages the
// pass writes on standard error in between.

class TraceDevice : public PrintDevice {
public:
    Font load_font(const char *name) override
    {
        std::printf("LoadFont %s\n", name);
        return null_device.load_font(name);
    }
    XFontStruct *query_font(XID font) override
    {
        std::printf("QueryFont\n");
        return null_device.query_font(font);
    }
    void set_foreground(GC, unsigned long pixel) override { std::printf("SetForeground %lu\n", pixel); }
    void change_gc(GC, unsigned long mask, const XGCValues &v) override
    {
        std::printf("ChangeGC %lu %d\n", mask, v.line_style);
    }
    void set_dashes(GC, int offset, const char *dash_list, int n) override
    {
        std::printf("SetDashes %d", offset);
        for (int i = 0; i < n; ++i)
            std::printf(" %d", dash_list[i]);
        std::printf("\n");
    }
    void draw_line(Drawable, GC, int x1, int y1, int x2, int y2) override
    {
        std::printf("DrawLine %d %d %d %d\n", x1, y1, x2, y2);
    }
    void draw_text(Drawable, GC, int x, int y, const XTextItem *items, int nitems) override
    {
        std::printf("DrawText %d %d %d", x, y, nitems);
        for (int i = 0; i < nitems; ++i)
            std::printf(" [%.*s] %d", items[i].nchars, items[i].chars, items[i].delta);
        std::printf("\n");
    }
};

int trace(const std::string &plot)
{
    auto *pi = static_cast<PlotInstance *>(std::calloc(1, sizeof(PlotInstance)));
    pi->fp = std::fopen(plot.c_str(), "r");
    if (!pi->fp)
        fail("cannot open " + plot);
    for (;;) {
        const int token = module().yylex(pi);
        std::printf("token %d [%s]", token, pi->yytext);
        if (token == TOK_INT || token == TOK_SP)
            std::printf(" %d", pi->yylval.i);
        else if (token == TOK_REAL)
            std::printf(" %a", pi->yylval.f);
        else if (token == TOK_LB)
            std::printf(" [%s]", pi->label);
        std::printf("\n");
        if (token == TOK_END)
            break;
    }
    std::fclose(pi->fp);
    std::free(pi);

    PlotWindow &w = window();
    w.point_at(std::filesystem::absolute(plot));
    TraceDevice device;
    std::fflush(stdout);
    dup2(1, 2);
    for (int pass = 0; pass < 2; ++pass) {
        std::printf("pass %d\n", pass);
        pd_register_printer(w.data.display, &device);
        w.render();
        pd_unregister_printer(w.data.display);
        std::fflush(stdout);
    }
    return 0;
}

// ---------------------------------------------------------------------
// Memory: one process per plot size.

int memory_report(const std::string &plot)
{
    PlotWindow &w = window();
    w.point_at(std::filesystem::absolute(plot));
    w.render_null();
    w.render_screen();
    drain();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const struct mallinfo2 heap = mallinfo2();
    std::printf("maxrss_kB %ld heap_kB %zu\n", usage.ru_maxrss, (heap.arena + heap.hblkhd) / 1024);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args{argv[0]};
    std::string memory_plot;
    std::string trace_plot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plots") == 0 && i + 1 < argc) {
            plots_dir = argv[++i];
        } else if (std::strcmp(argv[i], "--trace") == 0 && i + 1 < argc) {
            trace_plot = argv[++i];
        } else if (std::strcmp(argv[i], "--memory") == 0 && i + 1 < argc) {
            memory_plot = argv[++i];
        } else {
            args.push_back(argv[i]);
        }
    }
    if (!trace_plot.empty())
        return trace(trace_plot);
    if (!memory_plot.empty())
        return memory_report(memory_plot);
    if (plots_dir.empty())
        fail("usage: hpgl_bench --plots DIR [benchmark flags] | --memory PLOT");
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
