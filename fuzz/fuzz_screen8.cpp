// Arbitrary bytes as a colour file and a plot, through window creation,
// a screen pass and destruction on the 8-bit PseudoColor server, with its
// colormap held nearly full by a second connection. Findings besides
// crashes: any X protocol error, and colormap cells that the module's
// connection keeps piling up (it may hold one read-only cell per colour it
// has allocated, no more).
//
// Input: byte 0, the number of cells left free (0 to 31); byte 1, the
// length of the colour file; the colour file; the rest is the plot.

#include <X11/Xlib.h>

#include <X11/Intrinsic.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

// Pens 0 to 9 at most, of a colour file's names and the defaults: about
// twenty distinct colours in all; every further cell is a leak.
constexpr int kMostModuleCells = 32;
// The cells in use before the module ran: the server's own and the
// toolkit's colours for its widgets.
int baseline = 0;
// One embedded window for the run: each input creates a plot in it, draws
// it and destroys it, as the viewer does with a topic's window.
fuzz::Record *window = nullptr;

Display *filler = nullptr;
Colormap cmap = 0;
std::vector<unsigned long> held;
int cells = 0;
std::string plot_path, colours_path;
int x_errors = 0;
// The log, kept from before libFuzzer sends the target's standard error
// away, so that an X error is told with the finding.
std::FILE *log_file = stderr;

int note_x_error(Display *dpy, XErrorEvent *e)
{
    char text[256];
    XGetErrorText(dpy, e->error_code, text, sizeof text);
    std::fprintf(log_file, "X error on the %s connection: %s (request %d.%d, resource 0x%lx)\n",
                 dpy == filler ? "filler's" : "module's", text, e->request_code, e->minor_code, e->resourceid);
    std::fflush(log_file);
    ++x_errors;
    return 0;
}

// Takes every free cell of the colormap for the filler.
void hold_all()
{
    unsigned long pixel = 0;
    while (XAllocColorCells(filler, cmap, False, nullptr, 0, &pixel, 1))
        held.push_back(pixel);
}

void leave_free(int n)
{
    n = std::min<int>(n, static_cast<int>(held.size()));
    XFreeColors(filler, cmap, held.data() + held.size() - n, n, 0);
    held.resize(held.size() - static_cast<std::size_t>(n));
    XSync(filler, False);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *display8 = std::getenv("HPGL_TEST_DISPLAY8");
    if (!display8 || !*display8) {
        std::fprintf(stderr, "fuzz_screen8 needs HPGL_TEST_DISPLAY8 (run it through fuzz/run.sh)\n");
        std::exit(2);
    }
    setenv("DISPLAY", display8, 1);
    if (const int fd = dup(2); fd >= 0)
        if (std::FILE *f = fdopen(fd, "w"))
            log_file = f;
    fuzz::init();
    filler = XOpenDisplay(display8);
    if (!filler)
        fuzz::fail("no filler connection to the 8-bit server");
    const int scr = DefaultScreen(filler);
    if (DefaultVisual(filler, scr)->c_class != PseudoColor)
        fuzz::fail("the 8-bit server's default visual is not PseudoColor");
    cmap = DefaultColormap(filler, scr);
    XSetErrorHandler(note_x_error);
    cells = DefaultVisual(filler, scr)->map_entries;
    plot_path = fuzz::scratch() + "/plot.hpgl";
    colours_path = fuzz::scratch() + "/colours";
    window = fuzz::new_window(400, 260);
    XtRealizeWidget(window->shell);
    XSync(window->data.display, False);
    hold_all();
    baseline = cells - static_cast<int>(held.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int free_cells = data[0] & 31;
    const std::size_t colour_len = std::min<std::size_t>(data[1], size - 2);
    fuzz::write_file("colours", data + 2, colour_len);
    fuzz::write_file("plot.hpgl", data + 2 + colour_len, size - 2 - colour_len);

    hold_all();
    // Everything the filler does not hold is the server's own black and
    // white and what the module's connection allocated.
    if (cells - static_cast<int>(held.size()) > baseline + kMostModuleCells)
        fuzz::fail("the module's connection keeps more colormap cells than it has colours");
    leave_free(free_cells);

    fuzz::create(window, plot_path + ";" + colours_path);
    fuzz::render(window);
    fuzz::destroy(window);
    XSync(window->data.display, False);
    XSync(filler, False);
    if (x_errors != 0)
        fuzz::fail("an X protocol error on the 8-bit server");
    return 0;
}
