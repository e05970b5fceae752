// The drawing library the viewer's process provides to its modules.

#include "drawlib.h"

#include <map>

#include "drawlib_host.h"

namespace {

// Built on first use, so a registration made during another file's static initialization still
// finds a constructed map.
std::map<Display *, PrintDevice *> &printers()
{
    static std::map<Display *, PrintDevice *> registry;
    return registry;
}

// Looked up afresh on each call, so registering or unregistering a display takes effect from the
// next drawing call. Null means the screen.
PrintDevice *printer_of(Display *dpy)
{
    auto &registry = printers();
    auto it = registry.find(dpy);
    return it == registry.end() ? nullptr : it->second;
}

// Lines and labels drawn, by drawable; the last one looked up is kept at hand.
std::map<Drawable, long> &drawn()
{
    static std::map<Drawable, long> counts;
    return counts;
}

void count_drawn(Drawable d)
{
    // Consecutive calls on one drawable skip the map lookup. The kept pointer stays valid as other
    // drawables are added, because std::map never moves its elements; erasing entries or changing
    // the container would break that.
    static Drawable last = 0;
    static long *count = nullptr;
    if (!count || d != last) {
        count = &drawn()[d];
        last = d;
    }
    ++*count;
}

}  // namespace

long pd_drawn(Drawable d)
{
    // Uses find, so asking about a drawable never drawn on adds no entry. Totals only grow:
    // readings of 40 before a pass and 55 after it mean 15 calls.
    const auto it = drawn().find(d);
    return it == drawn().end() ? 0 : it->second;
}

void pd_register_printer(Display *dpy, PrintDevice *device)
{
    // Registering a display again replaces its device.
    printers()[dpy] = device;
}

void pd_unregister_printer(Display *dpy)
{
    printers().erase(dpy);
}

Font load_listed_font(Display *dpy, const char *name)
{
    int count = 0;
    char **names = XListFonts(dpy, name, 1, &count);
    if (names)
        XFreeFontNames(names);
    return count == 0 ? 0 : XLoadFont(dpy, name);
}

extern "C" {

int PdIsPrinter(Display *dpy)
{
    return printer_of(dpy) != nullptr;
}

Font PdLoadFont(Display *dpy, const char *name)
{
    if (PrintDevice *p = printer_of(dpy))
        return p->load_font(name);
    return load_listed_font(dpy, name);
}

XFontStruct *PdQueryFont(Display *dpy, XID font)
{
    // The font id goes back to the device whose load_font gave it, so both calls need the same
    // display and registration.
    if (PrintDevice *p = printer_of(dpy))
        return p->query_font(font);
    return XQueryFont(dpy, font);
}

int PdSetForeground(Display *dpy, GC gc, unsigned long pixel)
{
    if (PrintDevice *p = printer_of(dpy)) {
        p->set_foreground(gc, pixel);
        return 1;
    }
    return XSetForeground(dpy, gc, pixel);
}

int PdChangeGC(Display *dpy, GC gc, unsigned long mask, XGCValues *values)
{
    if (PrintDevice *p = printer_of(dpy)) {
        // Dereferenced here whatever the mask, so values must not be null for a printer.
        p->change_gc(gc, mask, *values);
        return 1;
    }
    return XChangeGC(dpy, gc, mask, values);
}

int PdSetDashes(Display *dpy, GC gc, int offset, const char *dash_list, int n)
{
    if (PrintDevice *p = printer_of(dpy)) {
        p->set_dashes(gc, offset, dash_list, n);
        return 1;
    }
    return XSetDashes(dpy, gc, offset, dash_list, n);
}

int PdDrawLine(Display *dpy, Drawable d, GC gc, int x1, int y1, int x2, int y2)
{
    count_drawn(d);
    if (PrintDevice *p = printer_of(dpy)) {
        p->draw_line(d, gc, x1, y1, x2, y2);
        return 1;
    }
    return XDrawLine(dpy, d, gc, x1, y1, x2, y2);
}

int PdDrawText(Display *dpy, Drawable d, GC gc, int x, int y, XTextItem *items, int nitems)
{
    // Counts one per call, whatever nitems is: three items in one call add 1.
    count_drawn(d);
    if (PrintDevice *p = printer_of(dpy)) {
        p->draw_text(d, gc, x, y, items, nitems);
        return 1;
    }
    return XDrawText(dpy, d, gc, x, y, items, nitems);
}

}  // extern "C"
