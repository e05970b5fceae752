// Which of the module's pens draws each colour of the plot. Pen 0 of the
// module draws black whatever the colour file says, pens 1 to 8 in the
// colours the colour file gives them (without one: red, green, blue, cyan,
// magenta, yellow, white, white), pen 9 white.
#ifndef HPGL_PREP_MODULE_MODULE_PENS_H
#define HPGL_PREP_MODULE_MODULE_PENS_H

#include <array>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "colors.h"

namespace prep {

// The module pens a colour file can colour: 1 to kColorPens.
constexpr int kColorPens = 8;

// The module pens chosen for the colour names a page draws in.
struct PenChoice {
    std::array<int, kColorNames> pen;  // the module pen of each name, -1 for a name not drawn in
    std::array<int, 9> names;          // the name each module pen 1 to 8 is given, -1 for none
    // The names beyond the module's pens, each drawn in the pen of the
    // nearest name that has one: (name, the name it shares with).
    std::vector<std::pair<int, int>> merged;
};

// The module pen whose colour is `name` without a colour file (black 0,
// red 1, green 2, blue 3, cyan 4, magenta 5, yellow 6), and 7 for a name no
// pen has by default.
int default_pen(int name);

// The pens for the names `drawn`, in the order the page first draws in
// them: black is pen 0, and each other name takes the module pen that has
// it by default, so that a plot in those colours shows them even without
// the colour file. With a colour file (`recolour`), each other name takes
// a pen no other name has, and beyond nine names a name shares the pen of
// its nearest; without one, it is drawn in the pen of the nearest name
// the module's pens have by default.
PenChoice choose_pens(const std::vector<int> &drawn, bool recolour);

// For a colour file the author gives the plot's pens: the plot's pens 1 to
// 8 keep their numbers, so that the file still applies, and the others
// share those in turn.
struct PenMap {
    std::map<int, int> pens;  // plot pen -> module pen
    int sharing = 0;          // plot pens that share their module pen with another
};
PenMap map_pens(const std::set<int> &plot_pens);

}  // namespace prep

#endif
