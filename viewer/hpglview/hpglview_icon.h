// The viewer's icon: the picture of hpglview.xpm (also installed for the
// desktop entry), given to the window manager as the window's icon pixmap
// and mask and as its colour icon (_NET_WM_ICON).
#ifndef HPGL_VIEWER_HPGLVIEW_HPGLVIEW_ICON_H
#define HPGL_VIEWER_HPGLVIEW_HPGLVIEW_ICON_H

#include <cstdint>
#include <vector>

#include "hpglview_viewer.h"

namespace viewer {

// The icon's pixels, row by row, as 0xAARRGGBB (alpha 0 or 255).
struct IconImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;
};
const IconImage &icon_image();

// Sets the shell's icon pixmap and mask now, and its colour icon once it
// has a window.
void give_window_icon(Viewer &v);

}  // namespace viewer

#endif
