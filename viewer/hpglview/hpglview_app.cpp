// The viewer program's run.

#include "hpglview_app.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/output_target.h"
#include "files/plain_file.h"
#include "files/temporaries.h"
#include "hpglview_lp.h"
#include "hpglview_preparation.h"
#include "hpglview_prepare.h"
#include "hpglview_print.h"
#include "hpglview_print_dialog.h"
#include "hpglview_snapshot.h"
#include "hpglview_sources.h"
#include "hpglview_window.h"
#include "private_server.h"
#include "viewer/services/helpfile.h"

// Motif keeps the pixmaps it makes for a screen (the stipple of a toggle
// button, say) in a cache of its own, which closing the display leaves
// as it is; a later display whose Screen record lands at the same address
// would be given the pixmaps of the closed connection. This empties it
// for one screen.
extern "C" void _XmCleanPixmapCache(Screen *screen, Widget shell);

namespace viewer {

namespace {

// Static, so that the server is stopped on every way out, also when the
// module ends the process.
PrivateServer &private_server()
{
    static PrivateServer server;
    return server;
}

// The module beside the program: in the build tree the program is
// viewer/hpglview/hpglview and the module viewer/dlls/hpgl/hpgl.so; installed,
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
    // Only a plain file is a module: opening a named pipe or a device
    // would wait for a writer or read without end.
    if (const std::string why = files::plain_failure(path); !why.empty())
        fail(2, "cannot load the plot module " + path + ": " +
                    (why == std::strerror(EISDIR) ? "not a regular file but a folder" : why));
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
    std::fprintf(stderr, "hpglview: X error: %s (request %d.%d, resource 0x%lx)\n", text, e->request_code,
                 e->minor_code, e->resourceid);
    return 0;
}

// For a plot that can't be opened: when the argument was more than its
// plot's name, how it was read, and how a file of that whole name is shown.
std::string as_author_data(const std::string &argument)
{
    const std::string source = plot_source(argument);
    if (source.empty() || source == argument || source[0] == '!')
        return "";
    return "; no file is named \"" + argument +
           "\", so it was read as author data PLOT;COLOURFILE;FONT (--file PATH shows a file of any name)";
}

bool headless_job(const Options &o)
{
    return !o.print.empty() || !o.snapshot.empty() || !o.printer.empty();
}

// Standard input for the plots that read it, and a word about every plot
// that can't be opened; a job that would print or capture them ends here,
// before any X server is asked for.
void prepare_plots(Viewer &v)
{
    Options &o = v.options;
    bool all_open = true;
    v.start_notes.resize(o.author_data.size());
    for (std::size_t i = 0; i < o.author_data.size(); ++i) {
        std::string &author = o.author_data[i];
        if (const std::string &path = o.file_paths[i]; !path.empty()) {
            // A file of any name, as File > Open shows it.
            v.plot_names.push_back(path.substr(path.rfind('/') + 1));
            std::string why;
            // A pipe (the shell's <(...)) is read once for the preparer, as
            // one given as author data is, when its name can be one.
            struct stat st;
            if (o.preparation != Preparation::never && stat(path.c_str(), &st) == 0 && files::is_pipe(st.st_mode) &&
                path.find(';') == std::string::npos && path[0] != '!') {
                author = path;
                if (!spool_pipe(&author, &why)) {
                    std::fprintf(stderr, "hpglview: %s\n", why.c_str());
                    all_open = false;
                }
                continue;
            }
            author = author_for_file(path, &why);
            if (!why.empty()) {
                std::fprintf(stderr, "hpglview: %s\n", why.c_str());
                v.start_notes[i].push_back({true, why});
                all_open = false;
            }
            continue;
        }
        const std::string given = author;
        v.plot_names.push_back(plot_title(author));
        std::string error;
        if (!spool_standard_input(&author, &error))
            fail(1, error);
        // A pipe is read once, for the preparer; the module alone reads
        // none.
        const bool raw = o.preparation == Preparation::never;
        if (!raw && !spool_pipe(&author, &error)) {
            std::fprintf(stderr, "hpglview: %s\n", error.c_str());
            all_open = false;
            continue;
        }
        if (raw && !headless_job(o))
            keep_pipe(author);
        if (std::string why = open_failure(author, v.help_file); !why.empty()) {
            why += as_author_data(given);
            std::fprintf(stderr, "hpglview: %s\n", why.c_str());
            v.start_notes[i].push_back({true, why});
            all_open = false;
        }
        // A colour file that can't be read only changes the colours.
        if (const std::string why = colour_file_failure(author); !why.empty()) {
            std::fprintf(stderr, "hpglview: %s: %s\n", v.plot_names[i].c_str(), why.c_str());
            v.start_notes[i].push_back({false, v.plot_names[i] + ": " + why});
        }
    }
    if (!all_open && headless_job(o))
        std::exit(1);
}

// Every plot that can be opened is made ready for the module by the
// preparation setting, prepared for the window size (which the resources
// may give) when it is. Printed without --page, each page of a plot of
// several is a window of its own, after the plot's first.
void prepare_for_module(Viewer &v)
{
    Options &o = v.options;
    v.start_readiness.assign(o.author_data.size(), Readiness{});
    bool all_prepared = true;
    for (std::size_t i = 0; i < o.author_data.size(); ++i) {
        std::string &author = o.author_data[i];
        std::string error;
        if (open_failure(author, v.help_file).empty() &&
            !ready_plot(o, v.help_file, &author, std::max(1, o.page), &v.start_readiness[i], &error)) {
            std::fprintf(stderr, "hpglview: %s\n", error.c_str());
            v.start_notes[i].push_back({false, error});
            all_prepared = false;
        }
    }
    if (!all_prepared && headless_job(o))
        std::exit(1);
    if (o.print.empty() || o.page)
        return;
    for (std::size_t i = o.author_data.size(); i-- > 0;) {
        const Readiness first = v.start_readiness[i];
        for (int page = first.pages; page > 1; --page) {
            std::string author = unprepared(o.author_data[i]);
            Readiness r;
            std::string error;
            if (!ready_plot(o, v.help_file, &author, page, &r, &error))
                fail(1, error);
            r.foreign = first.foreign;
            const std::string path = o.file_paths[i], name = v.plot_names[i];
            o.author_data.insert(o.author_data.begin() + static_cast<long>(i) + 1, author);
            o.file_paths.insert(o.file_paths.begin() + static_cast<long>(i) + 1, path);
            v.plot_names.insert(v.plot_names.begin() + static_cast<long>(i) + 1, name);
            v.start_notes.insert(v.start_notes.begin() + static_cast<long>(i) + 1, std::vector<Viewer::StartNote>{});
            v.start_readiness.insert(v.start_readiness.begin() + static_cast<long>(i) + 1, r);
        }
    }
}

// The display to use: the options' or DISPLAY, or for a job without one a
// private server big enough for the whole stack of windows.
void choose_display(Viewer &v)
{
    Options &o = v.options;
    const char *env = std::getenv("DISPLAY");
    if (!o.display.empty() || (env && *env))
        return;
    if (!headless_job(o))
        fail(1, "showing plots needs an X display, and DISPLAY is not set; "
                "use --snapshot OUT.png or --print OUT.pdf to render without one");
    const int n = static_cast<int>(o.author_data.size());
    const int w = std::clamp(o.width + 64, 1280, 8192);
    const int h = std::clamp(n * (o.height + kGap) + 160, 1024, 8192);
    std::string error;
    if (!private_server().start(w, h, &error))
        fail(1, error);
    o.display = private_server().display_name();
}

PrintJob job_of_options(const Options &o)
{
    PrintJob job;
    job.path = o.print;
    job.format = o.print_format;
    job.paper = o.paper;
    job.dpi = o.dpi;
    job.fit_page = o.fit_page;
    return job;
}

// Printing or capturing onto a file the viewer reads would destroy it:
// such an output is bad usage.
void refuse_outputs_among_inputs(const Viewer &v, const std::string &module)
{
    const Options &o = v.options;
    std::vector<std::string> outputs;
    if (!o.print.empty())
        outputs = o.print == "-" ? std::vector<std::string>{"-"}
                                 : print_files(job_of_options(o), static_cast<int>(o.author_data.size()));
    if (!o.snapshot.empty() && o.snapshot != "-")
        outputs.push_back(o.snapshot);
    std::vector<std::string> given;
    std::vector<InputFile> inputs;
    for (std::size_t i = 0; i < o.author_data.size(); ++i) {
        if (o.file_paths[i].empty()) {
            given.push_back(o.author_data[i]);
        } else {
            inputs.push_back({"plot", o.file_paths[i]});
            inputs.push_back({"colour file", colour_source("")});
        }
    }
    for (InputFile &in : plot_inputs(given))
        inputs.push_back(std::move(in));
    if (!o.help_file.empty())
        inputs.push_back({"help file", o.help_file});
    inputs.push_back({"plot module", module});
    if (const std::string why = output_among_inputs(outputs, inputs); !why.empty())
        usage_error(why);
    if (!o.print.empty() && o.print != "-")
        if (const std::string why = pages_beyond_output(job_of_options(o), static_cast<int>(o.author_data.size()));
            !why.empty())
            usage_error(why);
}

// --printer: every window printed as PDF into a temporary file, which lp
// sends to the destination; false, said, when either fails.
bool print_to_printer(Viewer &v)
{
    const Options &o = v.options;
    std::string folder = files::temporary_folder() + "/hpglview-lp-XXXXXX";
    if (!files::make_temporary_folder(folder)) {
        std::fprintf(stderr, "hpglview: cannot make a folder for the print in %s: %s\n",
                     files::temporary_folder().c_str(), std::strerror(errno));
        return false;
    }
    PrintJob job = job_of_options(o);
    job.format = PrintFormat::pdf;
    job.path = folder + "/print.pdf";
    files::list_temporary_file(job.path);
    std::string error, said;
    const bool ok = print_plots(v, job, &error) && send_to_printer(o.printer, job.path, &said, &error);
    unlink(job.path.c_str());
    files::unlist_temporary(job.path);
    rmdir(folder.c_str());
    files::unlist_temporary(folder);
    if (!ok) {
        std::fprintf(stderr, "hpglview: %s\n", error.c_str());
        return false;
    }
    const int pages = job_pages(v, job);
    std::printf("hpglview: sent %d %s to %s\n", pages, pages == 1 ? "page" : "pages", sent_as(o.printer, said).c_str());
    std::fflush(stdout);
    return true;
}

}  // namespace

