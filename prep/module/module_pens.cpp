#include "module_pens.h"

namespace prep {

PenMap map_pens(const std::set<int> &plot_pens)
{
    PenMap m;
    bool taken[kInkPens + 1] = {};
    for (const int pen : plot_pens)
        if (pen >= 1 && pen <= kInkPens)
            taken[m.pens[pen] = pen] = true;
    int next = 1;
    for (const int pen : plot_pens) {
        if (pen <= kInkPens)
            continue;
        while (next <= kInkPens && taken[next])
            ++next;
        if (next <= kInkPens) {
            taken[next] = true;
            m.pens[pen] = next;
        } else {
            m.pens[pen] = (pen - 1) % kInkPens + 1;
        }
    }
    // Every plot pen whose module pen another plot pen has too.
    int users[kInkPens + 1] = {};
    for (const auto &[plot, module] : m.pens)
        ++users[module];
    for (const auto &[plot, module] : m.pens)
        m.sharing += users[module] > 1;
    return m;
}

}  // namespace prep
