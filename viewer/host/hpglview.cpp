// hpglview: the stand-in help viewer. It loads the plot module as the help
// viewer does (dlopen, HPGL_Proc), gives it one embedded window per author
// data argument, and shows, prints or snapshots them.

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>
#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "embed.h"
#include "helpfile.h"
#include "hpglview_options.h"
#include "hpglview_print.h"
#include "hpglview_snapshot.h"
#include "hpglview_viewer.h"
#include "hpglview_window.h"
#include "private_server.h"

using namespace hpglview;

namespace {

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

}  // namespace

int main(int argc, char **argv)
{
    Viewer v;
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
