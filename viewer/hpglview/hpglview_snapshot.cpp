// Snapshots: what the viewer's windows show, read back from the X server
// into a PNG file.
//
// Where the server has the Composite extension, each canvas is redirected
// to storage of its own while it is captured: its whole picture is then
// there to read whatever part of it the screen or the scrolled view shows,
// so windows larger than the screen are captured as they are on a private
// server made big enough. Without Composite, a canvas is scrolled into view
// and must fit on the screen.
//
// Each canvas is captured right after a pass it was made to run: its area
// is cleared with exposures and the capture waits for the expose callback
// to have run, and then for no further expose to come (a window manager
// reparenting the shell, say, clears it again). The image is written row
// by row, in
// bands of rows read from the server, so its height is bounded by PNG
// only.

#include "hpglview_snapshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <Xm/ScrolledW.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "files/output_file.h"
#include "hpglview_events.h"
#include "hpglview_messages.h"
#include "viewer/services/printer/png_stream.h"

namespace viewer {

namespace {

constexpr int kBandRows = 256;
constexpr unsigned long kPassWaitMs = 15000;  // a pass that never comes is a failure
constexpr int kCaptureTries = 4;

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

bool viewable(Display *dpy, Window win)
{
    XWindowAttributes a;
    return win && XGetWindowAttributes(dpy, win, &a) && a.map_state == IsViewable;
}

// Without Composite a canvas is captured only when every pixel of it shows
// on the screen.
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

bool has_composite(Display *dpy)
{
    int event_base = 0, error_base = 0, major = 0, minor = 2;
    return XCompositeQueryExtension(dpy, &event_base, &error_base) && XCompositeQueryVersion(dpy, &major, &minor) &&
           (major > 0 || minor >= 2);
}

// Turns the pixels of an image into colours through the window's colormap.
class Colours {
public:
    Colours(Display *dpy, Colormap cmap) : dpy_(dpy), cmap_(cmap) {}
    void row(XImage *image, int y, int width, std::uint8_t *out)
    {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            auto it = known_.find(pixel);
            if (it == known_.end()) {
                XColor c{};
                c.pixel = pixel;
                XQueryColor(dpy_, cmap_, &c);
                it = known_
                         .emplace(pixel, std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(c.red >> 8),
                                                                     static_cast<std::uint8_t>(c.green >> 8),
                                                                     static_cast<std::uint8_t>(c.blue >> 8)})
                         .first;
            }
            std::copy(it->second.begin(), it->second.end(), out + 3 * x);
        }
    }

private:
    Display *dpy_;
    Colormap cmap_;
    std::map<unsigned long, std::array<std::uint8_t, 3>> known_;
};

// Makes the canvas run a pass, and waits for it.
bool run_pass(Viewer &v, Plot &p)
{
    const int before = p.exposes;
    XClearArea(v.dpy, XtWindow(p.canvas), 0, 0, 0, 0, True);
    return wait_until(
        v, [&] { return p.exposes > before; }, kPassWaitMs);
}

// The rows of one window into the image: its canvas's pixels, read from
// the drawable in bands, white beyond them.
bool write_window(Viewer &v, Plot &p, Drawable from, int image_w, PngStream &png, std::string *error)
{
    XWindowAttributes a;
    XGetWindowAttributes(v.dpy, XtWindow(p.canvas), &a);
    const int w = std::min(a.width, image_w), h = std::min(a.height, p.height);
    Colours colours(v.dpy, a.colormap);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(image_w) * 3, 0xff);
    for (int top = 0; top < h; top += kBandRows) {
        const int rows = std::min(kBandRows, h - top);
        XImage *image =
            XGetImage(v.dpy, from, 0, top, static_cast<unsigned>(w), static_cast<unsigned>(rows), AllPlanes, ZPixmap);
        if (!image) {
            *error = "cannot read a window back from the X server";
            return false;
        }
        for (int y = 0; y < rows; ++y) {
            colours.row(image, y, w, row.data());
            if (!png.write_row(row.data())) {
                XDestroyImage(image);
                *error = png.error();
                return false;
            }
        }
        XDestroyImage(image);
    }
    std::fill(row.begin(), row.end(), 0xff);
    for (int y = h; y < p.height; ++y)
        if (!png.write_row(row.data())) {
            *error = png.error();
            return false;
        }
    return true;
}

