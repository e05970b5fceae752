// The viewer's icon.

#include "hpglview_icon.h"

#include <X11/Xatom.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace viewer {

namespace {

#include "hpglview.xpm"

// Reads the picture from its XPM form: a header "W H COLOURS 1", one line
// per colour ("k c #RRGGBB" or "k c None"), then the rows.
IconImage read_xpm(const char *const *xpm)
{
    IconImage image;
    int colours = 0, chars = 0;
    if (std::sscanf(xpm[0], "%d %d %d %d", &image.width, &image.height, &colours, &chars) != 4 || chars != 1)
        return {};
    std::map<char, std::uint32_t> palette;
    for (int i = 1; i <= colours; ++i) {
        const char *line = xpm[i];
        const char *value = std::strstr(line + 1, " c ");
        if (!value)
            return {};
        value += 3;
        unsigned rgb = 0;
        palette[line[0]] = std::sscanf(value, "#%6x", &rgb) == 1 ? 0xff000000u | rgb : 0u;
    }
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.argb.push_back(palette[xpm[1 + colours + y][x]]);
    return image;
}

// The icon as a bitmap, for the window managers that take one: set where
// the colour is dark; and its mask, set where it is not transparent.
Pixmap bitmap_of(Display *dpy, const IconImage &icon, bool mask)
{
    const int stride = (icon.width + 7) / 8;
    std::vector<char> bits(static_cast<std::size_t>(stride) * icon.height, 0);
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) {
            const std::uint32_t c = icon.argb[static_cast<std::size_t>(y) * icon.width + x];
            const int grey = (((c >> 16) & 0xff) * 3 + ((c >> 8) & 0xff) * 6 + (c & 0xff)) / 10;
            if (mask ? (c >> 24) != 0 : (c >> 24) != 0 && grey < 160)
                bits[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<char>(1 << (x % 8));
        }
    return XCreateBitmapFromData(dpy, DefaultRootWindow(dpy), bits.data(), icon.width, icon.height);
}

void set_colour_icon(Viewer &v)
{
    const IconImage &icon = icon_image();
    std::vector<unsigned long> data = {static_cast<unsigned long>(icon.width), static_cast<unsigned long>(icon.height)};
    data.insert(data.end(), icon.argb.begin(), icon.argb.end());
    const Atom net_wm_icon = XInternAtom(v.dpy, "_NET_WM_ICON", False);
    // Format 32 properties are passed as longs, whatever their size.
    XChangeProperty(v.dpy, XtWindow(v.shell), net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(data.data()), static_cast<int>(data.size()));
}

void on_shell_map(Widget w, XtPointer client, XEvent *event, Boolean *)
{
    if (event->type != MapNotify)
        return;
    XtRemoveEventHandler(w, StructureNotifyMask, False, on_shell_map, client);
    set_colour_icon(*static_cast<Viewer *>(client));
}

}  // namespace

const IconImage &icon_image()
{
    static const IconImage image = read_xpm(hpglview_xpm);
    return image;
}

void give_window_icon(Viewer &v)
{
    const IconImage &icon = icon_image();
    if (icon.argb.empty())
        return;
    XtVaSetValues(v.shell, XmNiconPixmap, bitmap_of(v.dpy, icon, false), XmNiconMask, bitmap_of(v.dpy, icon, true),
                  nullptr);
    if (XtIsRealized(v.shell))
        set_colour_icon(v);
    else
        XtAddEventHandler(v.shell, StructureNotifyMask, False, on_shell_map, &v);
}

}  // namespace viewer
