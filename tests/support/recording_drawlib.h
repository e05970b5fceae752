// A drawing library for tests: it records every call the module makes, in
// order, so a test can assert the exact drawing of a plot. Font calls are
// carried out on the real X server (the module measures labels with the
// metrics), and so, when forward_to_x is set, are the drawing calls of
// displays that are not registered as printers.
#ifndef HPGL_TESTS_RECORDING_DRAWLIB_H
#define HPGL_TESTS_RECORDING_DRAWLIB_H

#include <X11/Xlib.h>

#include <string>
#include <vector>

struct PdCall {
    enum Kind { IsPrinter, LoadFont, QueryFont, SetForeground, ChangeGC, SetDashes, DrawLine, DrawText };
    Kind kind;
    Display *dpy = nullptr;
    GC gc = nullptr;
    Drawable drawable = 0;
    unsigned long value = 0;  // pixel, GC mask, font, or DrawText's item count
    int line_style = 0;       // ChangeGC
    std::vector<int> ints;    // DrawLine: x1 y1 x2 y2; DrawText: x y nchars delta; SetDashes: offset then the list
    std::string text;         // LoadFont: name; DrawText: characters
    Font font = 0;            // DrawText: the item's font
};

namespace recording {

// Calls since the last reset, in order.
const std::vector<PdCall> &calls();
// Only the calls of one kind.
std::vector<PdCall> calls_of(PdCall::Kind kind);
void reset();

void set_printer(Display *dpy, bool printer);
void set_forward_to_x(bool forward);
// Makes PdLoadFont answer 0, or PdQueryFont null, until reset.
void fail_load_font(bool fail);
void fail_query_font(bool fail);

// "(x1,y1)-(x2,y2)" for a DrawLine call, for readable comparisons.
std::string line_text(const PdCall &call);
std::vector<std::string> lines();

}  // namespace recording

#endif