void start_viewer(Viewer &v, int argc, char **argv)
{
    v.options = parse_options(argc, argv);
    Options &o = v.options;
    if (!o.help_file.empty()) {
        // As for plots: a pipe or a device is no help file.
        if (const std::string why = files::plain_failure(o.help_file); !why.empty())
            fail(2, "cannot open help file \"" + o.help_file + "\": " + why);
        std::string error;
        v.help_file = help_file_open(o.help_file.c_str(), &error);
        if (!v.help_file)
            fail(2, error);
    }
    const std::string module = o.module.empty() ? default_module() : o.module;
    refuse_outputs_among_inputs(v, module);
    v.proc = load_module(module);
    prepare_plots(v);
    choose_display(v);

    v.shell = open_toolkit(o, argv[0], &v.app);
    if (!v.shell) {
        const char *env = std::getenv("DISPLAY");
        fail(1, "cannot open X display \"" + (o.display.empty() ? std::string(env ? env : "") : o.display) + "\"");
    }
    v.dpy = XtDisplay(v.shell);
    XSetErrorHandler(report_x_error);
    apply_resources(v.shell, &o);
    prepare_for_module(v);

    const int screen_h = HeightOfScreen(DefaultScreenOfDisplay(v.dpy));
    build_window(v, std::max(100, screen_h - (headless_job(o) ? 96 : 160)));
}

