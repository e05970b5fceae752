// Xlib's hook for the close of a display, which only its internal header
// declares: that header's macros (min, max, ...) are kept out of the rest
// of the module.

#include <X11/Xlibint.h>

#include "hpgl.h"

void on_display_close(Display *display, int (*closed)(Display *, XExtCodes *))
{
    if (XExtCodes *codes = XAddExtension(display))
        XESetCloseDisplay(display, codes->extension, closed);
}
