/*
 * Stands in for the drawing library: each Pd function logs its call in one shared State, then
 * answers. Font calls go to the X server unless told to fail, while drawing calls reach it only
 * with forwarding on and a display not marked as a printer. The recording functions set those
 * switches and read the log.
 */
#include "recording_drawlib.h"

#include <set>

#include "drawlib.h"

namespace {

struct State {
    std::vector<PdCall> calls;
    std::set<Display *> printers;
    bool forward = false;
    bool fail_load = false;
    bool fail_query = false;
    // Metrics handed out for printer displays: like a printer's library,
    // this one keeps them, since the module releases nothing there.
    std::vector<XFontStruct *> printer_fonts;
    // Runs at process exit. XFreeFontInfo takes no display, so the connections may be closed by
    // then.
    ~State()
    {
        for (XFontStruct *fs : printer_fonts)
            XFreeFontInfo(nullptr, fs, 1);
    }
};

State &state()
{
    static State s;
    return s;
}

// The reference lasts only until the next record(), whose push_back may move the vector; callers
// fill in the remaining fields at once.
PdCall &record(PdCall::Kind kind, Display *dpy, GC gc = nullptr)
{
    PdCall call;
    call.kind = kind;
    call.dpy = dpy;
    call.gc = gc;
    state().calls.push_back(call);
    return state().calls.back();
}

bool on_screen(Display *dpy)
{
    return state().forward && !state().printers.count(dpy);
}

}  // namespace

namespace recording {

const std::vector<PdCall> &calls()
{
    return state().calls;
}

std::vector<PdCall> calls_of(PdCall::Kind kind)
{
    std::vector<PdCall> out;
    for (const PdCall &c : state().calls)
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

// Forwarding, printer marks and kept metrics survive. The failure switches don't, so set them
// after a reset, including the one EmbeddedPlot::render() and show() make.
void reset()
{
    state().calls.clear();
    state().fail_load = false;
    state().fail_query = false;
}

void set_printer(Display *dpy, bool printer)
{
    if (printer)
        state().printers.insert(dpy);
    else
        state().printers.erase(dpy);
}

void set_forward_to_x(bool forward)
{
    state().forward = forward;
}
void fail_load_font(bool fail)
{
    state().fail_load = fail;
}
void fail_query_font(bool fail)
{
    state().fail_query = fail;
}

// Ints {0, 0, 100, 50} give "(0,0)-(100,50)"; at() throws if a call has fewer than four.
std::string line_text(const PdCall &c)
{
    return "(" + std::to_string(c.ints.at(0)) + "," + std::to_string(c.ints.at(1)) + ")-(" +
           std::to_string(c.ints.at(2)) + "," + std::to_string(c.ints.at(3)) + ")";
}

std::vector<std::string> lines()
{
    std::vector<std::string> out;
    for (const PdCall &c : calls_of(PdCall::DrawLine))
        out.push_back(line_text(c));
    return out;
}

}  // namespace recording

extern "C" {

int PdIsPrinter(Display *dpy)
{
    record(PdCall::IsPrinter, dpy);
    return state().printers.count(dpy) ? 1 : 0;
}

Font PdLoadFont(Display *dpy, const char *name)
{
    record(PdCall::LoadFont, dpy).text = name;
    if (state().fail_load)
        return 0;
    // Returns null for an unknown name, where XLoadFont would raise an X error later. Only the
    // metrics are freed below; XFreeFont would unload the font whose id is returned.
    XFontStruct *fs = XLoadQueryFont(dpy, name);
    if (!fs)
        return 0;
    const Font font = fs->fid;
    XFreeFontInfo(nullptr, fs, 1);
    return font;
}

XFontStruct *PdQueryFont(Display *dpy, XID font)
{
    record(PdCall::QueryFont, dpy).value = font;
    if (state().fail_query)
        return nullptr;
    XFontStruct *fs = XQueryFont(dpy, font);
    // Metrics for a printer stay owned by State, so freeing them elsewhere would free them twice.
    // Others belong to the caller.
    if (fs && state().printers.count(dpy))
        state().printer_fonts.push_back(fs);
    return fs;
}

int PdSetForeground(Display *dpy, GC gc, unsigned long pixel)
{
    record(PdCall::SetForeground, dpy, gc).value = pixel;
    return on_screen(dpy) ? XSetForeground(dpy, gc, pixel) : 1;
}

int PdChangeGC(Display *dpy, GC gc, unsigned long mask, XGCValues *values)
{
    PdCall &c = record(PdCall::ChangeGC, dpy, gc);
    c.value = mask;
    // Copied whatever the mask, so it means something only when value has GCLineStyle set.
    c.line_style = values->line_style;
    return on_screen(dpy) ? XChangeGC(dpy, gc, mask, values) : 1;
}

int PdSetDashes(Display *dpy, GC gc, int offset, const char *dash_list, int n)
{
    PdCall &c = record(PdCall::SetDashes, dpy, gc);
    c.ints.push_back(offset);
    // Offset 0 with dashes 4 and 2 is logged as {0, 4, 2}; the cast keeps a length of 200 from
    // turning negative.
    for (int i = 0; i < n; ++i)
        c.ints.push_back(static_cast<unsigned char>(dash_list[i]));
    return on_screen(dpy) ? XSetDashes(dpy, gc, offset, dash_list, n) : 1;
}

int PdDrawLine(Display *dpy, Drawable d, GC gc, int x1, int y1, int x2, int y2)
{
    PdCall &c = record(PdCall::DrawLine, dpy, gc);
    c.drawable = d;
    c.ints = {x1, y1, x2, y2};
    return on_screen(dpy) ? XDrawLine(dpy, d, gc, x1, y1, x2, y2) : 1;
}

int PdDrawText(Display *dpy, Drawable d, GC gc, int x, int y, XTextItem *items, int nitems)
{
    PdCall &c = record(PdCall::DrawText, dpy, gc);
    c.drawable = d;
    c.value = static_cast<unsigned long>(nitems);
    // Only the first item is logged in detail; value tells whether there were more.
    c.ints = {x, y, nitems > 0 ? items[0].nchars : 0, nitems > 0 ? items[0].delta : 0};
    if (nitems > 0) {
        c.text.assign(items[0].chars, static_cast<std::size_t>(items[0].nchars));
        c.font = items[0].font;
    }
    return on_screen(dpy) ? XDrawText(dpy, d, gc, x, y, items, nitems) : 1;
}

}  // extern "C"
