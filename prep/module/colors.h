// The fifteen colour names the module knows, the one a plot's colour is
// shown in, and the colour file that gives the module's pens 1 to 8 their
// colours.
#ifndef HPGL_PREP_MODULE_COLORS_H
#define HPGL_PREP_MODULE_COLORS_H

#include <array>
#include <string>

namespace prep {

// A colour as the plot gives it.
struct Rgb {
    int r = 0, g = 0, b = 0;  // 0 to 255
    bool operator==(const Rgb &) const = default;
};

// The module's colour names, by index: 0 black ... 14 white.
constexpr int kColorNames = 15;
constexpr int kBlack = 0, kWhite = 14;
const char *color_name(int index);
// How far apart two names' colours lie (squared, in the module's 0 to 65535).
double color_distance(int a, int b);

// The name a drawing pen of the plot's colour `c` is shown in. The module's
// window is white, so a pen draws in a name that shows on it: the nearest
// of the names but white, a grey in black; a colour that is white or
// nearly white in the deepest name of its hue (black for a grey), and
// `lightened` says so.
struct Ink {
    int name = kBlack;
    bool lightened = false;
};
Ink visible_color(Rgb c);

// The colour file's text: a line "pen name" for each of the module's pens
// 1 to 8, with the name `names` gives it, or, for -1, the module's own
// default colour of that pen.
std::string color_file(const std::array<int, 9> &names);

}  // namespace prep

#endif
