// The host side of the drawing library: a display the host registers as a
// printer sends every drawing call to that printer's device; any other
// display is the screen, where each call is its Xlib namesake.
#ifndef HPGL_VIEWER_SERVICES_DRAWLIB_HOST_H
#define HPGL_VIEWER_SERVICES_DRAWLIB_HOST_H

#include <X11/Xlib.h>

class PrintDevice {
public:
    virtual ~PrintDevice() = default;
    virtual Font load_font(const char *name) = 0;
    virtual XFontStruct *query_font(XID font) = 0;
    virtual void set_foreground(GC gc, unsigned long pixel) = 0;
    virtual void change_gc(GC gc, unsigned long mask, const XGCValues &values) = 0;
    virtual void set_dashes(GC gc, int offset, const char *dash_list, int n) = 0;
    virtual void draw_line(Drawable d, GC gc, int x1, int y1, int x2, int y2) = 0;
    virtual void draw_text(Drawable d, GC gc, int x, int y, const XTextItem *items, int nitems) = 0;
};

// How many lines and labels have been drawn on a drawable so far, on the
// screen and on printers.
long pd_drawn(Drawable d);

// The font of that name on the display, 0 when the server has none. The
// server is asked first: opening a font it does not have gives an X error
// (BadName) that would end a process without an error handler.
Font load_listed_font(Display *dpy, const char *name);

// The device stays owned by the caller and must outlive the registration.
void pd_register_printer(Display *dpy, PrintDevice *device);
void pd_unregister_printer(Display *dpy);

#endif