std::string window_name(std::size_t i, const Plot &p)
{
    return "window " + std::to_string(i + 1) + " (" + std::to_string(p.width) + "x" + std::to_string(p.height) + ")";
}

// One window, captured after a pass of its own; again when an expose came
// while it was read.
bool capture_window(Viewer &v, std::size_t i, bool composite, int image_w, PngStream &png, std::string *error)
{
    Plot &p = *v.plots[i];
    const Window win = XtWindow(p.canvas);
    // Scrolled into view first: a window far down a tall stack lies beyond
    // the 16-bit coordinates of the server's regions, which would clip it
    // away even in storage of its own.
    if (!fully_shown(v, p)) {
        XmScrollVisible(v.scrolled, p.form, 0, 0);
        drain(v);
    }
    if (composite) {
        XCompositeRedirectWindow(v.dpy, win, CompositeRedirectManual);
    } else if (!fully_shown(v, p)) {
        *error = window_name(i, p) + " does not fit on the screen, and the X server has no Composite extension";
        return false;
    }
    // Every expose runs a whole pass in its callback, so once a drain
    // brings no further one, the canvas holds the last pass's drawing.
    bool ok = run_pass(v, p);
    if (!ok)
        *error = window_name(i, p) + " was not drawn";
    for (int tries = 0; ok; ++tries) {
        const int seen = p.exposes;
        drain(v);
        if (p.exposes == seen)
            break;
        if (tries == kCaptureTries) {
            *error = window_name(i, p) + " kept being exposed";
            ok = false;
        }
    }
    if (ok) {
        const Pixmap pixmap = composite ? XCompositeNameWindowPixmap(v.dpy, win) : 0;
        ok = write_window(v, p, composite ? pixmap : win, image_w, png, error);
        if (pixmap)
            XFreePixmap(v.dpy, pixmap);
    }
    if (composite) {
        XCompositeUnredirectWindow(v.dpy, win, CompositeRedirectManual);
        XSync(v.dpy, False);
    }
    return ok;
}

}  // namespace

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
    if (!wait_until(
            v, [&] { return viewable(v.dpy, XtWindow(v.shell)); }, kPassWaitMs)) {
        *error = "the viewer's window was never shown";
        return false;
    }

    long long total_h = 0;
    int total_w = 0;
    for (auto &p : v.plots) {
        total_w = std::max(total_w, p->width);
        total_h += p->height;
    }
    if (total_h > 0x7fffffff) {
        *error = "the stacked windows are " + std::to_string(total_h) + " pixels tall, more than a PNG image holds";
        return false;
    }
    const bool composite = has_composite(v.dpy);
    files::OutputFile out;
    PngStream png;
    if (!out.open(path) || !png.start(&out, total_w, static_cast<int>(total_h))) {
        *error = out.ok() ? png.error() : out.error();
        return false;
    }
    std::vector<std::uint8_t> blank(static_cast<std::size_t>(total_w) * 3, 0xff);
    for (std::size_t i = 0; i < v.plots.size(); ++i) {
        Plot &p = *v.plots[i];
        if (p.canvas) {
            if (!capture_window(v, i, composite, total_w, png, error))
                return false;
            continue;
        }
        // The module made no drawing area: a blank window.
        for (int y = 0; y < p.height; ++y)
            if (!png.write_row(blank.data())) {
                *error = png.error();
                return false;
            }
    }
    // A window whose plot the module could not draw would pass for its
    // picture.
    std::vector<const Plot *> captured;
    for (const auto &p : v.plots)
        captured.push_back(p.get());
    if (const std::string why = drawing_failure(captured); !why.empty()) {
        *error = why + "; no snapshot is written";
        return false;
    }
    if (!png.finish() || !out.commit()) {
        *error = out.ok() ? png.error() : out.error();
        return false;
    }
    return true;
}

}  // namespace viewer
