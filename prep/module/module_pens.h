// Which of the module's pens draws for each of the plot's pens. The module
// draws pens 1 to 6 in colours (red, green, blue, cyan, magenta, yellow by
// default) and pens 7 to 9 white, the paper's colour: a plot's pens are
// written as module pens 1 to 6 only.
#ifndef HPGL_PREP_MODULE_MODULE_PENS_H
#define HPGL_PREP_MODULE_MODULE_PENS_H

#include <map>
#include <set>

namespace prep {

// The module pens that draw on white paper whatever the colour file: 1 to kInkPens.
constexpr int kInkPens = 6;

struct PenMap {
    std::map<int, int> pens;  // plot pen -> module pen
    int sharing = 0;          // plot pens that share their module pen with another
};

// The module pens for the plot pens a page draws with: pens 1 to 6 keep
// their numbers, so that a colour file written for the plot still applies;
// each other pen, lowest first, takes a module pen no other one has, as
// long as one is free; after that it shares.
PenMap map_pens(const std::set<int> &plot_pens);

}  // namespace prep

#endif