int run_viewer(Viewer &v)
{
    const Options &o = v.options;
    if (!o.snapshot.empty()) {
        std::string error;
        if (!snapshot(v, o.snapshot, &error)) {
            std::fprintf(stderr, "hpglview: %s\n", error.c_str());
            return 1;
        }
        // Not onto the picture itself, when standard output is where it went.
        if (!files::is_standard_output(o.snapshot)) {
            std::printf("hpglview: wrote snapshot %s\n", o.snapshot.c_str());
            std::fflush(stdout);
        }
    }
    if (!o.print.empty()) {
        const PrintJob job = job_of_options(o);
        std::string error;
        const bool to_stdout = o.print == "-";
        if (!(to_stdout ? print_to_standard_output(v, job, &error) : print_plots(v, job, &error))) {
            std::fprintf(stderr, "hpglview: %s\n", error.c_str());
            return 1;
        }
        if (!to_stdout && !files::is_standard_output(o.print)) {
            std::printf("hpglview: printed %s\n", printed_summary(job, static_cast<int>(v.plots.size())).c_str());
            std::fflush(stdout);
        }
    }
    if (!o.printer.empty() && !print_to_printer(v))
        return 1;
    if (!headless_job(o)) {
        XtRealizeWidget(v.shell);
        while (!v.quit)
            XtAppProcessEvent(v.app, XtIMAll);
    }
    return 0;
}

void end_viewer(Viewer &v)
{
    if (v.dpy)
        _XmCleanPixmapCache(DefaultScreenOfDisplay(v.dpy), nullptr);
    destroy_plots(v);
    free_print_dialog(v);
    if (v.app)
        XtDestroyApplicationContext(v.app);
    v.app = nullptr;
    v.dpy = nullptr;
    help_file_close(v.help_file);
    v.help_file = nullptr;
    private_server().stop();
}

}  // namespace viewer
