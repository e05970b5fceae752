// The colour file that gives the module's pens 1 to 6, which the preparer
// writes the plot's pens as, the plot's colours, as the nearest of the
// fifteen colour names the module knows.
#ifndef HPGL_PREP_MODULE_COLORS_H
#define HPGL_PREP_MODULE_COLORS_H

#include <array>
#include <string>

namespace prep {

// A colour as the plot gives it.
struct Rgb {
    int r = 0, g = 0, b = 0;  // 0 to 255
};

// The nearest of the module's colour names. For a pen that draws, white only
// when the colour is white itself: the module draws white unseen on its
// white window, where a light colour of the plot shows on paper.
const char *nearest_color_name(Rgb c, bool draws);

// The colour file's text: one line per pen 1 to 6, "pen name"; `draws`
// says which of them the page draws with.
std::string color_file(const std::array<Rgb, 9> &pens, const std::array<bool, 9> &draws);

}  // namespace prep

#endif
