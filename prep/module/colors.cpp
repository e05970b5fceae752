#include "colors.h"

#include "module_pens.h"

namespace prep {

namespace {

struct Named {
    const char *name;
    int r, g, b;  // 0 to 65535, as the module has them
};

constexpr Named kNames[15] = {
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

}  // namespace

const char *nearest_color_name(Rgb c, bool draws)
{
    const bool white = c.r == 255 && c.g == 255 && c.b == 255;
    const Named *best = &kNames[0];
    double best_d = -1;
    for (const Named &n : kNames) {
        if (draws && !white && n.r == 65535 && n.g == 65535 && n.b == 65535)
            continue;
        const double dr = c.r * 257.0 - n.r, dg = c.g * 257.0 - n.g, db = c.b * 257.0 - n.b;
        const double d = dr * dr + dg * dg + db * db;
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = &n;
        }
    }
    return best->name;
}

std::string color_file(const std::array<Rgb, 9> &pens, const std::array<bool, 9> &draws)
{
    std::string out;
    for (int pen = 1; pen <= kInkPens; ++pen)
        out += std::to_string(pen) + " " + nearest_color_name(pens[pen], draws[pen]) + "\n";
    return out;
}

}  // namespace prep
