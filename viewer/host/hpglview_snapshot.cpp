// Snapshots: what the screen shows of the viewer's windows, read back
// from the X server into a PNG file.

#include "hpglview_snapshot.h"

#include <Xm/ScrolledW.h>
#include <Xm/Xm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "hpglview_events.h"

namespace viewer {

namespace {

// Shows the viewer's shell, waits for the canvases to draw, and copies their pixels into one white
// image, stacked from top to bottom in the order of v.plots. A canvas that isn't wholly visible is
// scrolled into view and redrawn before it is read. All visibility tests compare rectangles in
// root window coordinates. The first window that can't be shown or read ends the work, and the PNG
// is then not written.
struct Rect {
    int x, y, w, h;
    bool contains(const Rect &r) const { return r.x >= x && r.y >= y && r.x + r.w <= x + w && r.y + r.h <= y + h; }
};

// Gives an all-zero rectangle for a window that is absent, can't be queried or isn't viewable.
// Real X windows are at least one pixel wide, so a width of 0 is a clear sign of failure for the
// callers.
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
    // Needed before the containment tests: an empty rectangle at 0,0 lies inside the screen and
    // would pass there.
    if (r.w == 0)
        return false;
    const Screen *s = DefaultScreenOfDisplay(v.dpy);
    const Rect screen{0, 0, WidthOfScreen(s), HeightOfScreen(s)};
    Widget clip = nullptr;
    XtVaGetValues(v.scrolled, XmNclipWindow, &clip, nullptr);
    // The scrolled window shows its content through the clip window, so a canvas can be on the
    // screen and still be cut off. Without a clip window the screen is the only limit.
    const Rect view = clip ? root_rect(v.dpy, XtWindow(clip)) : screen;
    return screen.contains(r) && view.contains(r);
}

struct Rgb {
    unsigned char r, g, b;
};

// The colours of a window's pixels, read back from the server.
bool capture(Viewer &v, Window win, int w, int h, std::vector<Rgb> *out)
{
    // XGetImage raises a BadMatch error for a window that isn't viewable or reaches past the
    // screen, so callers check fully_shown first.
    XImage *image = XGetImage(v.dpy, win, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                              ZPixmap);
    if (!image)
        return false;
    XWindowAttributes a;
    XGetWindowAttributes(v.dpy, win, &a);
    // Each colour lookup is a round trip to the server. An 800 by 520 window has 416,000 pixels,
    // so each distinct pixel value is asked for once and then taken from this map.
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

}  // namespace

bool snapshot(Viewer &v, const std::string &path, std::string *error)
{
    // The canvases keep backing store, so what another client's window
    // covers is still read back as the plot.
    XtVaSetValues(v.shell, XmNmappedWhenManaged, False, nullptr);
    // Realizing creates the windows without mapping them, as the shell was just told not to map
    // itself. Backing store is thus requested before anything is drawn, and XtMapWidget shows the
    // shell afterwards.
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
        // Only canvases in full view are waited for; the others get their own wait in the loop
        // below, once scrolled in.
        for (auto &p : v.plots)
            if (fully_shown(v, *p) && p->exposes == 0)
                return false;
        return root_rect(v.dpy, XtWindow(v.shell)).w > 0;
    }, 15000);

    // The image is as wide as the widest plot and as high as all together: 800x520 and 600x400
    // give 800x920.
    int total_w = 0, total_h = 0;
    for (auto &p : v.plots) {
        total_w = std::max(total_w, p->width);
        total_h += p->height;
    }
    cairo_surface_t *png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, total_w, total_h);
    unsigned char *bytes = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    // Whatever no canvas covers stays white: the space beside a narrower plot and the slot of a
    // plot without a canvas.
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
            // Taken after the scroll's own events are handled, so the wait ends only on an
            // exposure that follows the clear.
            const int before = p.exposes;
            // Zero width and height reach to the window's edges, and True asks the server for an
            // Expose event, which starts the redraw.
            XClearArea(v.dpy, XtWindow(p.canvas), 0, 0, 0, 0, True);
            wait_until(v, [&] { return p.exposes > before; }, 15000);
        }
        XWindowAttributes a;
        XGetWindowAttributes(v.dpy, XtWindow(p.canvas), &a);
        // A canvas may differ in size from its plot. The limits keep the copy inside the image and
        // out of the next plot's slot.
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
                // An RGB24 pixel is a 32-bit word with red in bits 16 to 23: 0x12, 0x34, 0x56
                // become 0x00123456.
                row[x] = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
            }
        }
        top += p.height;
    }
    if (ok) {
        // The pixels were written behind cairo's back, so it must be told before it uses the
        // surface again.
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

}  // namespace viewer
