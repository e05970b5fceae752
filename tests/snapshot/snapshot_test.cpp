// Snapshots end to end: every window of a stack taller than 32767 pixels
// (more than a cairo image holds), windows larger than the screen, and
// snapshots taken under a window manager, each window holding its plot.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "run.h"
#include "viewer/hpglview/private_server.h"
#include "xenv.h"

namespace {

const std::string kChart = std::string(HPGL_EXAMPLES_DIR) + "/chart.hpgl";

// A PNG of any height, read whole with libpng.
struct Png {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool paper(int x, int y) const
    {
        const unsigned char *p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
};

Png read_any_png(const std::string &path)
{
    Png out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return out;
    image.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    return out;
}

// The ink pixels of each window of a stack of windows `h` rows tall.
std::vector<int> ink_per_window(const Png &png, int h)
{
    std::vector<int> ink(static_cast<std::size_t>(png.height / h), 0);
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
            ink[static_cast<std::size_t>(y / h)] += !png.paper(x, y);
    return ink;
}

// The ink of the chart in one window of that size, as a snapshot of it
// alone shows it.
int ink_of_one(const std::string &size, int h, const std::string &name)
{
    const std::string png = xenv::temp_dir() + "/" + name;
    const Outcome r = hpglview({"--size", size, "--snapshot", png, kChart});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<int> ink = ink_per_window(read_any_png(png), h);
    return ink.empty() ? -1 : ink[0];
}

struct Stack {
    const char *name;
    const char *size;
    int height;
    int windows;
};

class TallStack : public ::testing::TestWithParam<Stack> {};

// Taller than a cairo image and than the server's 16-bit coordinates, and
// (on the test server's 1280 x 1024 screen) than the screen: every window
// is in the image, drawn as it is alone.
TEST_P(TallStack, EveryWindowHoldsThePlot)
{
    const Stack &c = GetParam();
    const int one = ink_of_one(c.size, c.height, std::string(c.name) + "-one.png");
    ASSERT_GT(one, 0);
    std::vector<std::string> args{"--size", c.size, "--snapshot", xenv::temp_dir() + "/" + c.name + ".png"};
    for (int i = 0; i < c.windows; ++i)
        args.push_back(kChart);
    const Outcome r = hpglview(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const Png png = read_any_png(args[3]);
    ASSERT_EQ(png.height, c.height * c.windows);
    EXPECT_EQ(ink_per_window(png, c.height), std::vector<int>(static_cast<std::size_t>(c.windows), one));
}

INSTANTIATE_TEST_SUITE_P(Stacks, TallStack,
                         ::testing::Values(Stack{"SixtyFourCharts", "800x520", 520, 64},
                                           Stack{"SevenTallWindows", "800x5000", 5000, 7},
                                           Stack{"OneWindowLargerThanTheScreen", "2000x3000", 3000, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

// A private X server with twm managing it, for as long as the object lives.
struct ManagedServer {
    PrivateServer server;
    pid_t wm = -1;
    std::string display;

    ManagedServer()
    {
        std::string error;
        if (!server.start(1280, 1024, &error))
            return;
        display = server.display_name();
        const std::string rc = xenv::write_file("twmrc", "RandomPlacement\nUsePPosition \"on\"\nNoGrabServer\n");
        wm = fork();
        if (wm == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            execlp("twm", "twm", "-f", rc.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
    }
    ~ManagedServer()
    {
        if (wm > 0) {
            kill(wm, SIGTERM);
            waitpid(wm, nullptr, 0);
        }
    }
    // True once a window manager has taken over the root window: it asks
    // for the redirection of its children's maps.
    bool managed() const
    {
        Display *dpy = XOpenDisplay(display.c_str());
        if (!dpy)
            return false;
        // Woken by what the window manager does on the root after it has
        // taken it over: its own windows, its properties.
        XSelectInput(dpy, DefaultRootWindow(dpy), PropertyChangeMask | SubstructureNotifyMask);
        bool taken = false;
        for (;;) {
            XWindowAttributes a;
            XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &a);
            taken = (a.all_event_masks & SubstructureRedirectMask) != 0;
            int status = 0;
            if (taken || waitpid(wm, &status, WNOHANG) == wm)
                break;
            XEvent e;
            XNextEvent(dpy, &e);
        }
        XCloseDisplay(dpy);
        return taken;
    }
};

TEST(WindowManager, EverySnapshotHoldsThePlot)
{
    const int one = ink_of_one("400x260", 260, "wm-one.png");
    ASSERT_GT(one, 0);
    ManagedServer server;
    ASSERT_FALSE(server.display.empty()) << "no private server";
    ASSERT_TRUE(server.managed()) << "twm did not take over the screen";
    int wrong = 0;
    for (int i = 0; i < 20; ++i) {
        const std::string png = xenv::temp_dir() + "/wm" + std::to_string(i) + ".png";
        const Outcome r = hpglview({"--size", "400x260", "--snapshot", png, kChart}, false, server.display);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<int> ink = ink_per_window(read_any_png(png), 260);
        wrong += ink.size() != 1 || ink[0] != one;
    }
    EXPECT_EQ(wrong, 0) << "snapshots that do not show the plot, of 20";
}

}  // namespace
