#include "colors.h"

#include <algorithm>

namespace prep {

namespace {

struct Named {
    const char *name;
    int r, g, b;  // 0 to 65535, as the module has them
};

constexpr Named kNames[kColorNames] = {
    {"black", 0, 0, 0},
    {"red", 65535, 0, 0},
    {"gold", 61500, 36750, 25000},
    {"firebrick", 42600, 10500, 10500},
    {"maroon", 42600, 10500, 32100},
    {"orange", 61200, 15000, 15000},
    {"pink", 56400, 42900, 42900},
    {"turquoise", 51900, 65535, 65535},
    {"violet", 23700, 14100, 23700},
    {"green", 0, 65535, 0},
    {"blue", 0, 0, 65535},
    {"yellow", 65535, 65535, 0},
    {"cyan", 0, 65535, 65535},
    {"magenta", 65535, 0, 65535},
    {"white", 65535, 65535, 65535},
};

// The module's pens 1 to 8 without a colour file.
constexpr const char *kModuleDefaults[9] = {"black",   "red",    "green", "blue", "cyan",
                                            "magenta", "yellow", "white", "white"};

// A colour whose channels lie this close together (0 to 255) is a grey.
constexpr int kGreySpread = 24;

// The nearest name to `c`, white among them or not.
int nearest(Rgb c, bool with_white)
{
    int best = kBlack;
    double best_d = -1;
    for (int i = 0; i < kColorNames; ++i) {
        if (i == kWhite && !with_white)
            continue;
        const Named &n = kNames[i];
        const double dr = c.r * 257.0 - n.r, dg = c.g * 257.0 - n.g, db = c.b * 257.0 - n.b;
        const double d = dr * dr + dg * dg + db * db;
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

}  // namespace

const char *color_name(int index)
{
    return kNames[index].name;
}

double color_distance(int a, int b)
{
    const Named &x = kNames[a], &y = kNames[b];
    const double dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b;
    return dr * dr + dg * dg + db * db;
}

Ink visible_color(Rgb c)
{
    const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    const bool near_white = nearest(c, true) == kWhite;
    if (hi - lo <= kGreySpread)
        return {kBlack, near_white};
    if (!near_white)
        return {nearest(c, false), false};
    // How far each channel lies below white, stretched until the farthest
    // is all the way: the deepest colour of that hue.
    const int below = 255 - lo;
    auto deep = [below](int v) { return 255 - (255 - v) * 255 / below; };
    return {nearest({deep(c.r), deep(c.g), deep(c.b)}, false), true};
}

std::string color_file(const std::array<int, 9> &names)
{
    std::string out;
    for (int pen = 1; pen <= 8; ++pen)
        out += std::to_string(pen) + " " + (names[pen] >= 0 ? kNames[names[pen]].name : kModuleDefaults[pen]) + "\n";
    return out;
}

}  // namespace prep
