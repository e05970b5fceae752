// Soak: many screen passes of a labelled plot, and many create/destroy
// cycles of an embedded window, in one process. What the client holds on
// its heap, what the X server holds for our connection (fonts, GCs,
// windows and every other resource type) and the colour cells allocated
// on the 8-bit server must not grow with the number of passes or cycles.
//
// HPGL_SOAK_PASSES and HPGL_SOAK_CYCLES set the counts (2,000 and 200 by
// default); tests/soak/run-long.sh runs the long version.

#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "embedded.h"
#include "resources.h"
#include "xenv.h"

namespace {

long count_from(const char *variable, long fallback)
{
    const char *v = std::getenv(variable);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

std::string describe(const std::map<std::string, int> &counts)
{
    std::string s;
    for (const auto &[type, n] : counts)
        s += type + "=" + std::to_string(n) + " ";
    return s;
}

// Free cells of the default colormap: allocated one by one until none is
// left, then given back.
int free_colour_cells(Display *dpy)
{
    const Colormap cmap = DefaultColormap(dpy, DefaultScreen(dpy));
    std::vector<unsigned long> cells;
    unsigned long pixel;
    while (XAllocColorCells(dpy, cmap, False, nullptr, 0, &pixel, 1))
        cells.push_back(pixel);
    if (!cells.empty())
        XFreeColors(dpy, cmap, cells.data(), static_cast<int>(cells.size()), 0);
    XSync(dpy, False);
    return static_cast<int>(cells.size());
}

// The heap may move by what allocator bookkeeping and the toolkit's
// caches take; a leak per pass or per cycle is far beyond it.
constexpr size_t kHeapSlack = 64 * 1024;

const char kPlot[] = "IN;SP1;PA1000,1000;PD30000,1000,30000,20000,1000,20000,1000,1000;"
                     "PU;PA2000,18000;SP2;LBSoak label one\n"
                     "SP3;LT2;PA2000,15000;PD;PR5000,0,0,-3000,-5000,0;LBsecond label\n"
                     "LT;SC0,100,0,100;PA50,50;LBthird\nSP4;EA60,60;RA70,70;";

TEST(Soak, ScreenPassesOfALabelledPlotStayFlat)
{
    const long passes = count_from("HPGL_SOAK_PASSES", 2000);
    const std::string plot = xenv::write_file("soak.hpgl", kPlot);
    EmbeddedPlot w(plot, 1000, 650);
    w.show();
    Display *dpy = xenv::display();
    const XID ours = XtWindow(w.window.shell);

    auto pass = [&] { w.send(MSG_RENDER); };
    for (int i = 0; i < 50; ++i)
        pass();
    xenv::drain();
    const size_t heap_before = resources::heap_in_use();
    const auto server_before = resources::server(dpy, ours);
    for (long i = 0; i < passes; ++i) {
        pass();
        if (i % 100 == 0)
            XSync(dpy, False);
    }
    xenv::drain();
    const size_t heap_after = resources::heap_in_use();
    const auto server_after = resources::server(dpy, ours);
    std::printf("%ld screen passes: heap in use %zu -> %zu bytes; server: %s-> %s\n", passes, heap_before, heap_after,
                describe(server_before).c_str(), describe(server_after).c_str());

    ASSERT_FALSE(server_before.empty()) << "no resource counts from the X-Resource extension";
    EXPECT_GT(server_before.count("FONT"), 0u);
    EXPECT_EQ(server_after, server_before);
    EXPECT_LT(heap_after, heap_before + kHeapSlack);
    EXPECT_EQ(xenv::take_x_errors(), 0);
}

TEST(Soak, CreateDestroyCyclesStayFlat)
{
    const long cycles = count_from("HPGL_SOAK_CYCLES", 200);
    Display *dpy = xenv::open_display("HPGL_TEST_DISPLAY8");
    ASSERT_EQ(DefaultDepth(dpy, DefaultScreen(dpy)), 8);
    const std::string plot = xenv::write_file("cycle.hpgl", kPlot);
    // A window of our own that stays, to name our connection to the server.
    const XID ours = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);

    // One embedded window, as a topic shows it, whose plot is created
    // and destroyed again and again: what a cycle costs is the module's.
    // Its pens are colours the server has no cell for yet, so that a cell
    // kept after MSG_DESTROY shows in the count.
    const std::string colours =
        xenv::write_file("cycle.hpcolors", "1 gold\n2 firebrick\n3 maroon\n4 orange\n5 pink\n6 turquoise\n7 violet\n");
    EmbeddedPlot w(deferred, plot + ";" + colours, 400, 300, dpy);
    XtRealizeWidget(w.window.shell);
    auto cycle = [&] {
        w.create();
        w.render();
        XSync(dpy, False);
        xenv::drain();
        w.destroy();
        XSync(dpy, False);
        xenv::drain();
    };

    // Nobody else may allocate colours while the cells are counted.
    XGrabServer(dpy);
    for (int i = 0; i < 5; ++i)
        cycle();
    const int cells_before = free_colour_cells(dpy);
    {
        // The count sees the record's pens while it lives. Pen 4's cell
        // (orange), which the plot's last SP leaves in the shared GC, is
        // kept at every destroy, so the record takes the other six anew.
        w.create();
        const int cells_held = free_colour_cells(dpy);
        w.destroy();
        ASSERT_EQ(cells_held, cells_before - 6);
    }
    const size_t heap_before = resources::heap_in_use();
    const auto server_before = resources::server(dpy, ours);
    for (long i = 0; i < cycles; ++i)
        cycle();
    const int cells_after = free_colour_cells(dpy);
    const size_t heap_after = resources::heap_in_use();
    const auto server_after = resources::server(dpy, ours);
    XUngrabServer(dpy);
    XSync(dpy, False);
    std::printf("%ld create/destroy cycles: heap in use %zu -> %zu bytes; free colour cells %d -> %d; "
                "server: %s-> %s\n",
                cycles, heap_before, heap_after, cells_before, cells_after, describe(server_before).c_str(),
                describe(server_after).c_str());

    ASSERT_FALSE(server_before.empty()) << "no resource counts from the X-Resource extension";
    EXPECT_GT(cells_before, 0);
    EXPECT_EQ(cells_after, cells_before);
    EXPECT_EQ(server_after, server_before);
    EXPECT_LT(heap_after, heap_before + kHeapSlack);
    XDestroyWindow(dpy, ours);
    XSync(dpy, False);
}

}  // namespace
