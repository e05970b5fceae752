/* The viewer's printer-aware drawing library. Each function but
 * PdIsPrinter takes the arguments of the Xlib call named like it and sends
 * its output to the screen or to a printer, as the display says. */
#ifndef HPGL_DRAWLIB_H
#define HPGL_DRAWLIB_H

#include <X11/Xlib.h>

#ifdef __cplusplus
extern "C" {
#endif

int PdIsPrinter(Display *dpy);
Font PdLoadFont(Display *dpy, const char *name);
XFontStruct *PdQueryFont(Display *dpy, XID font);
int PdSetForeground(Display *dpy, GC gc, unsigned long pixel);
int PdChangeGC(Display *dpy, GC gc, unsigned long mask, XGCValues *values);
int PdSetDashes(Display *dpy, GC gc, int offset, const char *dash_list, int n);
int PdDrawLine(Display *dpy, Drawable d, GC gc, int x1, int y1, int x2, int y2);
int PdDrawText(Display *dpy, Drawable d, GC gc, int x, int y, XTextItem *items, int nitems);

#ifdef __cplusplus
}
#endif

#endif
