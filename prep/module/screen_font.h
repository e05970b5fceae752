// The label font the module picks for a window, and how wide it sets a text,
// so that labels can be placed without the X server: the widths come from
// the X server's own bitmap font files where they are installed, else from
// Helvetica's outline metrics.
#ifndef HPGL_PREP_MODULE_SCREEN_FONT_H
#define HPGL_PREP_MODULE_SCREEN_FONT_H

#include <string_view>

namespace prep {

struct ScreenFont {
    int pixels = 12;  // the font's pixel size

    // The cap height, pixels.
    double cap_height() const { return pixels * 0.718; }
    // The width the font gives the text (ISO 8859-1 bytes), pixels.
    double width(std::string_view text) const;
};

// A label is written as text at the screen font's size when its own cap
// height in the window is within these factors of the font's: at most a
// quarter smaller, at most a third larger.
constexpr double kTextSizeLow = 0.75, kTextSizeHigh = 4.0 / 3;

// Helvetica's advance width of an ISO 8859-1 character, thousandths of the em.
int outline_width(unsigned char b);

// The font the module loads for a window of this size.
ScreenFont screen_font(int width, int height);

}  // namespace prep

#endif
